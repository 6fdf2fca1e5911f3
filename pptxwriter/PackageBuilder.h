// The package build: turns the presentation state into a PowerPoint package.
#pragma once

#include "PresentationState.h"
#include "XmlDomHelper.h"

#include <string>

class PptxPackage;

struct BuildReport {
    int picturesLeftOut = 0; // picture slides built without their picture (file unreadable)
};

// The parts that every slide adds to, loaded once per build and saved at its end.
struct PackageDocuments {
    XmlDocument contentTypes;     // [Content_Types].xml
    XmlDocument presentationRels; // ppt/_rels/presentation.xml.rels
    XmlDocument presentation;     // ppt/presentation.xml
};

// The whole build into the destination. Throws (XmlDomError, std::runtime_error) when the
// package cannot be built or written; the destination is then untouched. Does not empty the
// slide list: the caller does that however the build ends.
BuildReport BuildPptx(PresentationState& state, PptxPackage& package, const std::string& destinationPath);

// Slides, picture content types, document properties and show settings, into the prepared package.
BuildReport WritePackageParts(PresentationState& state, PptxPackage& package);

// Part name extension under which a picture is stored: its lower-case file extension when
// that is 1 to 8 letters or digits, else "bin".
std::string MediaExtension(const std::string& imagePath);

// Content type declared for a media extension.
std::string MediaContentType(const PresentationState& state, const std::string& extension);

// "rId" + (highest number after "rId" among the root's relationships + 1); "rId0" when the
// part has none.
std::string NextRelationshipId(XmlDomHelper::Node relationshipsRoot);

// Picture size and position on the 4:3 slide, and the title box right under the picture.
void PlacePicture(const SlideSpec& slide, XmlDocument& slideDocument);
