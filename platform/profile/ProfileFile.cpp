#include "ProfileFile.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// "[Name]" gives Name; anything else gives nullopt.
std::optional<std::string> SectionOf(const std::string& line)
{
    const std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string::npos)
            return Trim(t.substr(1, close - 1));
    }
    return std::nullopt;
}

bool KeyOf(const std::string& line, std::string& key, std::string& value)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 &&
        ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    return true;
}

// The text written for a value, so that KeyOf reads the value back unchanged: one with blanks at either
// end, or enclosed in a pair of quotes, goes between double quotes, which the reader strips again.
std::string StoredValue(const std::string& value)
{
    const bool blankEnds = !value.empty() && Trim(value).size() != value.size();
    const bool enclosed =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return blankEnds || enclosed ? "\"" + value + "\"" : value;
}

// A line break or a NUL ends a name early, for this reader and for every other reader of the file.
bool HasBreak(const std::string& name) { return name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Why a section or a key could not be read back under its own name (blanks at its ends are trimmed, a
// "]" ends a section name, a key line that begins with ";" is a comment or with "[" a section, an "="
// ends a key); nullopt when it can.
std::optional<std::string> UnstorableName(const std::string& section, const std::string& key)
{
    if (HasBreak(section) || SectionOf("[" + section + "]") != section)
        return "the section name \"" + section + "\" cannot be stored";
    std::string k, v;
    if (HasBreak(key) || SectionOf(key + "=") || !KeyOf(key + "=", k, v) || k != key)
        return "the key name \"" + key + "\" cannot be stored";
    return std::nullopt;
}

// Sets the line of a key in `lines`: in place when the section holds it, else as the section's last key
// (a new section at the end when there is none).
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& stored)
{
    bool inSection = false;
    std::optional<size_t> sectionEnd; // index after the last line of the section
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i])) {
            if (inSection)
                break;
            inSection = SameName(*s, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        std::string k, v;
        if (KeyOf(lines[i], k, v) && SameName(k, key)) {
            lines[i] = k + "=" + stored;
            return;
        }
        if (!Trim(lines[i]).empty())
            sectionEnd = i + 1;
    }
    if (sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), key + "=" + stored);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + stored);
    }
}

} // namespace

std::vector<std::string> ProfileFile::ReadLines() const
{
    std::string data;
    std::vector<std::string> lines;
    if (!atomicfile::ReadFile(m_path, data))
        return lines;
    std::istringstream in(data);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ProfileFile::WriteLines(const std::vector<std::string>& lines, std::string* error) const
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return atomicfile::WriteFile(m_path, out, error, 0600, m_temporarySuffix.c_str());
}

std::string ProfileFile::GetString(const std::string& section, const std::string& key, const std::string& def) const
{
    bool inSection = false;
    for (const auto& line : ReadLines()) {
        if (auto s = SectionOf(line)) {
            inSection = SameName(*s, section);
            continue;
        }
        std::string k, v;
        if (inSection && KeyOf(line, k, v) && SameName(k, key))
            return v;
    }
    return def;
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value,
                              std::string* error)
{
    return WriteStrings(section, {{key, value}}, error);
}

bool ProfileFile::WriteStrings(const std::string& section,
                               const std::vector<std::pair<std::string, std::string>>& values, std::string* error)
{
    for (const auto& [key, value] : values) {
        // A line break would end the line early; nothing could read such a value back.
        if (value.find_first_of("\r\n") != std::string::npos) {
            if (error)
                *error = "a value of " + key + " holds a line break";
            return false;
        }
        if (const auto why = UnstorableName(section, key)) {
            if (error)
                *error = *why;
            return false;
        }
    }
    std::vector<std::string> lines = ReadLines();
    for (const auto& [key, value] : values)
        SetKey(lines, section, key, StoredValue(value));
    return WriteLines(lines, error);
}

bool ProfileFile::DeleteKey(const std::string& section, const std::string& key, std::string* error)
{
    std::vector<std::string> lines = ReadLines();
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i])) {
            inSection = SameName(*s, section);
            continue;
        }
        std::string k, v;
        if (inSection && KeyOf(lines[i], k, v) && SameName(k, key)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            return WriteLines(lines, error);
        }
    }
    return true;
}
