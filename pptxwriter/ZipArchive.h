// Zip archives of the PPTX writer: expanding an archive (held in memory or in a file) into a
// folder, and zipping a folder into a package.
#pragma once

#include <cstddef>
#include <map>
#include <string>

struct UnzipReport {
    bool opened = false; // false: not a readable zip archive, nothing extracted
    int extracted = 0;   // files and folders written
    int refused = 0;     // entries whose names would lead outside the folder
    int failed = 0;      // entries that could not be read or written (damaged, CRC mismatch)
};

// The relative path under which an entry may be extracted: backslashes count as separators,
// "." and empty components are dropped. False for an absolute name ("/x", "\x", "C:x"), a
// name with a ".." component or an embedded NUL, and a name that is empty after all.
bool SafeEntryPath(const std::string& entryName, std::string& relativePath);

// Expands every entry of the archive into the folder, creating the folders on each path.
// Entries with unsafe names are refused; nothing is ever written outside the folder, and the
// process's current folder is never changed.
UnzipReport UnzipBufferToFolder(const unsigned char* data, std::size_t length, const std::string& folder);
UnzipReport UnzipFileToFolder(const std::string& archivePath, const std::string& folder);

// Limits of ExtractFolderFiles: no package holds more pictures than this, nor larger ones.
struct ExtractLimits {
    int maxFiles = 4096;
    unsigned long long maxTotalBytes = 1ull << 30;
};

// Copies the files directly inside one folder of the archive ("ppt/media") into the destination
// folder, each replacing a file of the same name as a whole; nothing else of the archive is read
// or written. Entries past the limits are not copied (counted as refused): the file count, and the
// bytes written in all, counted as they are decompressed (a size the archive claims is not trusted).
UnzipReport ExtractFolderFiles(const std::string& archivePath, const std::string& archiveFolder,
                               const std::string& destinationFolder, const ExtractLimits& limits = {});

// The entries of an archive by name: their bytes held in memory, or files read when the archive is
// written.
using MemoryParts = std::map<std::string, std::string>;
using FileParts = std::map<std::string, std::string>; // entry name -> file path

// Reads every file entry of the archive into memory under its safe relative path (see
// SafeEntryPath). False when the archive cannot be read whole or holds an unsafe name.
bool UnzipBufferToParts(const unsigned char* data, std::size_t length, MemoryParts& parts);

// Writes the entries into a new archive at archivePath: "[Content_Types].xml" first, then the
// rest in name order (a part held in memory takes the place of a file of the same name).
// Pictures that are compressed already (jpg, jpeg, jpe, png, gif) are stored, the rest deflated.
// The archive replaces archivePath as a whole (temporary file beside it, synced, renamed).
// Throws std::runtime_error on failure, leaving archivePath as it was.
void WriteArchive(const std::string& archivePath, const MemoryParts& memory, const FileParts& files);

// Writes every file below the folder into a new archive at archivePath (WriteArchive), under
// its path relative to the folder (forward slashes, no folder entries). The archive itself and
// files named "template.docx" are left out.
void ZipFolder(const std::string& folder, const std::string& archivePath);

// ZipFolder into the archive "template.pptx" inside the folder.
void ZipFolder(const std::string& folder);
