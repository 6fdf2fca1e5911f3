/*
 * Tells stored file paths from web addresses and turns "file:" addresses into local paths.
 * LocalFileOf is the entry point: it tries the "file:" form first, through IsFileUrl and
 * FileUrlPath, which cuts the address down and percent-decodes it with PercentDecoded, and only
 * then the plain-path test of IsFilePath. FileName, Join and IsSafeFileName stand alone.
 */
#include "MediaPath.h"

#include <cctype>

namespace mediapath {

namespace {

size_t SkipBlanks(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    return i;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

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
    // Either separator ends the folder part: "a/b\c.png" gives "c.png", and a text with neither is
    // its own name.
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
    // Refuses any ".." inside a name, so "a..b" is refused as well as "..".
    return name.find("..") == std::string::npos;
}

std::string PercentDecoded(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is copied as it is: "%2" at the end and "%zz"
        // stay, while "%20" becomes a blank.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool IsFileUrl(const std::string& text)
{
    const size_t at = SkipBlanks(text);
    static constexpr char kScheme[] = "file:";
    // Fewer than five characters after the blanks cannot hold "file:". SkipBlanks never passes the
    // end, so the subtraction cannot wrap.
    if (text.size() - at < sizeof kScheme - 1)
        return false;
    for (size_t i = 0; i + 1 < sizeof kScheme; ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != kScheme[i])
            return false;
    return true;
}

std::string FileUrlPath(const std::string& text)
{
    if (!IsFileUrl(text))
        return {};
    // Skips the blanks and the five characters of "file:", in whatever case they were written.
    std::string rest = text.substr(SkipBlanks(text) + 5);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\n' || rest.back() == '\r'))
        rest.pop_back();
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.rfind("//", 0) == 0) {
        // "//host/path": only this machine's files are local.
        const size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        for (char& c : host)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!host.empty() && host != "localhost")
            return {};
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return {};
    const std::string path = PercentDecoded(rest);
    // A "%00" in the address decodes to a NUL, and such a path is refused.
    if (path.find('\0') != std::string::npos)
        return {};
    return path;
}

std::optional<std::string> LocalFileOf(const std::string& text)
{
    // A "file:" address is tried first, since it also holds "://" and the path test would refuse
    // it as an address.
    if (IsFileUrl(text))
        return FileUrlPath(text);
    if (IsFilePath(text))
        return text;
    return std::nullopt;
}

} // namespace mediapath
