#pragma once
// Writes a file that replaces another whole: a temporary file in the same folder, synced, then renamed
// over the old one, so readers see the old or the new file and never half of one.
#include <string>

namespace atomicfile {

// Returns false (and leaves the old file untouched) when anything fails; `error` then says why.
bool WriteFile(const std::string& path, const std::string& contents, std::string* error = nullptr,
               unsigned mode = 0644);
// Copies a file the same way.
bool CopyFile(const std::string& from, const std::string& to, std::string* error = nullptr);
bool ReadFile(const std::string& path, std::string& contents);

// The temporary file of a write is "<target>" followed by this suffix and six random characters; a
// process killed in the middle of a write leaves one behind.
inline constexpr const char* kTemporarySuffix = ".";
// True when `fileName` is a temporary file that a write of `targetName` (both names without folder)
// leaves behind: the target's name, the suffix and six more characters.
bool IsTemporaryOf(const std::string& fileName, const std::string& targetName, const char* suffix = kTemporarySuffix);

} // namespace atomicfile
