// The generated text, picture and clock pages, byte for byte against golden pages.
#include "CHtmlPageBuilder.h"
#include "GoldenPage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

// Packs red into the low byte, green into the next and blue into bits 16 to 23: Rgb(0, 128, 0) is
// 0x008000, which the picture page writes as BGCOLOR=008000.
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

// Each test gets its own temporary folder, removed with the fixture, so pages from one test never
// reach another.
class PageFolder : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // Writes one page with a fresh builder and returns its bytes.
    std::string Build(const std::string& charset, const std::function<void(CHtmlPageBuilder&)>& write)
    {
        // Every Build writes the same file, so a second Build in one test replaces the first page;
        // each page is read back before the next is made.
        const std::string path = Path("temp.htm");
        CHtmlPageBuilder builder;
        // EXPECT rather than ASSERT: a failed open still runs the writer and the close, and the
        // test then fails on the bytes compared.
        EXPECT_EQ(builder.OpenPage(path, charset), 1);
        write(builder);
        // The file is read only after ClosePage, because until then the path still holds the page
        // written before.
        EXPECT_TRUE(builder.ClosePage());
        return ReadBytes(path);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Only the text is set; every other property keeps the builder's default.
TEST_F(PageFolder, TextPageWithDefaults)
{
    // White Arial of size 10 on black, scrolling left endlessly, 6 pixels every 85 ms, from the top.
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        b.SetText("Welcome");
        b.WriteTextPage();
    });
    EXPECT_EQ(CompareWithGolden("text_defaults.htm", page), "");
}

TEST_F(PageFolder, TextPageWithoutMarqueeEscapesItsText)
{
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        // Behaviour 0 gives a page without a marquee, as the last two checks show.
        b.SetBehavior(0);
        b.SetBold(1);
        b.SetItalic(1);
        b.SetUnderline(1);
        b.SetTextColor(Rgb(255, 0, 0));
        b.SetBackColor(Rgb(0, 16, 255));
        b.SetFontName("Times New Roman");
        // A path holding a space and an apostrophe, so the golden page fixes how the address is
        // quoted.
        b.SetBackPicture("/media/back ground's.jpg");
        // These fields have no setter and are written directly.
        b.m_fontSize = 24;
        b.m_textTop_percent = 30;
        // Markup characters, an ampersand and a newline in the text; the golden page holds their
        // escaped form.
        b.SetText("Caf\xC3\xA9 <b>&</b> \xE2\x82\xAC 5\nsecond line");
        b.WriteTextPage();
    });
    EXPECT_EQ(CompareWithGolden("text_static.htm", page), "");
    EXPECT_EQ(page.find("<MARQUEE"), std::string::npos);
    EXPECT_EQ(page.find("</MARQUEE>"), std::string::npos);
}

TEST_F(PageFolder, TextPageInTheCharsetOfItsLanguage)
{
    const std::string page = Build("gb2312", [](CHtmlPageBuilder& b) {
        b.SetDirection(3);
        b.SetBehavior(2);
        // A later setter call overrides an earlier one only when its value is in the list; the
        // golden page fixes which behaviour the out-of-range -1 leaves in force.
        b.SetDirection(7); // outside the list: stays "up"
        b.SetBehavior(-1);
        b.m_scrollAmount_px = 2;
        b.m_scrollDelay_ms = 100;
        b.m_loopCount = 3;
        b.SetFontName("\xE5\xAE\x8B\xE4\xBD\x93");
        b.SetText("\xE4\xB8\xAD\xE6\x96\x87");
        b.WriteTextPage();
    });
    EXPECT_EQ(CompareWithGolden("text_gb2312.htm", page), "");
}

TEST_F(PageFolder, PicturePageWithTransition)
{
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        // The second picture is set before the first. The second argument of SetIris picks the
        // motion: 1 gives In and 0 gives Out, as the transition table below shows.
        b.SetSecondImage("/media/second.png");
        b.SetFirstImage("/media/first.png");
        b.SetIris(0, 0);
        b.WriteImagePage();
    });
    EXPECT_EQ(CompareWithGolden("image_iris.htm", page), "");
}

TEST_F(PageFolder, PicturePageOverAColourWithoutTransition)
{
    // The colour replaces a second picture set before it; no onload handler, no timer.
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        b.SetSecondImage("/media/second.png");
        b.SetImagePageBackColor(Rgb(0, 128, 0));
        b.SetFirstImage("/media/first.png");
        // An empty transition is the "None" case of the table below: Transition() gives empty
        // text.
        b.SetTransition("");
        b.WriteImagePage();
    });
    EXPECT_EQ(CompareWithGolden("image_colour_plain.htm", page), "");
    // Without a transition the page needs no timer.
    EXPECT_EQ(page.find("setTimeout"), std::string::npos);
    // The green of Rgb(0, 128, 0) shows up as the BGCOLOR attribute.
    EXPECT_NE(page.find("<BODY SCROLL=NO LEFTMARGIN=0 TOPMARGIN=0 BGCOLOR=008000>\r\n"), std::string::npos);
}

TEST_F(PageFolder, PicturePageWithSecondPictureWithoutTransition)
{
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        b.SetFirstImage("/media/first.png");
        b.SetSecondImage("/media/second.png");
        b.SetTransition("");
        b.WriteImagePage();
    });
    // Without a colour the body has no BGCOLOR attribute, and without a transition no onload
    // handler.
    EXPECT_NE(page.find("\r\n<BODY SCROLL=NO LEFTMARGIN=0 TOPMARGIN=0>\r\n"), std::string::npos);
    EXPECT_EQ(page.find("onload"), std::string::npos);
}

// An editor's preview starts on the second layer and plays its transition once, into the picture; without
// a transition it is the plain page.
TEST_F(PageFolder, PreviewPicturePageTransitionsOnceIntoThePicture)
{
    // The page starts on state 1 with the coloured layer visible and the picture layer hidden,
    // then plays the checkerboard once when it loads; no timer repeats it.
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        b.SetImagePageBackColor(Rgb(0, 128, 0));
        b.SetFirstImage("/media/first.png");
        b.SetCheckerboard(0, 0, 1, 3);
        b.SetTransitionIntoFirstImage(true);
        b.WriteImagePage();
    });
    EXPECT_NE(page.find("var bTranState = 1;\r\n"), std::string::npos);
    EXPECT_EQ(page.find("setTimeout"), std::string::npos);
    EXPECT_NE(page.find("<DIV ID='oDIV1' STYLE='visibility:hidden; position:absolute;"), std::string::npos);
    EXPECT_NE(page.find("<DIV ID='oDIV2' STYLE='visibility:visible; position:absolute; top:0; left:0;width:100%; "
                        "height:100%; background-color:#008000;'>"),
              std::string::npos);
    EXPECT_NE(page.find("onload='playHelp()'"), std::string::npos);

    // With the transition cleared, SetTransitionIntoFirstImage changes nothing: the bytes match
    // the plain page of the test above.
    const std::string plain = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        b.SetSecondImage("/media/second.png");
        b.SetImagePageBackColor(Rgb(0, 128, 0));
        b.SetFirstImage("/media/first.png");
        b.SetTransition("");
        b.SetTransitionIntoFirstImage(true);
        b.WriteImagePage();
    });
    EXPECT_EQ(CompareWithGolden("image_colour_plain.htm", plain), "");
}

TEST_F(PageFolder, PicturePageWithTheDefaultTransition)
{
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        // An apostrophe in the picture's path; no transition is set, so the default from the table
        // below applies.
        b.SetFirstImage("/media/it's.png");
        b.WriteImagePage();
    });
    EXPECT_EQ(CompareWithGolden("image_default.htm", page), "");
}

TEST_F(PageFolder, ClockPageFullSize)
{
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        b.m_clockLeft_percent = 10;
        b.m_clockTop_percent = 40;
        b.SetClockBackColor(Rgb(0, 0, 64));
        b.SetClockColor(Rgb(255, 255, 0));
        b.m_showDate = 1;
        b.m_showTime = 1;
        b.m_showWeekday = 1;
        b.SetClockFont("Courier New");
        b.m_clockFontSize = 36;
        // Argument 0 gives the full-size clock page, 1 the preview.
        b.WriteClockPage(0);
    });
    EXPECT_EQ(CompareWithGolden("clock_full.htm", page), "");
}

TEST_F(PageFolder, ClockPagePreviewOverAPicture)
{
    const std::string page = Build("iso-8859-1", [](CHtmlPageBuilder& b) {
        // Double quotes in the path, and an apostrophe and a backslash in the font name, so the
        // golden page fixes their escaping inside the page's script.
        b.SetClockBackPicture("/media/clock \"back\".jpg");
        b.SetClockColor(Rgb(255, 255, 255));
        b.SetClockFont("O'Neil \\ Sans");
        b.m_showWeekday = 1;
        b.WriteClockPage(1);
    });
    EXPECT_EQ(CompareWithGolden("clock_preview_picture.htm", page), "");
}

// One combination of the three clock flags and the script text expected between the <b> tags.
struct ClockVariant {
    int date, time, weekday;
    const char* bold;
};

class ClockVariants : public PageFolder, public ::testing::WithParamInterface<ClockVariant> {};

TEST_P(ClockVariants, BoldTextFollowsTheFlags)
{
    const ClockVariant v = GetParam();
    const std::string page = Build("iso-8859-1", [&](CHtmlPageBuilder& b) {
        b.m_showDate = v.date;
        b.m_showTime = v.time;
        b.m_showWeekday = v.weekday;
        // SetClockFont is not called, so the font stays Arial, which the expected text includes.
        b.SetClockColor(0);
        b.WriteClockPage(0);
    });
    // For {0, 0, 0} the run is empty and the line ends "<b> </b></font></DIV>" with a quote and
    // CRLF; with date off but weekday and time on, two spaces separate the weekday from the hours.
    const std::string expected = std::string("face='Arial'><b> ") + v.bold + "</b></font></DIV>\"\r\n";
    EXPECT_NE(page.find(expected), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, ClockVariants,
    ::testing::Values(
        ClockVariant{1, 1, 1,
                     "\"+dayarray[day]+\" \"+montharray[month]+\" \"+daym+\", \"+year+\" "
                     "\"+hours+\":\"+minutes+\":\"+seconds+\" \"+dn+\""},
        ClockVariant{1, 1, 0,
                     "\"+montharray[month]+\" \"+daym+\", \"+year+\" \"+hours+\":\"+minutes+\":\"+seconds+\" \"+dn+\""},
        ClockVariant{1, 0, 1, "\"+dayarray[day]+\" \"+montharray[month]+\" \"+daym+\", \"+year+\" "},
        ClockVariant{1, 0, 0, "\"+montharray[month]+\" \"+daym+\", \"+year+\" "},
        ClockVariant{0, 1, 1, "\"+dayarray[day]+\"  \"+hours+\":\"+minutes+\":\"+seconds+\" \"+dn+\""},
        ClockVariant{0, 1, 0, " \"+hours+\":\"+minutes+\":\"+seconds+\" \"+dn+\""},
        ClockVariant{0, 0, 1, "\"+dayarray[day]+\" "}, ClockVariant{0, 0, 0, ""}));

// The name becomes the test's suffix through the naming lambda at the end of the instantiation.
struct TransitionCase {
    const char* name;
    std::function<void(CHtmlPageBuilder&)> set;
    const char* text;
};

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

// Transition() is read straight from the builder, without any page being written.
TEST_P(Transitions, FilterText)
{
    CHtmlPageBuilder builder;
    GetParam().set(builder);
    EXPECT_EQ(builder.Transition(), GetParam().text);
}

// The table pins the exact filter text, including that the default gives a quoted 'horizontal' but
// SetRandomBars(0) an unquoted one, that SetRandomBars(2) drops the trailing semicolon, and that
// an index outside a list leaves the value after '=' empty.
INSTANTIATE_TEST_SUITE_P(
    Effects, Transitions,
    ::testing::Values(
        TransitionCase{"Default", [](CHtmlPageBuilder&) {}, "RandomBars(orientation='horizontal');"},
        TransitionCase{"IrisStar", [](CHtmlPageBuilder& b) { b.SetIris(4, 1); }, "Iris(irisStyle=STAR,motion=In)"},
        TransitionCase{"IrisOutOfList", [](CHtmlPageBuilder& b) { b.SetIris(5, 0); }, "Iris(irisStyle=,motion=Out)"},
        TransitionCase{"Blinds", [](CHtmlPageBuilder& b) { b.SetBlinds(3, 2); }, "Blinds(bands=8,direction=Left)"},
        TransitionCase{"Checkerboard", [](CHtmlPageBuilder& b) { b.SetCheckerboard(1, 3, 10, 1); },
                       "Checkerboard(squaresX=4,squaresY=12,direction=Down,duration=10 )"},
        TransitionCase{"RandomDissolve", [](CHtmlPageBuilder& b) { b.SetRandomDissolve(); }, "RandomDissolve()"},
        TransitionCase{"Barn", [](CHtmlPageBuilder& b) { b.SetBarn(1, 0); }, "Barn(orientation=vertical,motion=out)"},
        TransitionCase{"Strips", [](CHtmlPageBuilder& b) { b.SetStrips(1, 0); }, "Strips(Duration=2,motion=leftdown)"},
        TransitionCase{"StripsOutOfList", [](CHtmlPageBuilder& b) { b.SetStrips(0, 9); }, "Strips(Duration=1,motion=)"},
        TransitionCase{"RandomBarsHorizontal", [](CHtmlPageBuilder& b) { b.SetRandomBars(0); },
                       "RandomBars(orientation=horizontal);"},
        TransitionCase{"RandomBarsVertical", [](CHtmlPageBuilder& b) { b.SetRandomBars(2); },
                       "RandomBars(orientation=vertical)"},
        TransitionCase{"None", [](CHtmlPageBuilder& b) { b.SetTransition(""); }, ""}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

TEST_F(PageFolder, AFileThatCannotBeCreatedGivesNoPage)
{
    CHtmlPageBuilder builder;
    // A path inside a folder that does not exist, then a path that is a folder: each open gives 0.
    EXPECT_EQ(builder.OpenPage(Path("missing/temp.htm"), "iso-8859-1"), 0);
    EXPECT_EQ(builder.OpenPage(m_dir.path().toStdString(), "iso-8859-1"), 0); // a folder
    // Writing and closing after a failed open are still allowed; ClosePage reports true and no
    // file appears.
    builder.WriteTextPage();
    EXPECT_TRUE(builder.ClosePage());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("missing/temp.htm"))));
}

TEST_F(PageFolder, APageReplacesTheOldOneWholeWhenClosed)
{
    const std::string path = Path("zone.htm");
    {
        CHtmlPageBuilder first;
        ASSERT_EQ(first.OpenPage(path, "iso-8859-1"), 1);
        first.SetText("first");
        first.WriteTextPage();
    } // the destructor closes the page
    const std::string old = ReadBytes(path);
    ASSERT_NE(old.find("first"), std::string::npos);

    CHtmlPageBuilder second;
    ASSERT_EQ(second.OpenPage(path, "iso-8859-1"), 1);
    second.SetText("second");
    second.WriteTextPage();
    // Until ClosePage the new page is kept apart, so the old file stays whole for any reader.
    EXPECT_EQ(ReadBytes(path), old); // a view loading now still gets a whole page
    ASSERT_TRUE(second.ClosePage());
    EXPECT_NE(ReadBytes(path).find("second"), std::string::npos);
    // After the close only the page's own file is left in the folder, with nothing beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"zone.htm"});
}
