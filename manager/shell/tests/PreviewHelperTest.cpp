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

    ASSERT_TRUE(h.WriteTextPreviewPage(path, &bold, &italic, &underline, &direction, &behavior, 10, 4, &delay, &text,
                                       &font, &size, &back, &fore, &colourBack, "/pics/back.jpg", nullptr, 2));
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find("iso-8859-1"), std::string::npos);
    EXPECT_NE(page.find("Welcome &lt;b&gt;guests&lt;/b&gt;"), std::string::npos); // text, not markup
    EXPECT_NE(page.find("Liberation Sans"), std::string::npos);
    EXPECT_EQ(page.find("back.jpg"), std::string::npos); // the colour box is checked

    // A language index outside the table gives a page without a charset.
    colourBack.setChecked(false);
    ASSERT_TRUE(h.WriteTextPreviewPage(path, &bold, &italic, &underline, &direction, &behavior, 10, 4, &delay, &text,
                                       &font, &size, &back, &fore, &colourBack, "/pics/back.jpg", nullptr, 7));
    const std::string plain = ReadFile(path);
    EXPECT_EQ(plain.find("charset=iso"), std::string::npos);
    EXPECT_NE(plain.find("back.jpg"), std::string::npos);

    EXPECT_FALSE(h.WriteTextPreviewPage(dir.path().toStdString() + "/no/such/folder/temp.htm", &bold, &italic,
                                        &underline, &direction, &behavior, 0, 0, &delay, &text, &font, &size, &back,
                                        &fore, &colourBack, "", nullptr, 0));
}

TEST(PreviewHelper, ImagePageGetsForwardSlashesAndTheTransition)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/temp.htm").toStdString();
    CDialogHelper h;
    QLabel a("C:\\pics\\second.bmp"), b("C:\\pics\\first.bmp");
    QCheckBox colour;
    ColorPickerButton picker;
    QComboBox effect, p1, p2, p3;
    h.FillEffectCombo(&effect);
    effect.setCurrentIndex(1); // Iris
    h.FillEffectParam1Combo(&effect, &p1);
    h.FillEffectParam2Combo(&effect, &p2);
    p1.setCurrentIndex(4); // Star
    QLineEdit duration("3");
    h.WriteImagePreviewPage(path, &a, &b, &colour, &picker, &effect, &p1, &p2, &p3, &duration);
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find("C:/pics/first.bmp"), std::string::npos);
    EXPECT_NE(page.find("C:/pics/second.bmp"), std::string::npos);
    EXPECT_EQ(page.find('\\'), std::string::npos);
    EXPECT_NE(page.find("Iris"), std::string::npos);
    EXPECT_NE(page.find("irisStyle=STAR"), std::string::npos);
}

// Strips: the preview shows the strip duration the player's page will have for the stored selection.
TEST(PreviewHelper, ImagePageStripsAsThePlayerWritesThem)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/temp.htm").toStdString();
    CDialogHelper h;
    QLabel a("second.bmp"), b("first.bmp");
    QCheckBox colour;
    ColorPickerButton picker;
    QComboBox effect, p1, p2, p3;
    h.FillEffectCombo(&effect);
    effect.setCurrentIndex(6); // Strips
    h.FillEffectParam1Combo(&effect, &p1);
    h.FillEffectParam2Combo(&effect, &p2);
    p1.setCurrentIndex(2);
    p2.setCurrentIndex(1);
    QLineEdit duration("3");
    h.WriteImagePreviewPage(path, &a, &b, &colour, &picker, &effect, &p1, &p2, &p3, &duration);

    const std::string player = (dir.path() + "/player.htm").toStdString();
    CHtmlPageBuilder page;
    ASSERT_TRUE(page.OpenPage(player, "iso-8859-1"));
    page.SetFirstImage("first.bmp");
    page.SetSecondImage("second.bmp");
    page.SetStrips(2, 1);
    page.WriteImagePage();
    page.ClosePage();
    EXPECT_EQ(ReadFile(path), ReadFile(player));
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
    EXPECT_EQ(view.Scroller().StepsPerPage(), 25);
    EXPECT_EQ(view.Scroller().ScrollModeValue(), 1);

    step.setText("9");
    o1.setChecked(false);
    o2.setChecked(true);
    h.ApplyWebPreview(&step, &loop, &o0, &o1, &o2, &view, "about:blank");
    EXPECT_EQ(view.Scroller().StepsPerPage(), 25);
    EXPECT_EQ(view.Scroller().ScrollModeValue(), 1);
}
