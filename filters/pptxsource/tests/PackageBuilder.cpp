/*
 * Builds PPTX packages for the tests as named zip entries. The helpers return XML fragments for
 * transitions, pictures, text boxes and relationships, and addSlide and setShow wrap them into
 * whole parts. write deflates every entry into a new zip file. UnshowablePackages pairs a name and
 * a phrase with a writer for each package the filter is meant to show nothing of; each writer puts
 * its file at a given path and reports whether it succeeded.
 */
#include "PackageBuilder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <zip.h>

// Declares the a, r and p prefixes on each root element, so the fragments may use them without
// declaring them again.
static const char* kNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                         "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// Slide number 3, for example, becomes ppt/slides/slide3.xml, plus
// ppt/slides/_rels/slide3.xml.rels when rels is not empty. The shapes and transition are inserted
// verbatim, so the caller must supply well-formed fragments.
void PackageBuilder::addSlide(int number, const TestSlide& s)
{
    std::string xml =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:sld ") + kNs + "><p:cSld>";
    if (!s.background.empty())
        xml += "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"" + s.background +
               "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    // The shape tree opens with its own group properties, and the caller's shapes follow them.
    xml += "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";
    xml +=
        s.shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>" + s.transition + "</p:sld>";
    add("ppt/slides/slide" + std::to_string(number) + ".xml", QByteArray::fromStdString(xml));
    if (!s.rels.empty()) {
        std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           s.rels + "</Relationships>";
        add("ppt/slides/_rels/slide" + std::to_string(number) + ".xml.rels", QByteArray::fromStdString(rels));
    }
}

// loop="1" is written only when loop is set. Kiosk mode writes a p:kiosk element; otherwise
// p:present is written.
void PackageBuilder::setShow(bool kiosk, bool loop)
{
    std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:presentationPr ") +
                      kNs + "><p:showPr showNarration=\"1\"" + (loop ? " loop=\"1\"" : "") + ">" +
                      (kiosk ? "<p:kiosk/>" : "<p:present/>") + "</p:showPr></p:presentationPr>";
    add("ppt/presProps.xml", QByteArray::fromStdString(xml));
}

// The transition appears twice, once in an mc:Choice that requires p14 and once in the fallback,
// both with the same advTm. advance(5000) puts advTm="5000" in both.
std::string PackageBuilder::advance(int ms)
{
    return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" Requires=\"p14\">"
           "<p:transition spd=\"slow\" p14:dur=\"2000\" advTm=\"" +
           std::to_string(ms) +
           "\"/></mc:Choice>"
           "<mc:Fallback><p:transition spd=\"slow\" advTm=\"" +
           std::to_string(ms) +
           "\"/></mc:Fallback>"
           "</mc:AlternateContent><p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" "
           "nodeType=\"tmRoot\"/></p:par></p:tnLst></p:timing>";
}

// r:embed names a relationship id that the slide's rels part must list, for example through
// relationship(). Positions and sizes are EMU.
std::string PackageBuilder::picture(const std::string& id, long x, long y, long cx, long cy)
{
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"Picture\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
           "<p:blipFill><a:blip r:embed=\"" +
           id +
           "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
           "<p:spPr><a:xfrm><a:off x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
           std::to_string(cy) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr></p:pic>";
}

std::string PackageBuilder::textBox(const std::string& paragraphs, long x, long y, long cx, long cy)
{
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
           "<p:spPr><a:xfrm><a:off x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" +
           std::to_string(cy) +
           "\"/></a:xfrm></p:spPr>"
           "<p:txBody><a:bodyPr/><a:lstStyle/>" +
           paragraphs + "</p:txBody></p:sp>";
}

// external marks the target with TargetMode="External" instead of a part inside the package.
std::string PackageBuilder::relationship(const std::string& id, const std::string& target, bool external)
{
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
           "Target=\"" +
           target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

// QColor::fromRgb ignores the alpha byte, so rgb is read as 0xRRGGBB on an opaque, single-colour
// PNG.
QByteArray PackageBuilder::png(int width, int height, unsigned rgb)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// APPEND_STATUS_CREATE makes a new zip. After the first failed step, the short-circuit skips the
// remaining entries, but the archive is still closed. The result is false if any step failed.
bool PackageBuilder::write(const QString& path) const
{
    zipFile zf = zipOpen64(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (auto& [name, bytes] : m_entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        // The entry's size is cast to unsigned for the minizip call.
        ok = ok && zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

std::vector<UnshowablePackage> UnshowablePackages(bool withHeavy)
{
    using hostileparts::Repeat;
    using hostileparts::SlideXml;
    // The first slide's shape tree, made only when the package is written.
    const auto slideOf = [](std::function<QByteArray()> spTree) {
        // The slide XML is built only when the writer runs, so building the list stays cheap. The
        // package holds slide1.xml alone, with no presentation properties.
        return [spTree = std::move(spTree)](const QString& path) {
            PackageBuilder b;
            b.add("ppt/slides/slide1.xml", SlideXml(spTree()));
            return b.write(path);
        };
    };
    std::vector<UnshowablePackage> packages = {
        {"an empty file", "not a readable package",
         [](const QString& path) {
             // Opening with Truncate leaves a zero-byte file; the result is whether the open
             // succeeded.
             QFile f(path);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
         }},
        {"a package cut after its first header", "not a readable package",
         [](const QString& path) {
             PackageBuilder b;
             b.addSlide(1, TestSlide{"", "00FF00", "", ""});
             QFile f(path);
             // The zip is written whole first, then cut short in place.
             if (!b.write(path) || !f.open(QIODevice::ReadWrite))
                 return false;
             // The first local header (30 bytes and the entry's name) and a little of its data.
             return f.resize(64);
         }},
        {"a package without slides", "holds no slide",
         [](const QString& path) {
             // Only the presentation properties part is written, so the package has no slide part
             // at all.
             PackageBuilder b;
             b.setShow(false, true);
             return b.write(path);
         }},
        {"50,000 shapes on a slide", "elements", slideOf([] {
             // Each of the 50,000 shapes holds one paragraph with one run.
             return Repeat("<p:sp><p:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>", 50'000);
         })},
        {"100,000 paragraphs", "characters and paragraphs",
         slideOf([] { return "<p:sp><p:txBody>" + Repeat("<a:p/>", 100'000) + "</p:txBody></p:sp>"; })},
    };
    // 60,000,000 copies of the 4-byte "<a/>" come to the 240,000,000 bytes in the name, so this
    // case is added only on request.
    if (withHeavy)
        packages.push_back(
            {"240 MB of empty elements", "larger than", slideOf([] { return Repeat("<a/>", 60'000'000); })});
    return packages;
}
