// The pieces of the PPTX writer, reached directly: text splitting, the DOM layer, picture
// sizes, text files, the slide list, the text grid and the slide writers, zip and unzip.
#include "FolderUtils.h"
#include "PackageInspector.h"
#include "ImageSize.h"
#include "PackageBuilder.h"
#include "PackageSettings.h"
#include "PptxPackage.h"
#include "PresentationState.h"
#include "SlideTitleText.h"
#include "SlideTransition.h"
#include "TemplatePackage.h"
#include "TestFiles.h"
#include "TextGrid.h"
#include "Utf8Text.h"
#include "XmlDomHelper.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

using testfiles::TempDir;
using X = XmlDomHelper;

namespace {

// Exercises the PPTX writer's helpers one at a time under GoogleTest, and each test builds its own
// temporary folders so no test depends on another. The text and slide writers work on kSlideXml, a
// slide with one shape whose text body holds a:bodyPr, a:lstStyle and one template paragraph with
// an empty run and a:endParaRPr. SlideFixture writes that slide to disk and loads it. Its
// Paragraphs() renders every a:p as bracketed run texts, so the template paragraph appears as the
// trailing "[]" in the expectations. File-level tests write their inputs with the testfiles
// helpers, run the code under test, and then check what landed on disk with ListFiles and
// ReadBytes.
const char* const kSlideXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
    R"(<p:cSld><p:spTree><p:sp><p:spPr><a:xfrm><a:off x="1" y="2"/></a:xfrm></p:spPr>)"
    R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr/><a:t/></a:r><a:endParaRPr/></a:p>)"
    R"(</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>)";

// A loaded copy of a small slide part.
struct SlideFixture {
    // The folder holding slide.xml; X::Save called without a path writes back into it, which the
    // round-trip tests reload from.
    TempDir dir;
    XmlDocument doc;
    SlideFixture()
    {
        testfiles::WriteBytes(dir / "slide.xml", kSlideXml);
        // EXPECT rather than ASSERT, because a constructor cannot return early; a failed load is
        // reported and the fixture still exists with an empty document.
        EXPECT_TRUE(X::Load(doc, dir / "slide.xml"));
    }
    // FindTextBody returns more than the body: the namespace test also uses its listStyle member
    // to reach the a:lstStyle element.
    pugi::xml_node Body() { return FindTextBody(doc).body; }
    // Names of the text body's children after a:bodyPr and a:lstStyle, with their run texts.
    std::vector<std::string> Paragraphs()
    {
        // One string per a:p in document order; a paragraph with no runs gives "", and a run with
        // an empty a:t gives "[]", so blank cells and missing runs can be told apart.
        std::vector<std::string> out;
        for (pugi::xml_node p : Body().children("a:p")) {
            std::string text;
            for (pugi::xml_node r : p.children("a:r"))
                text += std::string("[") + r.child("a:t").text().get() + "]";
            out.push_back(text);
        }
        return out;
    }
};

// Defaults match the style most tests use, Arial at 18 pt; other TextStyle fields keep their own
// defaults, which the grid test relies on for b="0".
TextStyle Style(const std::string& font = "Arial", int size = 18)
{
    TextStyle s;
    s.fontName = font;
    s.size_pt = size;
    return s;
}

} // namespace

// ---- text -------------------------------------------------------------------------------

TEST(Utf8Text, SplitsPerCharacterAndRepairsBrokenBytes)
{
    // Each code point becomes one string however many bytes it takes: two for "ü" and "ß", three
    // for "€", four for the emoji.
    EXPECT_EQ(utf8text::SplitCharacters("Grüße"), (std::vector<std::string>{"G", "r", "ü", "ß", "e"}));
    EXPECT_EQ(utf8text::SplitCharacters("a€😀"), (std::vector<std::string>{"a", "€", "😀"}));
    // A lone continuation byte and a truncated sequence each become one U+FFFD cell.
    EXPECT_EQ(utf8text::SplitCharacters("x\x80y\xE2\x82"),
              (std::vector<std::string>{"x", "\xEF\xBF\xBD", "y", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}));
    // Overlong forms and encoded surrogates are not characters.
    EXPECT_EQ(utf8text::Repair("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Like the overlong pair above, which gives two replacements, the three-byte encoded surrogate
    // is replaced byte by byte, giving three replacement characters rather than one.
    EXPECT_EQ(utf8text::Repair("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Text, KeepsOnlyWhatXmlAllows)
{
    // Tab, CR and LF survive; the other control bytes and the three-byte character that follows
    // them are removed, and the surrounding letters close up.
    EXPECT_EQ(utf8text::ForXml(std::string("a\x01\tb\r\n\x1F", 7) + "\xEF\xBF\xBF" + "c"), "a\tb\r\nc");
    // A leading byte-order mark is converted to its UTF-8 form, not stripped; the text loaders
    // below depend on this when they read UTF-16 files.
    EXPECT_EQ(utf8text::FromUtf16(u"\xFEFFHi"), "\xEF\xBB\xBFHi");
    // A lone high surrogate turns into one replacement character, and the following "x" is still
    // converted normally.
    EXPECT_EQ(utf8text::FromUtf16(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    // A surrogate pair combines into one four-byte UTF-8 character instead of two replacements.
    EXPECT_EQ(utf8text::FromUtf16(u"\U0001F600"), "😀");
}

TEST(FolderUtils, LowerExtension)
{
    // The expected extension is the text after the last dot, lower-cased, even when that dot lies
    // in a folder name ("/a.b/file" gives "b/file"); a trailing dot or no dot gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"/pics/Photo.JPG", "jpg"}, {"/a.b/file", "b/file"},  {"/file", ""},
        {"x.TiFf", "tiff"},         {"archive.tar.GZ", "gz"}, {"trailing.", ""},
    };
    for (const auto& [path, ext] : cases)
        EXPECT_EQ(GetLowerExtension(path), ext) << path;
}

TEST(PackageBuilder, MediaPartExtensionAndType)
{
    PresentationState state;
    // Unlike GetLowerExtension, MediaExtension falls back to "bin" when the file name has no
    // extension or the extension holds a space. "webp" keeps its own extension yet gets the
    // generic content type, because it is not in the table of known image kinds.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/p/a.JPG", "jpg", "image/jpeg"},
        {"/p/a.jpeg", "jpeg", "image/jpeg"},
        {"/p/a.png", "png", "image/png"},
        {"/p/a.Bmp", "bmp", "image/bmp"},
        {"/p/a.gif", "gif", "image/gif"},
        {"/p/a.tif", "tif", "image/tiff"},
        {"/p/a.tiff", "tiff", "image/tiff"},
        {"/p/a.webp", "webp", "application/octet-stream"},
        {"/p.d/noext", "bin", "application/octet-stream"},
        {"/p/a.x y", "bin", "application/octet-stream"},
    };
    for (const auto& [path, ext, type] : cases) {
        EXPECT_EQ(MediaExtension(path), ext) << path;
        // The content type is looked up through the state's table by the extension MediaExtension
        // chose, the same table ContentTypeFor reads in the slide-list test.
        EXPECT_EQ(MediaContentType(state, MediaExtension(path)), type) << path;
    }
}

// ---- DOM layer ----------------------------------------------------------------------------

TEST(XmlDomHelper, FindsChildrenByQualifiedNameAndInsertsByPosition)
{
    SlideFixture f;
    X::Node root = X::DocumentElement(f.doc);
    // Children are matched by their full qualified name, so the bare local name "cSld" does not
    // find p:cSld.
    EXPECT_TRUE(X::SelectChild(root, "p:cSld"));
    EXPECT_FALSE(X::SelectChild(root, "cSld"));
    // A null node is accepted for reading: it finds nothing and counts zero children, whereas the
    // insert and set calls below throw on it.
    EXPECT_FALSE(X::SelectChild(X::Node(), "p:cSld"));
    EXPECT_EQ(X::ChildCount(X::Node()), 0);
    // Two children before any insertion: p:cSld and p:clrMapOvr.
    EXPECT_EQ(X::ChildCount(root), 2);

    X::Node first = X::InsertElementAt(root, 0, "p:first", "");
    EXPECT_EQ(X::ChildAt(root, 0), first);
    // An index past the end appends rather than failing; with 99 here the new element becomes the
    // last child.
    X::Node last = X::InsertElementAt(root, 99, "p:last", "");
    EXPECT_EQ(X::ChildAt(root, X::ChildCount(root) - 1), last);
    X::Node after = X::InsertElementAfter(root, last, "p:afterLast", "");
    EXPECT_EQ(root.last_child(), after);
    // InsertElementBefore on the first child makes the new element the new first child, in front
    // of the one inserted at index 0.
    X::Node before = X::InsertElementBefore(root, first, "p:beforeFirst", "");
    EXPECT_EQ(root.first_child(), before);
    EXPECT_THROW(X::InsertElementAt(X::Node(), 0, "p:x", ""), XmlDomError);
    EXPECT_THROW(X::SetAttribute(X::Node(), "val", "1"), XmlDomError);
}

TEST(XmlDomHelper, AttributesReplaceAndReadBack)
{
    SlideFixture f;
    X::Node root = X::DocumentElement(f.doc);
    // Setting an existing attribute replaces its value instead of adding a second attribute of the
    // same name, as the count below checks.
    X::SetAttribute(root, "val", "1");
    X::SetAttribute(root, "val", "2");
    EXPECT_EQ(X::GetAttribute(root, "val"), "2");
    int count = 0;
    for (pugi::xml_attribute a : root.attributes())
        count += std::string(a.name()) == "val";
    EXPECT_EQ(count, 1);
    // A missing attribute and a null node both read back as an empty string, so callers cannot
    // tell absence from an empty value.
    EXPECT_EQ(X::GetAttribute(root, "absent"), "");
    EXPECT_EQ(X::GetAttribute(X::Node(), "val"), "");
}

TEST(XmlDomHelper, NewElementsBindTheirPrefixOnlyWhenNeeded)
{
    SlideFixture f;
    X::Node root = X::DocumentElement(f.doc);
    // In a DrawingML parent, "a" is the parent's namespace and declared on the root already.
    X::Node a = X::InsertElementAt(FindTextBody(f.doc).listStyle, 0, "a:thing", "");
    EXPECT_FALSE(a.attribute("xmlns:a"));
    // Without a URI an element takes its parent's namespace, whatever its prefix says.
    X::Node odd = X::InsertElementAt(X::SelectChild(root, "p:cSld"), 0, "a:odd", "");
    EXPECT_STREQ(odd.attribute("xmlns:a").value(), "http://schemas.openxmlformats.org/presentationml/2006/main");
    // An explicit URI whose prefix is not yet bound gets a declaration on the new element itself.
    X::Node mc = X::InsertElementAt(root, 0, "mc:AlternateContent", "urn:mc");
    EXPECT_STREQ(mc.attribute("xmlns:mc").value(), "urn:mc");
    // The child reuses the binding its parent just declared, so no second declaration is written.
    X::Node inner = X::InsertElementAt(mc, 0, "mc:Choice", "urn:mc");
    EXPECT_FALSE(inner.attribute("xmlns:mc"));
    // Saved and parsed again by a namespace-aware reading, the prefixes stay bound.
    ASSERT_TRUE(X::Save(f.doc));
    XmlDocument again;
    ASSERT_TRUE(X::Load(again, f.dir / "slide.xml"));
    // The lookup on the reloaded document shows the declaration was written to disk, not just held
    // in memory.
    EXPECT_EQ(X::LookupNamespace(X::ChildAt(X::DocumentElement(again), 0), "mc"), "urn:mc");
}

TEST(XmlDomHelper, SaveWithoutPathWritesBackAndLoadRefusesBrokenFiles)
{
    SlideFixture f;
    // Markup characters in an attribute value must be escaped on save and restored on load for the
    // value to come back unchanged.
    X::SetAttribute(X::DocumentElement(f.doc), "marker", "<&\"x\">");
    ASSERT_TRUE(X::Save(f.doc));
    XmlDocument again;
    ASSERT_TRUE(X::Load(again, f.dir / "slide.xml"));
    EXPECT_EQ(X::GetAttribute(X::DocumentElement(again), "marker"), "<&\"x\">");
    testfiles::WriteBytes(f.dir / "broken.xml", "<a><b></a>");
    // An unbalanced tag makes Load fail, and the failed load leaves the document empty, with no
    // root element, as the next check shows.
    EXPECT_FALSE(X::Load(again, f.dir / "broken.xml"));
    EXPECT_FALSE(X::DocumentElement(again));
    // A missing file fails the same way as a broken one.
    EXPECT_FALSE(X::Load(again, f.dir / "missing.xml"));
}

// ---- picture sizes ------------------------------------------------------------------------

TEST(ImageSize, ReadsEveryKindItKnows)
{
    TempDir dir;
    struct Case {
        std::string name;
        std::function<void(const std::string&)> write;
        int width, height;
    };
    // Each case writes a generated file of a known size and expects it read back. The extra true
    // argument to WriteBmp is a second BMP layout of the same size. At resolution 200 the 1000 by
    // 500 TIFF is expected as 500 by 250, half its pixel count; a TIFF with no or zero resolution
    // keeps its pixel size.
    const std::vector<Case> cases = {
        {"a.png", [](auto& p) { testfiles::WritePng(p, 1024, 768); }, 1024, 768},
        {"a.bmp", [](auto& p) { testfiles::WriteBmp(p, 640, 480); }, 640, 480},
        {"down.bmp", [](auto& p) { testfiles::WriteBmp(p, 64, 48, true); }, 64, 48},
        {"a.jpg", [](auto& p) { testfiles::WriteJpeg(p, 800, 600); }, 800, 600},
        {"a.JPEG", [](auto& p) { testfiles::WriteJpeg(p, 80, 60); }, 80, 60},
        {"a.gif", [](auto& p) { testfiles::WriteGif(p, 30, 20); }, 30, 20},
        {"res.tif", [](auto& p) { testfiles::WriteTiff(p, 1000, 500, 200, 200); }, 500, 250},
        {"nores.tiff", [](auto& p) { testfiles::WriteTiff(p, 120, 90, 0, 0); }, 120, 90},
        {"zerores.tif", [](auto& p) { testfiles::WriteTiff(p, 120, 90, 0, 0, true); }, 120, 90},
    };
    for (const Case& c : cases) {
        c.write(dir / c.name);
        const ImageSize size = ReadImageFileSize(dir / c.name);
        EXPECT_TRUE(size.read) << c.name;
        EXPECT_EQ(size.width, c.width) << c.name;
        EXPECT_EQ(size.height, c.height) << c.name;
    }
}

TEST(ImageSize, UnreadableOrEmptySizesKeepTheDefault)
{
    TempDir dir;
    std::string zeroPng = "\x89PNG\r\n\x1a\n";
    // A complete PNG signature and IHDR chunk whose width and height bytes are all zero, so the
    // header parses but gives no usable size.
    zeroPng += std::string("\0\0\0\x0dIHDR", 8) + std::string(8, '\0') + std::string("\x08\x02\0\0\0", 5);
    testfiles::WriteBytes(dir / "zero.png", zeroPng);
    testfiles::WriteBytes(dir / "short.png", "\x89PNG");
    testfiles::WriteBytes(dir / "junk.jpg", "this is no jpeg at all");
    testfiles::WriteBytes(dir / "junk.tif", "II*\0garbage");
    testfiles::WriteBmp(dir / "zero.bmp", 0, 0);
    // Real PNG bytes under a .webp name are not read: the file name's extension, not the content,
    // picks the reader.
    testfiles::WritePng(dir / "a.webp", 10, 10);
    for (const char* name : {"zero.png", "short.png", "junk.jpg", "junk.tif", "zero.bmp", "a.webp", "missing.png"}) {
        const ImageSize size = ReadImageFileSize(dir / name);
        EXPECT_FALSE(size.read) << name;
        // Every failure keeps the default 300 by 376 and clears read; the third placement case
        // below uses the same pair.
        EXPECT_EQ(size.width, 300) << name;
        EXPECT_EQ(size.height, 376) << name;
    }
}

// The frame header is found past other segments and fill bytes, in any kind of frame; a file whose data
// or end comes before any frame, or whose segment runs past its end, has no size.
TEST(ImageSize, JpegFrameHeadersAreFoundByTheirMarkers)
{
    TempDir dir;
    // Builds a byte string from integer values so the marker bytes can be listed literally.
    const auto bytes = [](std::initializer_list<int> values) {
        std::string s;
        for (int v : values)
            s += static_cast<char>(v);
        return s;
    };
    const std::string frame = bytes({0x00, 0x11, 0x08, 0x02, 0x58, 0x03, 0x20, 0x03}); // 800 x 600
    // Each case varies what comes before the frame header; read says whether a size is expected,
    // and when it is, it must be 800 by 600.
    const struct {
        const char* name;
        std::string data;
        bool read;
    } cases[] = {
        {"exif.jpg", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06}) + "Exif" + bytes({0xFF, 0xFF, 0xC0}) + frame, true},
        {"progressive.jpg", bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xC2}) + frame, true},
        {"tables-only.jpg", bytes({0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02, 0xFF, 0xD9}), false},
        {"data-first.jpg", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}) + frame, false},
        {"cut.jpg", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 0x4A, 0x46}), false},
        {"cut-frame.jpg", bytes({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x02}), false},
    };
    for (const auto& c : cases) {
        testfiles::WriteBytes(dir / c.name, c.data);
        const ImageSize size = ReadImageFileSize(dir / c.name);
        EXPECT_EQ(size.read, c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(size.width, 800) << c.name;
            EXPECT_EQ(size.height, 600) << c.name;
        }
    }
}

// ---- text files ---------------------------------------------------------------------------

TEST(LoadTextFile, TellsUtf16FromUtf8AndAppends)
{
    TempDir dir;
    // A byte-order mark with no units after it is not taken as UTF-16: the file stays narrow and
    // its two bytes are kept as they are.
    testfiles::WriteBytes(dir / "bom-only", "\xFF\xFE");
    testfiles::WriteBytes(dir / "wide", std::string("\xFF\xFE"
                                                    "A\0B\0\x01",
                                                    7));
    testfiles::WriteBytes(dir / "empty", "");
    testfiles::WriteBytes(dir / "utf8", "über\n");

    SlideSpec slide;
    // The loader returns true for any readable file; the encoding it chose is reported in
    // textKind, and the text is appended to importedText.
    ASSERT_TRUE(LoadTextFile(dir / "bom-only", slide));
    EXPECT_EQ(slide.textKind, TextKind::Narrow);
    EXPECT_EQ(slide.importedText, "\xFF\xFE");

    SlideSpec wide;
    // Seven bytes: the byte-order mark, two UTF-16 little-endian units for "A" and "B", and one
    // odd byte.
    ASSERT_TRUE(LoadTextFile(dir / "wide", wide));
    EXPECT_EQ(wide.textKind, TextKind::Wide);
    EXPECT_EQ(wide.importedText, "\xEF\xBB\xBF"
                                 "AB"); // the odd last byte forms no unit

    // A second file of the other kind is appended, not dropped.
    ASSERT_TRUE(LoadTextFile(dir / "utf8", wide));
    // textKind reflects the last file loaded, while importedText keeps the wide file's converted
    // text in front of the new bytes.
    EXPECT_EQ(wide.textKind, TextKind::Narrow);
    EXPECT_EQ(wide.importedText, "\xEF\xBB\xBF"
                                 "ABüber\n");

    SlideSpec empty;
    ASSERT_TRUE(LoadTextFile(dir / "empty", empty));
    EXPECT_EQ(empty.textKind, TextKind::Narrow);
    EXPECT_TRUE(empty.importedText.empty());
    // A missing path and a folder both return false; empty is passed again to show that a failed
    // load needs no fresh SlideSpec.
    EXPECT_FALSE(LoadTextFile(dir / "missing", empty));
    EXPECT_FALSE(LoadTextFile(dir.Path(), empty)); // a folder is no text file
}

// ---- slide list ---------------------------------------------------------------------------

TEST(PresentationState, GrowsWithDefaultsAndRefusesBadNumbers)
{
    PresentationState state;
    // GrowTo takes a slide index, not a count: index 2 needs three slides, so it grows the list
    // from 0 to 3.
    ASSERT_TRUE(state.GrowTo(2));
    ASSERT_EQ(state.slides.size(), 3u);
    state.slides[1].delay_s = 7;
    // A lower index neither shrinks the list nor resets slides already there, so slide 1 keeps its
    // delay of 7.
    ASSERT_TRUE(state.GrowTo(1));
    EXPECT_EQ(state.slides.size(), 3u);
    EXPECT_EQ(state.slides[1].delay_s, 7);
    // Slides created by growth start with a 10 s delay, transition -1 (none), and a background red
    // of -1, which the background writer treats as unset.
    EXPECT_EQ(state.slides[0].delay_s, 10);
    EXPECT_EQ(state.slides[0].transition, -1);
    EXPECT_EQ(state.slides[0].importStyle.backgroundRed, -1);
    EXPECT_FALSE(state.GrowTo(-1));
    // kMaxSlides itself is refused, so valid indices run from 0 to kMaxSlides - 1; a refused call
    // leaves the list at three slides.
    EXPECT_FALSE(state.GrowTo(PresentationState::kMaxSlides));
    EXPECT_EQ(state.slides.size(), 3u);
    state.kiosk = 1;
    // ClearSlides empties the slide list only; presentation-wide settings such as kiosk are kept.
    state.ClearSlides();
    EXPECT_TRUE(state.slides.empty());
    EXPECT_EQ(state.kiosk, 1);
    EXPECT_EQ(state.ContentTypeFor("jpg"), "image/jpeg");
}

// ---- text grid ----------------------------------------------------------------------------

TEST(TextGrid, StoresCellsPerCharacter)
{
    SlideSpec slide;
    // "Hi" at column 2 of row 1 fills columns 2 and 3, so the row counts 2 + 2 = 4 columns and the
    // slide counts 1 + 1 = 2 rows.
    ASSERT_TRUE(AddPptxTextWorker(slide, "Hi", 2, 1, Style()));
    EXPECT_EQ(slide.rowCount, 2);
    EXPECT_EQ(slide.rows.at(1).columnCount, 4);

    ASSERT_TRUE(AddPptxTextWorker(slide, "Hello", 0, 3, Style("Arial")));
    // Cells are stored per character, so writing "J" at column 0 replaces only the first cell and
    // its style, leaving "ello" with the Arial style of the first write.
    ASSERT_TRUE(AddPptxTextWorker(slide, "J", 0, 3, Style("Courier")));
    std::string row3;
    for (const auto& [column, cell] : slide.rows.at(3).cells)
        row3 += cell.character;
    EXPECT_EQ(row3, "Jello");
    EXPECT_EQ(slide.rows.at(3).cells.at(0).style.fontName, "Courier");
    EXPECT_EQ(slide.rows.at(3).cells.at(1).style.fontName, "Arial");

    ASSERT_TRUE(AddPptxTextWorker(slide, "Grüße", 0, 4, Style()));
    // Columns count characters, not bytes: the seven-byte "Grüße" takes five columns, and "ü" sits
    // whole in column 2.
    EXPECT_EQ(slide.rows.at(4).columnCount, 5);
    EXPECT_EQ(slide.rows.at(4).cells.at(2).character, "ü");

    // Negative positions are kept but never counted, so never written.
    ASSERT_TRUE(AddPptxTextWorker(slide, "ab", -1, 6, Style()));
    // "ab" at column -1 puts "a" at -1 and "b" at 0; only the non-negative column counts, giving a
    // column count of 1.
    EXPECT_EQ(slide.rows.at(6).columnCount, 1);
    ASSERT_TRUE(AddPptxTextWorker(slide, "x", 0, -2, Style()));
    // Row -2 does not raise the row count, which stays at 7 from row 6.
    EXPECT_EQ(slide.rowCount, 7);

    // Past the grid: refused, nothing stored.
    EXPECT_FALSE(AddPptxTextWorker(slide, "ab", PresentationState::kMaxGrid - 1, 0, Style()));
    // The last character must lie below kMaxGrid in both directions: "ab" from kMaxGrid - 1 would
    // end at kMaxGrid, and row kMaxGrid itself is out.
    EXPECT_FALSE(AddPptxTextWorker(slide, "a", 0, PresentationState::kMaxGrid, Style()));
    // A column near the int limit is refused instead of wrapping around when the text length is
    // added.
    EXPECT_FALSE(AddPptxTextWorker(slide, "ab", 2147483647, 0, Style()));
    // Refused writes store nothing, not even the characters that would have fit; row 0 was never
    // written before this point.
    EXPECT_EQ(slide.rows.count(0), 0u);
}

TEST(TextGrid, BulletRowsOverrideCharacterRows)
{
    SlideSpec slide;
    AddPptxTextWorker(slide, "text", 0, 2, Style());
    // Three bullet lines from row 2 take rows 2 to 4, raising the row count to 5; row 2's stored
    // "text" gives way to the bullet text.
    ASSERT_TRUE(AddBulletListWorker(slide, {"one", "two", "three"}, 2, Style("Symbol", 20)));
    EXPECT_EQ(slide.rowCount, 5);
    EXPECT_EQ(slide.rows.at(2).bulletText, "one");
    EXPECT_EQ(slide.rows.at(4).bulletText, "three");
    EXPECT_EQ(slide.bulletStyle.fontName, "Symbol");

    SlideSpec styleOnly;
    // An empty list adds no rows but still sets the bullet style for the slide.
    ASSERT_TRUE(AddBulletListWorker(styleOnly, {}, 0, Style("Wingdings")));
    EXPECT_TRUE(styleOnly.rows.empty());
    EXPECT_EQ(styleOnly.bulletStyle.fontName, "Wingdings");
    // The same grid limit applies: two lines starting at kMaxGrid - 1 would reach row kMaxGrid.
    EXPECT_FALSE(AddBulletListWorker(styleOnly, {"a", "b"}, PresentationState::kMaxGrid - 1, Style()));
}

TEST(TextGrid, WritesRowsAsParagraphsBeforeTheTemplateParagraph)
{
    SlideFixture f;
    SlideSpec slide;
    TextStyle style = Style("Arial", 18);
    style.red = 255;
    style.green = 128;
    style.italic = 1;
    style.underline = 1;
    AddPptxTextWorker(slide, "Hi", 2, 1, style);
    AddBulletListWorker(slide, {"bullet"}, 2, Style("Symbol", 20));
    AddBulletListWorker(slide, {""}, 3, Style("Symbol", 20)); // an empty line stays a plain row
    // WriteTextGrid adds one paragraph per row from 0 to rowCount - 1, all in front of the
    // template paragraph, which stays last as "[]".
    WriteTextGrid(slide, f.doc);

    // Row 0 is empty, row 1 pads columns 0 and 1 with spaces before "H" and "i", row 2 is the
    // bullet, row 3 (the empty bullet line) is a paragraph without runs, and the template
    // paragraph follows.
    EXPECT_EQ(f.Paragraphs(), (std::vector<std::string>{"", "[ ][ ][H][i]", "[bullet]", "", "[]"}));
    const auto paragraphs = f.Body().children("a:p");
    auto it = paragraphs.begin();
    // A row with nothing stored still gets an a:endParaRPr, unlike the empty character row checked
    // last.
    EXPECT_TRUE(it->child("a:endParaRPr")); // row 0: nothing stored
    ++it;
    EXPECT_FALSE(it->child("a:endParaRPr")); // a character row has none
    const pugi::xml_node blank = it->first_child();
    // A padding cell's run properties carry the language but no size, since no style was stored
    // for that cell.
    EXPECT_STREQ(blank.child("a:rPr").attribute("lang").value(), "en-US");
    EXPECT_FALSE(blank.child("a:rPr").attribute("sz"));
    const pugi::xml_node h = it->child("a:r").next_sibling().next_sibling().child("a:rPr");
    // sz is the point size times 100: 18 pt gives "1800". Bold was not set in the style, so b is
    // written as "0".
    EXPECT_STREQ(h.attribute("sz").value(), "1800");
    EXPECT_STREQ(h.attribute("b").value(), "0");
    EXPECT_STREQ(h.attribute("i").value(), "1");
    EXPECT_STREQ(h.attribute("u").value(), "sng");
    // Red 255, green 128, blue 0 give the hex pairs FF, 80, 00.
    EXPECT_STREQ(h.child("a:solidFill").child("a:srgbClr").attribute("val").value(), "FF8000");
    EXPECT_STREQ(h.child("a:latin").attribute("typeface").value(), "Arial");
    EXPECT_STREQ(h.child("a:cs").attribute("pitchFamily").value(), "20");
    std::vector<std::string> order;
    for (pugi::xml_attribute a : h.attributes())
        order.push_back(a.name());
    // Attributes come in a fixed order whatever the style holds; the test pins that order exactly.
    EXPECT_EQ(order, (std::vector<std::string>{"lang", "dirty", "sz", "b", "i", "u", "smtClean"}));
    ++it;
    const pugi::xml_node pPr = it->child("a:pPr");
    // A bullet paragraph gets a left margin and indent of 285750 each, the bullet font from the
    // bullet style, and the "•" character, and ends with a:endParaRPr.
    EXPECT_STREQ(pPr.attribute("marL").value(), "285750");
    EXPECT_STREQ(pPr.attribute("indent").value(), "285750");
    EXPECT_STREQ(pPr.child("a:buFont").attribute("typeface").value(), "Symbol");
    EXPECT_STREQ(pPr.child("a:buChar").attribute("char").value(), "\u2022");
    EXPECT_STREQ(it->last_child().name(), "a:endParaRPr");
    ++it;
    // An empty bullet line is written as a plain character row with no cells, so its paragraph has
    // no children at all.
    EXPECT_FALSE(it->first_child()); // the empty bullet line: an empty character row
}

TEST(TextGrid, ColoursAndSizesStayInRange)
{
    EXPECT_EQ(ColourValue(0, 0, 255), "0000FF");
    // Each component is clamped to 0..255 before conversion: -5 becomes 00, 300 becomes FF, and 16
    // becomes 10.
    EXPECT_EQ(ColourValue(-5, 300, 16), "00FF10");
    SlideFixture f;
    SlideSpec slide;
    // Sizes are clamped too: 0 pt comes out as sz "100" (1 pt) and 100000 pt as "400000" (4000
    // pt).
    AddPptxTextWorker(slide, "a", 0, 0, Style("Arial", 0));
    AddPptxTextWorker(slide, "b", 1, 0, Style("Arial", 100000));
    WriteTextGrid(slide, f.doc);
    const auto runs = f.Body().child("a:p").children("a:r");
    EXPECT_STREQ(runs.begin()->child("a:rPr").attribute("sz").value(), "100");
    EXPECT_STREQ((++runs.begin())->child("a:rPr").attribute("sz").value(), "400000");
}

// ---- title and imported text --------------------------------------------------------------

TEST(SlideTitleText, ImportedLinesBecomeParagraphs)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> paragraphs;
    };
    // A line feed ends a paragraph, so a trailing one yields an extra empty paragraph. NUL bytes
    // are dropped, CR before LF and a CR at the very end are removed, but a CR in mid-line is
    // kept. Bytes that are not UTF-8 become replacement characters, and UTF-16 input keeps its
    // byte-order mark converted to UTF-8.
    const std::vector<Case> cases = {
        {"one\ntwo", {"[one]", "[two]", "[]"}},
        {"one\ntwo\n", {"[one]", "[two]", "[]", "[]"}},
        {"no line feed", {"[no line feed]", "[]"}},
        {"a\n\nb", {"[a]", "[]", "[b]", "[]"}},
        {std::string("x\0y\r\nz\r", 7), {"[xy]", "[z]", "[]"}},
        {"a\rb\n", {"[a\rb]", "[]", "[]"}},
        {"caf\xE9", {"[caf\xEF\xBF\xBD]", "[]"}},
        {std::string("\xFF\xFEH\0i\0", 6), {"[\xEF\xBB\xBFHi]", "[]"}},
    };
    for (const Case& c : cases) {
        SlideFixture f;
        testfiles::WriteBytes(f.dir / "in.txt", c.bytes);
        SlideSpec slide;
        // The import reads the file into the slide first; WriteImportedText then turns the stored
        // text into paragraphs in a fresh fixture for each case.
        ASSERT_TRUE(ImportFromTextWorker(slide, f.dir / "in.txt", Style()));
        WriteImportedText(slide, f.doc);
        EXPECT_EQ(f.Paragraphs(), c.paragraphs) << c.bytes; // the last one is the template's
        for (pugi::xml_node p : f.Body().children("a:p"))
            EXPECT_STREQ(p.last_child().name(), "a:endParaRPr");
    }
}

TEST(SlideTitleText, OrderIsTitleImportedGridTemplate)
{
    SlideFixture f;
    SlideSpec slide;
    AddTitleWorker(slide, "Title", Style("Arial", 32));
    testfiles::WriteBytes(f.dir / "in.txt", "imported");
    ImportFromTextWorker(slide, f.dir / "in.txt", Style());
    AddPptxTextWorker(slide, "g", 0, 0, Style());
    // The writers are called grid first, then imported text, then title, yet the paragraphs still
    // come out title, imported, grid, then template.
    WriteTextGrid(slide, f.doc);
    WriteImportedText(slide, f.doc);
    WriteTitle(slide, f.doc);
    EXPECT_EQ(f.Paragraphs(), (std::vector<std::string>{"[Title]", "[imported]", "[g]", "[]"}));
    const pugi::xml_node title = f.Body().child("a:p");
    // The title paragraph is centred and, unlike imported lines, carries no a:endParaRPr.
    EXPECT_STREQ(title.child("a:pPr").attribute("algn").value(), "ctr");
    EXPECT_FALSE(title.child("a:endParaRPr"));

    SlideFixture g;
    SlideSpec noTitle;
    AddTitleWorker(noTitle, "", Style("Arial", 32));
    WriteTitle(noTitle, g.doc);
    // An empty title writes nothing; only the template paragraph remains.
    EXPECT_EQ(g.Paragraphs().size(), 1u);
}

// ---- transitions, background, placement ---------------------------------------------------

TEST(SlideTransition, EffectTableFollowsTheCodes)
{
    // Each row gives a transition code, the effect element it maps to, and the exact attribute
    // list in order; codes without attributes expect an empty list.
    const std::tuple<int, const char*, std::vector<std::pair<std::string, std::string>>> cases[] = {
        {1, "p:fade", {}},
        {2, "p:fade", {{"thruBlk", "1"}}},
        {5, "p:dissolve", {}},
        {7, "p:wipe", {}},
        {18, "p:pull", {{"dir", "ru"}}},
        {25, "p:wheel", {{"spokes", "8"}}},
        {28, "p:split", {{"orient", "vert"}, {"dir", "in"}}},
        {37, "p:newsflash", {}},
        {49, "p:cover", {{"dir", "ru"}}},
        {57, "p:randomBar", {{"dir", "vert"}}},
    };
    for (const auto& [code, element, attributes] : cases) {
        const TransitionEffect effect = TransitionEffectFor(code);
        EXPECT_EQ(effect.element, element) << code;
        EXPECT_EQ(effect.attributes, attributes) << code;
    }
    // Codes outside 1..57 have no effect element, while every code inside that range has one, as
    // the next loop checks.
    for (int code : {-1, 0, 58, 1000})
        EXPECT_TRUE(TransitionEffectFor(code).element.empty()) << code;
    for (int code = 1; code <= 57; ++code)
        EXPECT_FALSE(TransitionEffectFor(code).element.empty()) << code;
    EXPECT_EQ(AdvanceTime_ms(5), 5000);
    EXPECT_EQ(AdvanceTime_ms(0), 0);
    EXPECT_EQ(AdvanceTime_ms(-3), 0);
    // Seconds become milliseconds, with negatives giving 0. The int maximum comes back as
    // 2147483000, 2147483 seconds times 1000, the largest whole-second value that still fits in an
    // int.
    EXPECT_EQ(AdvanceTime_ms(2147483647), 2147483000);
}

TEST(SlideTransition, WritesChoiceFallbackAndTiming)
{
    SlideSpec slide;
    // Code 28 is the split effect with two attributes, and the 5 s delay should appear as advTm
    // 5000.
    slide.transition = 28;
    slide.delay_s = 5;
    {
        SlideFixture f;
        WriteTransitionAndTiming(slide, true, f.doc);
        std::vector<std::string> children;
        for (pugi::xml_node c : X::DocumentElement(f.doc).children())
            children.push_back(c.name());
        // The transition block and timing are placed after p:clrMapOvr, in that order, behind the
        // slide's existing children.
        EXPECT_EQ(children, (std::vector<std::string>{"p:cSld", "p:clrMapOvr", "mc:AlternateContent", "p:timing"}));
        const pugi::xml_node alternate = X::DocumentElement(f.doc).child("mc:AlternateContent");
        const pugi::xml_node choice = alternate.child("mc:Choice");
        EXPECT_STREQ(choice.attribute("Requires").value(), "p14");
        // Only the mc:Choice branch, which requires p14, carries the p14:dur duration; the
        // fallback repeats the transition and advance time without it.
        EXPECT_STREQ(choice.child("p:transition").attribute("p14:dur").value(), "2000");
        EXPECT_STREQ(choice.child("p:transition").attribute("advTm").value(), "5000");
        EXPECT_FALSE(alternate.child("mc:Fallback").child("p:transition").attribute("p14:dur"));
        EXPECT_STREQ(alternate.child("mc:Fallback").child("p:transition").attribute("advTm").value(), "5000");
        EXPECT_TRUE(alternate.child("mc:Fallback").child("p:transition").child("p:split"));
        const pugi::xml_node timeNode =
            X::DocumentElement(f.doc).child("p:timing").child("p:tnLst").child("p:par").child("p:cTn");
        EXPECT_STREQ(timeNode.attribute("nodeType").value(), "tmRoot");
    }
    {
        SlideFixture f;
        slide.transition = -1;
        WriteTransitionAndTiming(slide, false, f.doc);
        EXPECT_FALSE(X::DocumentElement(f.doc).child("mc:AlternateContent"));
        // Transition -1 writes neither the transition block nor timing, even though delay_s is
        // still 5.
        EXPECT_FALSE(X::DocumentElement(f.doc).child("p:timing"));
    }
    {
        SlideFixture f;
        slide.transition = 5;
        WriteTransitionAndTiming(slide, false, f.doc);
        const pugi::xml_node t =
            X::DocumentElement(f.doc).child("mc:AlternateContent").child("mc:Choice").child("p:transition");
        // With the second argument false, the transition is written without advTm or p14:dur,
        // though delay_s is still 5.
        EXPECT_FALSE(t.attribute("advTm"));
        EXPECT_FALSE(t.attribute("p14:dur"));
        EXPECT_TRUE(t.child("p:dissolve"));
    }
}

TEST(PackageSettings, BackgroundOnlyWhenAllComponentsAreSet)
{
    SlideFixture f;
    SlideSpec slide;
    slide.importStyle.backgroundRed = 0;
    slide.importStyle.backgroundGreen = 0;
    // Background components are set here rather than through TextStyle defaults, which start at
    // -1.
    slide.importStyle.backgroundBlue = 255;
    WriteBackground(slide, f.doc);
    const pugi::xml_node cSld = X::DocumentElement(f.doc).child("p:cSld");
    // p:bg is inserted as the first child of p:cSld, ahead of p:spTree.
    EXPECT_STREQ(cSld.first_child().name(), "p:bg");
    EXPECT_STREQ(cSld.child("p:bg").child("p:bgPr").child("a:solidFill").child("a:srgbClr").attribute("val").value(),
                 "0000FF");
    EXPECT_STREQ(cSld.child("p:bg").child("p:bgPr").last_child().name(), "a:effectLst");

    SlideFixture g;
    // One component left at -1 is enough to skip the background; the fresh fixture g shows nothing
    // is written.
    slide.importStyle.backgroundGreen = -1;
    WriteBackground(slide, g.doc);
    EXPECT_FALSE(X::DocumentElement(g.doc).child("p:cSld").child("p:bg"));
}

TEST(PackageBuilder, PlacesPicturesCentredUnderTheTopMargin)
{
    // The p:sp shape stands for the title box; its offset x is set to 12413 to show that placement
    // moves only its y.
    const char* const slideWithPicture =
        R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p"><p:cSld><p:spTree>)"
        R"(<p:pic><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm></p:spPr></p:pic>)"
        R"(<p:sp><p:spPr><a:xfrm><a:off x="12413" y="0"/></a:xfrm></p:spPr></p:sp></p:spTree></p:cSld></p:sld>)";
    struct Case {
        int w, h;
        const char *x, *y, *cx, *cy, *titleY;
    };
    // For 800 by 600 the expected cx and cy are 9525 times the pixel counts, 7620000 and 5715000,
    // and x = (9144000 - 7620000) / 2 = 762000 centres the picture. The wide 1600 by 600 case
    // fills the width at 9144000 with cy 3429000. In every case the title's y equals the picture's
    // y plus cy, for example 571500 + 5715000 = 6286500.
    const Case cases[] = {
        {800, 600, "762000", "571500", "7620000", "5715000", "6286500"},
        {1600, 600, "0", "342900", "9144000", "3429000", "3771900"},
        {300, 376, "2292079", "571500", "4559840", "5715000", "6286500"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        testfiles::WriteBytes(dir / "s.xml", slideWithPicture);
        XmlDocument doc;
        ASSERT_TRUE(X::Load(doc, dir / "s.xml"));
        SlideSpec slide;
        slide.imageWidth = c.w;
        slide.imageHeight = c.h;
        // PlacePicture uses the first p:pic and p:sp in the shape tree, sizing from
        // slide.imageWidth and imageHeight alone, without reading any file.
        PlacePicture(slide, doc);
        const pugi::xml_node tree = X::DocumentElement(doc).child("p:cSld").child("p:spTree");
        const pugi::xml_node xfrm = tree.child("p:pic").child("p:spPr").child("a:xfrm");
        EXPECT_STREQ(xfrm.child("a:off").attribute("x").value(), c.x) << c.w;
        EXPECT_STREQ(xfrm.child("a:off").attribute("y").value(), c.y) << c.w;
        EXPECT_STREQ(xfrm.child("a:ext").attribute("cx").value(), c.cx) << c.w;
        EXPECT_STREQ(xfrm.child("a:ext").attribute("cy").value(), c.cy) << c.w;
        const pugi::xml_node title = tree.child("p:sp").child("p:spPr").child("a:xfrm").child("a:off");
        EXPECT_STREQ(title.attribute("y").value(), c.titleY) << c.w;
        EXPECT_STREQ(title.attribute("x").value(), "12413");
    }
}

TEST(PackageBuilder, RelationshipIdsFollowTheHighestNumber)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Relationships");
    // An empty relationship list gives rId0; otherwise the next Id is one above the highest
    // numeric suffix.
    EXPECT_EQ(NextRelationshipId(root), "rId0");
    root.append_child("Relationship").append_attribute("Id") = "rId1";
    EXPECT_EQ(NextRelationshipId(root), "rId2");
    root.append_child("Relationship").append_attribute("Id") = "rId5";
    // A non-numeric Id is skipped, so rId5 sets the highest number and the next Id is rId6.
    root.append_child("Relationship").append_attribute("Id") = "rIdx";
    EXPECT_EQ(NextRelationshipId(root), "rId6");
}

// ---- zip and unzip ------------------------------------------------------------------------

TEST(ZipArchive, EntryNamesThatLeaveTheFolderAreRefused)
{
    // Accepted names are normalised: "./" and repeated separators are dropped, backslashes become
    // slashes, a trailing slash is removed, and ".." inside a name is an ordinary character
    // sequence.
    const std::pair<const char*, const char*> accepted[] = {
        {"ppt/media/image1.png", "ppt/media/image1.png"},
        {"./a//b/./c", "a/b/c"},
        {"ppt\\media\\x.png", "ppt/media/x.png"},
        {"dir/", "dir"},
        {"a..b/c..", "a..b/c.."},
    };
    for (const auto& [name, relative] : accepted) {
        std::string out;
        EXPECT_TRUE(SafeEntryPath(name, out)) << name;
        EXPECT_EQ(out, relative) << name;
    }
    // Refused are parent references anywhere in the path, absolute paths with either separator,
    // drive letters with or without a slash, and names that normalise to nothing.
    for (const char* name :
         {"../evil", "/etc/passwd", "\\evil", "a/../../b", "a\\..\\b", "C:/x", "c:x", "", "./", ".."}) {
        std::string out;
        EXPECT_FALSE(SafeEntryPath(name, out)) << name;
    }
    std::string out;
    // The explicit length keeps the embedded NUL in the string, so the check sees the "../.."
    // after it and refuses the name.
    EXPECT_FALSE(SafeEntryPath(std::string("a\0/../../x", 10), out));
}

TEST(ZipArchive, MaliciousArchiveWritesNothingOutsideTheFolder)
{
    TempDir outer;
    const std::string target = outer / "target";
    std::filesystem::create_directories(target + "/deep/er");
    // Four entries try to escape the target by parent steps, an absolute path, or backslash
    // separators; the last two are a normal file and a folder entry.
    testfiles::WriteZip(outer / "evil.zip", {
                                                {"../escaped.txt", "x"},
                                                {"deep/../../escaped2.txt", "x"},
                                                {outer / "absolute.txt", "x"},
                                                {"..\\escaped3.txt", "x"},
                                                {"ppt/media/ok.png", "fine"},
                                                {"ppt/media/", ""},
                                            });
    const UnzipReport report = UnzipFileToFolder(outer / "evil.zip", target + "/deep/er");
    EXPECT_TRUE(report.opened);
    EXPECT_EQ(report.refused, 4);
    // The folder entry counts as extracted along with ok.png, giving 2; the listing below shows
    // files only, so the folder adds no line.
    EXPECT_EQ(report.extracted, 2);
    EXPECT_EQ(testfiles::ListFiles(outer.Path()),
              (std::vector<std::string>{"evil.zip", "target/deep/er/ppt/media/ok.png"}));

    // Nine bytes that start like a local file header but are no archive; the report says it was
    // not opened instead of throwing.
    const UnzipReport garbage = UnzipBufferToFolder(reinterpret_cast<const unsigned char*>("PK\3\4junk"), 9, target);
    EXPECT_FALSE(garbage.opened);
    EXPECT_FALSE(UnzipFileToFolder(outer / "missing.zip", target).opened);
}

TEST(ZipArchive, ZipsFilesUnderRelativeNamesContentTypesFirst)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "ppt/media");
    testfiles::WriteBytes(dir / "ppt/presentation.xml", "<p/>");
    testfiles::WriteBytes(dir / "ppt/media/image1.jpg", "jpeg bytes");
    testfiles::WriteBytes(dir / "[Content_Types].xml", "<Types/>");
    testfiles::WriteBytes(dir / "template.docx", "left out");
    // With only a folder given, ZipFolder writes template.pptx inside that folder; the
    // template.docx there is not among the three extracted entries.
    ZipFolder(dir.Path());
    ZipFolder(dir.Path()); // a second run replaces the archive and never packs it into itself
    TempDir out;
    const UnzipReport report = UnzipFileToFolder(dir / "template.pptx", out.Path());
    EXPECT_EQ(report.extracted, 3);
    EXPECT_EQ(testfiles::ListFiles(out.Path()),
              (std::vector<std::string>{"[Content_Types].xml", "ppt/media/image1.jpg", "ppt/presentation.xml"}));
    EXPECT_EQ(testfiles::ReadBytes(out / "ppt/media/image1.jpg"), "jpeg bytes");
    // The first local header names [Content_Types].xml.
    const std::string archive = testfiles::ReadBytes(dir / "template.pptx");
    // A ZIP local file header has 30 fixed bytes before the file name, so bytes 30 to 48 are the
    // first entry's 19-character name.
    EXPECT_EQ(archive.substr(30, 19), "[Content_Types].xml");
}

TEST(ZipArchive, FailedZipLeavesTheDestinationAsItWas)
{
    TempDir dir;
    testfiles::WriteBytes(dir / "a.xml", "<a/>");
    // A destination in a folder that does not exist throws std::runtime_error.
    EXPECT_THROW(ZipFolder(dir.Path(), dir / "no/such/folder/out.pptx"), std::runtime_error);
    testfiles::WriteBytes(dir / "old.pptx", "previous package");
    EXPECT_THROW(ZipFolder(dir / "missing-folder", dir / "old.pptx"), std::runtime_error);
    EXPECT_EQ(testfiles::ReadBytes(dir / "old.pptx"), "previous package");
    // After both failures the old package keeps its bytes and the folder holds no leftover or
    // partial archive.
    EXPECT_EQ(testfiles::ListFiles(dir.Path()), (std::vector<std::string>{"a.xml", "old.pptx"}));
}

TEST(FolderUtils, CopyFolderFilesCopiesPlainFilesOnly)
{
    TempDir from, to;
    std::filesystem::create_directories(from / "sub");
    testfiles::WriteBytes(from / "a.png", "A");
    testfiles::WriteBytes(from / "sub/b.png", "B");
    testfiles::WriteBytes(to / "a.png", "old");
    // Returns 0 on success; only files directly in the source are copied, sub/b.png is skipped,
    // and an existing a.png is overwritten.
    EXPECT_EQ(CopyFolderFiles(from.Path(), to.Path()), 0);
    EXPECT_EQ(testfiles::ListFiles(to.Path()), (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(testfiles::ReadBytes(to / "a.png"), "A");
    // A missing destination folder makes it return 1 instead of throwing.
    EXPECT_EQ(CopyFolderFiles(from.Path(), to / "missing"), 1);
    DeleteFolderContents(from.Path());
    EXPECT_TRUE(testfiles::ListFiles(from.Path()).empty());
    // DeleteFolderContents empties the folder but keeps the folder itself.
    EXPECT_TRUE(std::filesystem::exists(from.Path()));
}

// ---- the invariant checker itself ---------------------------------------------------------

TEST(PackageInspector, NamesEveryBrokenInvariant)
{
    TempDir dir;
    const std::string types =
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="XML" ContentType="application/xml"/>)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Override PartName="/ppt/gone.xml" ContentType="application/xml"/></Types>)";
    const std::string rels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                             R"(<Relationship Id="rId1" Type="t" Target="ppt/presentation.xml"/>)"
                             R"(<Relationship Id="rId1" Type="t" Target="ppt/missing.xml"/></Relationships>)";
    const std::string slide =
        R"(<p:sld xmlns:p="urn:p" xmlns:a="urn:a" xmlns:r="urn:r"><p:cSld><p:spTree>)"
        R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/></p:nvGrpSpPr><p:sp><p:nvSpPr><p:cNvPr id="1" name="x"/></p:nvSpPr></p:sp>)"
        R"(<p:pic><p:blipFill><a:blip r:embed="rId9"/></p:blipFill></p:pic></p:spTree></p:cSld></p:sld>)";
    // The archive breaks one invariant per part: duplicate and stale content-type entries, a part
    // with no type, duplicate and dangling relationships, a malformed presentation part, a
    // repeated shape id, and a picture whose relationship Id is absent.
    testfiles::WriteZip(dir / "broken.pptx",
                        {
                            {"[Content_Types].xml", types},
                            {"_rels/.rels", rels},
                            {"ppt/presentation.xml", "<p:presentation xmlns:p='urn:p'><unclosed></p:presentation>"},
                            {"ppt/slides/slide1.xml", slide},
                            {"ppt/media/image1.png", "png"},
                        });
    PackageInspector p(dir / "broken.pptx");
    // Ok reports that the archive could be opened and read; broken contents show up only in
    // Violations.
    ASSERT_TRUE(p.Ok());
    std::string all;
    for (const auto& v : p.Violations())
        all += v + "\n";
    // Each message is checked by substring, so extra violations or other wording around these
    // fragments do not fail the test.
    for (const char* expected :
         {"ppt/presentation.xml is not well-formed", "declared twice for extension xml",
          "declared for the missing part ppt/gone.xml", "no content type for ppt/media/image1.png",
          "Id rId1 used twice", "targets the missing part ppt/missing.xml", "shape id 1 used twice",
          "picture reference rId9 has no relationship"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST(ZipArchive, TruncatedAndDamagedPackagesAreHandled)
{
    TempDir dir;
    PresentationState state;
    // GrowTo returns the slide at that index, so slide 0 gets a text grid and slide 1 a 32 by 32
    // JPEG picture before BuildPptx writes good.pptx.
    AddPptxTextWorker(*state.GrowTo(0), "text", 0, 0, Style());
    testfiles::WriteJpeg(dir / "p.jpg", 32, 32);
    state.GrowTo(1)->imagePath = dir / "p.jpg";
    PptxPackage package;
    BuildPptx(state, package, dir / "good.pptx");
    const std::string good = testfiles::ReadBytes(dir / "good.pptx");
    std::filesystem::create_directories(dir / "out");
    // Cuts include an empty file, 22 bytes (the size of the smallest ZIP end-of-central-directory
    // record), the middle, and just short of the end; these calls have no expectations of their
    // own, and the listing after the loop checks where their output went.
    for (size_t cut : {size_t(0), size_t(22), good.size() / 3, good.size() / 2, good.size() - 30, good.size() - 1}) {
        testfiles::WriteBytes(dir / "cut.pptx", good.substr(0, cut));
        UnzipFileToFolder(dir / "cut.pptx", dir / "out");
    }
    std::string damaged = good;
    // Every 97th byte from offset 40 is flipped, damaging headers and data across the whole
    // archive without changing its length.
    for (size_t i = 40; i < damaged.size(); i += 97)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    testfiles::WriteBytes(dir / "damaged.pptx", damaged);
    const UnzipReport report = UnzipFileToFolder(dir / "damaged.pptx", dir / "out");
    // A damaged archive is either refused outright or opened with at least one failed entry;
    // extracting it all as if it were sound fails the test.
    EXPECT_TRUE(!report.opened || report.failed > 0)
        << report.opened << " " << report.extracted << " " << report.failed;
    // Whatever was extracted lies inside the output folder.
    for (const auto& f : testfiles::ListFiles(dir.Path()))
        EXPECT_TRUE(f.rfind("out/", 0) == 0 || f == "good.pptx" || f == "cut.pptx" || f == "damaged.pptx" ||
                    f == "p.jpg")
            << f;
}

// ---- the template package -----------------------------------------------------------------

TEST(TemplatePackage, HoldsWhatTheBuildReliesOn)
{
    TempDir dir;
    testfiles::WriteBytes(dir / "template.zip",
                          std::string(reinterpret_cast<const char*>(pelodex_resources::kTemplatePackage),
                                      pelodex_resources::kTemplatePackageSize));
    // The template embedded in the program is written out so the inspector can check it as an
    // ordinary archive.
    PackageInspector t(dir / "template.zip");
    ASSERT_TRUE(t.Ok());
    // The template must pass every invariant the inspector knows; the later checks pin the parts
    // and ids the build depends on.
    EXPECT_EQ(t.Violations(), std::vector<std::string>{});
    EXPECT_EQ(t.SelectAll("[Content_Types].xml", "/Types/Override[starts-with(@PartName,'/ppt/slideLayouts/')]").size(),
              11u);
    for (const char* ext : {"jpeg", "rels", "xml"})
        EXPECT_TRUE(t.Select("[Content_Types].xml", std::string("/Types/Default[@Extension='") + ext + "']")) << ext;
    const pugi::xml_node size = t.Select("ppt/presentation.xml", "/p:presentation/p:sldSz");
    EXPECT_STREQ(size.attribute("cx").value(), "9144000");
    EXPECT_STREQ(size.attribute("cy").value(), "6858000");
    EXPECT_STREQ(size.attribute("type").value(), "screen4x3");
    // The template has no slide id list, and its master is reached through rId1.
    EXPECT_FALSE(t.Select("ppt/presentation.xml", "//p:sldIdLst"));
    EXPECT_TRUE(t.Select("ppt/presentation.xml", "/p:presentation/p:sldMasterIdLst/p:sldMasterId[@r:id='rId1']"));
    // The presentation's relationship Ids must be exactly rId1 to rId5 in this order.
    const std::vector<std::string> ids = {"rId1", "rId2", "rId3", "rId4", "rId5"};
    std::vector<std::string> found;
    for (auto n : t.SelectAll("ppt/_rels/presentation.xml.rels", "/Relationships/Relationship"))
        found.push_back(n.node().attribute("Id").value());
    EXPECT_EQ(found, ids);
    EXPECT_TRUE(t.Select("ppt/presProps.xml", "/p:presentationPr/p:showPr/p:present"));
    EXPECT_EQ(t.SelectAll("ppt/slides/_rels/slide_tmpl.xml.rels", "/Relationships/Relationship[@Id='rId1']").size(),
              1u);
    // Both slide templates need the same text box: a square-wrapped, auto-fit body and a paragraph
    // with a:endParaRPr after a:lstStyle, the shape the text writers insert in front of.
    for (const char* part : {"ppt/slides/slide_tmpl.xml", "ppt/slides/slide_img_tmpl.xml"}) {
        const pugi::xml_node box = t.Select(part, "/p:sld/p:cSld/p:spTree/p:sp");
        EXPECT_STREQ(box.child("p:nvSpPr").child("p:cNvPr").attribute("name").value(), "TextBox 1") << part;
        EXPECT_STREQ(box.child("p:nvSpPr").child("p:cNvSpPr").attribute("txBox").value(), "1") << part;
        EXPECT_TRUE(
            t.Select(part, "/p:sld/p:cSld/p:spTree/p:sp/p:txBody/a:bodyPr[@wrap='square'][@rtlCol='0']/a:spAutoFit"))
            << part;
        EXPECT_TRUE(
            t.Select(part, "/p:sld/p:cSld/p:spTree/p:sp/p:txBody/a:lstStyle/following-sibling::a:p/a:endParaRPr"))
            << part;
        EXPECT_TRUE(t.Select(part, "/p:sld/p:clrMapOvr/a:masterClrMapping")) << part;
    }
    // The picture must be the third child of the shape tree, with id 4, embedding rId2.
    const pugi::xml_node pic = t.Select("ppt/slides/slide_img_tmpl.xml", "/p:sld/p:cSld/p:spTree/*[3]");
    EXPECT_STREQ(pic.name(), "p:pic");
    EXPECT_STREQ(pic.child("p:nvPicPr").child("p:cNvPr").attribute("id").value(), "4");
    EXPECT_STREQ(pic.child("p:blipFill").child("a:blip").attribute("r:embed").value(), "rId2");
    const pugi::xml_node off = t.Select("ppt/slides/slide_img_tmpl.xml", "//p:sp/p:spPr/a:xfrm/a:off");
    // The image slide's text box sits at x 12413 and y 5777150; PlacePicture moves its y under the
    // picture and leaves x as it is.
    EXPECT_STREQ(off.attribute("x").value(), "12413");
    EXPECT_STREQ(off.attribute("y").value(), "5777150");
    const pugi::xml_node core = t.Select("docProps/core.xml", "/cp:coreProperties");
    for (const char* prefix : {"xmlns:cp", "xmlns:dc", "xmlns:dcterms", "xmlns:dcmitype", "xmlns:xsi"})
        EXPECT_TRUE(core.attribute(prefix)) << prefix;
    // The core properties declare their namespaces but hold no elements.
    EXPECT_FALSE(core.first_child());
}

TEST(ZipArchive, FolderExtractionStopsAtItsLimits)
{
    testfiles::TempDir dir;
    const std::string root = dir.Path();

    // Past the count or the size: what fits is copied whole, the rest refused, nothing half-written.
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 5; ++i)
        many.push_back({"ppt/media/p" + std::to_string(i) + ".png", std::string(1000, 'p')});
    testfiles::WriteZip(root + "/many.pptx", many);
    std::filesystem::create_directories(root + "/few");
    ExtractLimits limits;
    limits.maxFiles = 3;
    // ExtractFolderFiles copies the entries under ppt/media into the destination; with maxFiles at
    // 3, the first three are written and the other two counted as refused.
    UnzipReport report = ExtractFolderFiles(root + "/many.pptx", "ppt/media", root + "/few", limits);
    EXPECT_EQ(report.extracted, 3);
    EXPECT_EQ(report.refused, 2);
    EXPECT_EQ(testfiles::ListFiles(root + "/few").size(), 3u);

    std::filesystem::create_directories(root + "/small");
    limits = ExtractLimits{};
    // With 1000-byte files and a 2500-byte limit, p0 and p1 fit (2000 bytes), a third would reach
    // 3000, so it and the two after it are refused.
    limits.maxTotalBytes = 2500;
    report = ExtractFolderFiles(root + "/many.pptx", "ppt/media", root + "/small", limits);
    EXPECT_EQ(report.extracted, 2);
    EXPECT_EQ(report.refused, 3);
    // Entries are written without their ppt/media prefix, straight into the destination folder.
    EXPECT_EQ(testfiles::ListFiles(root + "/small"), (std::vector<std::string>{"p0.png", "p1.png"}));
}
