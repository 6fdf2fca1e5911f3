// The "Create Power Point" wizard driven headless against a library that records its calls: the
// checks on Next, the buttons each step offers, pages rebuilt on a change of mode, the pages' edits,
// and what Finish hands to the library and under which name it saves.
#include "CDlgCreateNewPPTX.h"
#include "ColorPickerButton.h"
#include "DataContext.h"
#include "DialogRunners.h"
#include "EditorFiles.h"
#include "ModalDialogs.h"
#include "PptxWizardDialogs.h"
#include "Prompt.h"
#include "RecordingLibrary.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Each test gets a recording library and a scripted prompt. The open-file chooser is fed from the
// openFiles queue and the save chooser returns savePath. The wizard is shown so that isVisible
// checks mean something.
struct PptxWizard : ::testing::Test {
    RecordingLibrary library;
    ScriptedPrompt prompt;
    std::deque<std::string> openFiles;
    std::string savePath = "/out/show";
    std::unique_ptr<CDlgCreateNewPPTX> wizard;

    void SetUp() override
    {
        // An empty queue answers with an empty string, the same as a chooser that was cancelled.
        editorfiles::SetChooser([this](QWidget*, const std::string&) {
            if (openFiles.empty())
                return std::string();
            std::string f = openFiles.front();
            openFiles.pop_front();
            return f;
        });
        // The save chooser is a static hook capturing this fixture. TearDown clears it so later
        // tests do not call into a destroyed fixture.
        CDlgCreateNewPPTX::SetSaveChooser([this](QWidget*) { return savePath; });
        wizard = std::make_unique<CDlgCreateNewPPTX>(library, prompt);
        wizard->show();
    }
    void TearDown() override
    {
        // The wizard is destroyed before the hooks it may still use are cleared.
        wizard.reset();
        editorfiles::SetChooser({});
        CDlgCreateNewPPTX::SetSaveChooser({});
    }

    template <typename T>
    T* C(const char* id) const
    {
        // The active page's control, or the sheet's button.
        T* c = modal::Child<T>(wizard->ActivePage(), id);
        if (!c)
            c = modal::Child<T>(wizard.get(), id);
        // A missing control is reported as a test failure naming its id.
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    void Click(const char* id) { C<QAbstractButton>(id)->click(); }
    // Next is id "12324" and Back is "12323"; the tests click "12325" to finish.
    void Next() { Click("12324"); }
    void Back() { Click("12323"); }
    // A button counts as offered only when it is both visible and enabled.
    bool Offered(const char* id) { return C<QPushButton>(id)->isVisible() && C<QPushButton>(id)->isEnabled(); }
    QTreeWidget* List() { return C<QTreeWidget>("1069"); }
    // Collects the text of one column from every top-level row of the page's list.
    QStringList Column(int column)
    {
        QStringList cells;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            cells << List()->topLevelItem(i)->text(column);
        return cells;
    }
    void Select(int row) { List()->setCurrentItem(List()->topLevelItem(row)); }
    // The mode boxes are only on the first page. The ASSERT ends just this helper, not the test.
    void ChooseMode(const char* box)
    {
        ASSERT_EQ(wizard->ActiveIndex(), 0);
        Click(box);
    }
    // Types the text into the editor, then clicks the add button "1005".
    void AddTextPage(const QString& text)
    {
        C<QPlainTextEdit>("1028")->setPlainText(text);
        Click("1005");
    }
};

TEST_F(PptxWizard, ImageOnlyPicturesAndDelaysToAPackage)
{
    EXPECT_EQ(wizard->windowTitle(), "Type of Power Point");
    // The ImageOnly box starts checked, so a test that never chooses a mode runs in that mode.
    EXPECT_TRUE(C<QCheckBox>("1047")->isChecked());
    modal::Grab(wizard.get(), "pptxwizard-type");
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Select an Image");
    EXPECT_TRUE(Offered("12324"));
    // No picture yet: Next refuses.
    Next();
    // The refusal is shown through the prompt, and the wizard stays on page 1.
    EXPECT_EQ(prompt.LastText(), "Please Add Image first");
    EXPECT_EQ(wizard->ActiveIndex(), 1);

    openFiles = {"/p/a.jpg", "/p/b.png", "/p/c.bmp"};
    for (int i = 0; i < 3; ++i)
        Click("1005");
    // The list numbers rows from 1, while the state stores page numbers from 0.
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    Select(1);
    // Deleting the selected middle row renumbers the rows after it.
    Click("1033");
    EXPECT_EQ(Column(0), (QStringList{"1", "2"}));
    EXPECT_EQ(Column(1), (QStringList{"/p/a.jpg", "/p/c.bmp"}));

    Next();
    EXPECT_EQ(wizard->windowTitle(), "Adjust Delay Time");
    // In image-only mode the delay page is the last one, so Finish replaces Next.
    EXPECT_TRUE(Offered("12325"));
    EXPECT_FALSE(C<QPushButton>("12324")->isVisible());
    EXPECT_EQ(List()->columnCount(), 3);
    Select(1);
    // A new page starts with a delay of 10.
    EXPECT_EQ(C<QLineEdit>("1028")->text(), "10");
    // Only digits reach the delay; a typed 0 is kept.
    C<QLineEdit>("1028")->selectAll();
    // The letters are refused by the field, so the typed text leaves just "0", which is kept as a
    // real delay rather than being replaced by the default.
    QTest::keyClicks(C<QLineEdit>("1028"), "x0y");
    EXPECT_EQ(C<QLineEdit>("1028")->text(), "0");
    EXPECT_EQ(Column(2), (QStringList{"10", "0"}));
    // The page shown again still has its three columns.
    Back();
    Next();
    // Showing the page again does not add a second set of columns.
    EXPECT_EQ(List()->columnCount(), 3);
    EXPECT_EQ(Column(2), (QStringList{"10", "0"}));

    Click("12325");
    // The save name "/out/show" gets ".pptx" added, and CreatePptx comes after the replayed calls.
    EXPECT_EQ(library.calls, (std::vector<std::string>{
                                 "Reset()",
                                 "AddImage(0, \"/p/a.jpg\")",
                                 "SetSlideDelay(0, 10)",
                                 "AddImage(1, \"/p/c.bmp\")",
                                 "SetSlideDelay(1, 0)",
                                 "CreatePptx(\"/out/show.pptx\")",
                             }));
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // Finish clears the wizard's data.
    EXPECT_TRUE(wizard->State().Empty());
}

TEST_F(PptxWizard, BackLeavesFinishOffered)
{
    ChooseMode("1170");
    Next();
    AddTextPage("hello");
    Next();
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Adjust Delay Time");
    // In text mode the delay page is followed by the background page, so Next is still offered
    // here.
    EXPECT_TRUE(Offered("12324"));
    EXPECT_FALSE(C<QPushButton>("12325")->isVisible());
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Set Background Color");
    EXPECT_TRUE(Offered("12325"));
    // After going back from the last page, Finish stays offered.
    Back();
    EXPECT_EQ(wizard->windowTitle(), "Adjust Delay Time");
    EXPECT_TRUE(Offered("12325"));
}

TEST_F(PptxWizard, ChangingTheModeThrowsThePagesAway)
{
    ChooseMode("1170");
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Text");
    Next();
    // Next refuses to leave the text page while it has no page.
    EXPECT_EQ(prompt.LastText(), "Please Add Page first");
    // An empty text adds nothing.
    AddTextPage("");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    AddTextPage("one");
    AddTextPage("two");
    EXPECT_EQ(wizard->State().PageCount(), 2u);
    // The editor is cleared after each add.
    EXPECT_EQ(C<QPlainTextEdit>("1028")->toPlainText(), "");

    // Back, same mode: the pages stay.
    Back();
    Next();
    EXPECT_EQ(wizard->State().PageCount(), 2u);
    EXPECT_EQ(Column(1), (QStringList{"one", "two"}));
    // Text mode has five pages, against three in image-only mode.
    EXPECT_EQ(wizard->PageCount(), 5);

    // Back, another mode: the pages and their data go.
    Back();
    ChooseMode("1047");
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Select an Image");
    EXPECT_TRUE(wizard->State().Empty());
    // The new mode rebuilds the page set.
    EXPECT_EQ(wizard->PageCount(), 3);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
}

TEST_F(PptxWizard, TextOnlyStylesPositionsAndBackgrounds)
{
    ChooseMode("1170");
    Next();
    // The editor's newline is stored as CR LF: the expected calls below split this page into "a\r"
    // and "b".
    AddTextPage("a\nb");
    AddTextPage("second");
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Text Properties");
    EXPECT_EQ(List()->headerItem()->text(1), "Left");
    EXPECT_EQ(C<QComboBox>("1031")->currentText(), "Arial");
    modal::Grab(wizard.get(), "pptxwizard-text-properties");
    Select(0);
    QLineEdit* left = C<QLineEdit>("1028");
    left->selectAll();
    QTest::keyClicks(left, "2");
    QLineEdit* top = C<QLineEdit>("1032");
    top->selectAll();
    QTest::keyClicks(top, "1");
    Select(1);
    QLineEdit* size = C<QLineEdit>("1045");
    size->selectAll();
    QTest::keyClicks(size, "big");
    // Column 5 holds the size; a size typed as letters reads 0.
    EXPECT_EQ(List()->topLevelItem(1)->text(5), "0");
    size->selectAll();
    QTest::keyClicks(size, "40");
    // After "1029" is clicked, column 6 reads "true", and the page plays with bold 1.
    Click("1029");
    C<ColorPickerButton>("1005")->SetColor(QColor(255, 128, 0));
    EXPECT_EQ(List()->topLevelItem(1)->text(3), "255,128,0");
    EXPECT_EQ(List()->topLevelItem(1)->text(6), "true");
    // Back on row 0, the page's own values return.
    Select(0);
    // Row 0 still shows its default size of 25.
    EXPECT_EQ(C<QLineEdit>("1045")->text(), "25");
    EXPECT_TRUE(C<QRadioButton>("1030")->isChecked());
    Next();
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Set Background Color");
    Select(1);
    // "1173" is the background colour button on the last text page.
    C<ColorPickerButton>("1173")->SetColor(QColor(0, 0, 255));
    EXPECT_EQ(Column(2), (QStringList{"0,0,0", "0,0,255"}));
    modal::Grab(wizard.get(), "pptxwizard-background");

    // The upper-case extension is accepted as it stands, so no ".pptx" is added.
    savePath = "/out/deck.PPTX";
    Click("12325");
    // Page 0 has left 2 and top 1, so its two lines go to rows 1 and 2. Page 1 keeps its size of
    // 40, its colour and its bold flag, and is placed at 0, 0.
    EXPECT_EQ(library.calls, (std::vector<std::string>{
                                 "Reset()",
                                 "AddPptxText(0, \"a\\r\", 2, 1, \"Arial\", 25, 127, 0, 127, 0, 0, 0)",
                                 "AddPptxText(0, \"b\", 2, 2, \"Arial\", 25, 127, 0, 127, 0, 0, 0)",
                                 "SetBgColor(0, 0, 0, 0)",
                                 "SetSlideDelay(0, 10)",
                                 "AddPptxText(1, \"second\", 0, 0, \"Arial\", 40, 255, 128, 0, 1, 0, 0)",
                                 "SetBgColor(1, 0, 0, 255)",
                                 "SetSlideDelay(1, 10)",
                                 "CreatePptx(\"/out/deck.PPTX\")",
                             }));
}

// No mode is chosen, so the default image-only mode is used.
TEST_F(PptxWizard, ACancelledSaveLeavesNothingForTheNextPackage)
{
    openFiles = {"/p/a.jpg", "/p/b.jpg"};
    Next();
    Click("1005");
    Click("1005");
    Next();
    // An empty save path means the save was cancelled. All five calls have been played, but no
    // CreatePptx follows.
    savePath.clear();
    Click("12325");
    EXPECT_EQ(library.calls.size(), 5u);
    EXPECT_EQ(library.calls.back(), "SetSlideDelay(1, 10)");

    // A second run with one page: the library is emptied before it is fed.
    library.calls.clear();
    // A new wizard is built on the same library, which still holds the previous run's slides; the
    // leading Reset clears them.
    wizard = std::make_unique<CDlgCreateNewPPTX>(library, prompt);
    wizard->show();
    openFiles = {"/p/c.jpg"};
    savePath = "/out/one";
    Next();
    Click("1005");
    Next();
    Click("12325");
    EXPECT_EQ(library.calls, (std::vector<std::string>{
                                 "Reset()",
                                 "AddImage(0, \"/p/c.jpg\")",
                                 "SetSlideDelay(0, 10)",
                                 "CreatePptx(\"/out/one.pptx\")",
                             }));
}

TEST_F(PptxWizard, ImageAndTextTitlesAndTextFilePreview)
{
    ChooseMode("1171");
    // The box caption has a trailing space.
    EXPECT_EQ(C<QCheckBox>("1171")->text(), "Image + Text ");
    EXPECT_FALSE(C<QCheckBox>("1047")->isChecked());
    Next();
    // The first Next leaves the type page; the second is refused because there is no picture yet.
    Next();
    EXPECT_EQ(prompt.LastText(), "Please Add Image first");
    openFiles = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    for (int i = 0; i < 3; ++i)
        Click("1005");
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Text Properties");
    // In this mode the title field is shown and the left field is hidden.
    EXPECT_TRUE(C<QLineEdit>("1043")->isVisible());
    EXPECT_FALSE(C<QLineEdit>("1028")->isVisible());
    Select(2);
    C<QLineEdit>("1043")->selectAll();
    QTest::keyClicks(C<QLineEdit>("1043"), "Closing");
    // Untyped titles read "Title:N", with N counted from 1.
    EXPECT_EQ(Column(1), (QStringList{"Title:1", "Title:2", "Closing"}));
    modal::Grab(wizard.get(), "pptxwizard-titles");
    Back();
    Select(0);
    Click("1033");
    Next();
    // Deleting row 0 renumbers the default title, while the typed "Closing" is kept.
    EXPECT_EQ(Column(1), (QStringList{"Title:1", "Closing"}));
}

TEST_F(PptxWizard, TextFilePageShowsThePreviewOfTheLastFileAdded)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    QFile big(dir + "/big.txt");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file is 2000 bytes: 1000 a's, then 1000 b's.
    big.write(QByteArray(1000, 'a') + QByteArray(1000, 'b'));
    big.close();
    QFile small(dir + "/small.txt");
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("short text");
    small.close();

    ChooseMode("1172");
    Next();
    EXPECT_EQ(wizard->windowTitle(), "Text From File");
    openFiles = {(dir + "/big.txt").toStdString(), (dir + "/small.txt").toStdString()};
    Click("1005");
    // The preview stops at 1024 bytes: 1000 a's plus 24 b's.
    EXPECT_EQ(C<QPlainTextEdit>("1028")->toPlainText(), QString(1000, 'a') + QString(24, 'b'));
    Click("1005");
    EXPECT_EQ(C<QPlainTextEdit>("1028")->toPlainText(), "short text");
    // Delete takes the row clicked last (none yet: the first).
    Click("1033");
    // Nothing was clicked, so row 0 (big.txt) was removed.
    EXPECT_EQ(Column(1), (QStringList{dir + "/small.txt"}));
    Next();
    EXPECT_FALSE(C<QLineEdit>("1028")->isVisible());
    Next();
    Next();
    Click("12325");
    // Index 1 is the first call after Reset.
    EXPECT_EQ(library.calls[1],
              "ImportFromText(0, \"" + (dir + "/small.txt").toStdString() + "\", \"Arial\", 25, 127, 0, 127, 0, 0, 0)");
}

} // namespace

namespace {

// The shell's Create Power Point command runs the wizard once this part registers it.
TEST(PptxWizardCommand, RegisteredWizardOpensOnTheTypePage)
{
    ScriptedPrompt prompt;
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The data context is set before the wizard is registered.
    DataContext::SetCurrent(DataContext{base.path().toStdString(), &prompt});
    DialogRunners runners;
    // Before registration the runner is empty.
    EXPECT_FALSE(runners.createPowerPoint);
    RegisterPptxWizard(runners);
    ASSERT_TRUE(runners.createPowerPoint);
    QString caption;
    // The next modal widget records its caption, and clicking its button "2" makes the run return
    // Cancel.
    modal::OnNext([&](QWidget* w) {
        caption = w->windowTitle();
        modal::Child<QPushButton>(w, "2")->click();
    });
    EXPECT_EQ(runners.createPowerPoint(), DialogResult::Cancel);
    EXPECT_EQ(caption, "Type of Power Point");
}

} // namespace
