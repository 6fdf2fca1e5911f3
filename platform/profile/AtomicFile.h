#pragma once
// Writes a file that replaces another whole: a temporary file in the same folder, synced, then renamed
// over the old one, so readers see the old or the new file and never half of one.
#include <string>

namespace atomicfile {

// Returns false (and leaves the old file untouched) when anything fails; `error` then says why.
bool WriteFile(const std::string& path, const std::string& contents, std::string* error = nullptr,
               unsigned mode = 0644);
// Copies a file the same way, streaming, with the source's permission bits.
bool CopyFile(const std::string& from, const std::string& to, std::string* error = nullptr);
bool ReadFile(const std::string& path, std::string& contents);

// For writers that produce the new file themselves (an archive, a database, a stream of records): a
// temporary file beside `path`, which Commit syncs and renames over `path` and whose folder it then
// syncs. Dropped without a Commit, the temporary file goes and `path` stays as it was.
class Replacement {
public:
    explicit Replacement(std::string path, unsigned mode = 0644);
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
