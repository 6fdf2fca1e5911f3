// The content editors' rules without widgets: suffix tests, check orders, value mappings, address texts,
// pages and texts built from feeds, and the queue preview drawn on the canvas's picture.
#include "CQueueCanvas.h"
#include "ContentEditorRules.h"
#include "QueuePreview.h"
#include "StringTable.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace editorrules;

namespace {

// A refusal carries either a string-table id or literal text; a nonzero id wins and is looked up
// through LoadResString, so the cases compare the words a user would read whichever way the check
// built them, and a check that passes compares equal to "".
std::string MessageOf(const Refusal& r) { return r.id ? LoadResString(r.id) : r.text; }

// Returns "" when the file cannot be opened, is shorter than two bytes or does not start with the
// little-endian UTF-16 byte-order mark 0xFF 0xFE, so a missing or wrongly encoded page makes every
// later find() check fail rather than pass by accident.
std::string ReadUtf16(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 2 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xFE)
        return {};
    // The two mark bytes are skipped and the rest is read as UTF-16 code units; an odd trailing
    // byte is dropped by the integer division, e.g. 11 bytes give (11 - 2) / 2 = 4 units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
        .toStdString();
}

// Two items in a fixed order with distinct titles and descriptions, so the feed tests can tell how
// many items were taken and which parts of each were kept.
const char* const kFeed = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>News</title>
<item><title>First</title><link>http://example.com/1</link><description>One</description></item>
<item><title>Second</title><link>http://example.com/2</link><description>Two</description></item>
</channel></rss>)";

} // namespace

// The cases fix the outcome per suffix: ".pptx" gives a presentation in either mode, ".swf" a
// movie only outside the Power Point mode, ".ppt" nothing, and an empty path a movie.
TEST(EditorRules, SuffixesAreTestedWithoutRegardToCaseAndPathsStayAsChosen)
{
    struct Case {
        const char* path;
        bool powerPoint;
        FlashPreview preview;
    } cases[] = {
        {"/Shows/Deck.PPTX", true, FlashPreview::Presentation},
        {"/Shows/Deck.pptx", false, FlashPreview::Presentation}, // the file decides, not the mode
        {"/Movies/Intro.SWF", false, FlashPreview::Movie},
        {"/Movies/intro.swf", true, FlashPreview::None}, // no preview in Power Point mode, no crash
        {"/Shows/old.ppt", true, FlashPreview::None},
        {"", false, FlashPreview::Movie},
    };
    // The path is streamed after the expectation so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(PreviewOfFile(c.path, c.powerPoint), c.preview) << c.path;
    EXPECT_TRUE(EndsWithNoCase("A.SwF", "swf"));
    // A text shorter than the suffix is never a match, even when it is the suffix's tail.
    EXPECT_FALSE(EndsWithNoCase("wf", "swf"));
}

// The first case has no name yet gets the format message, so the Flash test runs before the name
// test; the duration limit only touches ".PPT" addresses, where 59 is refused and 60 passes, while
// ".pptx" with 5 passes.
TEST(EditorRules, WebPageChecksInTheirOrder)
{
    struct Case {
        const char* name;
        const char* address;
        int duration;
        std::string message;
    } cases[] = {
        {"", "http://x/Movie.SWF", 60, "This file format not support"}, // before the name
        {"", "http://example.com", 60, "Please input Content Name."},
        {"Deck", "http://x/deck.PPT", 59, "The duration of PowerPoint must larger 60 seconds"},
        {"Deck", "http://x/deck.ppt", 60, ""},
        {"Deck", "/shows/Deck.pptx", 5, ""},
        {"Short", "sw", 0, ""}, // two characters pass every check
        {"Empty", "", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf(WebPageSaveCheck(c.name, c.address, c.duration)), c.message) << c.address;
    // The bare suffix alone counts as a Flash address.
    EXPECT_TRUE(IsFlashAddress("swf"));
    EXPECT_FALSE(IsFlashAddress("http://x/page.html"));
}

TEST(EditorRules, FlashNeedsANameAndOnOkAFile)
{
    // With the third argument true, a missing name is reported before a missing file.
    EXPECT_EQ(MessageOf(FlashSaveCheck("", "/m.swf", true)), "Please input Content Name.");
    EXPECT_EQ(MessageOf(FlashSaveCheck("Movie", "", true)), "Please input file name!");
    EXPECT_FALSE(FlashSaveCheck("Movie", "", false).refused()); // Apply saves without a file
    // The colour is packed as 0xRRGGBB: {10, 20, 30} becomes 0x0A, 0x14, 0x1E, giving 0x0A141E.
    EXPECT_EQ(FlashBackground(Rgb{255, 0, 0}), 0xFF0000u);
    EXPECT_EQ(FlashBackground(Rgb{0, 0, 255}), 0x0000FFu);
    EXPECT_EQ(FlashBackground(Rgb{10, 20, 30}), 0x0A141Eu);
    // Only these two values are fixed: true maps to 0, false to 2.
    EXPECT_EQ(FlashScaleMode(true), 0);
    EXPECT_EQ(FlashScaleMode(false), 2);
}

TEST(EditorRules, EncoderAddressesGiveZeroForMissingParts)
{
    // Every field is printed in decimal, zeros included.
    EXPECT_EQ(FormatEncoderAddress({0, 0, 0, 0}), "0.0.0.0");
    EXPECT_EQ(FormatEncoderAddress({192, 168, 1, 20}), "192.168.1.20");
    // Missing parts and parts that are not digits give 0; 300 keeps its low 8 bits, 300 - 256 =
    // 44; and "4.5" after the third dot reads as 4.
    struct Case {
        const char* text;
        std::array<int, 4> fields;
    } cases[] = {
        {"192.168.1.20", {192, 168, 1, 20}}, {"10.1", {10, 1, 0, 0}}, {"", {0, 0, 0, 0}}, {"7", {7, 0, 0, 0}},
        {"300.2.3.4.5", {44, 2, 3, 4}}, // low 8 bits; the fourth part is the text after the third "."
        {"a.b.c.d", {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEncoderAddress(c.text), c.fields) << c.text;
}

// The checks run name, then address, then picture; the picture is only demanded when the colour
// flag is false.
TEST(EditorRules, RssTextAndClockAndQueueChecks)
{
    struct Case {
        const char* name;
        const char* address;
        bool colour;
        const char* picture;
        std::string message;
    } cases[] = {
        {"", "", false, "", "Please input Content Name."},
        {"Feed", "", false, "", "Please input RSS Address"},
        {"Feed", "/f.xml", false, "", "Please input background image file!"},
        {"Feed", "/f.xml", true, "", ""},
        {"Feed", "/f.xml", false, "/p.png", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf(RssTextSaveCheck(c.name, c.address, c.colour, c.picture)), c.message) << c.name;
    // The clock and queue checks look at nothing but the name.
    EXPECT_EQ(MessageOf(ClockSaveCheck("")), "Please input Content Name.");
    EXPECT_EQ(MessageOf(QueueSaveCheck("")), "Please input Content Name.");
    EXPECT_FALSE(QueueSaveCheck("Counter").refused());
}

TEST(EditorRules, SizeListsAndBannerStyles)
{
    // The small list holds 49 strings, the sixth being "14"; the large list has five entries more
    // and ends at "150".
    const auto small = FontSizes(false);
    ASSERT_EQ(small.size(), 49u);
    EXPECT_EQ(small.front(), "8");
    EXPECT_EQ(small[5], "14");
    EXPECT_EQ(small.back(), "99");
    const auto large = FontSizes(true);
    ASSERT_EQ(large.size(), 54u);
    EXPECT_EQ(large.back(), "150");
    // The first two flags give 1 and 2 and add to 3 together; with the third flag set the result
    // is 4 even though the first flag is set too.
    EXPECT_EQ(BannerFontStyle(false, false, false), 0);
    EXPECT_EQ(BannerFontStyle(true, false, false), 1);
    EXPECT_EQ(BannerFontStyle(false, true, false), 2);
    EXPECT_EQ(BannerFontStyle(true, true, false), 3);
    EXPECT_EQ(BannerFontStyle(true, false, true), 4); // underline wins
}

// Colours are written as six hex digits RRGGBB, so {0, 0, 255} must show up as "0000FF" and {255,
// 255, 0} as "FFFF00".
TEST(EditorRules, ClockPageCarriesTheItem)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("temp.htm").toStdString();
    ClockContent item;
    item.fontName = "Courier New";
    item.fontSize = "40";
    item.bgColor = {0, 0, 255};
    item.fgColor = {255, 255, 0};
    item.leftPercent = 12;
    item.topPercent = 34;
    ASSERT_TRUE(WriteClockPage(path, item, true));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string page = f.readAll().toStdString();
    EXPECT_NE(page.find("0000FF"), std::string::npos) << page;
    EXPECT_NE(page.find("FFFF00"), std::string::npos);
    EXPECT_NE(page.find("Courier New"), std::string::npos);
    EXPECT_NE(page.find("22%"), std::string::npos); // the preview's zoom
    // The first handle is closed before the same path is written again, so the second read sees
    // only the new page.
    f.close();
    item.selectBgColor = false;
    // With selectBgColor false, the page names the background picture file, spaces included.
    item.bgPic = "/pictures/Back Ground.jpg";
    ASSERT_TRUE(WriteClockPage(path, item, false));
    QFile g(QString::fromStdString(path));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const std::string picturePage = g.readAll().toStdString();
    EXPECT_NE(picturePage.find("Back Ground.jpg"), std::string::npos);
    // A file inside a folder that does not exist is not written; the call returns false instead of
    // making the folder.
    EXPECT_FALSE(WriteClockPage(dir.filePath("missing/x.htm").toStdString(), item, true));
}

TEST(EditorRules, FeedPageAndTextFromAFetchedFeed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tempr.htm");
    RssFeederContent feeder;
    feeder.textColor = {0, 0, 0};
    feeder.headerColor = {0, 0, 255};
    feeder.channelHeader = "<b>Headlines</b>";
    feeder.itemCount = 1;
    // The page is written as UTF-16 with a byte-order mark, which is why it is read back through
    // ReadUtf16; the text colour goes into a plain color rule, the header colour into the A:link
    // rule, and channelHeader is copied unchanged.
    ASSERT_TRUE(WriteRssFeederPage(path.toStdString(), kFeed, feeder));
    const std::string page = ReadUtf16(path);
    EXPECT_NE(page.find("color:#000000"), std::string::npos) << page;
    EXPECT_NE(page.find("A:link{color:#0000FF"), std::string::npos);
    EXPECT_NE(page.find("<b>Headlines</b>"), std::string::npos);
    EXPECT_NE(page.find("First"), std::string::npos);
    EXPECT_EQ(page.find("Second"), std::string::npos); // one item
    // A text that cannot be parsed as a feed returns false and leaves no file behind.
    EXPECT_FALSE(WriteRssFeederPage(dir.filePath("other.htm").toStdString(), "not a feed", feeder));
    EXPECT_FALSE(QFile::exists(dir.filePath("other.htm")));

    RssTextContent text;
    std::string built;
    // In the default mode each item becomes "[title] description" and items are joined with
    // nothing between them; mode 1 keeps "[title] " only, mode 2 the description only.
    ASSERT_TRUE(BuildRssText(kFeed, text, built));
    EXPECT_EQ(built, "[First] One[Second] Two");
    text.showMode = 1;
    ASSERT_TRUE(BuildRssText(kFeed, text, built));
    EXPECT_EQ(built, "[First] [Second] ");
    text.showMode = 2;
    text.itemCount = 1;
    ASSERT_TRUE(BuildRssText(kFeed, text, built));
    EXPECT_EQ(built, "One");
    // An item count of 0 yields an empty text and still reports success.
    text.itemCount = 0;
    ASSERT_TRUE(BuildRssText(kFeed, text, built));
    EXPECT_EQ(built, "");
    EXPECT_FALSE(BuildRssText("no feed <<", text, built));
}

// ---- The queue preview on the canvas ----

struct QueueDrawing : ::testing::Test {
    // The canvas is bound to a 400x300 window but draws on an 800x600 back image, the area
    // CountColour scans.
    QWidget window;
    CQueueCanvas canvas;
    QTemporaryDir dir;
    void SetUp() override
    {
        window.resize(400, 300);
        ASSERT_EQ(canvas.Create(&window, 800, 600), CQueueCanvas::kOk);
    }
    // Numbers are given as text, as typed into the editor's fields; five lines, no spacing and no
    // offset.
    static queuepreview::State Defaults()
    {
        queuepreview::State s;
        s.ticketText = "Ticket # Please go to ";
        s.counterText = "Counter #";
        s.lineSpace = "0";
        s.x = "0";
        s.y = "0";
        s.lineCount = "5";
        return s;
    }
    // Counts pixels of one colour in rows [top, bottom), with the rows clamped to the image and
    // alpha masked off; colours are in QImage's 0xRRGGBB order.
    int CountColour(QRgb colour, int top, int bottom) const
    {
        int n = 0;
        const QImage& img = canvas.BackImage();
        for (int y = std::max(top, 0); y < std::min(bottom, 600); ++y)
            for (int x = 0; x < 800; ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == colour)
                    ++n;
        return n;
    }
};

TEST_F(QueueDrawing, DefaultsDrawFiveRedLinesOnBlackOneBelowTheOther)
{
    queuepreview::State s = Defaults();
    // The state keeps red in the low byte while QImage keeps it in the high byte, so the state's
    // 0x0000FF shows as pixel colour 0xFF0000; 0x00FF00 is the same in both.
    s.previousColor = 0x00FF00; // green (red in the low byte)
    s.currentColor = 0x0000FF;  // red
    const auto lines = queuepreview::Draw(canvas, s);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].y, 0);
    // The step comes from the drawn font, so only a lower bound of 48 is fixed, but every step
    // must equal the first.
    const int step = lines[1].y - lines[0].y;
    EXPECT_GE(step, 48);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].y - lines[i - 1].y, step);
    // The first four lines use previousColor and only the last, newest line uses currentColor.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i].color, 0x00FF00u);
    EXPECT_EQ(lines[4].color, 0x0000FFu);
    // Green fills the band above the newest line, red appears only within the newest line's band.
    EXPECT_GT(CountColour(0x00FF00, 0, lines[4].y), 500);
    EXPECT_GT(CountColour(0xFF0000, lines[4].y, lines[4].y + step), 100);
    EXPECT_EQ(CountColour(0xFF0000, 0, lines[4].y), 0);
    EXPECT_EQ(canvas.BackImage().pixel(799, 599) & 0xFFFFFF, 0u); // black where nothing is written

    // Line space adds to every step; X and Y move the stack.
    s.lineSpace = "10";
    s.x = "30";
    s.y = "40";
    // The Y offset becomes the first line's top and the line space is added once to each step.
    const auto spaced = queuepreview::Draw(canvas, s);
    EXPECT_EQ(spaced[0].y, 40);
    EXPECT_EQ(spaced[1].y - spaced[0].y, step + 10);
}

TEST_F(QueueDrawing, LineCountsEmptyFontsAndBackgrounds)
{
    // A count of 1, 0, empty or non-numeric text all leave only the current line.
    for (const char* count : {"1", "0", "", "x"}) {
        queuepreview::State s = Defaults();
        s.lineCount = count;
        EXPECT_EQ(queuepreview::Draw(canvas, s).size(), 1u) << count; // only the current line
    }
    queuepreview::State s = Defaults();
    // With no font name nothing is drawn and no lines are returned, but the whole image is still
    // filled: backColor 0xFF0000 in the state's order shows as 0x0000FF on all 480000 pixels.
    s.fontName.clear();
    s.pictureMode = false;
    s.backColor = 0xFF0000; // blue
    EXPECT_TRUE(queuepreview::Draw(canvas, s).empty());
    EXPECT_EQ(CountColour(0x0000FF, 0, 600), 800 * 600); // the background only

    // Picture mode: black, then the picture of slot 0.
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString path = dir.filePath("back.png");
    picture.save(path);
    // In picture mode with an empty background slot the image is black; once an 80x60 white
    // picture is loaded stretched, the centre pixel turns white, so the picture is stretched
    // across the canvas.
    s.pictureMode = true;
    queuepreview::Draw(canvas, s);
    EXPECT_EQ(canvas.BackImage().pixel(400, 300) & 0xFFFFFF, 0u);
    ASSERT_TRUE(canvas.LoadPictureStretched(queuepreview::kBackgroundSlot, path.toStdString()));
    queuepreview::Draw(canvas, s);
    EXPECT_EQ(canvas.BackImage().pixel(400, 300) & 0xFFFFFF, 0xFFFFFFu);
}

// The 40x30 icon is placed with its right edge at X, so with X = 100 it covers columns 60 to 99
// from the newest line's top, exactly 1200 pixels.
TEST_F(QueueDrawing, TheIconStandsLeftOfTheNewestLineOrIsClippedAway)
{
    QImage icon(40, 30, QImage::Format_RGB32);
    icon.fill(QColor(0, 255, 255));
    const QString path = dir.filePath("queueicon.bmp");
    icon.save(path);
    ASSERT_TRUE(canvas.LoadPicture(queuepreview::kIconSlot, path.toStdString()));
    queuepreview::State s = Defaults();
    s.showIcon = true;
    s.x = "100";
    s.y = "20";
    const auto lines = queuepreview::Draw(canvas, s);
    // The last returned line is the newest, which the icon is aligned with.
    const int top = lines.back().y;
    EXPECT_EQ(CountColour(0x00FFFF, 0, 600), 40 * 30);
    EXPECT_EQ(canvas.BackImage().pixel(60, top) & 0xFFFFFF, 0x00FFFFu);
    EXPECT_EQ(canvas.BackImage().pixel(99, top + 29) & 0xFFFFFF, 0x00FFFFu);
    EXPECT_NE(canvas.BackImage().pixel(59, top) & 0xFFFFFF, 0x00FFFFu);
    s.x = "0";
    // With X = 0 the icon would span columns -40 to -1, wholly off the image; none of the earlier
    // icon remains, so each Draw repaints the whole image.
    queuepreview::Draw(canvas, s);
    EXPECT_EQ(CountColour(0x00FFFF, 0, 600), 0);
    s.x = "100";
    s.showIcon = false;
    queuepreview::Draw(canvas, s);
    EXPECT_EQ(CountColour(0x00FFFF, 0, 600), 0);
}

TEST(QueueDrawingUnbound, LinesThatCannotBeMeasuredAdvanceNothing)
{
    // An uncreated canvas measures every line as zero high, yet Draw still returns one entry per
    // counted line, all at the Y offset.
    CQueueCanvas unbound; // never created: nothing can be drawn or measured
    queuepreview::State s;
    s.ticketText = "A";
    s.lineCount = "3";
    s.y = "25";
    const auto lines = queuepreview::Draw(unbound, s);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines)
        EXPECT_EQ(line.y, 25);
}
