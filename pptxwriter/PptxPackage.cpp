/*
 * Holds a package as named parts in memory. Prepare expands the template zip into m_parts; Load
 * and Keep move XML parts between that map and a parsed document; AddFile records pictures only as
 * file paths, which ZipTo reads when it writes the archive. Load finds only parts already in the
 * map, so Prepare must run first, and a second Prepare discards every part and file added since.
 */
#include "PptxPackage.h"

#include "TemplatePackage.h"

#include <stdexcept>
#include <sys/stat.h>

PptxPackage::PptxPackage() : PptxPackage(pelodex_resources::kTemplatePackage, pelodex_resources::kTemplatePackageSize)
{}

PptxPackage::PptxPackage(const unsigned char* templateBytes, std::size_t templateSize)
    : m_templateBytes(templateBytes), m_templateSize(templateSize)
{}

void PptxPackage::Prepare()
{
    m_parts.clear();
    m_files.clear();
    if (!UnzipBufferToParts(m_templateBytes, m_templateSize, m_parts) || m_parts.empty())
        throw std::runtime_error("the template package cannot be expanded");
}

void PptxPackage::Load(XmlDocument& doc, const std::string& name) const
{
    const auto part = m_parts.find(name);
    if (part == m_parts.end() || !XmlDomHelper::LoadFromString(doc, part->second, name))
        throw XmlDomError("cannot read the part " + name);
}

void PptxPackage::Keep(XmlDocument& doc) { m_parts[doc.location] = XmlDomHelper::SaveToString(doc); }

bool PptxPackage::AddFile(const std::string& name, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // Erasing a memory part of the same name keeps each name in only one of the two maps, and the
    // file path then supplies that part.
    m_parts.erase(name);
    m_files[name] = path;
    return true;
}

void PptxPackage::ZipTo(const std::string& destinationPath) const { WriteArchive(destinationPath, m_parts, m_files); }
