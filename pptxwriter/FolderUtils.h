// File-level helpers of the PPTX writer: emptying and copying
// folders, extensions, and reading an imported text file.
#pragma once

#include <string>

struct SlideSpec;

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

// The text after the last "." of the path with A-Z lowered; empty without a ".".
std::string GetLowerExtension(const std::string& path);

// Appends the whole file to the slide's imported text and sets the slide's text kind: a file
// of more than two bytes that starts with FF FE is UTF-16 little-endian and is converted to
// UTF-8 (its byte-order mark included, a last odd byte dropped); any other file is taken as
// UTF-8 bytes. False when the file cannot be read; the slide is then unchanged.
bool LoadTextFile(const std::string& path, SlideSpec& slide);
