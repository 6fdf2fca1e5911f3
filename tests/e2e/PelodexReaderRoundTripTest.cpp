// Packages built through Pelodex's C interface and read back by the PPTX source filter's own reader
// (PptxDocument loads a package into the slide model without a graph): slides, pictures and their
// places, texts with their styles, titles, bullets, advance times, backgrounds and the show settings
// arrive as written. Each package is built in a fresh child process, since the library keeps one
// presentation (and its flags) per process. The writer's own tests read packages through a model of the
// reader's rules (PackageInspector's ReadBack); every package here is compared with that model too, so
// that the two cannot drift apart.
#include "Pelodex.h"

#include "FreshProcess.h"
#include "PackageInspector.h"
#include "PptxDocument.h"
#include "Strings.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testfiles::TempDir;

// The expected look of one run: the face, the point size, the colour as 0xRRGGBB, the bold, italic
// and underline flags, and the alignment. For example, the components 10, 20, 30 read back as
// 0x0A141E.
struct Style {
    std::string face;
    int size;
    uint32_t colour;
    int bold, italic, underline, alignment;
};

// A placement on the 9,144,000 x 6,858,000 EMU page.
struct Place {
    // x and y are the offset, and cx and cy the size, all in EMU.
    int32_t x, y, cx, cy;
};

// What one slide must read back as. By default it advances on a click (0 ms) and has a white
// background.
struct Expected {
    // In milliseconds: a delay of 3 seconds reads back as 3000.
    int advance_ms = 0;
    uint32_t background = 0xFFFFFF;
    // A name relative to the test's folder; the picture's bytes must equal that file's bytes.
    std::string picture; // the file whose bytes the slide's picture holds; empty: none
    // When empty, the picture's place is not checked.
    std::optional<Place> picturePlace;
    // When empty, the text box's place is not checked.
    std::optional<Place> textPlace;
    std::vector<std::string> paragraphs; // each paragraph's runs joined
    // When empty, every paragraph must have an empty bullet, however many paragraphs there are.
    std::vector<std::string> bullets;    // each paragraph's bullet; empty: none anywhere
    // The style of the first run of paragraph `first`.
    std::optional<std::pair<size_t, Style>> style;
};

// One parameter of the suite. The fixtures may be null, build runs in the child process, and kiosk
// and loop are the show settings the reader must report.
struct Case {
    const char* name;
    std::function<void(const TempDir&)> fixtures;                 // files the build reads, made in the test
    std::function<void(const TempDir&, std::vector<int>&)> build; // library calls in the child, codes recorded
    bool kiosk = false, loop = false;
    std::vector<Expected> slides;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Every slide's text box ends with the template's empty paragraph, which the reader shows as a blank.
constexpr const char* kTemplateLine = " ";
// The text box's place when no picture moves it. Its margins are equal: 762000 + 7620000 + 762000
// = 9144000 across, and 571500 + 5715000 + 571500 = 6858000 down.
constexpr Place kTextBox{762000, 571500, 7620000, 5715000};

std::string Utf8(const std::u16string& s) { return com::toUtf8(s); }

// Returns the slide's first text object, or null if it has none; the test requires one on every
// slide.
const CSldText* TextOf(const Slide& s)
{
    for (const auto& o : s.objects)
        if (o->type == CSldObject::Text)
            return static_cast<const CSldText*>(o.get());
    return nullptr;
}

// Returns the slide's first picture object, or null if the slide has none.
const CSldImage* PictureOf(const Slide& s)
{
    for (const auto& o : s.objects)
        if (o->type == CSldObject::Picture)
            return static_cast<const CSldImage*>(o.get());
    return nullptr;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;

    // One picture slide per kind of picture; the picture keeps its proportions and the text box moves
    // below it.
    cases.push_back({"PicturesOfEveryKind",
                     [](const TempDir& d) {
                         // The sizes decide each picture's fit. 800x600 is 4:3 and fills the
                         // 7620000x5715000 box exactly. 400x100 is fitted to the full width,
                         // 9144000 by 2286000. 100x200 is 5715000 high and 2857500 wide, centred
                         // at x = (9144000 - 2857500) / 2 = 3143250. The TIFF, at 300 x 300 dpi,
                         // is fitted to the full width and 4572000 high.
                         testfiles::WriteJpeg(d / "wide.jpg", 800, 600);
                         testfiles::WritePng(d / "banner.png", 400, 100);
                         testfiles::WriteBmp(d / "tall.bmp", 100, 200);
                         testfiles::WriteGif(d / "square.gif", 300, 300);
                         testfiles::WriteTiff(d / "scan.tif", 200, 100, 300, 300);
                     },
                     [](const TempDir& d, std::vector<int>& r) {
                         // Each call's return code is recorded, and the test then requires every
                         // code to be PELODEX_OK.
                         r.push_back(AddImage(0, (d / "wide.jpg").c_str()));
                         r.push_back(AddImage(1, (d / "banner.png").c_str()));
                         r.push_back(AddImage(2, (d / "tall.bmp").c_str()));
                         r.push_back(AddImage(3, (d / "square.gif").c_str()));
                         r.push_back(AddImage(4, (d / "scan.tif").c_str()));
                     },
                     false,
                     false,
                     {
                         {0,
                          0xFFFFFF,
                          "wide.jpg",
                          Place{762000, 571500, 7620000, 5715000},
                          Place{12413, 571500 + 5715000, 9131587, 369332},
                          {kTemplateLine},
                          {},
                          std::nullopt},
                         {0,
                          0xFFFFFF,
                          "banner.png",
                          Place{0, 228600, 9144000, 2286000},
                          Place{12413, 228600 + 2286000, 9131587, 369332},
                          {kTemplateLine},
                          {},
                          std::nullopt},
                         {0,
                          0xFFFFFF,
                          "tall.bmp",
                          Place{3143250, 571500, 2857500, 5715000},
                          std::nullopt,
                          {kTemplateLine},
                          {},
                          std::nullopt},
                         {0,
                          0xFFFFFF,
                          "square.gif",
                          Place{1714500, 571500, 5715000, 5715000},
                          std::nullopt,
                          {kTemplateLine},
                          {},
                          std::nullopt},
                         {0,
                          0xFFFFFF,
                          "scan.tif",
                          Place{0, 457200, 9144000, 4572000},
                          std::nullopt,
                          {kTemplateLine},
                          {},
                          std::nullopt},
                     }});

    // A title, a bullet list with an empty line, and characters placed in the grid, each in its style.
    cases.push_back({"TitleBulletsAndTextGrid",
                     nullptr,
                     [](const TempDir&, std::vector<int>& r) {
                         // The colour components 10, 20, 30 read back as 0x0A141E in the first run
                         // of the "Agenda" paragraph.
                         r.push_back(AddTitle(0, "Agenda", "Liberation Sans", 32, 10, 20, 30, 1, 0, 0));
                         const char* lines[] = {"one", "", "three"};
                         // Only the non-empty lines get a bullet: of "one", "" and "three", the
                         // bullets fall on paragraphs 2 and 4, and the empty line's paragraph has
                         // none.
                         r.push_back(AddBulletList(0, 3, lines, 1, "Verdana", 20, 0, 0, 255, 0, 1, 0));
                         // The grid position shows up as leading spaces in the paragraph: here
                         // two, in front of "äß€".
                         r.push_back(AddPptxText(0, "äß€", 2, 4, "Courier New", 18, 1, 2, 3, 1, 0, 1));
                         r.push_back(AddPptxText(1, "B", 1, 0, "Arial", 40, 255, 0, 0, 0, 0, 0));
                     },
                     false,
                     false,
                     {
                         {0,
                          0xFFFFFF,
                          "",
                          std::nullopt,
                          kTextBox,
                          {"Agenda", "", "one", "", "three", "  äß€", kTemplateLine},
                          {"", "", "•", "", "•", "", ""},
                          std::pair<size_t, Style>{0, {"Liberation Sans", 32, 0x0A141E, 1, 0, 0, 1}}},
                         {0,
                          0xFFFFFF,
                          "",
                          std::nullopt,
                          kTextBox,
                          {" B", kTemplateLine},
                          {},
                          std::pair<size_t, Style>{0, {"Arial", 10, 0, 0, 0, 0, 0}}},
                     }});
    // The styles of a bullet line and of a grid character.
    cases.push_back({"BulletAndCharacterStyles",
                     nullptr,
                     [](const TempDir&, std::vector<int>& r) {
                         // The components 0, 0, 255 read back as 0x0000FF, and the italic flag set
                         // here comes back as italic.
                         const char* lines[] = {"point"};
                         r.push_back(AddBulletList(0, 1, lines, 0, "Verdana", 20, 0, 0, 255, 0, 1, 0));
                         // At grid position 0, 0 the character gets no leading space. The
                         // components 1, 2, 3 read back as 0x010203, with bold and underline set.
                         r.push_back(AddPptxText(1, "ä", 0, 0, "Courier New", 18, 1, 2, 3, 1, 0, 1));
                     },
                     false,
                     false,
                     {
                         {0,
                          0xFFFFFF,
                          "",
                          std::nullopt,
                          kTextBox,
                          {"point", kTemplateLine},
                          {"•", ""},
                          std::pair<size_t, Style>{0, {"Verdana", 20, 0x0000FF, 0, 1, 0, 0}}},
                         {0,
                          0xFFFFFF,
                          "",
                          std::nullopt,
                          kTextBox,
                          {"ä", kTemplateLine},
                          {},
                          std::pair<size_t, Style>{0, {"Courier New", 18, 0x010203, 1, 0, 1, 0}}},
                     }});

    // Text files in UTF-8 (CR LF) and in UTF-16 with a byte-order mark, one paragraph per line. The
    // mark of a UTF-16 file stays as the first character (an invisible zero-width no-break space).
    cases.push_back({"ImportedText",
                     [](const TempDir& d) {
                         // Lines end once with CR LF and once with LF alone, and both split into
                         // separate paragraphs.
                         testfiles::WriteBytes(d / "utf8.txt", "Grüße\r\nzweite Zeile – 日本\n");
                         const std::u16string text = u"Ünïcode";
                         // Writes UTF-16 little-endian: the mark FF FE, then each code unit low
                         // byte first. For example, U+00DC becomes DC 00.
                         std::string bytes = "\xFF\xFE";
                         for (char16_t c : text) {
                             bytes.push_back(char(c & 0xFF));
                             bytes.push_back(char(c >> 8));
                         }
                         testfiles::WriteBytes(d / "utf16.txt", bytes);
                     },
                     [](const TempDir& d, std::vector<int>& r) {
                         // The components 0, 128, 0 read back as 0x008000; this style is checked
                         // on paragraph 1, the second line.
                         r.push_back(
                             ImportFromText(0, (d / "utf8.txt").c_str(), "DejaVu Sans", 24, 0, 128, 0, 0, 0, 0));
                         r.push_back(ImportFromText(1, (d / "utf16.txt").c_str(), "Arial", 16, 0, 0, 0, 0, 0, 1));
                     },
                     false,
                     false,
                     {
                         {0,
                          0xFFFFFF,
                          "",
                          std::nullopt,
                          kTextBox,
                          {"Grüße", "zweite Zeile – 日本", " ", kTemplateLine},
                          {},
                          std::pair<size_t, Style>{1, {"DejaVu Sans", 24, 0x008000, 0, 0, 0, 0}}},
                         {0,
                          0xFFFFFF,
                          "",
                          std::nullopt,
                          kTextBox,
                          {"\uFEFFÜnïcode", kTemplateLine},
                          {},
                          std::pair<size_t, Style>{0, {"Arial", 16, 0, 0, 0, 1, 0}}},
                     }});

    // Delays give advance times (10 seconds unless set, once any is set); transitions keep them;
    // backgrounds are solid colours, and a colour with a missing component is none.
    cases.push_back({"DelaysTransitionsAndBackgrounds",
                     nullptr,
                     [](const TempDir&, std::vector<int>& r) {
                         // Slide 0 gets the background 0x0080FF and a 3-second delay; the
                         // transition added after it keeps the advance time at 3000.
                         r.push_back(SetBgColor(0, 0, 128, 255));
                         r.push_back(SetSlideDelay(0, 3));
                         r.push_back(AddAnimation(0, 5));
                         // A component of -1 gives no background, so the slide stays white. With
                         // no delay of its own, it advances after the 10000 ms default, because
                         // another slide has a delay set.
                         r.push_back(SetBgColor(1, 255, -1, 0));
                         r.push_back(AddAnimation(1, 28));
                         r.push_back(SetBgColor(2, 12, 34, 56));
                         // An explicit delay of 0 gives an advance time of 0, and 12, 34, 56 reads
                         // back as 0x0C2238.
                         r.push_back(SetSlideDelay(2, 0));
                         // Adding text creates slide 3, which also takes the 10000 ms default.
                         r.push_back(AddPptxText(3, "last", 0, 0, "Arial", 18, 0, 0, 0, 0, 0, 0));
                     },
                     false,
                     false,
                     {
                         {3000, 0x0080FF, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                         {10000, 0xFFFFFF, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                         {0, 0x0C2238, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                         {10000, 0xFFFFFF, "", std::nullopt, kTextBox, {"last", kTemplateLine}, {}, std::nullopt},
                     }});
    // Transitions without any delay: the slides wait for a click (advance time 0).
    cases.push_back({"TransitionsWithoutDelays",
                     nullptr,
                     [](const TempDir&, std::vector<int>& r) {
                         // With no delay set on any slide, both slides keep an advance time of 0.
                         r.push_back(AddAnimation(0, 1));
                         r.push_back(AddAnimation(1, 57));
                     },
                     false,
                     false,
                     {
                         {0, 0xFFFFFF, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                         {0, 0xFFFFFF, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                     }});

    // A kiosk show loops.
    cases.push_back({"KioskShow",
                     nullptr,
                     [](const TempDir&, std::vector<int>& r) {
                         // After this call both kiosk and loop must read back as set, and the
                         // delays of 2 and 4 seconds read back as 2000 and 4000 ms.
                         r.push_back(DisableClicks(1));
                         r.push_back(SetSlideDelay(0, 2));
                         r.push_back(SetSlideDelay(1, 4));
                     },
                     true,
                     true,
                     {
                         {2000, 0xFFFFFF, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                         {4000, 0xFFFFFF, "", std::nullopt, kTextBox, {kTemplateLine}, {}, std::nullopt},
                     }});
    return cases;
}

// Runs PackageReadsBackAsWritten once for each entry of Cases().
class PelodexToReader : public ::testing::TestWithParam<Case> {};

// Both readers' views of one slide agree.
void CompareWithModel(const Slide& slide, const ReadSlide& model)
{
    EXPECT_EQ(slide.index, model.index);
    EXPECT_EQ(slide.advanceTime, model.advance_ms);
    EXPECT_EQ(slide.background, model.background);
    const CSldImage* picture = PictureOf(slide);
    EXPECT_EQ(picture != nullptr, model.hasPicture);
    // Bytes and places are compared only when both readers found a picture; a mismatch in presence
    // has already been reported above.
    if (picture && model.hasPicture) {
        EXPECT_EQ(std::string(picture->data.begin(), picture->data.end()), model.pictureBytes);
        EXPECT_EQ((std::vector<long long>{picture->x, picture->y, picture->cx, picture->cy}),
                  (std::vector<long long>{model.pictureX, model.pictureY, model.pictureCx, model.pictureCy}));
    }
    const CSldText* text = TextOf(slide);
    // Stops here because the comparisons that follow dereference the text.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->y, model.textY);
    ASSERT_EQ(text->paragraphs.size(), model.paragraphs.size());
    for (size_t p = 0; p < text->paragraphs.size(); ++p) {
        const TextParagraph& a = text->paragraphs[p];
        const ReadParagraph& b = model.paragraphs[p];
        EXPECT_EQ(Utf8(a.bullet), b.bullet) << "paragraph " << p;
        // Stops on a mismatch in run counts, so that the inner loop never indexes past the model's
        // runs.
        ASSERT_EQ(a.runs.size(), b.runs.size()) << "paragraph " << p;
        for (size_t r = 0; r < a.runs.size(); ++r) {
            const TextRun& x = a.runs[r];
            const ReadRun& y = b.runs[r];
            EXPECT_EQ(Utf8(x.text), y.text);
            EXPECT_EQ(Utf8(x.typeface), y.typeface);
            EXPECT_EQ((std::vector<long long>{x.size, x.colour, x.bold, x.italic, x.underline, x.alignment}),
                      (std::vector<long long>{y.size_pt, y.colour, y.bold, y.italic, y.underline, y.alignment}))
                << "paragraph " << p << " run " << r;
        }
    }
}

} // namespace

TEST_P(PelodexToReader, PackageReadsBackAsWritten)
{
    const Case& c = GetParam();
    TempDir dir;
    // Only cases that read files have fixtures; the text-only cases pass nullptr.
    if (c.fixtures)
        c.fixtures(dir);
    const std::string package = dir / "show.pptx";
    // The build and CreatePptx run in a fresh child process, so codes holds one entry per build
    // call plus one for CreatePptx. An empty result is taken as a crash.
    const std::optional<std::vector<int>> codes = RunFresh([&](std::vector<int>& r) {
        c.build(dir, r);
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes) << "the library calls crashed";
    // The expected vector is as long as the actual one, so a failure shows which call returned
    // another code.
    EXPECT_EQ(*codes, std::vector<int>(codes->size(), PELODEX_OK));

    const PackageInspector inspector(package);
    ASSERT_TRUE(inspector.Ok());
    // The package must break none of the rules that the inspector checks.
    EXPECT_EQ(inspector.Violations(), std::vector<std::string>{});

    SlideList slides;
    PptxDocument().Load(com::toUtf16(package), slides);
    EXPECT_EQ(slides.GetKiosk(), c.kiosk);
    EXPECT_EQ(slides.GetLoop(), c.loop);
    ASSERT_EQ(slides.Count(), c.slides.size());
    for (size_t i = 0; i < c.slides.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(i));
        const Slide& slide = *slides.SlideAt(i);
        const Expected& e = c.slides[i];
        EXPECT_EQ(slide.index, int(i));
        EXPECT_EQ(slide.advanceTime, e.advance_ms);
        EXPECT_EQ(slide.background, e.background);

        const CSldImage* picture = PictureOf(slide);
        // Stops on a mismatch, because whether a picture is present decides which of the following
        // checks apply.
        ASSERT_EQ(picture != nullptr, !e.picture.empty());
        if (picture) {
            EXPECT_EQ(std::string(picture->data.begin(), picture->data.end()), testfiles::ReadBytes(dir / e.picture));
            // The picture's size field must equal its byte count.
            EXPECT_EQ(picture->size, int32_t(picture->data.size()));
        }
        if (picture && e.picturePlace) {
            EXPECT_EQ(
                (std::vector<int32_t>{picture->x, picture->y, picture->cx, picture->cy}),
                (std::vector<int32_t>{e.picturePlace->x, e.picturePlace->y, e.picturePlace->cx, e.picturePlace->cy}));
        }

        const CSldText* text = TextOf(slide);
        ASSERT_NE(text, nullptr);
        if (e.textPlace) {
            EXPECT_EQ((std::vector<int32_t>{text->x, text->y, text->cx, text->cy}),
                      (std::vector<int32_t>{e.textPlace->x, e.textPlace->y, e.textPlace->cx, e.textPlace->cy}));
        }
        std::vector<std::string> paragraphs, bullets;
        // Each paragraph's runs are joined, so the texts are compared per paragraph however the
        // reader splits runs.
        for (const TextParagraph& p : text->paragraphs) {
            std::string joined;
            for (const TextRun& r : p.runs)
                joined += Utf8(r.text);
            paragraphs.push_back(joined);
            bullets.push_back(Utf8(p.bullet));
        }
        EXPECT_EQ(paragraphs, e.paragraphs);
        // An empty expectation becomes one empty bullet per paragraph read.
        EXPECT_EQ(bullets, e.bullets.empty() ? std::vector<std::string>(bullets.size()) : e.bullets);
        if (e.style) {
            const auto& [index, style] = *e.style;
            // Guards the index and the first run before they are read.
            ASSERT_LT(index, text->paragraphs.size());
            ASSERT_FALSE(text->paragraphs[index].runs.empty());
            const TextRun& run = text->paragraphs[index].runs.front();
            EXPECT_EQ(Utf8(run.typeface), style.face);
            EXPECT_EQ(
                (std::vector<long long>{run.size, run.colour, run.bold, run.italic, run.underline, run.alignment}),
                (std::vector<long long>{style.size, style.colour, style.bold, style.italic, style.underline,
                                        style.alignment}));
        }
    }

    // The writer's tests see the same package.
    const ReadPresentation model = ReadBack(inspector);
    // The writer tests' model of the reader must agree with the reader itself, both on the show
    // settings and on every slide.
    EXPECT_EQ(model.kiosk, slides.GetKiosk());
    EXPECT_EQ(model.loop, slides.GetLoop());
    ASSERT_EQ(model.slides.size(), slides.Count());
    for (size_t i = 0; i < model.slides.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(i) + " against the writer tests' model");
        CompareWithModel(*slides.SlideAt(i), model.slides[i]);
    }
}

// Each instance is named after its case's name, so those names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Packages, PelodexToReader, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
