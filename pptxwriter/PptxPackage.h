// The build's view of its work folder: a private folder holding the expanded template
// package while the build edits it, removed when the package object ends.
#pragma once

#include "FolderUtils.h"

#include <cstddef>
#include <memory>
#include <string>

class PptxPackage {
public:
    // The template package: a zip archive held in memory (by default the one built into the
    // library).
    PptxPackage();
    PptxPackage(const unsigned char* templateBytes, std::size_t templateSize);

    // Makes the work folder and expands the template into it. Returns the folder's path.
    // Throws std::runtime_error when no folder can be made or the template is damaged.
    const std::string& Prepare();

    // Zips the work folder into the destination, replacing it as a whole. Throws on failure
    // and leaves the destination as it was.
    void ZipTo(const std::string& destinationPath);

    const std::string& Folder() const;

private:
    const unsigned char* m_templateBytes;
    std::size_t m_templateSize;
    std::unique_ptr<WorkFolder> m_work;
};
