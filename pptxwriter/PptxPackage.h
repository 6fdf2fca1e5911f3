// The package being built: the template's parts and the parts the build writes, held in memory by
// their names in the package; pictures stay in the caller's files until the package is zipped.
#pragma once

#include "XmlDomHelper.h"
#include "ZipArchive.h"

#include <cstddef>
#include <string>

class PptxPackage {
public:
    // The template package: a zip archive held in memory (by default the one built into the
    // library).
    PptxPackage();
    PptxPackage(const unsigned char* templateBytes, std::size_t templateSize);

    // Starts afresh from the template's parts. Throws std::runtime_error when the template is damaged.
    void Prepare();

    // Parses the part into the document, whose location becomes the part's name. Throws XmlDomError
    // when the part is missing or malformed.
    void Load(XmlDocument& doc, const std::string& name) const;
    // Keeps the document as the part its location names (replacing one of that name).
    void Keep(XmlDocument& doc);
    // A part taken from a file when the package is zipped (a picture): false, and nothing added, when
    // there is no such file (or it is no plain file).
    bool AddFile(const std::string& name, const std::string& path);

    // Zips the parts into the destination, replacing it as a whole. Throws on failure and leaves the
    // destination as it was.
    void ZipTo(const std::string& destinationPath) const;

private:
    const unsigned char* m_templateBytes;
    std::size_t m_templateSize;
    MemoryParts m_parts;
    FileParts m_files;
};
