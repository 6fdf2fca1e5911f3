/*
 * Reads a written package for tests. The constructor decompresses every zip entry into memory
 * once, keeping archive order and recording read errors or duplicate names in m_ok. Parts are
 * parsed to XML lazily, cached per entry name, and queried with XPath. Violations checks
 * structural rules on the same parts (well-formed XML, content types, relationship targets, slide
 * and shape ids), and ReadBack rebuilds a slide-by-slide model of text, pictures and show
 * settings.
 */
#include "PackageInspector.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Text after the last dot, lower-cased, or empty when there is no dot or the last dot lies in a
// folder name: "ppt/media/image1.PNG" gives "png", "a.b/c" gives "".
std::string ExtensionOf(const std::string& name)
{
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return Lower(name.substr(dot + 1));
}

// Resolves a relationship target against the folder of its source part.
std::string Resolve(const std::string& relsPath, const std::string& target)
{
    // A leading slash means the target is relative to the package root, whose entry names carry no
    // slash.
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    // "a/b/_rels/c.xml.rels" describes "a/b/c.xml"; its targets are relative to "a/b/".
    std::string base;
    // A rels part outside any "_rels/" folder gets an empty base, so its targets resolve from the
    // root.
    const auto relsDir = relsPath.rfind("_rels/");
    if (relsDir != std::string::npos)
        base = relsPath.substr(0, relsDir);
    std::vector<std::string> parts;
    std::string path = base + target;
    size_t start = 0;
    // Splits on slashes, dropping empty and "." components and letting ".." remove the previous
    // one: "ppt/slides/_rels/slide1.xml.rels" with "../media/image1.png" gives
    // "ppt/slides/../media/image1.png", then "ppt/media/image1.png".
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            // A ".." above the root returns a marker instead of a path; it is then looked up like
            // any name and appears in the message.
            if (parts.empty())
                return "<outside the package>";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// Base-10 prefix of the text; an empty or non-numeric attribute reads as 0, so absent values fall
// back to 0.
int IntValue(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// Parses the whole text as hexadecimal ("FF0000" gives 0xFF0000); on false, value is left
// untouched, so callers keep their own default.
bool HexValue(const std::string& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// Drops the namespace prefix up to the first colon ("a:p" gives "p"), so elements match whatever
// prefix a part uses.
std::string LocalName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace

PackageInspector::PackageInspector(const std::string& packagePath)
{
    // If the archive cannot be opened nothing is read and m_ok keeps the value it was initialised
    // with.
    unzFile archive = unzOpen64(packagePath.c_str());
    if (!archive)
        return;
    int status = unzGoToFirstFile(archive);
    // An archive with no entries counts as readable.
    bool ok = status == UNZ_OK || status == UNZ_END_OF_LIST_OF_FILE;
    for (; status == UNZ_OK; status = unzGoToNextFile(archive)) {
        char name[4096];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(archive) != UNZ_OK) {
            ok = false;
            break;
        }
        std::string bytes;
        char buffer[65536];
        int n;
        // Reads in 64 KiB chunks; a negative count is a read error, and closing the entry reports
        // a CRC mismatch once it has been read whole.
        while ((n = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        if (n < 0 || unzCloseCurrentFile(archive) != UNZ_OK)
            ok = false;
        // A repeated name is listed twice in m_order while its later bytes replace the earlier
        // ones in m_entries.
        if (m_entries.count(name))
            ok = false; // a duplicate entry name
        m_order.push_back(name);
        m_entries[name] = std::move(bytes);
    }
    unzClose(archive);
    m_ok = ok;
}

std::vector<std::string> PackageInspector::EntryNames() const { return m_order; }

const std::string& PackageInspector::Bytes(const std::string& entry) const
{
    // A missing entry yields a static empty string, so the returned reference stays valid; missing
    // and empty entries look the same.
    static const std::string empty;
    const auto it = m_entries.find(entry);
    return it == m_entries.end() ? empty : it->second;
}

const pugi::xml_document& PackageInspector::Xml(const std::string& entry) const
{
    // operator[] creates the slot on first use, so each entry is parsed at most once, missing ones
    // included.
    auto& slot = m_parsed[entry];
    if (!slot) {
        slot = std::make_unique<pugi::xml_document>();
        const std::string& bytes = Bytes(entry);
        // parse_ws_pcdata keeps whitespace-only text, so a single-space run reads back as a space;
        // a parse failure leaves an empty document rather than a partial tree.
        if (!slot->load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata))
            slot->reset();
    }
    return *slot;
}

pugi::xml_node PackageInspector::Select(const std::string& entry, const std::string& xpath) const
{
    return Xml(entry).select_node(xpath.c_str()).node();
}

pugi::xpath_node_set PackageInspector::SelectAll(const std::string& entry, const std::string& xpath) const
{
    return Xml(entry).select_nodes(xpath.c_str());
}

std::vector<std::string> PackageInspector::Violations() const
{
    std::vector<std::string> v;
    if (!m_ok)
        return {"the package is not a readable zip archive"};
    for (const auto& name : m_order) {
        // Names ending in a slash are folder entries, which the package must not contain.
        if (name.empty() || name.back() == '/')
            v.push_back("folder entry " + name);
        const std::string ext = ExtensionOf(name);
        if (ext == "xml" || ext == "rels") {
            pugi::xml_document doc;
            const std::string& bytes = Bytes(name);
            // Parsed afresh with default options, apart from the cached documents, only to test
            // well-formedness.
            if (!doc.load_buffer(bytes.data(), bytes.size()))
                v.push_back(name + " is not well-formed XML");
        }
    }

    // Content types.
    const pugi::xml_node types = Xml("[Content_Types].xml").child("Types");
    // Without a Types root no content-type rule can be checked, so only this finding is returned,
    // dropping those gathered above.
    if (!types)
        return {"[Content_Types].xml is missing or has no Types root"};
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> overrides;
    for (pugi::xml_node d : types.children("Default")) {
        // Extensions and part names are keyed in lower case, so the later lookups match regardless
        // of case.
        const std::string ext = Lower(d.attribute("Extension").value());
        if (defaults.count(ext))
            v.push_back("content type declared twice for extension " + ext);
        if (std::string(d.attribute("ContentType").value()).empty())
            v.push_back("empty content type for extension " + ext);
        defaults[ext] = d.attribute("ContentType").value();
    }
    for (pugi::xml_node o : types.children("Override")) {
        std::string part = o.attribute("PartName").value();
        if (part.empty() || part[0] != '/') {
            v.push_back("override with a bad part name " + part);
            continue;
        }
        part = part.substr(1);
        if (overrides.count(Lower(part)))
            v.push_back("content type declared twice for part " + part);
        if (std::string(o.attribute("ContentType").value()).empty())
            v.push_back("empty content type for part " + part);
        overrides[Lower(part)] = o.attribute("ContentType").value();
        if (!Has(part))
            v.push_back("content type declared for the missing part " + part);
    }
    for (const auto& name : m_order) {
        if (name == "[Content_Types].xml")
            continue;
        // A part is typed by an override for its name or a default for its extension; the
        // content-types part itself is exempt.
        if (!overrides.count(Lower(name)) && !defaults.count(ExtensionOf(name)))
            v.push_back("no content type for " + name);
    }

    // Relationships.
    for (const auto& name : m_order) {
        if (ExtensionOf(name) != "rels")
            continue;
        std::set<std::string> ids;
        for (pugi::xml_node r : Xml(name).child("Relationships").children("Relationship")) {
            const std::string id = r.attribute("Id").value();
            if (!ids.insert(id).second)
                v.push_back(name + ": relationship Id " + id + " used twice");
            // External targets are not parts of the package, so their existence is not checked.
            if (std::string(r.attribute("TargetMode").value()) == "External")
                continue;
            const std::string target = Resolve(name, r.attribute("Target").value());
            if (!Has(target))
                v.push_back(name + ": relationship " + id + " targets the missing part " + target);
        }
    }

    // Slide list of the presentation.
    std::set<long long> slideIds;
    for (pugi::xpath_node n : SelectAll("ppt/presentation.xml", "//p:sldIdLst/p:sldId")) {
        // A missing or non-numeric id parses as 0 and is reported as out of range; the accepted
        // range is 256 to 2147483647.
        const long long id = std::strtoll(n.node().attribute("id").value(), nullptr, 10);
        if (id < 256 || id > 2147483647LL)
            v.push_back("slide id out of range " + std::to_string(id));
        if (!slideIds.insert(id).second)
            v.push_back("slide id used twice " + std::to_string(id));
        const std::string rid = n.node().attribute("r:id").value();
        // The slide's r:id must name a relationship in the presentation's rels part.
        const pugi::xml_node rel = Select("ppt/_rels/presentation.xml.rels", "//Relationship[@Id='" + rid + "']");
        if (!rel)
            v.push_back("slide id " + std::to_string(id) + " names the missing relationship " + rid);
    }

    // Shapes of every slide.
    for (const auto& name : m_order) {
        if (name.rfind("ppt/slides/slide", 0) != 0 || ExtensionOf(name) != "xml")
            continue;
        std::set<std::string> shapeIds;
        // Shape ids must be unique within one slide; they are compared as text.
        for (pugi::xpath_node n : SelectAll(name, "//p:cNvPr")) {
            const std::string id = n.node().attribute("id").value();
            if (!shapeIds.insert(id).second)
                v.push_back(name + ": shape id " + id + " used twice");
        }
        const std::string rels = "ppt/slides/_rels/" + name.substr(std::string("ppt/slides/").size()) + ".rels";
        for (pugi::xpath_node n : SelectAll(name, "//a:blip")) {
            const std::string embed = n.node().attribute("r:embed").value();
            // 16 is the length of "ppt/slides/slide" and 4 of ".xml": "ppt/slides/slide12.xml"
            // gives "12"; any non-digit marks a part that is skipped.
            const std::string slideNumber = name.substr(16, name.size() - 16 - 4);
            const bool isTemplate = slideNumber.find_first_not_of("0123456789") != std::string::npos;
            if (isTemplate)
                continue; // the picture template is not part of any show
            if (!Select(rels, "//Relationship[@Id='" + embed + "']"))
                v.push_back(name + ": picture reference " + embed + " has no relationship");
        }
    }
    return v;
}

// Joins the run texts of each paragraph; a paragraph without runs gives an empty string.
std::vector<std::string> ReadSlide::ParagraphTexts() const
{
    std::vector<std::string> out;
    for (const auto& p : paragraphs) {
        std::string text;
        for (const auto& r : p.runs)
            text += r.text;
        out.push_back(text);
    }
    return out;
}

// Walks slide1.xml, slide2.xml and onward by number, not by the presentation's slide list,
// stopping at the first missing or unparsable part.
ReadPresentation ReadBack(const PackageInspector& package)
{
    ReadPresentation presentation;
    const pugi::xml_node show = package.Select("ppt/presProps.xml", "/p:presentationPr/p:showPr");
    // Kiosk mode is the mere presence of the p:kiosk element; loop is its attribute read as a
    // nonzero number.
    presentation.kiosk = show.child("p:kiosk");
    presentation.loop = IntValue(show.attribute("loop").value()) != 0;
    for (int n = 1;; ++n) {
        const std::string part = "ppt/slides/slide" + std::to_string(n) + ".xml";
        if (!package.Has(part))
            break;
        const pugi::xml_node root = package.Xml(part).document_element();
        if (!root)
            break;
        ReadSlide slide;
        slide.index = n - 1;
        // The advance time is read only from the mc:Choice branch; absent, it is 0.
        slide.advance_ms = IntValue(
            root.child("mc:AlternateContent").child("mc:Choice").child("p:transition").attribute("advTm").value());
        std::uint32_t colour;
        if (HexValue(root.child("p:cSld")
                         .child("p:bg")
                         .child("p:bgPr")
                         .child("a:solidFill")
                         .child("a:srgbClr")
                         .attribute("val")
                         .value(),
                     colour))
            slide.background = colour;
        const pugi::xml_node tree = root.child("p:cSld").child("p:spTree");
        const pugi::xml_node pic = tree.child("p:pic");
        // Only the first picture is read; its r:embed Id is matched against the slide's own rels
        // part.
        if (pic) {
            const std::string embed = pic.child("p:blipFill").child("a:blip").attribute("r:embed").value();
            const std::string rels = "ppt/slides/_rels/slide" + std::to_string(n) + ".xml.rels";
            for (pugi::xml_node r : package.Xml(rels).child("Relationships").children("Relationship")) {
                if (embed != r.attribute("Id").value())
                    continue;
                std::string target = r.attribute("Target").value();
                // One leading "../" is stripped and "ppt/" prefixed: "../media/image1.png" becomes
                // "ppt/media/image1.png".
                if (target.rfind("../", 0) == 0)
                    target = target.substr(3);
                slide.hasPicture = true;
                slide.pictureBytes = package.Bytes("ppt/" + target);
                const pugi::xml_node xfrm = pic.child("p:spPr").child("a:xfrm");
                slide.pictureX = IntValue(xfrm.child("a:off").attribute("x").value());
                slide.pictureY = IntValue(xfrm.child("a:off").attribute("y").value());
                slide.pictureCx = IntValue(xfrm.child("a:ext").attribute("cx").value());
                slide.pictureCy = IntValue(xfrm.child("a:ext").attribute("cy").value());
                break;
            }
        }
        // Text comes from the first p:sp only, and its y offset becomes textY.
        const pugi::xml_node sp = tree.child("p:sp");
        slide.textY = IntValue(sp.child("p:spPr").child("a:xfrm").child("a:off").attribute("y").value());
        for (pugi::xml_node p : sp.child("p:txBody").children()) {
            if (LocalName(p.name()) != "p")
                continue;
            ReadParagraph paragraph;
            int alignment = 0;
            for (pugi::xml_node c : p.children()) {
                const std::string local = LocalName(c.name());
                if (local == "pPr") {
                    // "ctr" gives 1, anything else 0; the value is copied into every later run of
                    // the paragraph.
                    alignment = std::string(c.attribute("algn").value()) == "ctr" ? 1 : 0;
                    paragraph.bullet = c.child("a:buChar").attribute("char").value();
                } else if (local == "r") {
                    ReadRun run;
                    const pugi::xml_node rPr = c.child("a:rPr");
                    // sz is in hundredths of a point, so "2400" gives 24 and "1050" truncates to
                    // 10; a missing sz falls back to 10.
                    run.size_pt = IntValue(rPr.attribute("sz").value()) / 100;
                    if (run.size_pt == 0)
                        run.size_pt = 10;
                    run.bold = IntValue(rPr.attribute("b").value());
                    run.italic = IntValue(rPr.attribute("i").value());
                    run.underline = std::string(rPr.attribute("u").value()) == "sng" ? 1 : 0;
                    // A missing or non-hex colour leaves run.colour as ReadRun initialises it.
                    HexValue(rPr.child("a:solidFill").child("a:srgbClr").attribute("val").value(), run.colour);
                    // The typeface comes from the a:cs element, "Arial" when absent.
                    run.typeface = rPr.child("a:cs").attribute("typeface").value();
                    if (run.typeface.empty())
                        run.typeface = "Arial";
                    run.text = c.child("a:t").text().get();
                    if (run.text.empty())
                        run.text = " ";
                    run.alignment = alignment;
                    paragraph.runs.push_back(run);
                }
            }
            slide.paragraphs.push_back(paragraph);
        }
        presentation.slides.push_back(slide);
    }
    return presentation;
}
