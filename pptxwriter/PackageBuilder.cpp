/*
 * Builds the PPTX parts from the presentation state, working on XML parts loaded from the package
 * and handing them back through Keep. The content types, presentation relationships and
 * presentation parts are loaded once per build, and every slide adds its relationship, Override
 * and sldId to them. Each slide starts as an in-memory copy of the text or picture template, and
 * the text grid, imported text, title, transition and background writers then edit it in a fixed
 * order. Picture content types are declared only after all slides are written, because only then
 * are the media extensions known. A thrown error ends the build before ZipTo.
 */
#include "PackageBuilder.h"

#include "FolderUtils.h"
#include "OoxmlNames.h"
#include "PackageSettings.h"
#include "PptxPackage.h"
#include "SlideTitleText.h"
#include "SlideTransition.h"
#include "TextGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

using X = XmlDomHelper;
namespace fs = std::filesystem;

namespace {

std::string FileNameOf(const std::string& path)
{
    // Both "/" and "\\" count as separators.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AddRelationship(X::Node root, const char* type, const std::string& target)
{
    // Each new Relationship is inserted as the first child, and its Id is one above the highest Id
    // already present.
    const std::string id = NextRelationshipId(root);
    X::Node relationship = X::InsertElementAt(root, 0, "Relationship", "");
    X::SetAttribute(relationship, "Id", id);
    X::SetAttribute(relationship, "Type", type);
    X::SetAttribute(relationship, "Target", target);
    return id;
}

// The slide templates and the slides' relationships template, read once per build; every slide starts
// from a copy made in memory.
struct SlideTemplates {
    XmlDocument text;    // ppt/slides/slide_tmpl.xml
    XmlDocument picture; // ppt/slides/slide_img_tmpl.xml
    XmlDocument rels;    // ppt/slides/_rels/slide_tmpl.xml.rels
};

void LoadSlideTemplates(SlideTemplates& templates, const PptxPackage& package)
{
    package.Load(templates.text, "ppt/slides/slide_tmpl.xml");
    package.Load(templates.picture, "ppt/slides/slide_img_tmpl.xml");
    package.Load(templates.rels, "ppt/slides/_rels/slide_tmpl.xml.rels");
}

// The parts of slide number N as copies of the templates: the slide part (the picture or the text
// template), to be edited by the caller, and its relationships part; their locations are their names
// in the package.
void StartSlideParts(SlideSpec& slide, const XmlDocument& slideTemplate, const SlideTemplates& templates,
                     XmlDocument& slideDocument, XmlDocument& rels)
{
    // Part numbers start at 1: slide index 0 becomes slide1.xml with relationships in
    // slide1.xml.rels.
    const std::string n = std::to_string(slide.index + 1);
    slide.slidePartPath = "ppt/slides/slide" + n + ".xml";
    // slide.index must already be set, since both part names derive from it.
    slideDocument.dom.reset(slideTemplate.dom);
    slideDocument.location = slide.slidePartPath;
    rels.dom.reset(templates.rels.dom);
    rels.location = "ppt/slides/_rels/slide" + n + ".xml.rels";
}

// Puts the picture into ppt/media and starts a picture slide with its relationship. Returns the media
// extension, or an empty string (and no picture part) when the picture cannot be copied.
std::string AddImageSlide(SlideSpec& slide, PptxPackage& package, const SlideTemplates& templates,
                          XmlDocument& slideDocument, XmlDocument& rels)
{
    // The media file is copied before any slide part is started, so on failure the caller can
    // still start a text slide with empty documents.
    const std::string ext = MediaExtension(slide.imagePath);
    const std::string name = "image" + std::to_string(slide.index + 1) + "." + ext;
    if (!package.AddFile("ppt/media/" + name, slide.imagePath))
        return std::string();

    StartSlideParts(slide, templates.picture, templates, slideDocument, rels);
    // A fresh relationships part holds only rId1, so the picture gets rId2: the Id that the
    // picture template's a:blip names.
    const std::string id = AddRelationship(X::DocumentElement(rels), ooxml::kImageRelationship, "../media/" + name);
    // Throwing aborts the whole build rather than writing a slide whose a:blip points at the wrong
    // relationship.
    if (id != "rId2")
        throw std::runtime_error("unexpected picture relationship " + id);
    return ext;
}

void AddSlideToPackage(SlideSpec& slide, PackageDocuments& docs)
{
    const std::string n = std::to_string(slide.index + 1);
    // Slide N is linked from the presentation as "slides/slideN.xml", and the returned Id is
    // stored on the slide for its sldId.
    slide.presentationRelationshipId = AddRelationship(X::DocumentElement(docs.presentationRels),
                                                       ooxml::kSlideRelationship, "slides/slide" + n + ".xml");

    X::Node override = X::InsertElementAt(X::DocumentElement(docs.contentTypes), 0, "Override", "");
    X::SetAttribute(override, "PartName", "/ppt/slides/slide" + n + ".xml");
    X::SetAttribute(override, "ContentType", ooxml::kSlideContentType);

    X::Node root = X::DocumentElement(docs.presentation);
    X::Node list = X::SelectChild(root, "p:sldIdLst");
    if (!list)
        list = X::InsertElementAfter(root, X::SelectChild(root, "p:sldMasterIdLst"), "p:sldIdLst", "");
    X::Node id = X::InsertElementBefore(list, X::Node(), "p:sldId", "");
    // Slide ids count from 256: index 0 gets 256 and index 4 gets 260.
    X::SetAttributeNS(id, "id", std::to_string(256 + slide.index));
    X::SetAttribute(id, "r:id", slide.presentationRelationshipId);
}

// One "Default" per picture extension of the package, before the first "Override", unless
// the part declares that extension already.
void AddImageContentTypes(const PresentationState& state, const std::vector<std::string>& extensions,
                          XmlDocument& contentTypes)
{
    X::Node root = X::DocumentElement(contentTypes);
    // New Defaults go before the first Override, so all Defaults stay ahead of the Overrides.
    X::Node reference = X::SelectChild(root, "Override");
    std::set<std::string> declared;
    for (X::Node child = root.first_child(); child; child = child.next_sibling()) {
        if (std::string(child.name()) == "Default")
            declared.insert(GetLowerExtension("." + X::GetAttribute(child, "Extension")));
    }
    for (const std::string& ext : extensions) {
        // Extensions already declared, or repeated in the list, are skipped.
        if (!declared.insert(ext).second)
            continue;
        X::Node entry = X::InsertElementBefore(root, reference, "Default", "");
        X::SetAttribute(entry, "Extension", ext);
        X::SetAttribute(entry, "ContentType", MediaContentType(state, ext));
    }
}

BuildReport WriteSlides(PresentationState& state, PptxPackage& package, PackageDocuments& docs,
                        std::vector<std::string>& mediaExtensions)
{
    BuildReport report;
    SlideTemplates templates;
    LoadSlideTemplates(templates, package);
    for (size_t i = 0; i < state.slides.size(); ++i) {
        SlideSpec& slide = state.slides[i];
        // The index is set before any part name is built from it.
        slide.index = static_cast<int>(i);
        XmlDocument slideDocument;
        XmlDocument rels;
        bool picture = false;
        if (!slide.imagePath.empty()) {
            const std::string ext = AddImageSlide(slide, package, templates, slideDocument, rels);
            if (ext.empty()) {
                // An unreadable picture does not stop the build; the slide is built from the text
                // template and counted in the report.
                ++report.picturesLeftOut; // built as a text slide
            } else {
                // Each extension is recorded once, in the order it first appears.
                if (std::find(mediaExtensions.begin(), mediaExtensions.end(), ext) == mediaExtensions.end())
                    mediaExtensions.push_back(ext);
                picture = true;
            }
        }
        if (!picture)
            StartSlideParts(slide, templates.text, templates, slideDocument, rels);
        package.Keep(rels);

        if (picture)
            PlacePicture(slide, slideDocument);
        // The writers run in this order on the same slide document; PlacePicture runs first on
        // picture slides only.
        WriteTextGrid(slide, slideDocument);
        WriteImportedText(slide, slideDocument);
        WriteTitle(slide, slideDocument);
        WriteTransitionAndTiming(slide, state.delaysSet != 0, slideDocument);
        WriteBackground(slide, slideDocument);
        AddSlideToPackage(slide, docs);
        package.Keep(slideDocument);
    }
    return report;
}

} // namespace

std::string MediaExtension(const std::string& imagePath)
{
    // Only the file name is searched, so a dot in a folder name is never taken: "/a.dir/photo" has
    // no extension and gives "bin", and "Photo.JPG" gives "jpg".
    const std::string ext = GetLowerExtension(FileNameOf(imagePath));
    // One to eight ASCII lower-case letters or digits; "x.jpeg~" gives "bin".
    const bool plain = !ext.empty() && ext.size() <= 8 && std::all_of(ext.begin(), ext.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    return plain ? ext : std::string("bin");
}

std::string MediaContentType(const PresentationState& state, const std::string& extension)
{
    const std::string type = state.ContentTypeFor(extension);
    return type.empty() ? std::string(ooxml::kUnknownContentType) : type;
}

std::string NextRelationshipId(X::Node root)
{
    long long highest = -1;
    for (X::Node child = root.first_child(); child; child = child.next_sibling()) {
        // Comments and text nodes among the relationships are skipped.
        if (child.type() != pugi::node_element)
            continue;
        const std::string id = X::GetAttribute(child, "Id");
        long long value = 0;
        // The first three characters are assumed to be "rId" and are skipped; shorter Ids count as
        // 0, and numbers are clamped to 0 through 1e9. Example: rId1 and rId7 give "rId8".
        if (id.size() > 3) {
            value = std::strtoll(id.c_str() + 3, nullptr, 10);
            value = std::clamp<long long>(value, 0, 1000000000LL);
        }
        highest = std::max(highest, value);
    }
    return "rId" + std::to_string(highest + 1);
}

void PlacePicture(const SlideSpec& slide, XmlDocument& slideDocument)
{
    X::Node tree = X::SelectChild(X::SelectChild(X::DocumentElement(slideDocument), "p:cSld"), "p:spTree");
    X::Node transform = X::SelectChild(X::SelectChild(X::SelectChild(tree, "p:pic"), "p:spPr"), "a:xfrm");
    X::Node offset = X::SelectChild(transform, "a:off");
    X::Node extent = X::SelectChild(transform, "a:ext");
    // The reader of a slide size keeps both positive (300 x 376 when unknown).
    const double w = std::max(slide.imageWidth, 1);
    const double h = std::max(slide.imageHeight, 1);
    // The picture is first made 5715000 high with its width in proportion; when that width exceeds
    // 9144000, the width is fixed there and the height scaled instead.
    double cy = 5715000;
    double cx = w * 5715000 / h;
    if (cx > 9144000) {
        cx = 9144000;
        cy = h * 9144000 / w;
    }
    // Example: a 1600x900 picture gives cx 10160000, which is capped to 9144000 with cy 5143500,
    // so y is 514350 and x is 0. The 300x376 default gives cx 4559840, x 2292079 and y 571500.
    const double y = cy / 10;
    // Centres the picture on 4572000, half of the 9144000 width limit.
    const double x = 4572000 - cx / 2;
    // Values are truncated toward zero, not rounded.
    const auto text = [](double v) { return std::to_string(static_cast<long long>(std::trunc(v))); };
    X::SetAttribute(offset, "x", text(x));
    X::SetAttribute(offset, "y", text(y));
    X::SetAttribute(extent, "cx", text(cx));
    X::SetAttribute(extent, "cy", text(cy));
    X::Node titleOffset =
        X::SelectChild(X::SelectChild(X::SelectChild(X::SelectChild(tree, "p:sp"), "p:spPr"), "a:xfrm"), "a:off");
    // The title's top edge is set to the picture's bottom edge (6286500 for the 300x376 default).
    X::SetAttribute(titleOffset, "y", text(y + cy));
}

BuildReport WritePackageParts(PresentationState& state, PptxPackage& package)
{
    PackageDocuments docs;
    package.Load(docs.contentTypes, "[Content_Types].xml");
    package.Load(docs.presentationRels, "ppt/_rels/presentation.xml.rels");
    package.Load(docs.presentation, "ppt/presentation.xml");

    std::vector<std::string> mediaExtensions; // in slide order
    const BuildReport report = WriteSlides(state, package, docs, mediaExtensions);
    // Runs after all slides, because only then are the media extensions known.
    AddImageContentTypes(state, mediaExtensions, docs.contentTypes);
    package.Keep(docs.contentTypes);
    package.Keep(docs.presentationRels);
    package.Keep(docs.presentation);

    WriteDocProps(state, package);
    WriteShowSettings(state, package);
    return report;
}

BuildReport BuildPptx(PresentationState& state, PptxPackage& package, const std::string& destinationPath)
{
    package.Prepare();
    // Package parts are edited in place before anything is zipped, so a throw here leaves the
    // destination unwritten.
    const BuildReport report = WritePackageParts(state, package);
    package.ZipTo(destinationPath);
    return report;
}
