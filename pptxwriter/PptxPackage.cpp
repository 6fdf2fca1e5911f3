#include "PptxPackage.h"

#include "TemplatePackage.h"
#include "ZipArchive.h"

#include <stdexcept>

PptxPackage::PptxPackage() : PptxPackage(pelodex_resources::kTemplatePackage, pelodex_resources::kTemplatePackageSize)
{}

PptxPackage::PptxPackage(const unsigned char* templateBytes, std::size_t templateSize)
    : m_templateBytes(templateBytes), m_templateSize(templateSize)
{}

const std::string& PptxPackage::Prepare()
{
    m_work = std::make_unique<WorkFolder>();
    const UnzipReport report = UnzipBufferToFolder(m_templateBytes, m_templateSize, m_work->Path());
    if (!report.opened || report.failed || report.refused || report.extracted == 0)
        throw std::runtime_error("the template package cannot be expanded");
    return m_work->Path();
}

void PptxPackage::ZipTo(const std::string& destinationPath) { ZipFolder(Folder(), destinationPath); }

const std::string& PptxPackage::Folder() const
{
    if (!m_work)
        throw std::logic_error("the package has no work folder yet");
    return m_work->Path();
}
