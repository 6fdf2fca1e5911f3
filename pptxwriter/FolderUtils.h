// File-level helpers of the PPTX writer: private work folders, emptying and copying
// folders, extensions, and reading an imported text file.
#pragma once

#include <string>

struct SlideSpec;

// A private folder in the temporary-files folder ($TMPDIR, else /tmp), readable by the user
// alone, removed with everything in it when the object ends.
class WorkFolder {
public:
    WorkFolder(); // throws std::runtime_error when no folder can be made
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Deletes every file and sub-folder inside the folder; the folder itself stays.
void DeleteFolderContents(const std::string& folder);

// Copies each regular file of the source folder (sub-folders excluded) into the destination
// folder, replacing files of the same name as a whole. Returns the number of files that
// could not be copied.
int CopyFolderFiles(const std::string& sourceFolder, const std::string& destinationFolder);

enum class Durability { NoSync, Sync };

// Creates a new file beside the destination under a name of its own (mode from the umask)
// and returns its descriptor, or -1.
int CreateSiblingTempFile(const std::string& destination, std::string& tempPath);

// Copies one regular file; the destination is written under a temporary name in its folder
// (synced when asked) and renamed over the old file, so it is never left half-written.
// False on failure.
bool CopyFileReplacing(const std::string& source, const std::string& destination, Durability durability);

// Makes the destination refer to the source's content: a hard link where the file system
// allows it, a copy otherwise. For files placed into a private work folder only.
bool LinkOrCopyFile(const std::string& source, const std::string& destination);

// The text after the last "." of the path with A-Z lowered; empty without a ".".
std::string GetLowerExtension(const std::string& path);

// Appends the whole file to the slide's imported text and sets the slide's text kind: a file
// of more than two bytes that starts with FF FE is UTF-16 little-endian and is converted to
// UTF-8 (its byte-order mark included, a last odd byte dropped); any other file is taken as
// UTF-8 bytes. False when the file cannot be read; the slide is then unchanged.
bool LoadTextFile(const std::string& path, SlideSpec& slide);
