#pragma once
// LibreOffice as the reference reader of the packages the suite writes: conversion of a package
// with a private profile (parallel tests never share one), the page count of the PDF it makes, and
// a picture of a package's first slide.
#include <string>
#include <vector>

namespace libreoffice {

bool Available();

// Converts `package` into `format` ("pdf", or a filter with options) in `folder`, with a private
// profile under `folder`. Returns the output's path, or "" when the conversion failed; the log of
// the run is `folder`/soffice.log.
std::string Convert(const std::string& folder, const std::string& package, const std::string& format,
                    const std::string& extension);
std::string ConvertToPdf(const std::string& folder, const std::string& package);
// The first slide as a PNG picture of the given size.
std::string RenderFirstSlide(const std::string& folder, const std::string& package, int width_px, int height_px);
// The same for several packages in one run of LibreOffice (much faster than one run each); the
// pictures' paths in the packages' order, "" for a package that was not converted.
std::vector<std::string> RenderFirstSlides(const std::string& folder, const std::vector<std::string>& packages,
                                           int width_px, int height_px);

// The pages of a PDF file.
int PdfPageCount(const std::string& pdf);

} // namespace libreoffice
