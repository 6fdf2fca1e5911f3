// Private profile files: any file is read; a key written is read back as written (a name the format
// cannot hold is refused), and another key reads the same before and after. The first bytes pick the
// section and the keys.
#include "FuzzSupport.h"
#include "ProfileFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const char* const sections[] = {"Settings", "settings", "Zone1", "", "a b", " Zone1", "a]b"};
    static const char* const keys[] = {"Name", "name", "Path", "Key=1", "x", ";x", "[x]"};
    const std::string section = sections[data[0] % 7];
    const std::string key = keys[data[1] % 7];
    const std::string other = keys[(data[1] / 7) % 7];
    const std::string path = fuzzsupport::WorkFolder() + "/profile.avf";
    fuzzsupport::WriteFile(path, data + 2, size - 2);
    ProfileFile file(path);
    const std::string before = file.GetString(section, other, "<none>");
    const std::string value = "value " + std::to_string(size);
    if (!file.WriteString(section, key, value))
        return 0; // a name the format cannot hold, or the file could not be written
    if (file.GetString(section, key) != value)
        fuzzsupport::Broken("a written key does not read back");
    bool sameKey = other.size() == key.size();
    for (size_t i = 0; sameKey && i < key.size(); ++i)
        sameKey =
            std::tolower(static_cast<unsigned char>(key[i])) == std::tolower(static_cast<unsigned char>(other[i]));
    if (!sameKey && other.find('=') == std::string::npos && file.GetString(section, other, "<none>") != before)
        fuzzsupport::Broken("writing one key changed another");
    return 0;
}
