#include "PptxPackage.h"

#include "TemplatePackage.h"
#include "ZipArchive.h"

#include <stdexcept>

PptxPackage::PptxPackage()
    : PptxPackage(pelodex_resources::kTemplatePackage, pelodex_resources::kTemplatePackageSize) {}

PptxPackage::PptxPackage(const unsigned char* templateBytes, std::size_t templateSize)
    : templateBytes_(templateBytes), templateSize_(templateSize) {}

const std::string& PptxPackage::Prepare() {
  work_ = std::make_unique<WorkFolder>();
  const UnzipReport report = UnzipBufferToFolder(templateBytes_, templateSize_, work_->Path());
  if (!report.opened || report.failed || report.refused || report.extracted == 0)
    throw std::runtime_error("the template package cannot be expanded");
  return work_->Path();
}

void PptxPackage::ZipTo(const std::string& destinationPath) {
  ZipFolder(Folder(), destinationPath);
}

const std::string& PptxPackage::Folder() const {
  if (!work_) throw std::logic_error("the package has no work folder yet");
  return work_->Path();
}
