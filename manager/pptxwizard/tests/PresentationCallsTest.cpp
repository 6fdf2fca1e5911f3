// The wizard's rules without widgets: the calls Finish makes for each mode, the splitting of a page's
// text into lines, what adding, deleting and editing pages does to the wizard's data, the text-file
// preview and the saved name.
#include "PptxWizardState.h"
#include "PresentationCalls.h"
#include "RecordingLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = PptxWizardMode;

// Builds the calls for the mode, replays them on a recorder and returns the recorded text.
std::vector<std::string> Played(Mode mode, const PptxWizardState& state)
{
    RecordingLibrary lib;
    PlayCalls(buildCalls(mode, state), lib);
    return lib.calls;
}

// A state with one text page in the default style, moved to the given left and top.
PptxWizardState TextPage(const std::string& text, int left, int top)
{
    PptxWizardState s;
    EXPECT_TRUE(pptxpages::AddTextPage(s, text));
    s.left[0] = left;
    s.top[0] = top;
    return s;
}

TEST(PresentationCalls, ImageOnlyThreePicturesWithTheirDelays)
{
    PptxWizardState s;
    for (const char* p : {"/p/a.jpg", "/p/b.png", "/p/c.bmp"})
        pptxpages::AddPicture(s, Mode::ImageOnly, p);
    // Delays are stored as text and parsed when played.
    s.delays = {"10", "5", "0"};
    EXPECT_EQ(Played(Mode::ImageOnly, s), (std::vector<std::string>{
                                              "Reset()",
                                              "AddImage(0, \"/p/a.jpg\")",
                                              "SetSlideDelay(0, 10)",
                                              "AddImage(1, \"/p/b.png\")",
                                              "SetSlideDelay(1, 5)",
                                              "AddImage(2, \"/p/c.bmp\")",
                                              "SetSlideDelay(2, 0)",
                                          }));
}

TEST(PresentationCalls, TextOnlyLinesGoToSuccessiveRowsAndKeepTheirCarriageReturn)
{
    // Left 2 and top 1 put the two lines at rows 1 and 2, and the first line keeps its CR.
    EXPECT_EQ(Played(Mode::TextOnly, TextPage("a\r\nb", 2, 1)),
              (std::vector<std::string>{
                  "Reset()",
                  "AddPptxText(0, \"a\\r\", 2, 1, \"Arial\", 25, 127, 0, 127, 0, 0, 0)",
                  "AddPptxText(0, \"b\", 2, 2, \"Arial\", 25, 127, 0, 127, 0, 0, 0)",
                  "SetBgColor(0, 0, 0, 0)",
                  "SetSlideDelay(0, 10)",
              }));
    EXPECT_EQ(Played(Mode::TextOnly, TextPage("abc", 0, 0)),
              (std::vector<std::string>{
                  "Reset()",
                  "AddPptxText(0, \"abc\", 0, 0, \"Arial\", 25, 127, 0, 127, 0, 0, 0)",
                  "SetBgColor(0, 0, 0, 0)",
                  "SetSlideDelay(0, 10)",
              }));
}

TEST(PresentationCalls, ColoursSplitIntoRedGreenBlueAndFlagsBecomeOneOrZero)
{
    // Played as a text-file page, so the page text is used as the file path.
    PptxWizardState s = TextPage("/t/one.txt", 0, 0);
    s.textColours[0] = MakeColourRef(255, 128, 0);
    s.backgrounds[0] = MakeColourRef(1, 2, 3);
    s.fontNames[0] = "Times New Roman";
    s.fontSizes[0] = 40;
    // A bold value of 7 plays as 1.
    s.bold[0] = 7;
    s.underline[0] = 1;
    // An empty delay plays as 0.
    s.delays[0] = "";
    EXPECT_EQ(Played(Mode::TextFromTextFile, s),
              (std::vector<std::string>{
                  "Reset()",
                  "ImportFromText(0, \"/t/one.txt\", \"Times New Roman\", 40, 255, 128, 0, 1, 0, 1)",
                  "SetBgColor(0, 1, 2, 3)",
                  "SetSlideDelay(0, 0)",
              }));
}

TEST(PresentationCalls, ImageAndTextGivesPictureTitleAndDelay)
{
    PptxWizardState s;
    pptxpages::AddPicture(s, Mode::ImageAndText, "/p/a.jpg");
    pptxpages::AddPicture(s, Mode::ImageAndText, "/p/b.jpg");
    s.pageTexts[1] = "Sale";
    s.textColours[1] = MakeColourRef(255, 128, 0);
    s.delays[1] = "3";
    // Titles default to size 30, against 25 for text pages. Image modes emit no background calls.
    EXPECT_EQ(Played(Mode::ImageAndText, s), (std::vector<std::string>{
                                                 "Reset()",
                                                 "AddImage(0, \"/p/a.jpg\")",
                                                 "AddTitle(0, \"Title:1\", \"Arial\", 30, 127, 0, 127, 0, 0, 0)",
                                                 "SetSlideDelay(0, 10)",
                                                 "AddImage(1, \"/p/b.jpg\")",
                                                 "AddTitle(1, \"Sale\", \"Arial\", 30, 255, 128, 0, 0, 0, 0)",
                                                 "SetSlideDelay(1, 3)",
                                             }));
}

TEST(PresentationCalls, NoPageNoCall) { EXPECT_TRUE(buildCalls(Mode::TextOnly, PptxWizardState()).empty()); }

struct SplitCase {
    const char* text;
    std::vector<std::string> lines;
};

TEST(SplitLines, CutsAtCarriageReturnLineFeedPairs)
{
    // Only CR LF pairs cut. "\r\n" gives just "\r", and an empty text gives one empty line.
    const std::vector<SplitCase> cases = {
        {"abc", {"abc"}},
        {"a\r\nb", {"a\r", "b"}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},
        {"a\r\n\r\nb", {"a\r", "\r", "b"}},
        {"a\nb\rc", {"a\nb\rc"}},
        {"\r\n", {"\r"}},
        {"a\r", {"a\r"}},
        {"", {""}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(PackagePath, AddsTheExtensionWhenMissingWhateverItsCase)
{
    // Only the last five characters are checked: ".ppt" and "a.pptx.txt" both get ".pptx"
    // appended.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/d/show", "/d/show.pptx"},
        {"/d/show.pptx", "/d/show.pptx"},
        {"/d/show.PPTX", "/d/show.PPTX"},
        {"/d/show.Pptx", "/d/show.Pptx"},
        {"/d/show.ppt", "/d/show.ppt.pptx"},
        {"/d/a.pptx.txt", "/d/a.pptx.txt.pptx"},
        {"x", "x.pptx"},
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(PackagePath(chosen), saved) << chosen;
}

TEST(PageModels, ThreePicturesDeleteTheMiddleOne)
{
    PptxWizardState s;
    for (const char* p : {"/a.jpg", "/b.jpg", "/c.jpg"})
        pptxpages::AddPicture(s, Mode::ImageOnly, p);
    // Page numbers are stored as text from "0", and each delay starts as "10".
    EXPECT_EQ(s.pageNumbers, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(s.delays, (std::vector<std::string>{"10", "10", "10"}));
    EXPECT_TRUE(s.pageTexts.empty());
    EXPECT_EQ(pptxpages::DeletePicture(s, Mode::ImageOnly, 1), 0);
    EXPECT_EQ(s.imagePaths, (std::vector<std::string>{"/a.jpg", "/c.jpg"}));
    EXPECT_EQ(s.pageNumbers, (std::vector<std::string>{"0", "1"}));
    // No selection or a row past the end: nothing happens.
    EXPECT_EQ(pptxpages::DeletePicture(s, Mode::ImageOnly, -1), -1);
    EXPECT_EQ(pptxpages::DeletePicture(s, Mode::ImageOnly, 2), -1);
    EXPECT_EQ(s.PageCount(), 2u);
}

TEST(PageModels, ImageAndTextRenumbersDefaultTitlesAndKeepsTypedOnes)
{
    PptxWizardState s;
    for (const char* p : {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg"})
        pptxpages::AddPicture(s, Mode::ImageAndText, p);
    // Default titles count from 1.
    EXPECT_EQ(s.pageTexts, (std::vector<std::string>{"Title:1", "Title:2", "Title:3", "Title:4"}));
    EXPECT_EQ(s.fontSizes, (std::vector<int>{30, 30, 30, 30}));
    s.pageTexts[2] = "Spring prices";
    s.fontNames[1] = "Courier New";
    s.bold[1] = 1;
    // Every per-page vector loses its first entry, so the styles shift up with their pages.
    EXPECT_EQ(pptxpages::DeletePicture(s, Mode::ImageAndText, 0), 0);
    EXPECT_EQ(s.pageTexts, (std::vector<std::string>{"Title:1", "Spring prices", "Title:3"}));
    EXPECT_EQ(s.imagePaths, (std::vector<std::string>{"/b.jpg", "/c.jpg", "/d.jpg"}));
    // The style of the former second page is now the first page's.
    EXPECT_EQ(s.fontNames[0], "Courier New");
    EXPECT_EQ(s.bold, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(s.textColours.size(), 3u);
    // A later add numbers its title by its place.
    pptxpages::AddPicture(s, Mode::ImageAndText, "/e.jpg");
    // The added page is the fourth, so its title is "Title:4".
    EXPECT_EQ(s.pageTexts.back(), "Title:4");
}

TEST(PageModels, TextPagesAddAndDelete)
{
    PptxWizardState s;
    // An empty text is refused and leaves the state empty.
    EXPECT_FALSE(pptxpages::AddTextPage(s, ""));
    EXPECT_TRUE(s.Empty());
    EXPECT_TRUE(pptxpages::AddTextPage(s, "one"));
    EXPECT_TRUE(pptxpages::AddTextPage(s, "two"));
    EXPECT_EQ(s.fontNames, (std::vector<std::string>{"Arial", "Arial"}));
    EXPECT_EQ(s.fontSizes, (std::vector<int>{25, 25}));
    // The default text colour plays as 127, 0, 127 in the calls above.
    EXPECT_EQ(s.textColours, (std::vector<ColourRef>{0x7F007F, 0x7F007F}));
    EXPECT_EQ(s.backgrounds, (std::vector<ColourRef>{0, 0}));
    s.left[1] = 3;
    EXPECT_EQ(pptxpages::DeleteTextPage(s, 0), 0);
    EXPECT_EQ(s.pageTexts, (std::vector<std::string>{"two"}));
    EXPECT_EQ(s.left, (std::vector<int>{3}));
    EXPECT_EQ(s.pageNumbers, (std::vector<std::string>{"0"}));
    // Text files: Delete takes the row clicked last, lowered to the last row.
    pptxpages::AddTextFile(s, "/t/b.txt");
    // Row 7 is lowered to the last row, 1, so "/t/b.txt" is removed.
    EXPECT_EQ(pptxpages::DeleteTextFile(s, 7), 0);
    EXPECT_EQ(s.pageTexts, (std::vector<std::string>{"two"}));
    EXPECT_EQ(pptxpages::DeleteTextFile(s, 0), -1);
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(pptxpages::DeleteTextFile(s, 0), -1);
}

TEST(PageModels, TypedNumbers)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"12", 12}, {"  7", 7}, {"-3", -3}, {"4px", 4}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(pptxpages::NumberValue(text), value) << text;
    EXPECT_EQ(pptxpages::ColourText(MakeColourRef(255, 128, 0)), "255,128,0");
}

TEST(PageModels, TextFilePreviewShowsTheFirst1024Bytes)
{
    const std::string big = std::string(1000, 'a') + std::string(1000, 'b');
    // 2000 bytes are cut to the first 1024.
    EXPECT_EQ(pptxpages::TextFilePreview(big), std::string(1000, 'a') + std::string(24, 'b'));
    // Zero bytes are left out, so UTF-16 text of plain letters reads.
    EXPECT_EQ(pptxpages::TextFilePreview(std::string("\xFF\xFEH\0i\0", 6)), "\xC3\xBF\xC3\xBEHi");
    // UTF-8 shows as such; a character cut by the limit is dropped.
    EXPECT_EQ(pptxpages::TextFilePreview("Grüße"), "Grüße");
    const std::string cut = std::string(1023, 'x') + "ü rest";
    // 1023 x's leave one byte for the two-byte ü, so that half character is dropped.
    EXPECT_EQ(pptxpages::TextFilePreview(cut), std::string(1023, 'x'));
    // Other bytes: one character each.
    EXPECT_EQ(pptxpages::TextFilePreview("caf\xE9"), "caf\xC3\xA9");
}

} // namespace
