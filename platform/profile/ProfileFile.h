#pragma once
// A private profile file ("[Section]" lines and "Key=Value" lines), read and written with the rules of
// the old profile functions: section and key names match without regard to case, values are trimmed
// of blanks (and of one pair of enclosing quotes), lines the program does not touch are kept as they
// were, and a write replaces the file whole (atomically).
#include "AtomicFile.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class ProfileFile {
public:
    // A write goes through a temporary file beside the file, named "<file><temporarySuffix>XXXXXX".
    explicit ProfileFile(std::string path, std::string temporarySuffix = atomicfile::kTemporarySuffix)
        : m_path(std::move(path)), m_temporarySuffix(std::move(temporarySuffix))
    {}

    // The value of a key, or the default when the file, the section or the key is missing.
    std::string GetString(const std::string& section, const std::string& key, const std::string& def = {}) const;
    // Sets a key (adding the section and the key where missing) and writes the file. Any value reads back
    // as it was written (blanks at the ends and enclosing quotes are protected by a pair of quotes); a
    // value with a line break is refused, and so is a section or a key that would not read back under its
    // own name (blanks at its ends, a line break or NUL; a "]" in a section; a key that begins with ";",
    // holds an "=" or would read as a section line).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                     std::string* error = nullptr);
    // Sets several keys of one section with the same rules, in one replacement of the file: a reader (or
    // a kill) sees all of them or none. Nothing is written when any of them is refused.
    bool WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values,
                      std::string* error = nullptr);
    // Removes a key and writes the file; missing keys are no failure.
    bool DeleteKey(const std::string& section, const std::string& key, std::string* error = nullptr);

    const std::string& Path() const { return m_path; }

private:
    std::vector<std::string> ReadLines() const;
    bool WriteLines(const std::vector<std::string>& lines, std::string* error) const;

    std::string m_path;
    std::string m_temporarySuffix;
};
