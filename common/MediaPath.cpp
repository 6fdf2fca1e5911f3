#include "MediaPath.h"

namespace mediapath {

bool IsFilePath(const std::string& text)
{
    if (IsAddress(text))
        return false;
    return (!text.empty() && text[0] == '/') || text.find('\\') != std::string::npos;
}

bool IsAddress(const std::string& text) { return text.find("://") != std::string::npos; }

std::string FileName(const std::string& path)
{
    const size_t pos = path.find_last_of("/\\");
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsSafeFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7f || ch == '/' || ch == '\\')
            return false;
    }
    return name.find("..") == std::string::npos;
}

} // namespace mediapath
