// The library through its C interface, each test in a fresh process: one package per
// feature, inspected by unzipping and XPath, read back by the PPTX source filter's rules,
// and checked against the structural invariants.
#include "Pelodex.h"

#include "FreshProcess.h"
#include "PackageInspector.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>

using testfiles::TempDir;
namespace fs = std::filesystem;

namespace {

// Fixture for the API tests. The library keeps state between calls (settings and the delays-set
// flag survive a CreatePptx, as SecondPackageHasOnlyItsOwnSlidesButKeepsSettings shows), so each
// body runs in its own process and one test's calls cannot affect another's.
class PelodexApi : public ::testing::Test {
protected:
    // Holds each test's inputs and outputs. Several tests list its contents, so it must contain
    // only what the test itself writes.
    TempDir dir;

    // Runs the calls in a fresh process and returns the codes they recorded.
    std::vector<int> Fresh(const std::function<void(std::vector<int>&)>& body,
                           const std::string& tmpdir = std::string())
    {
        // RunFresh gives no value when the child process died; value_or then returns an empty
        // list, so the caller's comparison of codes fails instead of reading a missing value. Only
        // calls whose results the body pushes into r are recorded, and the others run unchecked.
        const auto codes = RunFresh(body, tmpdir);
        EXPECT_TRUE(codes.has_value()) << "the library calls crashed";
        return codes.value_or(std::vector<int>{});
    }

    // Opens a built package and checks the invariants every package must keep.
    std::unique_ptr<PackageInspector> Open(const std::string& path)
    {
        // The inspector is returned even when the archive could not be read, so the test goes on;
        // its queries then act on empty documents and give null nodes. Comparing Violations() to
        // an empty list prints every violation on failure.
        auto package = std::make_unique<PackageInspector>(path);
        EXPECT_TRUE(package->Ok()) << path;
        EXPECT_EQ(package->Violations(), std::vector<std::string>{}) << path;
        return package;
    }

    // Shorthand for a plain text box: Arial 18 with all six trailing integers zero. In these tests
    // those six read back as red, green and blue followed by style flags: 1, 2, 3 gives colour
    // 0x010203, the first flag is bold and the last is underline.
    static int Text(int slide, const char* text, int column, int row)
    {
        return AddPptxText(slide, text, column, row, "Arial", 18, 0, 0, 0, 0, 0, 0);
    }
};

// Collects one attribute from each node in document order. A node lacking it contributes an empty
// string, so a missing attribute shows as "" in the compared list rather than shortening it.
std::vector<std::string> Names(const pugi::xpath_node_set& nodes, const char* attribute)
{
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n.node().attribute(attribute).value());
    return out;
}

} // namespace

// The smallest package: one text slide, wired through the slide's relationships, the
// presentation's relationships, the content types and the slide id list.
TEST_F(PelodexApi, OneTextSlide)
{
    const std::string out = dir / "one.pptx";
    EXPECT_EQ(Fresh([&](auto& r) {
                  r.push_back(Text(0, "Hi", 0, 0));
                  r.push_back(CreatePptx(out.c_str()));
              }),
              (std::vector<int>{PELODEX_OK, PELODEX_OK}));
    auto p = Open(out);
    EXPECT_TRUE(p->Has("ppt/slides/slide1.xml"));
    // The slide's only relationship is its layout, because a slide without a picture gets no image
    // relationship.
    EXPECT_EQ(Names(p->SelectAll("ppt/slides/_rels/slide1.xml.rels", "/Relationships/Relationship"), "Target"),
              (std::vector<std::string>{"../slideLayouts/slideLayout1.xml"}));
    const pugi::xml_node rel =
        p->Select("ppt/_rels/presentation.xml.rels", "//Relationship[@Target='slides/slide1.xml']");
    // The first slide is expected at rId6, and the next test shows later slides counting up from
    // it as rId7 and rId8.
    EXPECT_STREQ(rel.attribute("Id").value(), "rId6");
    EXPECT_STREQ(rel.attribute("Type").value(),
                 "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide");
    // The slide's Override must be the first child of Types, so any Default comes after it.
    const pugi::xml_node first = p->Select("[Content_Types].xml", "/Types/*[1]");
    EXPECT_STREQ(first.name(), "Override");
    EXPECT_STREQ(first.attribute("PartName").value(), "/ppt/slides/slide1.xml");
    const pugi::xml_node list = p->Select("ppt/presentation.xml", "/p:presentation/p:sldIdLst");
    // PresentationML fixes the order of the presentation's children, so the slide id list has to
    // follow the master id list directly.
    EXPECT_STREQ(list.previous_sibling().name(), "p:sldMasterIdLst");
    // Slide ids start at 256, the lowest value PresentationML allows for a slide id.
    EXPECT_EQ(Names(list.select_nodes("p:sldId"), "id"), (std::vector<std::string>{"256"}));
    EXPECT_EQ(Names(list.select_nodes("p:sldId"), "r:id"), (std::vector<std::string>{"rId6"}));
    // Besides the text's own paragraph, the slide reads back with a paragraph holding one space.
    // That paragraph survives only because Xml keeps whitespace-only text.
    EXPECT_EQ(ReadBack(*p).slides.at(0).ParagraphTexts(), (std::vector<std::string>{"Hi", " "}));
}

// Picture slides around a text slide. The landscape 800x600 picture is limited by height and the
// wide 1600x600 one by width.
TEST_F(PelodexApi, PictureTextPictureSlides)
{
    testfiles::WriteJpeg(dir / "first.JPG", 800, 600);
    testfiles::WriteJpeg(dir / "third.JPG", 1600, 600);
    const std::string out = dir / "three.pptx";
    EXPECT_EQ(Fresh([&](auto& r) {
                  r.push_back(AddImage(0, (dir / "first.JPG").c_str()));
                  r.push_back(Text(1, "between", 0, 0));
                  r.push_back(AddImage(2, (dir / "third.JPG").c_str()));
                  r.push_back(CreatePptx(out.c_str()));
              }),
              (std::vector<int>(4, PELODEX_OK)));
    auto p = Open(out);
    // Media parts are numbered by slide, not by picture count, so the text-only second slide
    // leaves a gap at image2.
    EXPECT_TRUE(p->Has("ppt/media/image1.jpg"));
    EXPECT_TRUE(p->Has("ppt/media/image3.jpg"));
    EXPECT_FALSE(p->Has("ppt/media/image2.jpg"));
    // Each picture slide refers to its picture as rId2, whatever the slide's number.
    for (const char* rels : {"ppt/slides/_rels/slide1.xml.rels", "ppt/slides/_rels/slide3.xml.rels"})
        EXPECT_TRUE(p->Select(rels, "//Relationship[@Id='rId2'][@Type='http://schemas.openxmlformats.org/"
                                    "officeDocument/2006/relationships/image']"))
            << rels;
    // Two jpg pictures still give exactly one Default for the jpg extension.
    EXPECT_EQ(Names(p->SelectAll("[Content_Types].xml", "/Types/Default[@Extension='jpg']"), "ContentType"),
              (std::vector<std::string>{"image/jpeg"}));
    EXPECT_EQ(Names(p->SelectAll("ppt/presentation.xml", "//p:sldId"), "id"),
              (std::vector<std::string>{"256", "257", "258"}));
    EXPECT_EQ(Names(p->SelectAll("ppt/presentation.xml", "//p:sldId"), "r:id"),
              (std::vector<std::string>{"rId6", "rId7", "rId8"}));

    const ReadPresentation read = ReadBack(*p);
    ASSERT_EQ(read.slides.size(), 3u);
    EXPECT_EQ(read.slides[0].pictureBytes, testfiles::ReadBytes(dir / "first.JPG"));
    // The expected geometry fits the picture into a 9144000 by 5715000 EMU box and keeps its
    // aspect ratio. For 800x600, full width would need 9144000·600/800 = 6858000 in height, which
    // is too tall. The height is therefore 5715000 and the width 5715000·800/600 = 7620000, and
    // centring leaves (9144000 − 7620000)/2 = 762000 on the left. The text starts one box height
    // below 571500.
    EXPECT_EQ(read.slides[0].pictureCx, 7620000);
    EXPECT_EQ(read.slides[0].pictureX, 762000);
    EXPECT_EQ(read.slides[0].textY, 571500 + 5715000);
    EXPECT_FALSE(read.slides[1].hasPicture);
    EXPECT_EQ(read.slides[2].pictureBytes, testfiles::ReadBytes(dir / "third.JPG"));
    // The 1600x600 picture reaches the width first: 9144000·600/1600 = 3429000.
    EXPECT_EQ(read.slides[2].pictureCy, 3429000);
}

TEST_F(PelodexApi, EveryPictureKindGetsOneCorrectContentType)
{
    struct Kind {
        std::string file, part, type;
        std::function<void(const std::string&)> write;
    };
    // Each entry gives the source file, the media part it should become, the expected content type
    // and a writer. The part is numbered by slide with its extension lowercased, so c.PNG becomes
    // image3.png. The webp entry holds PNG bytes yet is expected under the generic
    // application/octet-stream.
    const std::vector<Kind> kinds = {
        {"a.jpg", "image1.jpg", "image/jpeg", [](auto& f) { testfiles::WriteJpeg(f, 40, 30); }},
        {"b.jpeg", "image2.jpeg", "image/jpeg", [](auto& f) { testfiles::WriteJpeg(f, 40, 30); }},
        {"c.PNG", "image3.png", "image/png", [](auto& f) { testfiles::WritePng(f, 40, 30); }},
        {"d.bmp", "image4.bmp", "image/bmp", [](auto& f) { testfiles::WriteBmp(f, 40, 30); }},
        {"e.gif", "image5.gif", "image/gif", [](auto& f) { testfiles::WriteGif(f, 40, 30); }},
        {"f.tif", "image6.tif", "image/tiff", [](auto& f) { testfiles::WriteTiff(f, 40, 30, 72, 72); }},
        {"g.tiff", "image7.tiff", "image/tiff", [](auto& f) { testfiles::WriteTiff(f, 40, 30, 72, 72); }},
        {"h.jpg", "image8.jpg", "image/jpeg", [](auto& f) { testfiles::WriteJpeg(f, 40, 30); }},
        {"i.webp", "image9.webp", "application/octet-stream", [](auto& f) { testfiles::WritePng(f, 40, 30); }},
    };
    for (const Kind& k : kinds)
        k.write(dir / k.file);
    const std::string out = dir / "kinds.pptx";
    const auto codes = Fresh([&](auto& r) {
        // The AddImage codes are not recorded; only the build's code is checked here.
        for (size_t i = 0; i < kinds.size(); ++i)
            AddImage(static_cast<int>(i), (dir / kinds[i].file).c_str());
        r.push_back(CreatePptx(out.c_str()));
    });
    EXPECT_EQ(codes, (std::vector<int>{PELODEX_OK}));
    auto p = Open(out);
    for (const Kind& k : kinds) {
        ASSERT_TRUE(p->Has("ppt/media/" + k.part)) << k.part;
        // The extension is everything after the first dot, so jpg and jpeg, and tif and tiff, are
        // looked up as separate Defaults.
        const std::string ext = k.part.substr(k.part.find('.') + 1);
        // Exactly one match is required, so h.jpg, the second jpg, must not add a duplicate jpg
        // Default.
        EXPECT_EQ(Names(p->SelectAll("[Content_Types].xml", "/Types/Default[@Extension='" + ext + "']"), "ContentType"),
                  (std::vector<std::string>{k.type}))
            << k.part;
    }
}

// A build with no slides still writes a complete package from the built-in template.
TEST_F(PelodexApi, NoSlidesStillGivesTheTemplatePackage)
{
    const std::string out = dir / "empty.pptx";
    EXPECT_EQ(Fresh([&](auto& r) {
                  // Reset drops this slide, so the package has no slides at all; the call's code
                  // is not recorded.
                  Text(0, "dropped", 0, 0);
                  r.push_back(Reset());
                  r.push_back(CreatePptx(out.c_str()));
              }),
              (std::vector<int>{PELODEX_OK, PELODEX_OK}));
    auto p = Open(out);
    // With no slides, the slide id list is left out entirely rather than written empty.
    EXPECT_FALSE(p->Select("ppt/presentation.xml", "//p:sldIdLst"));
    EXPECT_FALSE(p->Has("ppt/slides/slide1.xml"));
    // The template's own parts, including the slide templates and their relationships, are carried
    // into the package, while no template.pptx entry is added.
    for (const char* part :
         {"ppt/slides/slide_tmpl.xml", "ppt/slides/slide_img_tmpl.xml", "ppt/slides/_rels/slide_tmpl.xml.rels",
          "docProps/thumbnail.jpeg", "ppt/slideLayouts/slideLayout11.xml", "ppt/theme/theme1.xml"})
        EXPECT_TRUE(p->Has(part)) << part;
    EXPECT_FALSE(p->Has("template.pptx"));
    // The content types part has to be the archive's first entry.
    EXPECT_EQ(p->EntryNames().front(), "[Content_Types].xml");
}

// Two builds in one process. The first build's slides do not carry into the second, but the
// properties, kiosk mode and the delays-set flag do.
TEST_F(PelodexApi, SecondPackageHasOnlyItsOwnSlidesButKeepsSettings)
{
    const std::string first = dir / "first.pptx", second = dir / "second.pptx";
    Fresh([&](auto& r) {
        Text(0, "one", 0, 0);
        Text(1, "two", 0, 0);
        PptxProperties("Title", "Me", "", "", "", "", "");
        DisableClicks(1);
        SetSlideDelay(1, 3);
        r.push_back(CreatePptx(first.c_str()));
        // This is slide 0 again after the first build. If the first build's slides were kept, the
        // second package would have two slides.
        Text(0, "again", 0, 0);
        r.push_back(CreatePptx(second.c_str()));
    });
    auto a = Open(first);
    auto b = Open(second);
    EXPECT_EQ(ReadBack(*a).slides.size(), 2u);
    const ReadPresentation read = ReadBack(*b);
    ASSERT_EQ(read.slides.size(), 1u);
    EXPECT_EQ(read.slides[0].ParagraphTexts().front(), "again");
    EXPECT_TRUE(read.kiosk);
    EXPECT_EQ(read.slides[0].advance_ms, 10000); // the delays-set flag outlives the first package
    // The title set before the first build still appears in the second package's core properties.
    EXPECT_STREQ(b->Select("docProps/core.xml", "//dc:title").text().get(), "Title");
}

// Failing builds return PELODEX_E_BUILD and, as the later good build shows, also discard the
// slides queued so far.
TEST_F(PelodexApi, FailedBuildLeavesDestinationAndSlidesNothing)
{
    // A folder takes the destination's name, so the package cannot be written there.
    fs::create_directories(dir / "occupied.pptx");
    testfiles::WriteBytes(dir / "keep.pptx", "an older package");
    // A plain file, so a destination below it has no writable parent folder.
    testfiles::WriteBytes(dir / "file", "x");
    const std::string good = dir / "good.pptx";
    const auto codes = Fresh([&](auto& r) {
        Text(0, "leak", 0, 0);
        Text(3, "leak", 0, 0);
        r.push_back(CreatePptx((dir / "occupied.pptx").c_str()));
        Text(0, "leak", 0, 0);
        r.push_back(CreatePptx((dir / "file/below-a-file.pptx").c_str()));
        // This title is added after two failed builds. good.pptx must hold only this one slide and
        // none of the three "leak" texts.
        r.push_back(AddTitle(0, "fresh", "Arial", 20, 0, 0, 0, 0, 0, 0));
        r.push_back(CreatePptx(good.c_str()));
    });
    EXPECT_EQ(codes, (std::vector<int>{PELODEX_E_BUILD, PELODEX_E_BUILD, PELODEX_OK, PELODEX_OK}));
    // No partial package or other leftover sits in the test folder; good.pptx is the only new
    // file.
    EXPECT_EQ(testfiles::ListFiles(dir.Path()), (std::vector<std::string>{"file", "good.pptx", "keep.pptx"}));
    // The occupied name is still a folder, so the failed build did not replace it.
    EXPECT_TRUE(fs::is_directory(dir / "occupied.pptx"));
    const ReadPresentation read = ReadBack(*Open(good));
    ASSERT_EQ(read.slides.size(), 1u);
    EXPECT_EQ(read.slides[0].ParagraphTexts(), (std::vector<std::string>{"fresh", " "}));
}

TEST_F(PelodexApi, DelaysGiveAdvanceTimes)
{
    const std::string out = dir / "delays.pptx";
    Fresh([&](auto& r) {
        Text(1, "x", 0, 0);
        // Slide 0 is created by its delay alone, and slide 1 has text but no delay of its own.
        SetSlideDelay(0, 5);
        r.push_back(CreatePptx(out.c_str()));
    });
    auto p = Open(out);
    for (int n = 1; n <= 2; ++n) {
        const std::string part = "ppt/slides/slide" + std::to_string(n) + ".xml";
        // Each slide carries its transition twice, once in an mc:Choice and once in an
        // mc:Fallback.
        const pugi::xml_node choice = p->Select(part, "/p:sld/mc:AlternateContent/mc:Choice/p:transition");
        const pugi::xml_node fallback = p->Select(part, "/p:sld/mc:AlternateContent/mc:Fallback/p:transition");
        // Seconds become milliseconds, so 5 gives 5000. Slide 1 has no delay of its own and gets
        // 10000 because a delay was set elsewhere.
        EXPECT_STREQ(choice.attribute("advTm").value(), n == 1 ? "5000" : "10000");
        // Only the Choice branch carries the p14 duration; the Fallback must not name it.
        EXPECT_STREQ(choice.attribute("p14:dur").value(), "2000");
        EXPECT_FALSE(fallback.attribute("p14:dur"));
        EXPECT_STREQ(fallback.attribute("advTm").value(), n == 1 ? "5000" : "10000");
        // Delays alone add no effect, so the transition has no child element.
        EXPECT_FALSE(choice.first_child());
        // A timing tree with a root time node is written alongside the delayed transition.
        EXPECT_TRUE(p->Select(part, "/p:sld/p:timing/p:tnLst/p:par/p:cTn[@nodeType='tmRoot']"));
    }
    const ReadPresentation read = ReadBack(*p);
    EXPECT_EQ(read.slides[0].advance_ms, 5000);
    EXPECT_EQ(read.slides[1].advance_ms, 10000);
}

TEST_F(PelodexApi, TransitionsWithAndWithoutDelays)
{
    const std::string plain = dir / "plain.pptx", effects = dir / "effects.pptx";
    Fresh([&](auto& r) {
        Text(0, "x", 0, 0);
        r.push_back(CreatePptx(plain.c_str()));
        // Effect 5 is expected to give a slow dissolve and 28 a split. Slides 1 and 2 exist only
        // through these calls.
        AddAnimation(0, 5);
        AddAnimation(1, 28);
        AddAnimation(2, 28);
        // A negative effect clears the effect set on slide 2 one line earlier.
        AddAnimation(2, -1); // back to none
        r.push_back(CreatePptx(effects.c_str()));
    });
    auto p = Open(plain);
    // With neither a delay nor an effect, the slide gets no transition and no timing.
    EXPECT_FALSE(p->Select("ppt/slides/slide1.xml", "/p:sld/mc:AlternateContent"));
    EXPECT_FALSE(p->Select("ppt/slides/slide1.xml", "/p:sld/p:timing"));
    auto e = Open(effects);
    const pugi::xml_node t = e->Select("ppt/slides/slide1.xml", "/p:sld/mc:AlternateContent/mc:Choice/p:transition");
    EXPECT_STREQ(t.attribute("spd").value(), "slow");
    EXPECT_FALSE(t.attribute("advTm"));
    EXPECT_TRUE(t.child("p:dissolve"));
    EXPECT_TRUE(e->Select("ppt/slides/slide1.xml", "/p:sld/mc:AlternateContent/mc:Fallback/p:transition/p:dissolve"));
    const pugi::xml_node split = e->Select("ppt/slides/slide2.xml", "//mc:Choice/p:transition/p:split");
    // The split's attributes are checked in order, with orient before dir.
    EXPECT_STREQ(split.first_attribute().name(), "orient");
    EXPECT_STREQ(split.first_attribute().next_attribute().name(), "dir");
    EXPECT_FALSE(e->Select("ppt/slides/slide3.xml", "/p:sld/mc:AlternateContent"));
    // No delay was set anywhere, so the advance reads as 0 even when effects are present.
    EXPECT_EQ(ReadBack(*e).slides[0].advance_ms, 0);
}

TEST_F(PelodexApi, BackgroundColours)
{
    testfiles::WriteBytes(dir / "t.txt", "kept");
    const std::string out = dir / "bg.pptx";
    Fresh([&](auto& r) {
        // The components are red, green and blue, so 0, 0, 255 becomes the hex value 0000FF.
        SetBgColor(0, 0, 0, 255);
        // With a component of -1, slide 1 gets no p:bg and reads back as the white default
        // 0xFFFFFF.
        SetBgColor(1, 255, -1, 0);
        ImportFromText(2, (dir / "t.txt").c_str(), "Courier New", 30, 1, 2, 3, 1, 0, 0);
        // Setting the colour after the text import keeps the imported text, so both end up on
        // slide 2.
        SetBgColor(2, 255, 0, 0);
        r.push_back(CreatePptx(out.c_str()));
    });
    auto p = Open(out);
    // The background must be the first child of p:cSld.
    EXPECT_STREQ(
        p->Select("ppt/slides/slide1.xml", "/p:sld/p:cSld/*[1]/p:bgPr/a:solidFill/a:srgbClr").attribute("val").value(),
        "0000FF");
    EXPECT_FALSE(p->Select("ppt/slides/slide2.xml", "//p:bg"));
    const ReadPresentation read = ReadBack(*p);
    EXPECT_EQ(read.slides[0].background, 0x0000FFu);
    EXPECT_EQ(read.slides[1].background, 0xFFFFFFu);
    EXPECT_EQ(read.slides[2].background, 0xFF0000u);
    const ReadRun& run = read.slides[2].paragraphs.at(0).runs.at(0);
    EXPECT_EQ(run.text, "kept");
    EXPECT_EQ(run.typeface, "Courier New");
    EXPECT_EQ(run.size_pt, 30);
    EXPECT_EQ(run.colour, 0x010203u);
    EXPECT_EQ(run.bold, 1);
}

TEST_F(PelodexApi, KioskShowSettings)
{
    const std::string off = dir / "off.pptx", on = dir / "on.pptx";
    Fresh([&](auto& r) {
        DisableClicks(256); // low byte 0: still off
        r.push_back(CreatePptx(off.c_str()));
        // A value of 1 turns kiosk mode on for this build and, as the second-package test shows,
        // for later builds too.
        DisableClicks(1);
        r.push_back(CreatePptx(on.c_str()));
    });
    auto a = Open(off);
    EXPECT_TRUE(a->Select("ppt/presProps.xml", "//p:showPr/p:present"));
    EXPECT_FALSE(a->Select("ppt/presProps.xml", "//p:kiosk"));
    auto b = Open(on);
    // In kiosk mode, p:kiosk replaces p:present as the first child. showPr then starts its
    // attributes with showNarration and ends them with loop="1".
    const pugi::xml_node show = b->Select("ppt/presProps.xml", "/p:presentationPr/p:showPr");
    EXPECT_STREQ(show.first_child().name(), "p:kiosk");
    EXPECT_FALSE(show.child("p:present"));
    EXPECT_STREQ(show.last_attribute().name(), "loop");
    EXPECT_STREQ(show.last_attribute().value(), "1");
    EXPECT_STREQ(show.first_attribute().name(), "showNarration");
    EXPECT_TRUE(ReadBack(*b).kiosk);
}

TEST_F(PelodexApi, DocumentPropertiesAreEscapedAndOrdered)
{
    const std::string none = dir / "none.pptx", set = dir / "set.pptx";
    // The title holds every XML-special character plus a non-ASCII letter. Getting equal text back
    // after parsing shows the value was escaped, not copied raw.
    const char* title = "Q&A <\"quoted\"> 'x' ü";
    Fresh([&](auto& r) {
        // A build before any PptxProperties call gives empty properties.
        r.push_back(CreatePptx(none.c_str()));
        // The arguments run title, creator, subject, keywords, category, content status and
        // description. The elements are written in the different order listed below.
        r.push_back(PptxProperties(title, "Creator", "Subject", "k1, k2", "Category", "Draft", "a\x01 description"));
        r.push_back(CreatePptx(set.c_str()));
    });
    const std::vector<std::string> order = {"dc:creator",     "dc:title",    "dc:subject",      "cp:keywords",
                                            "dc:description", "cp:category", "cp:contentStatus"};
    auto a = Open(none);
    std::vector<std::string> names;
    // With no properties set, each of the seven elements is still written, empty.
    for (pugi::xml_node c : a->Select("docProps/core.xml", "/cp:coreProperties").children()) {
        names.push_back(c.name());
        EXPECT_STREQ(c.text().get(), "");
    }
    EXPECT_EQ(names, order);
    auto b = Open(set);
    EXPECT_STREQ(b->Select("docProps/core.xml", "//dc:title").text().get(), title);
    EXPECT_STREQ(b->Select("docProps/core.xml", "//dc:creator").text().get(), "Creator");
    EXPECT_STREQ(b->Select("docProps/core.xml", "//cp:contentStatus").text().get(), "Draft");
    // The control character is dropped from the description, not escaped.
    EXPECT_STREQ(b->Select("docProps/core.xml", "//dc:description").text().get(), "a description");
}

TEST_F(PelodexApi, TextKeepsEveryCharacter)
{
    testfiles::WriteBytes(dir / "utf8.txt", "Grüße\nKönig €");
    // The explicit length of 12 keeps the embedded zero bytes, which would otherwise end the
    // string literal.
    testfiles::WriteBytes(dir / "utf16.txt", std::string("\xFF\xFE"
                                                         "H\0\xE9\0\n\0\x3D\xD8\x00\xDE",
                                                         12));
    const std::string out = dir / "text.pptx";
    Fresh([&](auto& r) {
        // Column 1 puts one blank cell before the text, and each character, not each byte, gets
        // its own run. " ", G, r, ü, ß, e makes six runs, with the two-byte ü at index 3.
        r.push_back(AddPptxText(0, "Grüße", 1, 0, "Arial", 20, 0, 0, 0, 0, 0, 0));
        r.push_back(ImportFromText(1, (dir / "utf8.txt").c_str(), "Arial", 20, 0, 0, 0, 0, 0, 0));
        r.push_back(ImportFromText(2, (dir / "utf16.txt").c_str(), "Arial", 20, 0, 0, 0, 0, 0, 0));
        const char* lines[] = {"• eins", "zwei & drei", nullptr};
        // With three lines requested and the third one null, an empty row without a bullet follows
        // the two lines.
        r.push_back(AddBulletList(3, 3, lines, 0, "Arial", 20, 0, 0, 0, 0, 0, 0));
        // The title is added after the list, yet it reads back as the first paragraph, centred.
        r.push_back(AddTitle(3, "Überschrift", "Arial", 28, 0, 0, 0, 1, 0, 0));
        r.push_back(CreatePptx(out.c_str()));
    });
    const ReadPresentation read = ReadBack(*Open(out));
    ASSERT_EQ(read.slides.size(), 4u);
    const auto& grid = read.slides[0].paragraphs.at(0).runs;
    ASSERT_EQ(grid.size(), 6u); // one blank cell, then one run per character
    EXPECT_EQ(grid[0].text, " ");
    EXPECT_EQ(grid[3].text, "ü");
    EXPECT_EQ(grid[4].text, "ß");
    EXPECT_EQ(read.slides[1].ParagraphTexts(), (std::vector<std::string>{"Grüße", "König €", " "}));
    // The UTF-16 file arrives as UTF-8 with its byte order mark kept as U+FEFF at the start of the
    // first paragraph. Its line break splits the text into two paragraphs.
    EXPECT_EQ(read.slides[2].ParagraphTexts(), (std::vector<std::string>{"\uFEFFHé", "😀", " "}));
    EXPECT_EQ(read.slides[3].ParagraphTexts(),
              (std::vector<std::string>{"Überschrift", "• eins", "zwei & drei", "", " "}));
    EXPECT_EQ(read.slides[3].paragraphs[0].runs[0].alignment, 1);
    // The bullet read back is the list's own bullet, separate from the • that the first line
    // already carries as text.
    EXPECT_EQ(read.slides[3].paragraphs[1].bullet, "\u2022");
    EXPECT_EQ(read.slides[3].paragraphs[3].bullet, ""); // the null line stays a plain row
}

TEST_F(PelodexApi, PictureMissingAtBuildTimeGivesATextSlide)
{
    testfiles::WriteJpeg(dir / "gone.jpg", 64, 48);
    const std::string out = dir / "missing.pptx";
    const auto codes = Fresh([&](auto& r) {
        r.push_back(AddImage(0, (dir / "gone.jpg").c_str()));
        r.push_back(AddTitle(0, "caption", "Arial", 20, 0, 0, 0, 0, 0, 0));
        // A picture that is not there at the call gets PELODEX_W_INCOMPLETE, yet slide 1 is still
        // created, as the two-slide read-back shows.
        r.push_back(AddImage(1, (dir / "never-there.png").c_str()));
        fs::remove(dir / "gone.jpg");
        // The picture removed after its AddImage makes the build return the same warning, while
        // the package is still written.
        r.push_back(CreatePptx(out.c_str()));
    });
    EXPECT_EQ(codes, (std::vector<int>{PELODEX_OK, PELODEX_OK, PELODEX_W_INCOMPLETE, PELODEX_W_INCOMPLETE}));
    auto p = Open(out);
    const ReadPresentation read = ReadBack(*p);
    ASSERT_EQ(read.slides.size(), 2u);
    EXPECT_FALSE(read.slides[0].hasPicture);
    EXPECT_FALSE(p->Select("ppt/slides/slide1.xml", "//p:pic"));
    EXPECT_EQ(read.slides[0].ParagraphTexts().front(), "caption");
    // Neither picture reaches the package, so no media entry is written at all.
    for (const auto& name : p->EntryNames())
        EXPECT_EQ(name.find("ppt/media/"), std::string::npos) << name;
}

TEST_F(PelodexApi, RefusedArgumentsChangeNothing)
{
    const std::string out = dir / "refused.pptx";
    const char* lines[] = {"a", "b"};
    const auto codes = Fresh([&](auto& r) {
        r.push_back(Text(-1, "x", 0, 0));
        // Slide indexes run from 0 to PELODEX_MAX_SLIDES − 1.
        r.push_back(Text(PELODEX_MAX_SLIDES, "x", 0, 0));
        // Two characters starting in the last column would need a column past the grid.
        r.push_back(Text(2, "xy", PELODEX_MAX_GRID - 1, 0));
        r.push_back(Text(2, "x", 0, PELODEX_MAX_GRID));
        r.push_back(AddBulletList(2, 2, nullptr, 0, "Arial", 10, 0, 0, 0, 0, 0, 0));
        // Two lines starting at the last row would need a row past it.
        r.push_back(AddBulletList(2, 2, lines, PELODEX_MAX_GRID - 1, "Arial", 10, 0, 0, 0, 0, 0, 0));
        r.push_back(AddImage(2, nullptr));
        r.push_back(SetSlideDelay(-5, 1));
        r.push_back(AddAnimation(PELODEX_MAX_SLIDES, 1));
        r.push_back(SetBgColor(-1, 0, 0, 0));
        r.push_back(AddTitle(-1, "t", "Arial", 10, 0, 0, 0, 0, 0, 0));
        r.push_back(ImportFromText(-1, "/nonexistent", "Arial", 10, 0, 0, 0, 0, 0, 0));
        r.push_back(CreatePptx(nullptr));
        r.push_back(CreatePptx(""));
        r.push_back(ExtractImages(nullptr, dir.Path().c_str()));
        // An unreadable text file is refused with PELODEX_E_FILE, which is a different code from
        // the argument errors above.
        r.push_back(ImportFromText(0, (dir / "missing.txt").c_str(), "Arial", 10, 0, 0, 0, 0, 0, 0));
        r.push_back(CreatePptx(out.c_str()));
    });
    // Fifteen refused calls come first, then the file error and then the good build.
    std::vector<int> expected(15, PELODEX_E_ARGUMENT);
    expected.push_back(PELODEX_E_FILE);
    expected.push_back(PELODEX_OK);
    EXPECT_EQ(codes, expected);
    // Only the slide of the unreadable text file exists; no refused call grew the list, and the
    // refused delay did not set the delays-set flag.
    auto p = Open(out);
    const ReadPresentation read = ReadBack(*p);
    EXPECT_EQ(read.slides.size(), 1u);
    EXPECT_FALSE(p->Select("ppt/slides/slide1.xml", "//mc:AlternateContent"));
}

TEST_F(PelodexApi, ExtractImagesCopiesThePictures)
{
    testfiles::WritePng(dir / "a.png", 20, 10);
    testfiles::WriteJpeg(dir / "b.jpg", 20, 10);
    fs::create_directories(dir / "out");
    const std::string package = dir / "pics.pptx";
    const auto codes = Fresh([&](auto& r) {
        AddImage(0, (dir / "a.png").c_str());
        AddImage(1, (dir / "b.jpg").c_str());
        r.push_back(CreatePptx(package.c_str()));
        r.push_back(ExtractImages(package.c_str(), (dir / "out").c_str()));
    });
    EXPECT_EQ(codes, (std::vector<int>{PELODEX_OK, PELODEX_OK}));
    // Only the package's invariants are checked here; the inspector is not used afterwards.
    Open(package);
    // The names come from the media parts, image1 and image2 by slide, not from the source files.
    EXPECT_EQ(testfiles::ListFiles(dir / "out"), (std::vector<std::string>{"image1.png", "image2.jpg"}));
    EXPECT_EQ(testfiles::ReadBytes(dir / "out/image1.png"), testfiles::ReadBytes(dir / "a.png"));
    EXPECT_EQ(testfiles::ReadBytes(dir / "out/image2.jpg"), testfiles::ReadBytes(dir / "b.jpg"));
}

// Entries whose names could lead outside the destination are skipped, and so are entries in
// subfolders of ppt/media.
TEST_F(PelodexApi, ExtractImagesRefusesEntriesLeavingItsFolder)
{
    fs::create_directories(dir / "out");
    const std::string evil = dir / "evil.pptx";
    // The names include relative escapes with forward and back slashes, a top-level escape and an
    // absolute path. Only ok.png lies directly in ppt/media.
    testfiles::WriteZip(evil, {
                                  {"ppt/media/../../../escaped.png", "x"},
                                  {"../../escaped2.png", "x"},
                                  {dir / "absolute.png", "x"},
                                  {"ppt\\media\\..\\..\\..\\escaped3.png", "x"},
                                  {"ppt/media/ok.png", "fine"},
                                  {"ppt/media/sub/deeper.png", "not copied: folders are left out"},
                              });
    // The file starts like a zip local header but is not an archive.
    testfiles::WriteBytes(dir / "garbage.pptx", "PK\x03\x04 this is not an archive");
    const auto codes = Fresh([&](auto& r) {
        r.push_back(ExtractImages(evil.c_str(), (dir / "out").c_str()));
        r.push_back(ExtractImages((dir / "garbage.pptx").c_str(), (dir / "out").c_str()));
        r.push_back(ExtractImages((dir / "missing.pptx").c_str(), (dir / "out").c_str()));
        r.push_back(ExtractImages(evil.c_str(), (dir / "no-such-folder").c_str()));
    });
    // When entries are skipped, the rest are still copied and the call returns
    // PELODEX_W_INCOMPLETE. An unreadable or missing archive is a file error, and a missing
    // destination folder is an argument error.
    EXPECT_EQ(codes, (std::vector<int>{PELODEX_W_INCOMPLETE, PELODEX_E_FILE, PELODEX_E_FILE, PELODEX_E_ARGUMENT}));
    // The listing shows that only ok.png was copied and that no escaped file landed inside the
    // test folder.
    EXPECT_EQ(testfiles::ListFiles(dir.Path()), (std::vector<std::string>{"evil.pptx", "garbage.pptx", "out/ok.png"}));
}

TEST_F(PelodexApi, WorkFoldersAreRemovedHoweverTheCallEnds)
{
    // This folder is separate from dir, so only the library's own work files could appear in it.
    TempDir tmp;
    testfiles::WriteJpeg(dir / "p.jpg", 16, 16);
    fs::create_directories(dir / "out");
    const std::string package = dir / "p.pptx";
    Fresh(
        [&](auto& r) {
            AddImage(0, (dir / "p.jpg").c_str());
            r.push_back(CreatePptx(package.c_str()));
            Text(0, "x", 0, 0);
            // This build fails because the parent folder is missing, which checks the cleanup on
            // the error path too.
            r.push_back(CreatePptx((dir / "no/such/folder.pptx").c_str()));
            r.push_back(ExtractImages(package.c_str(), (dir / "out").c_str()));
        },
        tmp.Path());
    EXPECT_TRUE(testfiles::ListFiles(tmp.Path()).empty());
}

TEST_F(PelodexApi, RichPackageReadsBack)
{
    testfiles::WriteJpeg(dir / "photo.jpg", 1920, 1080);
    testfiles::WriteBytes(dir / "notes.txt", "line one\nline two");
    const std::string out = dir / "rich.pptx";
    Fresh([&](auto& r) {
        AddImage(0, (dir / "photo.jpg").c_str());
        // The colour 10, 20, 30 reads back as 0x0A141E, and the three flags 1, 1, 1 set bold,
        // italic and underline.
        AddTitle(0, "Photo", "Liberation Sans", 24, 10, 20, 30, 1, 1, 1);
        SetSlideDelay(0, 7);
        AddAnimation(0, 1);
        AddPptxText(1, "AB", 0, 0, "Arial", 40, 255, 0, 0, 0, 1, 0);
        SetBgColor(1, 0, 128, 0);
        ImportFromText(2, (dir / "notes.txt").c_str(), "Arial", 16, 0, 0, 0, 0, 0, 1);
        SetSlideDelay(2, 0);
        r.push_back(CreatePptx(out.c_str()));
    });
    const ReadPresentation read = ReadBack(*Open(out));
    ASSERT_EQ(read.slides.size(), 3u);
    const ReadSlide& photo = read.slides[0];
    EXPECT_EQ(photo.pictureBytes, testfiles::ReadBytes(dir / "photo.jpg"));
    // The 1920x1080 picture is limited by width: 9144000·1080/1920 = 5143500, which is under the
    // 5715000 height limit seen in the picture test.
    EXPECT_EQ(photo.pictureCx, 9144000);
    EXPECT_EQ(photo.pictureCy, 5143500);
    EXPECT_EQ(photo.advance_ms, 7000);
    const ReadRun& title = photo.paragraphs.at(0).runs.at(0);
    EXPECT_EQ(title.text, "Photo");
    EXPECT_EQ(title.typeface, "Liberation Sans");
    EXPECT_EQ(title.colour, 0x0A141Eu);
    EXPECT_EQ(title.size_pt, 24);
    EXPECT_EQ(title.bold + title.italic + title.underline, 3);
    EXPECT_EQ(title.alignment, 1);
    EXPECT_EQ(read.slides[1].background, 0x008000u);
    // Slide 1 has no delay of its own and gets the 10000 default because slides 0 and 2 set
    // delays.
    EXPECT_EQ(read.slides[1].advance_ms, 10000);
    EXPECT_EQ(read.slides[1].paragraphs.at(0).runs.at(0).colour, 0xFF0000u);
    EXPECT_EQ(read.slides[1].paragraphs.at(0).runs.at(0).size_pt, 40);
    EXPECT_EQ(read.slides[2].ParagraphTexts(), (std::vector<std::string>{"line one", "line two", " "}));
    EXPECT_EQ(read.slides[2].paragraphs[0].runs[0].underline, 1);
    // An explicit delay of 0 stays 0 rather than taking the 10000 default.
    EXPECT_EQ(read.slides[2].advance_ms, 0);
}

// Only these thirteen names are looked for. Two internal symbols, given by their mangled names,
// must stay hidden.
TEST(PelodexExports, ExactlyTheThirteenFunctions)
{
    // RTLD_NOW makes dlopen resolve every symbol at once, so an unresolved dependency fails here
    // rather than at a later call.
    void* library = ::dlopen("libpelodex.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char* name :
         {"AddImage", "AddPptxText", "AddTitle", "AddBulletList", "ImportFromText", "SetBgColor", "SetSlideDelay",
          "AddAnimation", "DisableClicks", "PptxProperties", "CreatePptx", "Reset", "ExtractImages"})
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    for (const char* name :
         {"_ZN17PresentationState8InstanceEv",
          "_Z9BuildPptxR17PresentationStateR11PptxPackageRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"})
        EXPECT_EQ(::dlsym(library, name), nullptr) << name;
    ::dlclose(library);
}

TEST_F(PelodexApi, ExtractImagesReadsOnlyTheMedia)
{
    fs::create_directories(dir / "out");
    // Large parts outside the media folder are never written anywhere.
    const std::string big(8 << 20, 'x');
    testfiles::WriteZip(
        dir / "parts.pptx",
        {{"ppt/slides/slide1.xml", big}, {"docProps/huge.bin", big}, {"ppt/media/image1.png", "picture"}});
    TempDir tmp;
    const auto codes = Fresh(
        [&](auto& r) { r.push_back(ExtractImages((dir / "parts.pptx").c_str(), (dir / "out").c_str())); }, tmp.Path());
    EXPECT_EQ(codes, (std::vector<int>{PELODEX_OK}));
    EXPECT_EQ(testfiles::ListFiles(dir / "out"), (std::vector<std::string>{"image1.png"}));
    // The work folder is empty afterwards, and only the picture reached the output folder.
    EXPECT_TRUE(testfiles::ListFiles(tmp.Path()).empty());
}
