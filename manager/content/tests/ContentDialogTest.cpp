// The content editors' base, Add Content, the Content List and the Text Message and Image editors,
// driven headless against a fresh library.
#include "CDatabaseHelper.h"
#include "CDlgAddContent.h"
#include "CDlgContentList.h"
#include "CDlgImage.h"
#include "CDlgTextMessage.h"
#include "ColorPickerButton.h"
#include "ContentDialogs.h"
#include "ContentEditorTable.h"
#include "DialogRunners.h"
#include "CInternetView.h"
#include "EditorFiles.h"
#include "ModalDialogs.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <type_traits>
#include <utility>

namespace {

// Each test gets a fresh base folder, a scripted prompt that records its questions, a fake clock
// at a fixed time, and the dialog runners. chosenFile is what the replaced file chooser returns,
// and it is empty by default.
struct ContentDialogs : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 2, 1, 9, 0, 0)};
    DialogRunners runners;
    std::string chosenFile;

    void SetUp() override
    {
        // The folder, prompt and clock are made current, the content editors' runners are
        // registered, and the file chooser is swapped for one that returns chosenFile. The filter
        // check means that only picture choosers are expected in these tests.
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        RegisterContentDialogs(runners);
        editorfiles::SetChooser([this](QWidget*, const std::string& filter) {
            EXPECT_EQ(filter.substr(0, 8), "Picture(");
            return chosenFile;
        });
    }
    // The chooser is reset to an empty function so that no later code calls a lambda holding this
    // destroyed fixture.
    void TearDown() override { editorfiles::SetChooser({}); }

    template <typename T>
    static T* C(QWidget* w, const char* id)
    {
        // Looks a control up by its numeric object name. A missing control is reported with its
        // id, and null is returned.
        T* c = modal::Child<T>(w, id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    static void Click(QWidget* w, const char* id) { C<QAbstractButton>(w, id)->click(); }
    static void Type(QWidget* w, const char* id, const QString& text) { C<QLineEdit>(w, id)->setText(text); }
    static void Pick(QWidget* w, const char* id, const QString& text)
    {
        QComboBox* c = C<QComboBox>(w, id);
        const int at = c->findText(text);
        ASSERT_GE(at, 0) << id << " " << text.toStdString();
        c->setCurrentIndex(at);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // it is emitted by hand to run the dialog's pick handlers.
        emit c->activated(at);
    }
    std::string Picture(const std::string& name)
    {
        const std::string path = (base.Path() / name).string();
        // Writes a 16 x 16 red picture into the base folder, in the format that follows the name's
        // extension.
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(QString::fromStdString(path));
        return path;
    }
};

// ---- The base's conventions ----

TEST_F(ContentDialogs, EnterMovesTheFocusAndNeverClosesAnEditor)
{
    CDlgTextMessage dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QLineEdit* name = C<QLineEdit>(&dlg, "1010");
    name->setFocus();
    ASSERT_TRUE(name->hasFocus());
    // Enter leaves both the line edit and the multi-line text without closing the dialog and
    // without asking any question.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(name->hasFocus());
    EXPECT_TRUE(dlg.isVisible());
    // In the multi-line text too: Enter is Tab, no line break.
    QPlainTextEdit* text = C<QPlainTextEdit>(&dlg, "1060");
    text->setFocus();
    QTest::keyClicks(text, "Hello");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(text->toPlainText(), "Hello");
    EXPECT_FALSE(text->hasFocus());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(prompt.AskedList().empty());
}

TEST_F(ContentDialogs, ANewEditorStartsWithItsDefaults)
{
    CDlgTextMessage text;
    // New editors start as new content with their own type codes, "1" for text and "0" for image,
    // and with their own default delay and duration.
    EXPECT_EQ(text.m_bNewContent, 1);
    EXPECT_EQ(text.m_strTypeCode, "1");
    EXPECT_EQ(text.m_iDelay, 100);
    EXPECT_EQ(text.m_iDuration, 60);
    EXPECT_EQ(text.m_crFgColor, (Rgb{255, 255, 255}));
    CDlgImage image;
    EXPECT_EQ(image.m_strTypeCode, "0");
    EXPECT_EQ(image.m_iDelay, 4);
    EXPECT_EQ(image.m_bAutoCycle, 0);
    image.Initialise();
    // A fresh image editor starts on the colour background: the colour button 1019 is on, the
    // picture Browse 1017 is off, and all four parameter labels are empty.
    EXPECT_TRUE(C<QRadioButton>(&image, "1015")->isChecked());
    EXPECT_TRUE(C<QWidget>(&image, "1019")->isEnabled());
    EXPECT_FALSE(C<QWidget>(&image, "1017")->isEnabled());
    EXPECT_EQ(image.VisibleParameterLabels(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(C<QSpinBox>(&image, "1024")->value(), 60);
    // The name field takes what the table stores.
    EXPECT_EQ(C<QLineEdit>(&image, "1010")->maxLength(), 50);
    EXPECT_EQ(C<QLineEdit>(&image, "1011")->maxLength(), 80);
}

// ---- Text Message ----

TEST_F(ContentDialogs, TextMessageSavesAndReloadsEveryField)
{
    const std::string picture = Picture("back.png");
    CDlgTextMessage dlg;
    dlg.Initialise();
    Type(&dlg, "1010", "Greeting");
    Type(&dlg, "1011", "At the door");
    C<QPlainTextEdit>(&dlg, "1060")->setPlainText("Welcome to the show");
    // Choosing the picture background enables its Browse, whose chooser returns chosenFile and
    // shows the path in label 1016.
    C<QRadioButton>(&dlg, "1014")->click();
    EXPECT_TRUE(C<QWidget>(&dlg, "1017")->isEnabled());
    chosenFile = picture;
    Click(&dlg, "1017");
    EXPECT_EQ(C<QLabel>(&dlg, "1016")->text().toStdString(), picture);
    C<ColorPickerButton>(&dlg, "1019")->SetColor(QColor(10, 20, 30));
    C<ColorPickerButton>(&dlg, "1053")->SetColor(QColor(200, 100, 0));
    Pick(&dlg, "1054", "Courier New");
    Pick(&dlg, "1055", "72");
    C<QPushButton>(&dlg, "1062")->setChecked(true);
    C<QPushButton>(&dlg, "1064")->setChecked(true);
    Pick(&dlg, "1057", "Stay");
    Pick(&dlg, "1032", "Style 2");
    Pick(&dlg, "1031", "Up");
    C<QSpinBox>(&dlg, "1069")->setValue(12);
    C<QSpinBox>(&dlg, "1067")->setValue(34);
    C<QSpinBox>(&dlg, "1068")->setValue(7);
    C<QSpinBox>(&dlg, "1024")->setValue(90);
    modal::Grab(&dlg, "text_editor");
    // OK saves and closes without a question because the name is new.
    Click(&dlg, "1112");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();

    TextContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadTextContent("Greeting", stored));
    TextContent expected;
    expected.name = "Greeting";
    expected.desc = "At the door";
    expected.text = "Welcome to the show";
    expected.fontName = "Courier New";
    expected.fontSize = "72";
    expected.bold = true;
    expected.underline = true;
    expected.selectBgColor = false;
    expected.selectBgPic = true;
    // The picks become stored numbers: Style 2 gives fadeEdge 2, Up gives direction 3 and Stay
    // gives behaviour 1. Spin boxes 1069, 1067 and 1068 give left, top and speed, and delay keeps
    // its default of 100.
    expected.fadeEdge = 2;
    expected.direction = 3;
    expected.left_px = 12;
    expected.top_px = 34;
    expected.scrollSpeed = 7;
    expected.bgPic = picture;
    expected.bgColor = {10, 20, 30};
    expected.fgColor = {200, 100, 0};
    expected.delay = 100;
    expected.duration_s = 90;
    expected.behaviour = 1;
    EXPECT_EQ(stored, expected);
    // Underline wins over bold in the preview's style code.
    EXPECT_EQ(dlg.LastPreview().fontStyle, 4);
    EXPECT_EQ(dlg.LastPreview().picture, picture);

    // The edit dispatch reopens it: the fields come back and the preview runs at once.
    bool opened = false;
    modal::OnNext([&](QWidget* w) {
        opened = true;
        auto* again = qobject_cast<CDlgTextMessage*>(w);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->PreviewCount(), 1);
        EXPECT_EQ(C<QLineEdit>(w, "1010")->text(), "Greeting");
        EXPECT_EQ(C<QComboBox>(w, "1054")->currentText(), "Courier New");
        EXPECT_EQ(C<QComboBox>(w, "1057")->currentIndex(), 1);
        EXPECT_TRUE(C<QWidget>(w, "1017")->isEnabled());
        EXPECT_EQ(again->Item(), stored);
        // Saving under an existing name asks whether to overwrite, so Yes is queued before OK.
        prompt.Queue(PromptAnswer::Yes);
        Click(w, "1112"); // saves again over the same row
    });
    // The runner gets the item's name and type code "1" and reports Ok after the editor's OK.
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::TextMessage)("Greeting", "1"), DialogResult::Ok);
    EXPECT_TRUE(opened);
    TextContent again;
    CDatabaseHelper().LoadTextContent("Greeting", again);
    EXPECT_EQ(again, stored);
}

TEST_F(ContentDialogs, TextMessageRefusesWithTheMessagesTable)
{
    // Each case is refused by OK and again by Apply. The prompt is cleared per case, so each
    // dialog asks exactly two questions.
    struct Case {
        const char* name;
        const char* text;
        bool picture;
        std::string message;
    } cases[] = {
        {"", "Hello", false, "Please input Content Name."},
        {"Name", "", false, "Please input the text"},
        {"Name", "Hello", true, "Please input background image file!"},
    };
    for (const Case& c : cases) {
        prompt.Clear();
        CDlgTextMessage dlg;
        dlg.Initialise();
        Type(&dlg, "1010", c.name);
        C<QPlainTextEdit>(&dlg, "1060")->setPlainText(c.text);
        if (c.picture)
            C<QRadioButton>(&dlg, "1014")->click();
        Click(&dlg, "1112");
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.message;
        EXPECT_EQ(prompt.LastText(), c.message);
        Click(&dlg, "1027"); // Apply checks the same way
        EXPECT_EQ(prompt.AskedList().size(), 2u);
    }
    CDlgTextMessage empty;
    empty.Initialise();
    prompt.Clear();
    // Preview refuses empty text in the same way, no preview is made, and nothing is stored under
    // "Name".
    Click(&empty, "1051");
    EXPECT_EQ(prompt.LastText(), "Please input the text");
    EXPECT_EQ(empty.PreviewCount(), 0);
    TextContent none;
    EXPECT_FALSE(CDatabaseHelper().LoadTextContent("Name", none));
}

TEST_F(ContentDialogs, TextMessageApplyStaysOpenAndDecliningKeepsTheRow)
{
    CDlgTextMessage first;
    first.Initialise();
    Type(&first, "1010", "Notice");
    C<QPlainTextEdit>(&first, "1060")->setPlainText("First");
    // Apply saves the row without closing, so the result stays not accepted.
    Click(&first, "1027");
    EXPECT_NE(first.result(), QDialog::Accepted);
    // The temporary page of the HTML previews goes with each save.
    std::ofstream(base.Path() / "temp.htm") << "x";
    CDlgTextMessage second;
    second.Initialise();
    Type(&second, "1010", "Notice");
    C<QPlainTextEdit>(&second, "1060")->setPlainText("Second");
    // The second editor reuses the name, and No declines the overwrite. OK still closes, and the
    // row keeps "First".
    prompt.Queue(PromptAnswer::No);
    Click(&second, "1112");
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    EXPECT_EQ(second.result(), QDialog::Accepted); // OK closes also after No
    EXPECT_FALSE(std::filesystem::exists(base.Path() / "temp.htm"));
    TextContent stored;
    CDatabaseHelper().LoadTextContent("Notice", stored);
    EXPECT_EQ(stored.text, "First");
}

// ---- Image ----

TEST_F(ContentDialogs, ImageSavesAndReloadsEveryField)
{
    const std::string fg = Picture("front.png");
    const std::string bg = Picture("back.jpg");
    CDlgImage dlg;
    dlg.Initialise();
    Type(&dlg, "1010", "Poster");
    Type(&dlg, "1011", "Spring poster");
    chosenFile = fg;
    // The foreground comes from Browse 1005 and the background picture from 1017. Choosing the
    // picture background turns the colour button 1019 off.
    Click(&dlg, "1005");
    C<QRadioButton>(&dlg, "1014")->click();
    EXPECT_TRUE(C<QWidget>(&dlg, "1017")->isEnabled());
    EXPECT_FALSE(C<QWidget>(&dlg, "1019")->isEnabled());
    chosenFile = bg;
    Click(&dlg, "1017");
    Pick(&dlg, "1020", "CheckerBoard");
    EXPECT_EQ(dlg.VisibleParameterLabels(),
              (std::vector<std::string>{"SquaresX", "SquaresY", "Duration", "Direction"}));
    // CheckerBoard shows four parameter lists. Their stored values are list indexes, not texts:
    // the expected row below stores 2 for "8" and 3 for "12".
    Pick(&dlg, "1030", "8");
    Pick(&dlg, "1031", "12");
    Pick(&dlg, "1033", "3");
    Pick(&dlg, "1032", "Left");
    C<QSpinBox>(&dlg, "1024")->setValue(25);
    // Preview writes the transition page into the base folder and shows it in the web view.
    Click(&dlg, "1051");
    {
        std::ifstream page(base.Path() / "temp.htm");
        const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find("front.png"), std::string::npos);
        EXPECT_NE(html.find("back.jpg"), std::string::npos);
        EXPECT_NE(html.find("Checkerboard(squaresX=8,squaresY=12,direction=Left,duration=3"), std::string::npos)
            << html;
    }
    ASSERT_NE(dlg.PreviewView(), nullptr);
    EXPECT_FALSE(dlg.PreviewView()->isEnabled());
    modal::Grab(&dlg, "image_editor");
    Click(&dlg, "1112");
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << prompt.LastText();
    // The page written by Preview is removed on OK.
    EXPECT_FALSE(std::filesystem::exists(base.Path() / "temp.htm")); // gone with the window

    ImageContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadImageContent("Poster", stored));
    ImageContent expected;
    expected.name = "Poster";
    expected.desc = "Spring poster";
    expected.effect = 3;
    expected.effectParam1 = 2;
    expected.effectParam2 = 3;
    expected.effectParam3 = 2; // the direction list
    expected.delay = 2;        // the CheckerBoard duration list
    expected.fgPic = fg;
    expected.bgPic = bg;
    expected.selectBgColor = false;
    expected.selectBgPic = true;
    expected.duration_s = 25;
    expected.repeat = false;
    EXPECT_EQ(stored, expected);

    modal::OnNext([&](QWidget* w) {
        auto* again = qobject_cast<CDlgImage*>(w);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(C<QComboBox>(w, "1020")->currentText(), "CheckerBoard");
        EXPECT_EQ(C<QComboBox>(w, "1030")->currentText(), "8");
        EXPECT_EQ(C<QComboBox>(w, "1033")->currentText(), "3");
        EXPECT_EQ(C<QComboBox>(w, "1032")->currentText(), "Left");
        EXPECT_EQ(C<QLabel>(w, "1013")->text().toStdString(), fg);
        EXPECT_EQ(again->Item(), stored);
        // Cancel in the reopened editor makes the runner report Cancel.
        Click(w, "2");
    });
    EXPECT_EQ(runners.contentEditors.at(ContentEditor::Image)("Poster", "0"), DialogResult::Cancel);
}

TEST_F(ContentDialogs, ImageEffectsShowTheirParameterPairs)
{
    CDlgImage dlg;
    dlg.Initialise();
    struct Case {
        const char* effect;
        std::vector<std::string> labels;
        int firstCount;
    } cases[] = {
        {"Iris", {"Iris Style", "Motion", "", ""}, 5},  {"Blinds", {"Barn", "Direction", "", ""}, 4},
        {"RandomBars", {"Orientation", "", "", ""}, 2}, {"Strips", {"Duration", "Motion", "", ""}, 5},
        {"RandomDissolve", {"", "", "", ""}, 0},        {"Barn", {"Orientation", "Motion", "", ""}, 2},
    };
    // Each effect change refills list 1030 and selects its first entry, or index -1 when the list
    // is empty. For example, Iris has 5 entries and RandomDissolve has none.
    for (const Case& c : cases) {
        Pick(&dlg, "1020", c.effect);
        EXPECT_EQ(dlg.VisibleParameterLabels(), c.labels) << c.effect;
        EXPECT_EQ(C<QComboBox>(&dlg, "1030")->count(), c.firstCount) << c.effect;
        EXPECT_EQ(C<QComboBox>(&dlg, "1030")->currentIndex(), c.firstCount ? 0 : -1) << c.effect;
    }
    // A stored Iris item with style "Star" and motion "In" opens with them selected.
    ImageContent iris;
    iris.name = "Iris";
    iris.effect = 1;
    iris.effectParam1 = 4;
    iris.effectParam2 = 1;
    iris.fgPic = "/x.png";
    CDlgImage stored;
    stored.SetItem(iris);
    // m_bNewContent is cleared before Initialise, so the controls are filled from the set item and
    // not from the defaults.
    stored.m_bNewContent = 0;
    stored.Initialise();
    EXPECT_EQ(C<QComboBox>(&stored, "1030")->currentText(), "Star");
    EXPECT_EQ(C<QComboBox>(&stored, "1031")->currentText(), "In");
}

TEST_F(ContentDialogs, ImageRefusesWithTheMessagesTableAndDropsItsPage)
{
    // The cases show the order of the checks: a missing foreground is reported before a missing
    // name, and the background picture comes after both.
    struct Case {
        const char* name;
        bool foreground;
        bool pictureBackground;
        std::string message;
    } cases[] = {
        {"Name", false, false, "Please input the foreground picture file."},
        {"", true, false, "Please input Content Name."},
        {"Name", true, true, "Please input background image file!"},
    };
    const std::string fg = Picture("f.png");
    for (const Case& c : cases) {
        prompt.Clear();
        CDlgImage dlg;
        dlg.Initialise();
        Type(&dlg, "1010", c.name);
        if (c.foreground) {
            chosenFile = fg;
            Click(&dlg, "1005");
        }
        if (c.pictureBackground)
            C<QRadioButton>(&dlg, "1014")->click();
        Click(&dlg, "1112");
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(prompt.LastText(), c.message);
    }
    {
        prompt.Clear();
        CDlgImage dlg;
        dlg.Initialise();
        Click(&dlg, "1051");
        EXPECT_EQ(prompt.LastText(), "Please input the foreground picture file.");
        // Choosing Color after a picture clears the background path.
        C<QRadioButton>(&dlg, "1014")->click();
        chosenFile = fg;
        Click(&dlg, "1017");
        C<QRadioButton>(&dlg, "1015")->click();
        EXPECT_TRUE(C<QLabel>(&dlg, "1016")->text().isEmpty());
        // A page written by hand is also removed when the editor is cancelled.
        std::ofstream(base.Path() / "temp.htm") << "x";
        Click(&dlg, "2");
    }
    EXPECT_FALSE(std::filesystem::exists(base.Path() / "temp.htm")); // also after Cancel
}

// ---- Add Content ----

TEST_F(ContentDialogs, AddContentListsTypesByNameAndOpensTheChosenEditor)
{
    CDlgAddContent add;
    add.Initialise();
    QComboBox* types = add.TypeList();
    // Twelve types are listed by name, from Digital Clock to Windows PowerPoint Show. Each type is
    // enabled exactly when contenteditors::ForCode has an editor for its code, and all twelve are
    // expected to be enabled.
    ASSERT_EQ(types->count(), 12);
    EXPECT_EQ(types->itemText(0), "Digital Clock");
    EXPECT_EQ(types->itemText(11), "Windows PowerPoint Show");
    auto* model = qobject_cast<QStandardItemModel*>(types->model());
    std::vector<std::string> enabled;
    for (int i = 0; i < types->count(); ++i)
        if (model->item(i)->isEnabled())
            enabled.push_back(types->itemText(i).toStdString());
    // The types whose editor this build has are offered, the others show disabled.
    for (int i = 0; i < types->count(); ++i)
        EXPECT_EQ(model->item(i)->isEnabled(),
                  contenteditors::ForCode(types->itemData(i).toString().toStdString()) != nullptr)
            << types->itemText(i).toStdString();
    for (const char* name : {"Digital Clock", "DVD", "Flash", "Image", "Power Point", "RSS Feeder", "RSS Text", "Text",
                             "TV Capture", "Video", "Web Page", "Windows PowerPoint Show"})
        EXPECT_NE(std::find(enabled.begin(), enabled.end(), name), enabled.end()) << name;
    EXPECT_EQ(types->currentText(), "Digital Clock"); // the first enabled type in the list
    modal::Grab(&add, "add_content");

    Type(&add, "1011", "kept");
    Pick(&add, "1012", "Text");
    // OK without a name asks for one and keeps the typed description and the chosen type.
    add.OnOK();
    EXPECT_EQ(prompt.LastText(), "Please input content name");
    EXPECT_EQ(C<QLineEdit>(&add, "1011")->text(), "kept");
    EXPECT_EQ(types->currentText(), "Text");

    Type(&add, "1010", "Hello item");
    bool opened = false;
    // With a name, OK opens the chosen editor modally and hands over the name and the description.
    modal::OnNext([&](QWidget* w) {
        opened = true;
        ASSERT_NE(qobject_cast<CDlgTextMessage*>(w), nullptr);
        EXPECT_EQ(C<QLineEdit>(w, "1010")->text(), "Hello item");
        EXPECT_EQ(C<QLineEdit>(w, "1011")->text(), "kept");
        Click(w, "2"); // cancelling the editor still closes Add Content with OK
    });
    add.OnOK();
    EXPECT_TRUE(opened);
    EXPECT_EQ(add.result(), QDialog::Accepted);
}

// ---- Content List ----

TEST_F(ContentDialogs, ContentListPicksRowsInListOrder)
{
    CDlgContentList list;
    // Pick mode shows the pick button 1038 and hides column 5, the type code, at width 0.
    list.m_bPickMode = 1;
    list.Initialise();
    list.show();
    StripedListCtrl* rows = list.List();
    ASSERT_GE(rows->RowCount(), 3);
    EXPECT_TRUE(C<QPushButton>(&list, "1038")->isVisible());
    EXPECT_EQ(rows->columnWidth(5), 0);
    modal::Grab(&list, "content_list");
    // Row 2 is selected before row 0, yet the picks come back in list order: row 0 first, then row
    // 2.
    rows->clearSelection();
    rows->SelectRow(2);
    rows->SelectRow(0);
    list.OnOkButton();
    ASSERT_EQ(list.result(), QDialog::Accepted);
    ASSERT_EQ(list.m_arrPicked.GetSize(), 2);
    EXPECT_EQ(list.m_arrPicked[0].strContentName, rows->ItemText(0, 0));
    EXPECT_EQ(list.m_arrPicked[1].strContentName, rows->ItemText(2, 0));
    // Each pick carries the row's name, its duration (column 2 read as a number) and its type code
    // (column 5).
    EXPECT_EQ(list.m_arrPicked[0].iDuration, std::atoi(rows->ItemText(0, 2).c_str()));
    EXPECT_EQ(list.m_arrPicked[0].strTypeCode, rows->ItemText(0, 5));
    EXPECT_EQ(list.m_strSelName, rows->ItemText(0, 0)); // the marked row
}

TEST_F(ContentDialogs, ContentListSortsByHeaderAndHandsTheSortBack)
{
    CDlgContentList list;
    list.m_bPickMode = 1;
    list.m_nSortColumn = 0;
    list.m_bSortAscending = 1;
    list.Initialise();
    StripedListCtrl* rows = list.List();
    EXPECT_LE(rows->ItemText(0, 0), rows->ItemText(1, 0));
    // Clicking the sorted column reverses the order, and clicking another column sorts by it
    // ascending.
    emit rows->header()->sectionClicked(0);
    EXPECT_EQ(list.m_bSortAscending, 0);
    EXPECT_GE(rows->ItemText(0, 0), rows->ItemText(1, 0));
    emit rows->header()->sectionClicked(2);
    EXPECT_EQ(list.m_nSortColumn, 2);
    EXPECT_EQ(list.m_bSortAscending, 1);
}

TEST_F(ContentDialogs, ContentListNeedsAMarkedRowAndEditsByTypeCode)
{
    CDlgContentList list;
    list.Initialise();
    list.show();
    StripedListCtrl* rows = list.List();
    rows->clearSelection();
    // Without a marked row, both OK and Edit refuse with a question, two questions in all.
    list.OnOK();
    EXPECT_EQ(prompt.LastText(), "Please select content first!");
    list.OnEdit();
    EXPECT_EQ(prompt.AskedList().size(), 2u);

    // A clock row opens the Digital Clock editor on its row; Cancel leaves the list as it was.
    int clock = -1, text = -1;
    // Column 5 holds the type code: "4" for a clock row and "1" for a text row.
    for (int r = 0; r < rows->RowCount(); ++r) {
        if (rows->ItemText(r, 5) == "4")
            clock = r;
        if (rows->ItemText(r, 5) == "1")
            text = r;
    }
    ASSERT_GE(clock, 0);
    ASSERT_GE(text, 0);
    rows->SelectRow(clock);
    const std::string clockName = rows->ItemText(clock, 0);
    bool clockOpened = false;
    modal::OnNext([&](QWidget* w) {
        clockOpened = true;
        EXPECT_EQ(w->objectName(), "CDlgDigitalClock");
        EXPECT_EQ(C<QLineEdit>(w, "1010")->text().toStdString(), clockName);
        Click(w, "2");
    });
    list.OnEdit();
    EXPECT_TRUE(clockOpened);
    // After Cancel no modal dialog is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A text row opens the Text editor loaded with the row; after OK the row is selected again.
    rows->clearSelection();
    rows->SelectRow(text);
    const std::string name = rows->ItemText(text, 0);
    modal::OnNext([&](QWidget* w) {
        EXPECT_EQ(C<QLineEdit>(w, "1010")->text().toStdString(), name);
        Type(w, "1011", "Edited");
        prompt.Queue(PromptAnswer::Yes);
        Click(w, "1112");
    });
    // A double click edits in the same way as Edit, and Yes answers the overwrite question that
    // saving under the unchanged name brings.
    emit rows->RowDoubleClicked(text);
    const int mark = rows->SelectionMark();
    ASSERT_GE(mark, 0);
    EXPECT_EQ(rows->ItemText(mark, 0), name);
    EXPECT_EQ(rows->ItemText(mark, 1), "Edited");
    EXPECT_EQ(mark, 0); // saved last: first in the list
}

TEST_F(ContentDialogs, DeletingSelectedRowsVisitsEachRowOnce)
{
    // A row that cannot be deleted (no name) stays without holding the others up.
    {
        // This row is added straight to the content table without a name, so it cannot be deleted
        // and must survive the Select All delete.
        ado::Connection c(base.Database("content.dcm").string());
        ado::Recordset rs(c, "content");
        rs.AddNew();
        rs.SetValue("strTypeCode", "1");
        rs.SetValue("strDesc", "nameless");
        rs.SetValue("dtModified", DateTime::FromParts(2027, 1, 1));
        rs.Update();
    }
    CDlgContentList list;
    list.Initialise();
    StripedListCtrl* rows = list.List();
    const int before = rows->RowCount();
    ASSERT_GE(before, 3);
    list.OnSelectAll();
    // No declines the delete, and every row stays.
    prompt.Queue(PromptAnswer::No);
    list.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete these contents?");
    EXPECT_EQ(rows->RowCount(), before);
    list.OnSelectAll();
    prompt.Queue(PromptAnswer::Yes);
    list.OnDelete();
    // Yes removes every named row, and only the nameless one is left.
    ASSERT_EQ(rows->RowCount(), 1);
    EXPECT_EQ(rows->ItemText(0, 1), "nameless");
    // Deleted items leave the sequences too.
    EXPECT_TRUE(CDatabaseHelper().LoadSequenceItemsForSchedule("Reception Loop").empty());
    rows->SelectRow(0);
    prompt.Queue(PromptAnswer::Yes);
    list.OnDelete();
    // The question's wording follows the number of selected rows: "these contents" for many and
    // "one content" for one.
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete one content?");
}

TEST_F(ContentDialogs, TheContentPickerRunnerReturnsTheMarkedRow)
{
    modal::OnNext([&](QWidget* w) {
        auto* list = qobject_cast<CDlgContentList*>(w);
        ASSERT_NE(list, nullptr);
        list->List()->clearSelection();
        list->List()->SelectRow(1);
        QTest::keyClick(w, Qt::Key_Return); // Enter closes through OK with the marked row
    });
    const auto picked = runners.pickContent();
    ASSERT_TRUE(picked.has_value());
    EXPECT_FALSE(picked->name.empty());
    EXPECT_FALSE(picked->typeCode.empty());
}

} // namespace

// The content editors that share the item editors' controls, opened on a stored item and closed with OK
// with nothing touched, store it exactly as it was: positions of 0 and beyond the arrows, a speed and a
// delay of 0, list indexes the lists lack, a face this computer lacks, a size the list lacks, a count
// and a duration beyond the arrows.
TEST_F(ContentDialogs, OkWithoutAChangeKeepsEveryStoredValue)
{
    // Opens an editor through its runner on a stored name and clicks OK, queuing Yes for the
    // overwrite question that saving under the same name brings.
    const auto okOn = [&](ContentEditor editor, const std::string& name, const char* code) {
        modal::OnNext([&](QWidget* w) {
            prompt.Queue(PromptAnswer::Yes); // the same name is saved over
            Click(w, "1112");
        });
        EXPECT_EQ(runners.contentEditors.at(editor)(name, code), DialogResult::Ok) << name << ": " << prompt.LastText();
    };
    // The item stored, opened and closed with OK: it reads back as it did before.
    const auto okKeeps = [&](const auto& item, auto save, auto load, ContentEditor editor, const char* code) {
        // decay_t removes const and the reference from item's type, giving two fresh rows of the
        // same kind.
        std::decay_t<decltype(item)> before, after;
        ASSERT_TRUE((CDatabaseHelper().*save)(item));
        ASSERT_TRUE((CDatabaseHelper().*load)(item.name, before));
        okOn(editor, item.name, code);
        ASSERT_TRUE((CDatabaseHelper().*load)(item.name, after));
        EXPECT_EQ(after, before);
    };

    TextContent text;
    text.name = "Edge Text";
    text.text = "Hello";
    text.fontName = "Face This Computer Lacks";
    text.fontSize = "13";
    text.fadeEdge = 9;
    text.direction = 9;
    text.behaviour = 5;
    text.left_px = 0;
    text.top_px = 2500;
    text.scrollSpeed = 0;
    text.delay = 0;
    text.duration_s = 12000;
    okKeeps(text, &CDatabaseHelper::SaveTextContent, &CDatabaseHelper::LoadTextContent, ContentEditor::TextMessage,
            "1");

    ClockContent clock;
    clock.name = "Edge Clock";
    clock.fontName = "Face This Computer Lacks";
    clock.fontSize = "13";
    clock.leftPercent = 0;
    clock.topPercent = 150;
    clock.duration_s = 0;
    okKeeps(clock, &CDatabaseHelper::SaveClockContent, &CDatabaseHelper::LoadClockContent, ContentEditor::DigitalClock,
            "4");

    RssTextContent feed;
    feed.name = "Edge Feed";
    feed.feedAddress = "http://127.0.0.1:9/feed.xml";
    feed.itemCount = 500;
    feed.fontName = "Face This Computer Lacks";
    feed.fontSize = "13";
    feed.fadeEdge = 9;
    feed.direction = 9;
    feed.left_px = 0;
    feed.top_px = 0;
    feed.scrollSpeed = 0;
    feed.delay = 0;
    okKeeps(feed, &CDatabaseHelper::SaveRssTextContent, &CDatabaseHelper::LoadRssTextContent, ContentEditor::RssText,
            "9");

    // Emptied title affixes stay empty (stored as NULL), however often the item is opened and saved.
    RssTextContent bare = feed;
    bare.name = "Bare Feed";
    bare.titlePrefix.clear();
    bare.titleSuffix.clear();
    okKeeps(bare, &CDatabaseHelper::SaveRssTextContent, &CDatabaseHelper::LoadRssTextContent, ContentEditor::RssText,
            "9");
    // A second round on the bare feed checks that the affixes stay empty after being opened and
    // saved twice.
    okOn(ContentEditor::RssText, bare.name, "9");
    RssTextContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadRssTextContent(bare.name, stored));
    EXPECT_EQ(stored.titlePrefix, "");
    EXPECT_EQ(stored.titleSuffix, "");
}

// ---- What the operator types is what is stored ----

namespace {
// 300 characters that tell their places apart: thirty runs of ten, each begun by its own letter.
QString Long300()
{
    QString s;
    // Run i is the letter 'a' + i % 26 followed by "123456789", ten characters each. Run 25 starts
    // at index 250 with 'z', so the first 255 characters end with "z1234".
    for (int i = 0; i < 30; ++i)
        s += QChar('a' + i % 26) + QStringLiteral("123456789");
    return s;
}

void Paste(QWidget* box, const QString& text)
{
    // Puts the text on the clipboard and pastes it with Ctrl+V, as a user's paste would.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
} // namespace

// The text item's message box holds the 255 characters its column stores: typing stops there, a longer
// paste shows cut at once (the end of what came in goes, the text around it stays), and OK stores what
// the box shows without a word to add.
TEST_F(ContentDialogs, TheMessageBoxHoldsWhatTheRowStoresTypedOrPasted)
{
    const QString text = Long300();
    CDlgTextMessage dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    Type(&dlg, "1010", "Banner");
    QPlainTextEdit* box = C<QPlainTextEdit>(&dlg, "1060");
    box->setFocus();

    // Typing all 300 characters leaves only the first 255.
    QTest::keyClicks(box, text);
    EXPECT_EQ(box->toPlainText(), text.left(255));

    box->clear();
    Paste(box, text);
    EXPECT_EQ(box->toPlainText(), text.left(255)) << "seen at once, before any other event";

    // Pasted into the middle of a text: the text's own end stays, the paste is what gives way.
    box->setPlainText(QStringLiteral("Start ") + QString(200, 'x') + QStringLiteral(" End"));
    QTextCursor at = box->textCursor();
    at.setPosition(6);
    box->setTextCursor(at);
    Paste(box, text);
    const QString shown = box->toPlainText();
    EXPECT_EQ(shown.size(), 255);
    EXPECT_EQ(shown.left(6 + 45), QStringLiteral("Start ") + text.left(45));
    EXPECT_TRUE(shown.endsWith(QString(200, 'x') + QStringLiteral(" End"))) << shown.toStdString();

    prompt.Clear();
    // OK stores the 255 characters shown, without asking anything.
    Click(&dlg, "1112");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    TextContent stored;
    ASSERT_TRUE(CDatabaseHelper().LoadTextContent("Banner", stored));
    EXPECT_EQ(stored.text, shown.toStdString());
}

// One OK, one save. A double click on OK of a new picture item saves it once and asks nothing (the second
// click finds the editor closed); a click on OK while the save's overwrite question is open does nothing.
TEST_F(ContentDialogs, OkClickedTwiceFastSavesOnce)
{
    const std::string fg = Picture("front.png");
    // This is the number of content rows before the saves; each part of the test expects exactly
    // one more.
    const size_t before = CDatabaseHelper().LoadContentList().size();
    {
        CDlgImage dlg;
        dlg.Initialise();
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        Type(&dlg, "1010", "Poster");
        chosenFile = fg;
        Click(&dlg, "1005");
        prompt.Clear();
        // A double click as the window system brings it: press, release, press (the double click),
        // release; the second click finds the editor closed.
        QPushButton* ok = C<QPushButton>(&dlg, "1112");
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::mouseDClick(ok, Qt::LeftButton);
        QTest::mouseRelease(ok, Qt::LeftButton);
        // The editor is accepted without a question, and below there is exactly one more row: the
        // click after closing saved nothing.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    }
    EXPECT_EQ(CDatabaseHelper().LoadContentList().size(), before + 1);

    // The name exists now: OK asks before overwriting, and a second OK meanwhile changes nothing.
    struct ClickingPrompt : Prompt {
        std::function<void()> whileAsked;
        std::vector<std::string> asked;
        PromptAnswer Show(const std::string& text, PromptButtons, PromptIcon, const std::string&) override
        {
            asked.push_back(text);
            if (auto act = std::exchange(whileAsked, {}))
                act();
            return PromptAnswer::Yes;
        }
    } clicking;
    // The clicking prompt is made current before the second editor is built.
    DataContext::SetCurrent(DataContext{base.Str(), &clicking, &clock});
    CDlgImage again;
    again.Initialise();
    Type(&again, "1010", "Poster");
    // chosenFile still holds the picture from the first part, so Browse picks it again.
    Click(&again, "1005");
    QPushButton* ok = C<QPushButton>(&again, "1112");
    // OK is clicked again while the overwrite question is open, and the test expects a single
    // question and no extra row.
    clicking.whileAsked = [ok] { ok->click(); };
    ok->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(clicking.asked,
              (std::vector<std::string>{"Record already exist, do you want to overwrite the existing record?"}));
    EXPECT_EQ(CDatabaseHelper().LoadContentList().size(), before + 1);
}
