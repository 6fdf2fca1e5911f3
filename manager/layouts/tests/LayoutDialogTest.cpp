// The zone editor, the screen-area dialog and the Layout List, driven headless.
#include "CDatabaseHelper.h"
#include "CDlgLayout.h"
#include "CDlgLayoutList.h"
#include "CPreviewGrid.h"
#include "LayoutCanvasPainter.h"
#include "ModalDialogs.h"
#include "Recordset.h"
#include "TempBaseFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

namespace {

struct LayoutDialogs : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock;

    void SetUp() override
    {
        DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
        // The tests count the layouts they save themselves: the shipped samples go.
        std::filesystem::remove_all(base.Path() / "database" / "photo");
        std::filesystem::create_directories(base.Path() / "database" / "photo");
        ado::Connection c(base.Database("layout.dcm").string());
        c.Execute("DELETE FROM layoutmst");
    }
    CDatabaseHelper Db() { return CDatabaseHelper(); }
    long LayoutRows()
    {
        ado::Connection c(base.Database("layout.dcm").string());
        return ado::Recordset(c, "layoutmst").RecordCount();
    }
    std::filesystem::path Picture(const std::string& name)
    {
        return base.Path() / "database" / "photo" / (name + ".bmp");
    }

    static QLineEdit* Edit(QWidget* w, const char* id) { return modal::Child<QLineEdit>(w, id); }
    static void Click(QWidget* w, const char* id)
    {
        auto* b = modal::Child<QAbstractButton>(w, id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static std::vector<int> Edges(QWidget* w)
    {
        std::vector<int> v;
        for (const char* id : {"1009", "1010", "1011", "1012"})
            v.push_back(Edit(w, id)->text().toInt());
        return v;
    }
};

TEST_F(LayoutDialogs, DrawTypeSaveAndReopenRoundTrip)
{
    CDlgLayout dlg;
    dlg.m_preset.iScreenWidth = 1024;
    dlg.m_preset.iScreenHeight = 768;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(Edit(&dlg, "1014")->text(), "1024");
    EXPECT_FALSE(Edit(&dlg, "1009")->isEnabled()); // until the first zone

    Click(&dlg, "1005");
    EXPECT_EQ(Edges(&dlg), (std::vector<int>{0, 0, 100, 100}));
    EXPECT_EQ(modal::Child<QLabel>(&dlg, "1008")->text(), "1");
    EXPECT_TRUE(Edit(&dlg, "1009")->isEnabled());
    Click(&dlg, "1005");
    EXPECT_EQ(modal::Child<QLabel>(&dlg, "1008")->text(), "2");

    // Drag the front zone (2) by 100 pixels right and down on the canvas.
    QWidget* canvas = dlg.Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 15));
    QTest::mouseMove(canvas, QPoint(70, 65));
    QTest::mouseMove(canvas, QPoint(120, 115));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(120, 115));
    EXPECT_EQ(dlg.Model().FrontZone()->m_rect, (BlockRect{100, 100, 141, 131}));
    EXPECT_EQ(Edges(&dlg)[0], 241);

    // A click on zone 1 (under nothing now) brings it to the front; a second click marks it.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dlg.Model().FrontZone()->m_strLabel, "1");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dlg.Model().MarkedNumber(), 1);
    // Typed edges take effect through Change.
    Edit(&dlg, "1009")->setText("0");
    Edit(&dlg, "1010")->setText("600");
    Edit(&dlg, "1011")->setText("1024");
    Edit(&dlg, "1012")->setText("768");
    Click(&dlg, "1038");
    QTest::qWait(20);
    dlg.Canvas()->repaint();
    EXPECT_EQ(dlg.Model().ZoneByLabel("1")->m_rect, (BlockRect{0, 187, 424, 240}));
    modal::Child<QCheckBox>(&dlg, "1047")->click(); // zone 1 on top
    modal::Grab(&dlg, "layout_editor");

    Edit(&dlg, "1007")->setText("Lobby");
    Click(&dlg, "1112");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();

    LayoutRecord stored;
    ASSERT_TRUE(Db().LoadLayout("Lobby", stored));
    EXPECT_EQ(stored.strSeq, "0201"); // zone 2 lowest, zone 1 in front
    EXPECT_EQ(stored.iNoOfParition, 2);
    EXPECT_EQ(stored.zones[0], (LayoutZoneEdges{0, 600, 1024, 768}));
    // Dragged, zone 2 keeps the width of 100 pixels it was created with.
    EXPECT_EQ(stored.zones[1], (LayoutZoneEdges{241, 320, 341, 420}));
    EXPECT_EQ(stored.bTopMost[0], 1);
    EXPECT_EQ(stored.bTopMost[1], 0);

    // The picture file is the canvas rendered off screen: the same pixels as the editor's paint code.
    ASSERT_TRUE(std::filesystem::exists(Picture("Lobby")));
    EXPECT_EQ(std::filesystem::file_size(Picture("Lobby")), 305334u);
    QImage picture(QString::fromStdString(Picture("Lobby").string()));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB888),
              layoutcanvas::Render(dlg.Model()).convertToFormat(QImage::Format_RGB888));

    // Reopened, the editor shows the same zones, keeps the name, and saves the same row again.
    CDlgLayout again;
    ASSERT_TRUE(Db().LoadLayout("Lobby", again.m_preset));
    again.Initialise();
    EXPECT_FALSE(Edit(&again, "1007")->isEnabled());
    EXPECT_EQ(again.Model().ZoneCount(), 2);
    EXPECT_EQ(again.Model().FrontZone()->m_strLabel, "1");
    EXPECT_EQ(again.Model().CanvasToScreen(again.Model().ZoneByLabel("2")->m_rect, 2), stored.zones[1]);
    prompt.Queue(PromptAnswer::Yes);
    Click(&again, "1112");
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    LayoutRecord restored;
    Db().LoadLayout("Lobby", restored);
    EXPECT_EQ(restored, stored);
}

// A name as long as the edit allows, in characters of two and three bytes, keeps its row and its picture

// Edges typed into the editor and applied with Change are shown and stored as typed: an edge at the
// screen's width or height is stored there, one past the screen at the screen's edge.
TEST_F(LayoutDialogs, TypedEdgesAreShownAndStoredAsTyped)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> typed, stored;
    } cases[] = {
        {"Corner", 1280, 800, {900, 600, 1280, 800}, {900, 600, 1280, 800}},
        {"Past", 1280, 800, {1000, 500, 2000, 900}, {1000, 500, 1280, 800}},
        {"Whole", 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"Wide", 1366, 768, {683, 384, 1366, 768}, {683, 384, 1366, 768}},
    };
    for (const Case& c : cases) {
        CDlgLayout dlg;
        dlg.m_preset.iScreenWidth = c.w;
        dlg.m_preset.iScreenHeight = c.h;
        dlg.Initialise();
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        Click(&dlg, "1005");
        const char* ids[4] = {"1009", "1010", "1011", "1012"};
        for (int i = 0; i < 4; ++i) {
            Edit(&dlg, ids[i])->clear();
            QTest::keyClicks(Edit(&dlg, ids[i]), QString::number(c.typed[static_cast<size_t>(i)]));
        }
        Click(&dlg, "1038");
        dlg.Canvas()->repaint();
        ASSERT_FALSE(dlg.Model().ChangePending()) << c.name;
        // A further click on the framed zone shows its edges as they will be stored.
        const BlockRect r = dlg.Model().FrontZone()->m_rect;
        QTest::mouseClick(dlg.Canvas(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_EQ(Edges(&dlg), c.stored) << c.name;
        Edit(&dlg, "1007")->setText(QString::fromLatin1(c.name));
        Click(&dlg, "1112");
        LayoutRecord stored;
        ASSERT_TRUE(Db().LoadLayout(c.name, stored)) << c.name;
        EXPECT_EQ((std::vector<int>{stored.zones[0].left, stored.zones[0].top, stored.zones[0].right,
                                    stored.zones[0].bottom}),
                  c.stored)
            << c.name;
    }
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
}
// under one name, so the layout stays in every list.
TEST_F(LayoutDialogs, ALongNonAsciiNameKeepsRowAndPictureTogether)
{
    QString typed;
    for (int i = 0; i < 10; ++i)
        typed += QStringLiteral("\u00C4\u20AC\u00F8"); // Ä € ø: 30 characters, 70 bytes
    ASSERT_EQ(typed.size(), 30);
    const std::string name = typed.toStdString();

    CDlgLayout dlg;
    dlg.m_preset.iScreenWidth = 800;
    dlg.m_preset.iScreenHeight = 600;
    dlg.Initialise();
    Click(&dlg, "1005");
    Edit(&dlg, "1007")->setText(typed);
    Click(&dlg, "1112");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();

    LayoutRecord stored;
    ASSERT_TRUE(Db().LoadLayout(name, stored));
    EXPECT_EQ(stored.strLayoutName, name);
    EXPECT_TRUE(std::filesystem::exists(Picture(name)));

    struct Sink : LayoutThumbnailSink {
        std::vector<std::string> files;
        void SetNextItemData(int) override {}
        int AddFile(const std::string& path, const std::string&, bool) override
        {
            files.push_back(path);
            return 1;
        }
    } sink;
    Db().LoadLayoutList(sink);
    EXPECT_EQ(sink.files, std::vector<std::string>{Picture(name).string()});
}

TEST_F(LayoutDialogs, SaveRefusesWithTheMessagesTable)
{
    struct Case {
        const char* name;
        int zones;
        std::string message;
    } cases[] = {
        {"", 1, "Please input Layout Name!"},
        {"", 0, "Please input Layout Name!"},
        {"Empty", 0, "Please create the zone first!"},
        {"a/b", 1, "A layout name becomes the name of its picture file"},
        {"..", 1, "A layout name becomes the name of its picture file"},
    };
    for (const Case& c : cases) {
        prompt.Clear();
        CDlgLayout dlg;
        dlg.Initialise();
        for (int i = 0; i < c.zones; ++i)
            dlg.OnCreate();
        Edit(&dlg, "1007")->setText(c.name);
        dlg.OnSave();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(prompt.LastText().substr(0, c.message.size()), c.message) << c.name;
    }
    // The name field takes at most 50 characters, so the row and the picture carry the same name.
    CDlgLayout dlg;
    dlg.Initialise();
    Edit(&dlg, "1007")->setText(QString(60, 'x'));
    EXPECT_EQ(Edit(&dlg, "1007")->text().size(), 50);
}

TEST_F(LayoutDialogs, DecliningTheOverwriteClosesWithoutTouchingRowOrPicture)
{
    {
        CDlgLayout first;
        first.Initialise();
        first.OnCreate();
        Edit(&first, "1007")->setText("Keep");
        first.OnSave();
    }
    const auto written = std::filesystem::last_write_time(Picture("Keep"));
    CDlgLayout second;
    second.Initialise();
    second.OnCreate();
    second.OnCreate();
    Edit(&second, "1007")->setText("Keep");
    prompt.Queue(PromptAnswer::No);
    second.OnSave();
    EXPECT_EQ(second.result(), QDialog::Accepted);
    LayoutRecord stored;
    Db().LoadLayout("Keep", stored);
    EXPECT_EQ(stored.iNoOfParition, 1);
    EXPECT_EQ(std::filesystem::last_write_time(Picture("Keep")), written);
}

// One OK, one save. A double click on OK of a new layout saves it once and asks nothing (the second click
// finds the editor closed); a click on OK while the save's overwrite question is open does nothing.
TEST_F(LayoutDialogs, OkClickedTwiceFastSavesOnce)
{
    {
        CDlgLayout dlg;
        dlg.Initialise();
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.OnCreate();
        Edit(&dlg, "1007")->setText("Twice");
        // A double click as the window system brings it: press, release, press (the double click), release.
        auto* ok = modal::Child<QPushButton>(&dlg, "1112");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTest::mouseDClick(ok, Qt::LeftButton);
        QTest::mouseRelease(ok, Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    }
    EXPECT_EQ(LayoutRows(), 1);
    ASSERT_TRUE(std::filesystem::exists(Picture("Twice")));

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
    DataContext::SetCurrent(DataContext{base.Str(), &clicking, &clock});
    CDlgLayout again;
    again.Initialise();
    again.OnCreate();
    again.OnCreate();
    Edit(&again, "1007")->setText("Twice");
    auto* ok = modal::Child<QPushButton>(&again, "1112");
    clicking.whileAsked = [ok] { ok->click(); };
    ok->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(clicking.asked,
              (std::vector<std::string>{"Record already exist, do you want to overwrite the existing record?"}));
    LayoutRecord stored;
    ASSERT_TRUE(Db().LoadLayout("Twice", stored));
    EXPECT_EQ(stored.iNoOfParition, 2);
    EXPECT_EQ(LayoutRows(), 1);
    DataContext::SetCurrent(DataContext{base.Str(), &prompt, &clock});
}

TEST_F(LayoutDialogs, DeleteAndChangeNeedAShownZone)
{
    CDlgLayout dlg;
    dlg.Initialise();
    dlg.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Please double click select the zone first!");
    prompt.Clear();
    dlg.OnChange();
    EXPECT_EQ(prompt.LastText(), "Please double click select the zone first!");
    dlg.OnCreate();
    dlg.OnCreate();
    dlg.OnCreate();
    // Delete asks about the zone in the Zone ID field; No keeps it.
    prompt.Queue(PromptAnswer::No);
    dlg.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Are you sure you want to delete one layout?");
    EXPECT_EQ(dlg.Model().ZoneCount(), 3);
    modal::Child<QLabel>(&dlg, "1008")->setText("2");
    prompt.Queue(PromptAnswer::Yes);
    dlg.OnDelete();
    EXPECT_EQ(dlg.Model().ZoneCount(), 2);
    EXPECT_NE(dlg.Model().ZoneByLabel("2"), nullptr); // zone 3 renumbered
    EXPECT_EQ(dlg.Model().ZoneByLabel("3"), nullptr);
}

TEST_F(LayoutDialogs, EnterNeitherSavesNorCloses)
{
    CDlgLayout dlg;
    dlg.Initialise();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.OnCreate();
    Edit(&dlg, "1007")->setText("Enter");
    Edit(&dlg, "1007")->setFocus();
    QTest::keyClick(Edit(&dlg, "1007"), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    LayoutRecord stored;
    EXPECT_FALSE(Db().LoadLayout("Enter", stored));
}

TEST_F(LayoutDialogs, TheScreenAreaRefusesSizesOutsideOneTo2000)
{
    CDlgScreenArea area;
    area.m_nWidth = 800;
    area.m_nHeight = 600;
    modal::OnNext([this](QWidget* w) {
        auto* width = Edit(w, "1011");
        EXPECT_EQ(width->text(), "800");
        QTest::keyClick(width, Qt::Key_Up);
        EXPECT_EQ(width->text(), "801");
        width->setText("0");
        modal::Grab(w, "screen_area");
        Click(w, "1112");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(prompt.LastText(), "Please enter a width and a height from 1 to 2000.");
        width->setText("1280");
        Edit(w, "1012")->setText("720");
        Click(w, "1112");
    });
    ASSERT_EQ(area.exec(), QDialog::Accepted);
    EXPECT_EQ(area.m_nWidth, 1280);
    EXPECT_EQ(area.m_nHeight, 720);
}

void SaveLayout(const std::string& name, int zones)
{
    CDlgLayout dlg;
    dlg.m_preset.iScreenWidth = 800;
    dlg.m_preset.iScreenHeight = 600;
    dlg.Initialise();
    for (int i = 0; i < zones; ++i)
        dlg.OnCreate();
    dlg.findChild<QLineEdit*>("1007")->setText(QString::fromStdString(name));
    dlg.OnSave();
}

TEST_F(LayoutDialogs, TheLayoutListPicksThePressedLayout)
{
    SaveLayout("Alpha", 2);
    SaveLayout("Beta", 3);
    CDlgLayoutList list;
    list.m_bPickMode = 1;
    list.Initialise();
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CPreviewGrid* grid = list.Grid();
    ASSERT_EQ(grid->ItemCount(), 2);
    EXPECT_FALSE(grid->acceptDrops());
    EXPECT_TRUE(modal::Child<QPushButton>(&list, "1038")->isVisible());
    modal::Grab(&list, "layout_list");

    list.OnOkButton();
    EXPECT_EQ(prompt.LastText(), "Please select Layout!");
    EXPECT_NE(list.result(), QDialog::Accepted);

    const QRect cell = grid->GetItemRect(1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(grid->PressedIndex(), 1);
    // Enter acts as the picker's OK.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(list.m_strLayoutName, "Beta");
    EXPECT_EQ(list.m_nZoneCount, 3);
}

TEST_F(LayoutDialogs, TheLayoutListAddsEditsAndDeletes)
{
    SaveLayout("Alpha", 1);
    CDlgLayoutList list;
    list.Initialise();
    list.show();
    EXPECT_FALSE(modal::Child<QPushButton>(&list, "1038")->isVisible());
    ASSERT_EQ(list.Grid()->ItemCount(), 1);

    // Add: the screen area is cancelled, the zone editor still opens for an 800 × 600 screen.
    modal::OnNext([](QWidget* area) {
        EXPECT_EQ(Edit(area, "1011")->text(), "800");
        Click(area, "1121");
        modal::OnNext([](QWidget* editor) {
            EXPECT_EQ(Edit(editor, "1014")->text(), "800");
            Click(editor, "1005");
            Edit(editor, "1007")->setText("Added");
            Click(editor, "1112");
        });
    });
    list.OnAdd();
    ASSERT_EQ(list.Grid()->ItemCount(), 2);
    EXPECT_EQ(list.Grid()->GetItemCaption(1), "Added");

    // Delete the pressed, selected layout after Yes; its picture stays.
    QTest::mouseClick(list.Grid()->viewport(), Qt::LeftButton, {}, list.Grid()->GetItemRect(0).center());
    prompt.Queue(PromptAnswer::Yes);
    list.OnDelete();
    EXPECT_EQ(prompt.LastText(), "Are you sure delete this layout?");
    EXPECT_EQ(list.Grid()->ItemCount(), 1);
    LayoutRecord gone;
    EXPECT_FALSE(Db().LoadLayout("Alpha", gone));
    EXPECT_TRUE(std::filesystem::exists(Picture("Alpha")));

    // Edit opens the zone editor on the pressed layout.
    QTest::mouseClick(list.Grid()->viewport(), Qt::LeftButton, {}, list.Grid()->GetItemRect(0).center());
    modal::OnNext([](QWidget* editor) {
        EXPECT_EQ(Edit(editor, "1007")->text(), "Added");
        Click(editor, "2");
    });
    list.OnEdit();
}

} // namespace
