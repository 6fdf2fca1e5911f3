/*
 * Writes the editors' HTML preview pages through CDialogHelper from real Qt controls and checks
 * the files on disk. The text page must escape its text, choose a charset from a language index,
 * and switch its background picture by a check box. ImagePreview holds a picture editor's
 * controls; its Write() fills the parameter combos for a chosen transition and returns the page
 * written. The strips page is compared byte for byte with one built by CHtmlPageBuilder. The web
 * preview check shows that a step count below ten leaves the scroller's settings unchanged.
 */
#include "CDialogHelper.h"
#include "CHtmlPageBuilder.h"
#include "CInternetView.h"
#include "ColorPickerButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(PreviewHelper, TextPageTakesTheEditorsControlsAndItsCharset)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/temp.htm").toStdString();
    CDialogHelper h;
    QCheckBox bold, italic, underline;
    bold.setChecked(true);
    QComboBox direction, behavior;
    // The helper fills the directions itself, so index 2 selects one of its own entries.
    h.FillScrollDirectionCombo(&direction);
    direction.setCurrentIndex(2);
    behavior.addItems({"Scroll", "Stay"});
    QLineEdit delay("120");
    QTextEdit text;
    text.setPlainText("Welcome <b>guests</b>");
    QComboBox font, size;
    font.addItem("Liberation Sans");
    size.addItem("36");
    ColorPickerButton back, fore;
    back.SetColor(QColor(0, 0, 128));
    fore.SetColor(QColor(255, 255, 0));
    QCheckBox colourBack;
    colourBack.setChecked(true);

    // Language index 2 is expected to select iso-8859-1.
    ASSERT_TRUE(h.WriteTextPreviewPage(path, &bold, &italic, &underline, &direction, &behavior, 10, 4, &delay, &text,
                                       &font, &size, &back, &fore, &colourBack, "/pics/back.jpg", nullptr, 2));
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find("iso-8859-1"), std::string::npos);
    // The markup typed into the editor must come out escaped.
    EXPECT_NE(page.find("Welcome &lt;b&gt;guests&lt;/b&gt;"), std::string::npos); // text, not markup
    EXPECT_NE(page.find("Liberation Sans"), std::string::npos);
    // With the colour box checked, the background picture is left out.
    EXPECT_EQ(page.find("back.jpg"), std::string::npos); // the colour box is checked

    // A language index outside the table gives a page without a charset.
    colourBack.setChecked(false);
    // Index 7 lies outside the charset table, so no charset is written.
    ASSERT_TRUE(h.WriteTextPreviewPage(path, &bold, &italic, &underline, &direction, &behavior, 10, 4, &delay, &text,
                                       &font, &size, &back, &fore, &colourBack, "/pics/back.jpg", nullptr, 7));
    const std::string plain = ReadFile(path);
    EXPECT_EQ(plain.find("charset=iso"), std::string::npos);
    EXPECT_NE(plain.find("back.jpg"), std::string::npos);

    // A write into a folder that does not exist returns false.
    EXPECT_FALSE(h.WriteTextPreviewPage(dir.path().toStdString() + "/no/such/folder/temp.htm", &bold, &italic,
                                        &underline, &direction, &behavior, 0, 0, &delay, &text, &font, &size, &back,
                                        &fore, &colourBack, "", nullptr, 0));
}

// The picture editors' controls and the preview page the helper writes from them.
struct ImagePreview {
    // dir must stay declared before path, whose initializer reads dir.path().
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/temp.htm").toStdString();
    CDialogHelper h;
    QLabel second, first;
    QCheckBox colour;
    ColorPickerButton picker;
    QComboBox effect, p1, p2, p3;
    QLineEdit duration{"3"};

    // The labels' texts are the picture paths the page receives.
    ImagePreview(const char* secondPicture, const char* firstPicture) : second(secondPicture), first(firstPicture)
    {
        // The effect combo must be filled before Write() selects an index in it.
        h.FillEffectCombo(&effect);
    }
    // The transition `effectIndex` with its first parameter (and its second, unless -1), and the page
    // written for them.
    std::string Write(int effectIndex, int param1, int param2 = -1)
    {
        effect.setCurrentIndex(effectIndex);
        // The parameter lists depend on the chosen effect, so they are refilled after the effect
        // is set and before their indices are chosen.
        h.FillEffectParam1Combo(&effect, &p1);
        h.FillEffectParam2Combo(&effect, &p2);
        p1.setCurrentIndex(param1);
        // With -1 the second parameter keeps whatever selection the fill left.
        if (param2 >= 0)
            p2.setCurrentIndex(param2);
        h.WriteImagePreviewPage(path, &second, &first, &colour, &picker, &effect, &p1, &p2, &p3, &duration);
        return ReadFile(path);
    }
};

TEST(PreviewHelper, ImagePageGetsForwardSlashesAndTheTransition)
{
    ImagePreview preview("C:\\pics\\second.bmp", "C:\\pics\\first.bmp");
    const std::string page = preview.Write(1, 4); // Iris, Star
    EXPECT_NE(page.find("C:/pics/first.bmp"), std::string::npos);
    EXPECT_NE(page.find("C:/pics/second.bmp"), std::string::npos);
    // Every backslash in both paths was turned into a forward slash.
    EXPECT_EQ(page.find('\\'), std::string::npos);
    EXPECT_NE(page.find("Iris"), std::string::npos);
    EXPECT_NE(page.find("irisStyle=STAR"), std::string::npos);
}

// Strips: the preview shows the strip duration the player's page will have for the stored selection (the
// preview plays its transition into the picture).
TEST(PreviewHelper, ImagePageStripsAsThePlayerWritesThem)
{
    ImagePreview preview("second.bmp", "first.bmp");
    const std::string shown = preview.Write(6, 2, 1); // Strips

    const std::string player = (preview.dir.path() + "/player.htm").toStdString();
    CHtmlPageBuilder page;
    ASSERT_TRUE(page.OpenPage(player, "iso-8859-1"));
    page.SetFirstImage("first.bmp");
    page.SetSecondImage("second.bmp");
    // Matches the preview's parameter indices 2 and 1.
    page.SetStrips(2, 1);
    // The preview plays its transition into the picture, so the builder is asked for the same.
    page.SetTransitionIntoFirstImage(true);
    page.WriteImagePage();
    page.ClosePage();
    EXPECT_EQ(shown, ReadFile(player));
}

TEST(PreviewHelper, WebPreviewBelowTenStepsKeepsTheScrollSettings)
{
    CDialogHelper h;
    CInternetView view;
    QLineEdit step("25");
    QCheckBox loop;
    QRadioButton o0, o1, o2;
    o1.setChecked(true);
    h.ApplyWebPreview(&step, &loop, &o0, &o1, &o2, &view, "about:blank");
    // Steps 25 and the second radio button give mode 1.
    EXPECT_EQ(view.Scroller().StepsPerPage(), 25);
    EXPECT_EQ(view.Scroller().ScrollModeValue(), 1);

    step.setText("9");
    o1.setChecked(false);
    o2.setChecked(true);
    // Steps 9 and the third radio button are applied, and the values set by the first call remain.
    h.ApplyWebPreview(&step, &loop, &o0, &o1, &o2, &view, "about:blank");
    EXPECT_EQ(view.Scroller().StepsPerPage(), 25);
    EXPECT_EQ(view.Scroller().ScrollModeValue(), 1);
}
