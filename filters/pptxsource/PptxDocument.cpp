/*
 * Reads a PPTX package, a zip file, under bounds, and turns its numbered slides into a SlideList.
 * PackageReader indexes the zip directory once, then reads parts by name. It counts decompressed
 * bytes against a budget scaled from the file's size, counts markup tags and attributes as they
 * stream in, and watches a stop token, recording only the first reason reading was cut short.
 * PptxDocument::Load reads the show settings, then slides 1, 2, 3 and on until one is missing,
 * unreadable or past a bound. From each slide it takes the first picture and the first text shape.
 * A blank slide stands in when none is read, and m_error and m_unshown say why.
 */
#include "PptxDocument.h"

#include "Strings.h"
#include "TextRules.h"

#include <unzip.h>

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

// ---- package ----------------------------------------------------------------------------

struct PackageReader::Index {
    // Part name to position in the zip, so read() jumps straight to a part instead of scanning the
    // directory.
    std::map<std::string, unz64_file_pos> entries;
};

// The file size times budgetPerByte (taken as at least 1, and saturating instead of wrapping),
// raised to minBudget and then capped at maxTotalSize. A file whose size cannot be read counts as
// 0 and so gets minBudget. With a factor of 50, a 1,000,000-byte file gets 50,000,000 bytes unless
// a bound moves it.
static uint64_t byteBudget(const std::string& path, const PackageLimits& limits)
{
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(std::filesystem::u8path(path), ec);
    const uint64_t perByte = std::max<uint64_t>(limits.budgetPerByte, 1);
    const uint64_t scaled = ec ? 0 : fileSize > UINT64_MAX / perByte ? UINT64_MAX : fileSize * perByte;
    return std::min(limits.maxTotalSize, std::max(limits.minBudget, scaled));
}

// The package-wide markup budget uses the same byte limit as the decompressed total. Growth is
// allowed growthAboveBudget bytes beyond it.
static markup::Limits markupLimits(const PackageLimits& limits, uint64_t byteBudget)
{
    markup::Limits l;
    l.maxBytes = byteBudget;
    l.maxNodes = limits.maxPackageTags;
    l.maxTime = limits.maxTime;
    l.maxGrowth = byteBudget + limits.growthAboveBudget;
    // The tree is built and walked without recursion and no two attributes are ever compared: nesting
    // and the attributes of one tag cost no more than the elements and attributes of the part, which
    // are bounded part by part.
    l.maxAttributes = SIZE_MAX;
    l.maxDepth = SIZE_MAX;
    return l;
}

// When the path is not a regular file or unzOpen64 fails, m_zip stays unset and read() returns
// nothing for every name.
PackageReader::PackageReader(const std::string& path, const PackageLimits& limits, std::stop_token stop)
    : m_index(std::make_unique<Index>()),
      m_limits(limits),
      m_stop(std::move(stop)),
      m_limit(byteBudget(path, limits)),
      m_budget(markupLimits(limits, m_limit), &m_abandon)
{
    std::error_code ec;
    // Only a file is opened: a pipe or a device would hold the reading as long as it likes.
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), ec))
        return;
    m_zip = unzOpen64(path.c_str());
    if (!m_zip)
        return;
    // One pass over the central directory: finding a part later costs a look-up, not a scan.
    char name[4096];
    for (int status = unzGoToFirstFile(m_zip); status == UNZ_OK; status = unzGoToNextFile(m_zip)) {
        // going() is checked whenever the index size is a multiple of 1024 (0, 1024, 2048 and so
        // on), so a stop or time bound can end the scan of a very large directory.
        if ((m_index->entries.size() & 1023) == 0 && !going())
            break;
        unz_file_info64 info{};
        unz64_file_pos position{};
        // A name of 4096 bytes or more would have been cut off in the buffer, so that entry is
        // left out of the index.
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name || unzGetFilePos64(m_zip, &position) != UNZ_OK)
            continue;
        m_index->entries.emplace(std::string(name, info.size_filename), position); // the first one counts
    }
}

PackageReader::~PackageReader()
{
    if (m_zip)
        unzClose(m_zip);
}

// Only the first reason is kept; later bounds do not overwrite it. Returning false lets callers
// write Cut as a failed result.
bool PackageReader::Cut(std::string why)
{
    if (m_cut.empty())
        m_cut = std::move(why);
    return false;
}

// A stop request is turned into m_abandon, which the budget was given at construction and reports
// as Abandoned. Once any bound is passed, the reason is recorded by its kind and every later call
// returns false.
bool PackageReader::going()
{
    if (m_stop.stop_requested())
        m_abandon = true;
    if (m_budget.Check())
        return true;
    switch (m_budget.What()) {
    case markup::Exceeded::Nodes:
        Cut("the package holds more than " + std::to_string(m_limits.maxPackageTags) + " elements");
        break;
    case markup::Exceeded::Time: Cut("reading it takes " + m_budget.Why()); break;
    case markup::Exceeded::Memory: Cut("reading it takes " + m_budget.Why()); break;
    case markup::Exceeded::Abandoned: Cut("the reading was stopped"); break;
    default: Cut("its markup is " + m_budget.Why()); break;
    }
    return false;
}

// Parts ending in .xml or .rels are markup; for example "ppt/slides/_rels/slide1.xml.rels" is
// markup. Pictures are counted only as bytes, never as tags.
static bool isMarkupPart(const std::string& name)
{
    const auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    return endsWith(".xml") || endsWith(".rels");
}

// Returns a part's decompressed bytes, or nothing when the part is absent, damaged or past a
// bound.
std::optional<std::vector<uint8_t>> PackageReader::read(const std::string& name)
{
    // Once the package's budget is spent, no part of it is read any more.
    if (!m_zip || name.empty() || m_exhausted || !going())
        return std::nullopt;
    const auto found = m_index->entries.find(name);
    if (found == m_index->entries.end() || unzGoToFilePos64(m_zip, &found->second) != UNZ_OK)
        return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    const bool markup = isMarkupPart(name);
    const auto overMarkupSize = [&] {
        return Cut("the part " + name + " is larger than " + std::to_string(m_limits.maxMarkupPartSize) + " bytes");
    };
    // The declared sizes are checked before any data is inflated. Markup over maxMarkupPartSize
    // cuts the whole package. Any part over MaxEntrySize is only skipped, with a warning. A part
    // that would take the running total past m_limit marks the package exhausted, which Load
    // reports separately from a cut.
    if (markup && info.uncompressed_size > m_limits.maxMarkupPartSize)
        return overMarkupSize(), std::nullopt;
    if (info.uncompressed_size > MaxEntrySize) {
        qWarning("pptx source: the part %s is too large", PrintableText(name).c_str());
        return std::nullopt;
    }
    if (m_total + info.uncompressed_size > m_limit) {
        m_exhausted = true;
        return std::nullopt;
    }
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(info.uncompressed_size));
    MarkupCount count;
    uint8_t buffer[65536];
    // The current entry is closed on every failure path, so the zip can move on to another part.
    const auto fail = [&] {
        unzCloseCurrentFile(m_zip);
        return std::nullopt;
    };
    for (;;) {
        if (!going())
            return fail();
        int n = unzReadCurrentFile(m_zip, buffer, sizeof buffer);
        if (n < 0)
            return fail();
        if (n == 0)
            break;
        // The actual bytes are held to the same bounds as the declared sizes, because the declared
        // sizes are not relied on.
        if (bytes.size() + size_t(n) > MaxEntrySize)
            return fail();
        // The size an entry claims is not trusted: what it decompresses to counts.
        m_total += uint64_t(n);
        if (m_total > m_limit) {
            m_exhausted = true;
            return fail();
        }
        if (markup) {
            // Counted as it arrives: markup that could make too large a tree is never parsed, nor
            // even held whole.
            const uint64_t tagsBefore = count.tags;
            count.Add(buffer, size_t(n));
            if (count.bytes > m_limits.maxMarkupPartSize)
                return overMarkupSize(), fail();
            if (count.tags > m_limits.maxPartTags)
                return Cut("the part " + name + " holds more than " + std::to_string(m_limits.maxPartTags) +
                           " elements"),
                       fail();
            if (count.attributes > m_limits.maxPartAttributes)
                return Cut("the part " + name + " holds more than " + std::to_string(m_limits.maxPartAttributes) +
                           " attributes"),
                       fail();
            // And the package's markup as a whole.
            if (!m_budget.TakeBytes(uint64_t(n)) || !m_budget.TakeNodes(size_t(count.tags - tagsBefore)))
                return going(), fail();
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (unzCloseCurrentFile(m_zip) != UNZ_OK) // a CRC mismatch: damaged data
        return std::nullopt;
    return bytes;
}

bool PackageReader::has(const std::string& name) const
{
    return m_index->entries.count(name) != 0;
}

// Results are cached by name, including a failed read stored as null. A picture used on many
// slides is read and counted against the budget once, and a failed part is not tried again.
std::shared_ptr<const std::vector<uint8_t>> PackageReader::readShared(const std::string& name)
{
    if (auto found = m_shared.find(name); found != m_shared.end())
        return found->second;
    auto bytes = read(name);
    std::shared_ptr<const std::vector<uint8_t>> shared;
    if (bytes)
        shared = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    m_shared.emplace(name, shared);
    return shared;
}

// Turns a relationship target into a part name. Anything containing ':' is refused. Backslashes
// become '/'. A target without a leading '/' starts from baseFolder. For example, "ppt/slides"
// with "../media/image1.png" gives "ppt/media/image1.png", while "../../../x" goes above the root
// and gives nothing. So does a target such as "/" that names no part.
std::optional<std::string> ResolvePartTarget(const std::string& baseFolder, const std::u16string& target)
{
    std::string t = com::toUtf8(target);
    if (t.empty() || t.find("://") != std::string::npos || t.find(':') != std::string::npos)
        return std::nullopt;
    for (char& c : t)
        if (c == '\\')
            c = '/';
    std::vector<std::string> parts;
    auto push = [&](const std::string& path) -> bool {
        size_t pos = 0;
        // Empty segments are skipped, so "a//b" and a trailing '/' add no empty part.
        while (pos <= path.size()) {
            size_t end = path.find('/', pos);
            if (end == std::string::npos)
                end = path.size();
            std::string seg = path.substr(pos, end - pos);
            pos = end + 1;
            if (seg.empty() || seg == ".")
                continue;
            if (seg == "..") {
                if (parts.empty())
                    return false; // leaves the package
                parts.pop_back();
            } else {
                parts.push_back(seg);
            }
        }
        return true;
    };
    if (t.front() != '/' && !push(baseFolder))
        return std::nullopt;
    if (!push(t) || parts.empty())
        return std::nullopt;
    std::string out;
    for (auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// Skips leading whitespace, takes one optional sign, then reads digits until the first non-digit.
// "12px" gives 12, and "", "-" or "abc" gives 0. The magnitude stops at INT_MAX + 1, so
// "-2147483648" gives INT_MIN and "99999999999" gives INT_MAX.
int32_t ParseLeadingInt(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        if (v > int64_t(INT_MAX) + 1)
            v = int64_t(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    return int32_t(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Reads leading hex digits of either case: "336699" gives 0x336699, "12xyz" gives 0x12, and "" or
// "zz" gives nothing. With more than 8 digits, the earlier ones are shifted out of the 32-bit
// value. Callers mask the result to 24 bits.
std::optional<uint32_t> ParseHexColour(const std::u16string& text)
{
    uint32_t v = 0;
    size_t digits = 0;
    for (char16_t c : text) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        v = v << 4 | uint32_t(d);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return v;
}

// ---- document ---------------------------------------------------------------------------

using Xml = XmlDomHelper;

void PptxDocument::Load(const std::u16string& packagePath, SlideList& slides, std::stop_token stop)
{
    m_path = packagePath;
    // Every show flag starts afresh with each package.
    slides.SetKiosk(false);
    slides.SetLoop(false);
    const std::string shownPath = PrintableText(com::toUtf8(packagePath));
    // The reader lives only for this call. Picture bytes that readShared gave to slide images stay
    // alive through their shared pointers.
    PackageReader package(com::toUtf8(packagePath), m_limits, std::move(stop));
    m_error.clear();
    m_cut.clear();
    m_unshown.clear();
    m_packageText = 0;
    // Both the error and the unshown reason are set, and the list is replaced by a single blank
    // slide.
    if (!package.isOpen()) {
        m_error = m_unshown = "it is not a readable package";
        qWarning("pptx source: %s is not a readable package", shownPath.c_str());
        slides.Clear();
        slides.Append(BlankSlide());
        return;
    }
    ReadShowSettings(package, slides);
    ParseSlides(package, slides);
    // A stopped reading reports nothing; the slides stay as ParseSlides left them.
    if (package.stopped())
        return;
    // Exhaustion outranks a cut: even slides already read are dropped for one blank slide. After a
    // cut, the slides read are kept, and m_unshown is set only when none was read. With no cut and
    // no slide, the reason depends on whether slide1.xml exists at all.
    if (package.exhausted()) {
        m_error = "the package decompresses to more than " + std::to_string(package.budget()) + " bytes; it is not shown";
        m_unshown = m_error;
        qWarning("pptx source: %s: %s", shownPath.c_str(), m_error.c_str());
        slides.Clear();
        slides.Append(BlankSlide());
    } else if (!m_cut.empty()) {
        if (!m_slidesRead)
            m_unshown = PrintableText(m_cut);
        qWarning("pptx source: %s: %s", shownPath.c_str(), PrintableText(m_cut).c_str());
    } else if (!m_slidesRead) {
        m_unshown = package.has("ppt/slides/slide1.xml") ? "its first slide cannot be read" : "it holds no slide";
        qWarning("pptx source: %s: %s", shownPath.c_str(), m_unshown.c_str());
    }
}

// Without a readable presProps.xml, kiosk and loop stay false as Load set them. Kiosk is on when a
// p:kiosk element is present; loop is on when the loop attribute reads as non-zero.
void PptxDocument::ReadShowSettings(PackageReader& package, SlideList& slides)
{
    auto bytes = package.read("ppt/presProps.xml");
    XmlDomHelper doc;
    if (!bytes || !doc.Load(*bytes))
        return;
    Xml::Node showPr = Xml::SelectChild(doc.DocumentElement(), "p:showPr");
    slides.SetKiosk(bool(Xml::SelectChild(showPr, "p:kiosk")));
    slides.SetLoop(ParseLeadingInt(Xml::GetAttribute(showPr, "loop")) != 0);
}

// Slides are read as slide1.xml, slide2.xml and so on until one is missing, so a gap ends the
// list. For example, with slide3 missing, slides 4 and later are ignored. The slide limit cuts
// only when another slide actually exists.
void PptxDocument::ParseSlides(PackageReader& package, SlideList& slides)
{
    const auto shown = [&] {
        const size_t n = slides.Count();
        return n == 0 ? std::string("no slide is shown")
                      : n == 1 ? std::string("only its first slide is shown")
                               : "only its first " + std::to_string(n) + " slides are shown";
    };
    for (int32_t n = 1;; ++n) {
        if (slides.Count() >= m_limits.maxSlides) {
            if (package.has("ppt/slides/slide" + std::to_string(n) + ".xml"))
                m_cut = "it has more than " + std::to_string(m_limits.maxSlides) + " slides; " + shown();
            break;
        }
        auto bytes = package.read("ppt/slides/slide" + std::to_string(n) + ".xml");
        XmlDomHelper doc;
        if (!bytes || !doc.Load(*bytes)) {
            if (!package.cut().empty())
                m_cut = package.cut() + "; " + shown();
            break;
        }
        // The slide's raw markup is released once parsed, before its picture and text are read.
        bytes.reset();
        auto slide = std::make_unique<Slide>();
        // Counts this slide's paragraphs and characters; ReadShape adds to it.
        m_slideText = 0;
        ReadSlide(package, n, doc.DocumentElement(), *slide);
        // A slide whose picture or text went past a bound is not shown, nor any after it.
        if (!package.cut().empty()) {
            m_cut = package.cut() + "; " + shown();
            break;
        }
        if (m_slideText > m_limits.maxSlideText) {
            m_cut = "slide " + std::to_string(n) + " holds more than " + std::to_string(m_limits.maxSlideText) +
                    " characters and paragraphs of text; " + shown();
            break;
        }
        m_packageText += m_slideText;
        if (m_packageText > m_limits.maxPackageText) {
            m_cut = "the package holds more than " + std::to_string(m_limits.maxPackageText) +
                    " characters and paragraphs of text; " + shown();
            break;
        }
        slides.Append(std::move(slide));
        // This slide is kept, but a bound passed or a stop request ends the list after it.
        if (!package.going()) {
            m_cut = package.cut() + "; " + shown();
            break;
        }
    }
    m_slidesRead = slides.Count() > 0;
    if (!m_slidesRead)
        slides.Append(BlankSlide());
}

// The index is 0-based. advTm is read only from the transition inside
// mc:AlternateContent/mc:Choice. Only the first p:pic and the first p:sp of the shape tree are
// read.
void PptxDocument::ReadSlide(PackageReader& package, int32_t number, Xml::Node root, Slide& slide)
{
    slide.index = number - 1;
    Xml::Node transition =
        Xml::SelectChild(Xml::SelectChild(Xml::SelectChild(root, "mc:AlternateContent"), "mc:Choice"), "p:transition");
    slide.advanceTime = ParseLeadingInt(Xml::GetAttribute(transition, "advTm"));

    Xml::Node cSld = Xml::SelectChild(root, "p:cSld");
    Xml::Node srgb = Xml::SelectChild(
        Xml::SelectChild(Xml::SelectChild(Xml::SelectChild(cSld, "p:bg"), "p:bgPr"), "a:solidFill"), "a:srgbClr");
    if (auto c = ParseHexColour(Xml::GetAttribute(srgb, "val")))
        slide.background = *c & 0xFFFFFF;

    Xml::Node spTree = Xml::SelectChild(cSld, "p:spTree");
    ReadPicture(package, slide, Xml::SelectChild(spTree, "p:pic"));
    ReadShape(slide, Xml::SelectChild(spTree, "p:sp"));
}

static void readPlacement(Xml::Node element, CSldObject& object)
{
    Xml::Node xfrm = Xml::SelectChild(Xml::SelectChild(element, "p:spPr"), "a:xfrm");
    Xml::Node off = Xml::SelectChild(xfrm, "a:off");
    Xml::Node ext = Xml::SelectChild(xfrm, "a:ext");
    object.x = ParseLeadingInt(Xml::GetAttribute(off, "x"));
    object.y = ParseLeadingInt(Xml::GetAttribute(off, "y"));
    object.cx = ParseLeadingInt(Xml::GetAttribute(ext, "cx"));
    object.cy = ParseLeadingInt(Xml::GetAttribute(ext, "cy"));
}

// The picture is found through this slide's relationship file: the first relationship whose Id
// equals the blip's r:embed. An external or out-of-package target, or a part that cannot be read,
// still adds an image object with its placement but no data.
void PptxDocument::ReadPicture(PackageReader& package, Slide& slide, Xml::Node pic)
{
    if (!pic)
        return;
    std::u16string embed =
        Xml::GetAttribute(Xml::SelectChild(Xml::SelectChild(pic, "p:blipFill"), "a:blip"), "r:embed");
    auto relsBytes = package.read("ppt/slides/_rels/slide" + std::to_string(slide.index + 1) + ".xml.rels");
    XmlDomHelper rels;
    if (!relsBytes || !rels.Load(*relsBytes))
        return;
    Xml::Node root = rels.DocumentElement();
    for (Xml::Node rel = root.first_child(); rel; rel = rel.next_sibling()) {
        if (Xml::GetAttribute(rel, "Id") != embed)
            continue;
        auto image = std::make_unique<CSldImage>();
        bool external = Xml::GetAttribute(rel, "TargetMode") == u"External";
        auto entry = external ? std::nullopt : ResolvePartTarget("ppt/slides", Xml::GetAttribute(rel, "Target"));
        if (!entry) {
            qWarning("pptx source: slide %d refers to a picture outside the package; it is not shown", slide.index + 1);
        } else if (auto bytes = package.readShared(*entry)) {
            image->ShareData(std::move(bytes));
        }
        readPlacement(pic, *image);
        slide.objects.push_back(std::move(image));
        return; // only the first matching relationship
    }
}

// Adds one text object even when no paragraph is read. Each paragraph counts 1, and each run
// counts its text plus the paragraph's bullet. For example, bullet "•" with runs "Hi" and "there"
// counts 1 + 3 + 6 = 10. The run that passes maxSlideText is dropped, its paragraph is still kept,
// the loop ends, and ParseSlides then cuts the slide.
void PptxDocument::ReadShape(Slide& slide, Xml::Node sp)
{
    auto text = std::make_unique<CSldText>();
    readPlacement(sp, *text);
    Xml::Node txBody = Xml::SelectChild(sp, "p:txBody");
    for (Xml::Node p = txBody.first_child(); p && m_slideText <= m_limits.maxSlideText; p = p.next_sibling()) {
        if (Xml::BaseName(p) != u"p")
            continue;
        ++m_slideText; // a paragraph is a line drawn, and held, whatever it holds
        TextParagraph paragraph;
        int32_t alignment = 0;
        for (Xml::Node child = p.first_child(); child; child = child.next_sibling()) {
            std::u16string name = Xml::BaseName(child);
            if (name == u"pPr") {
                // Alignment is set by pPr and applies to the runs after it; "ctr" gives 1 and
                // anything else gives 0.
                alignment = Xml::GetAttribute(child, "algn") == u"ctr" ? 1 : 0;
                paragraph.bullet = Xml::GetAttribute(Xml::SelectChild(child, "a:buChar"), "char");
                const std::u16string marL = Xml::GetAttribute(child, "marL");
                const std::u16string indent = Xml::GetAttribute(child, "indent");
                if (!marL.empty())
                    paragraph.marginLeft = ParseLeadingInt(marL);
                if (!indent.empty())
                    paragraph.indent = ParseLeadingInt(indent);
            } else if (name == u"r") {
                Xml::Node rPr = Xml::SelectChild(child, "a:rPr");
                TextRun run;
                // sz is in hundredths of a point, so "2400" gives 24. A missing value, or one
                // under 100, divides to 0 and becomes 10.
                run.size = ParseLeadingInt(Xml::GetAttribute(rPr, "sz")) / 100;
                if (run.size == 0)
                    run.size = 10;
                // Only digits count, so "1" turns the style on and "true" reads as 0.
                run.bold = ParseLeadingInt(Xml::GetAttribute(rPr, "b"));
                run.italic = ParseLeadingInt(Xml::GetAttribute(rPr, "i"));
                run.underline = Xml::GetAttribute(rPr, "u") == u"sng" ? 1 : 0;
                Xml::Node colour = Xml::SelectChild(Xml::SelectChild(rPr, "a:solidFill"), "a:srgbClr");
                if (auto c = ParseHexColour(Xml::GetAttribute(colour, "val")))
                    run.colour = *c & 0xFFFFFF;
                run.typeface = Xml::GetAttribute(Xml::SelectChild(rPr, "a:cs"), "typeface");
                if (run.typeface.empty())
                    run.typeface = u"Arial";
                run.text = Xml::GetText(Xml::SelectChild(child, "a:t"));
                // An empty run becomes one space, which is drawn and counts 1 toward the text
                // bound.
                if (run.text.empty())
                    run.text = u" ";
                run.alignment = alignment;
                m_slideText += run.text.size() + paragraph.bullet.size();
                if (m_slideText > m_limits.maxSlideText)
                    break;
                paragraph.runs.push_back(std::move(run));
            }
        }
        text->paragraphs.push_back(std::move(paragraph));
    }
    slide.objects.push_back(std::move(text));
}
