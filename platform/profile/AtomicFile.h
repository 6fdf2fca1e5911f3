#pragma once
// Writes a file that replaces another whole: a temporary file in the same folder, synced, then renamed
// over the old one, so readers see the old or the new file and never half of one.
#include <string>

namespace atomicfile {

// The temporary file of a write is "<target>" followed by this suffix and six random characters; a
// process killed in the middle of a write leaves one behind.
inline constexpr const char* kTemporarySuffix = ".";

// Returns false (and leaves the old file untouched) when anything fails; `error` then says why. The
// temporary file takes `suffix` and six characters.
bool WriteFile(const std::string& path, const std::string& contents, std::string* error = nullptr, unsigned mode = 0644,
               const char* suffix = kTemporarySuffix);
// Copies a file the same way, streaming, with the source's permission bits; the temporary file takes
// `suffix` and six characters.
bool CopyFile(const std::string& from, const std::string& to, std::string* error = nullptr,
              const char* suffix = kTemporarySuffix);
bool ReadFile(const std::string& path, std::string& contents);

// True when `fileName` is a temporary file that a write of `targetName` (both names without folder)
// leaves behind: the target's name, the suffix and six more characters.
bool IsTemporaryOf(const std::string& fileName, const std::string& targetName, const char* suffix = kTemporarySuffix);

// For writers that produce the new file themselves (an archive, a database, a stream of records): a
// temporary file beside `path`, which Commit syncs and renames over `path` and whose folder it then
// syncs. Dropped without a Commit, the temporary file goes and `path` stays as it was.
class Replacement {
public:
    explicit Replacement(std::string path, unsigned mode = 0644, const char* suffix = kTemporarySuffix);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // False when the temporary file could not be made; Error() says why.
    bool IsOpen() const { return m_fd >= 0; }
    // The open descriptor of the temporary file and its path (for writers that open it by name).
    int Descriptor() const { return m_fd; }
    const std::string& TemporaryPath() const { return m_temp; }
    bool Write(const void* data, size_t size);
    // Syncs and puts the file in place; false (the old file untouched) when anything fails.
    bool Commit();
    const std::string& Error() const { return m_error; }

private:
    std::string m_path;
    std::string m_temp;
    std::string m_error;
    int m_fd = -1;
};

// Puts a file written and closed by someone else (under a temporary name in the same folder) in place
// of `path`: syncs it, renames it and syncs the folder. On failure the temporary file is removed.
bool CommitFile(const std::string& temporaryPath, const std::string& path, std::string* error = nullptr);

} // namespace atomicfile
