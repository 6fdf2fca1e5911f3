// Namespace URIs, content types and relationship types that the PPTX writer writes.
#pragma once

namespace ooxml {

// Namespace given to the a: elements that the background writer inserts.
inline constexpr const char* kDrawingMl = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kPresentationMl = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr const char* kPowerPoint2010 = "http://schemas.microsoft.com/office/powerpoint/2010/main";
// WriteDocProps puts elements with a "dc:" prefix here and other prefixes in kCoreProperties.
inline constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

// Targets are relative to the slide, as "../media/imageN.ext".
inline constexpr const char* kImageRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kSlideRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";
// Declared through an Override for each "/ppt/slides/slideN.xml".
inline constexpr const char* kSlideContentType =
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
// Fallback from MediaContentType when the state knows no type for an extension.
inline constexpr const char* kUnknownContentType = "application/octet-stream";

} // namespace ooxml
