// The operator's main road through the manager, headless: from a library without content, layouts or
// schedules, create a picture item and a text item through "Add Content", draw a two-zone layout, build
// a schedule with the picture in zone 1 and the text in zone 2, preview the slot to a test player, and
// save it; the saved schedule reads back as built.
#include "CDatabaseHelper.h"
#include "CDlgContentList.h"
#include "CDlgLayoutList.h"
#include "CDlgSchedule.h"
#include "CFormViewLayoutList.h"
#include "CHarbeckApp.h"
#include "CHarbeckView.h"
#include "CListFormView.h"
#include "CMainFrame.h"
#include "CPreviewGrid.h"
#include "CommandCodes.h"
#include "CommandIds.h"
#include "CommandReceiver.h"
#include "ContentDialogs.h"
#include "EditorFiles.h"
#include "LayoutDialogs.h"
#include "ManagerDriving.h"
#include "ModalDialogs.h"
#include "PlayerLauncher.h"
#include "RuntimeFolder.h"
#include "ScheduleDialogs.h"
#include "SchedulePreview.h"
#include "StripedListCtrl.h"
#include "TempBaseFolder.h"
#include "WindowClasses.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Stands in for starting the player. It records the program of each start request and reports
// success, so the preview carries on as if a player had been started; the test later expects
// exactly one such request.
class FakeLauncher : public PlayerLauncher {
public:
    // The arguments, the working folder and the error output are ignored; only the program path is
    // kept.
    bool Start(const std::string& program, const std::vector<std::string>&, const std::string&, std::string*) override
    {
        started.push_back(program);
        return true;
    }
    // Program paths in call order. After the preview, the test expects one entry: the base folder
    // followed by the player's program name.
    std::vector<std::string> started;
};

// The player's window class on a thread of its own, recording the records it is sent.
class TestPlayer {
public:
    // One record as the test player received it: the command code, the zone taken from the
    // record's partition id, and the record's picture field. The test compares the picture only
    // for the image record.
    struct Got {
        uint32_t code;
        int zone;
        std::string picture;
    };
    // The thread starts first and the home object moves onto it. The receiver is then built and
    // opened through a blocking queued call, so it lives and handles commands on that thread. The
    // block also makes sure m_open is set before the constructor returns; without it, IsOpen could
    // be read before Open ran.
    TestPlayer()
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_receiver = new CommandReceiver(kPlayerWindowClass);
                // The handler runs on the player's thread while the test thread may be reading
                // Received, so each append holds the mutex.
                m_receiver->SetCommandHandler([this](uint32_t code, const CommandRecordView& r) {
                    std::lock_guard lock(m_mutex);
                    m_got.push_back({code, r.PartitionId(), r.Text(field::Picture)});
                });
                m_open = m_receiver->Open();
            },
            Qt::BlockingQueuedConnection);
    }
    // The receiver is deleted on its own thread while that thread's event loop still runs.
    // Quitting the thread first would leave the blocking call with no loop to run it, and the
    // destructor would hang.
    ~TestPlayer()
    {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_receiver; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool IsOpen() const { return m_open; }
    // Hands out a copy taken under the lock, so the caller can inspect it while further records
    // are still arriving.
    std::vector<Got> Received()
    {
        std::lock_guard lock(m_mutex);
        return m_got;
    }

private:
    QThread m_thread;
    // Used only to give the queued lambdas an object whose thread is m_thread, so they run there.
    QObject m_home;
    CommandReceiver* m_receiver = nullptr;
    bool m_open = false;
    std::mutex m_mutex;
    std::vector<Got> m_got;
};

using namespace managerdrive;

// Walks the recordset from its start and deletes each row as it passes, leaving the table with no
// rows. A table that is already empty is at EOF at once and is left alone.
void EmptyTable(const std::filesystem::path& file, const char* table)
{
    ado::Connection c(file.string());
    ado::Recordset rs(c, table);
    for (; !rs.IsEOF(); rs.MoveNext())
        rs.Delete();
}

// Each test gets a fresh base folder, a scripted prompt, a fixed clock, its own IPC folder, and
// the path of a picture generated in SetUp.
struct ManagerRoad : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 2, 7, 0, 0)};
    QTemporaryDir ipcDir;
    std::string picture;

    // The runtime folder variable is overwritten (last argument 1) with this test's temporary
    // directory, so the test player and the preview meet in a folder of their own.
    void SetUp() override
    {
        ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);
        // Keeps Qt from quitting the application when windows close during the run; the test ends
        // the application itself with ExitInstance.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // A manager without content, sequences, layouts or schedules.
        EmptyTable(base.Database("content.dcm"), "content");
        EmptyTable(base.Database("sequence.dcm"), "seqdtl");
        EmptyTable(base.Database("sequence.dcm"), "seqhdr");
        EmptyTable(base.Database("layout.dcm"), "layoutmst");
        EmptyTable(base.Database("schedulelist.dcm"), "schedulelist");
        // The picture is a solid 64 x 48 image in the base folder. The editor's file chooser
        // returns it, and the saved schedule must name this same path.
        picture = (base.Path() / "poster.png").string();
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        img.save(QString::fromStdString(picture));
        // Replaces the editor's file choice with one that always returns the generated picture, so
        // clicking the picture control picks it without a file dialog.
        editorfiles::SetChooser([this](QWidget*, const std::string&) { return picture; });
    }
    void TearDown() override
    {
        // Resets the chooser, because the one set in SetUp captures `this`, which is gone after
        // the test.
        editorfiles::SetChooser({});
        ::unsetenv(ipc::kRuntimeFolderVariable);
    }
};

TEST_F(ManagerRoad, FromAnEmptyManagerToASavedPreviewedSchedule)
{
    // The player's receiver must be open before the preview runs, since the preview sends its
    // records to the player's window class.
    TestPlayer player;
    ASSERT_TRUE(player.IsOpen());
    FakeLauncher launcher;
    PlayerSchedulePreview preview(base.Str(), prompt, launcher, [](int) {});

    // The dialogs are registered before InitInstance, so the main frame's commands can open them.
    CHarbeckApp app(base.Str(), prompt, clock);
    RegisterContentDialogs(app.Dialogs());
    RegisterLayoutDialogs(app.Dialogs());
    RegisterScheduleDialogs(app.Dialogs(), &preview);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CHarbeckView* tabs = frame->TabView();

    // ---- A picture item through Add Content and the Image editor ----
    tabs->ActivateTab(0);
    ASSERT_EQ(tabs->View(0)->List()->RowCount(), 0);
    // The handler is set before RunCommand because the dialog is modal: trigger does not return
    // until the dialog closes, so the handler drives it from inside. The nested handler passes
    // `add` as the current window, so it waits for the editor that opens on top of this dialog.
    modal::OnNext([](QWidget* add) {
        Type(add, "1010", "Poster");
        Type(add, "1011", "Spring poster");
        Choose(add, "1012", "Image");
        modal::OnNext(
            [](QWidget* editor) {
                Click(editor, "1005"); // the foreground picture
                Choose(editor, "1020", "Iris");
                modal::Grab(editor, "road_image_editor");
                Click(editor, "1112");
            },
            add);
        Click(add, "1");
    });
    RunCommand(frame, ID_CONTENT_NEW);

    // ---- A text item ----
    modal::OnNext([](QWidget* add) {
        Type(add, "1010", "Hello");
        Choose(add, "1012", "Text");
        modal::OnNext(
            [](QWidget* editor) {
                C<QPlainTextEdit>(editor, "1060")->setPlainText("Welcome to the opening!");
                Choose(editor, "1057", "Scroll");
                Click(editor, "1051"); // preview before saving
                Click(editor, "1112");
            },
            add);
        Click(add, "1");
    });
    RunCommand(frame, ID_CONTENT_NEW);
    // Both items must now be listed; if not, the prompt's last text is printed to explain why.
    ASSERT_EQ(tabs->View(0)->List()->RowCount(), 2) << prompt.LastText();

    // ---- A layout of two zones: a main area over a band ----
    tabs->ActivateTab(2);
    modal::OnNext([](QWidget* area) {
        // The area dialog must already show "1024" in field 1011 before anything is typed.
        EXPECT_EQ(C<QLineEdit>(area, "1011")->text(), "1024");
        modal::OnNext(
            [](QWidget* editor) {
                // Each call creates a zone, types its left, top, right and bottom edges, and
                // applies them with control 1038. The repaint redraws the canvas. Here the first
                // zone covers 0 to 600 and the second 600 to 768, so the two zones share the edge
                // at 600.
                const auto zone = [editor](const char* l, const char* t, const char* r, const char* b) {
                    Click(editor, "1005"); // Create: the new zone is the one Change acts on
                    C<QLineEdit>(editor, "1009")->setText(l);
                    C<QLineEdit>(editor, "1010")->setText(t);
                    C<QLineEdit>(editor, "1011")->setText(r);
                    C<QLineEdit>(editor, "1012")->setText(b);
                    Click(editor, "1038");
                    modal::Child<QWidget>(editor, "1004")->repaint();
                };
                zone("0", "0", "1024", "600");
                zone("0", "600", "1024", "768");
                Type(editor, "1007", "Main and Band");
                modal::Grab(editor, "road_layout_editor");
                Click(editor, "1112");
            },
            area);
        Click(area, "1112");
    });
    RunCommand(frame, ID_LAYOUT_NEW);
    LayoutRecord layout;
    // The layout is looked up by the name typed into field 1007, which shows that it was saved
    // under that name.
    ASSERT_TRUE(CDatabaseHelper().LoadLayout("Main and Band", layout)) << prompt.LastText();
    EXPECT_EQ(layout.iNoOfParition, 2);
    EXPECT_EQ(layout.zones[0], (LayoutZoneEdges{0, 0, 1024, 600}));
    EXPECT_EQ(layout.zones[1], (LayoutZoneEdges{0, 600, 1024, 768}));
    // Checks that tab 2 really holds the layout list form view.
    auto* layoutTab = dynamic_cast<CFormViewLayoutList*>(tabs->View(2));
    ASSERT_NE(layoutTab, nullptr);

    // ---- The schedule ----
    tabs->ActivateTab(3);
    std::vector<TestPlayer::Got> previewed;
    // Captures by reference, so `previewed` is filled from inside the modal handler and checked
    // after the dialog closes.
    modal::OnNext([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgSchedule*>(w);
        ASSERT_NE(dlg, nullptr);
        Type(w, "1028", "Opening");
        Type(w, "1011", "Opening day");
        // Sets the slot's range directly, from 9:00 to 18:00, instead of typing it into the date
        // controls.
        dlg->SetSlotRangeByOperator(DateTime::FromParts(2026, 3, 2, 9, 0, 0),
                                    DateTime::FromParts(2026, 3, 2, 18, 0, 0));
        // Add the slot: the layout picker opens for its layout.
        modal::OnNext(
            [](QWidget* picker) {
                // The new layout is the only one, so the grid holds one item. Clicking the centre
                // of its rectangle selects it before 1038 is pressed.
                CPreviewGrid* grid = qobject_cast<CDlgLayoutList*>(picker)->Grid();
                ASSERT_EQ(grid->ItemCount(), 1);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetItemRect(0).center());
                Click(picker, "1038");
            },
            w);
        Click(w, "1033");
        ASSERT_EQ(dlg->SlotList()->RowCount(), 1) << prompt.LastText();
        // Zone 01: the picture; zone 02: the text.
        const auto addItem = [w](const std::string& name) {
            modal::OnNext(
                [name](QWidget* picker) { PickRow(qobject_cast<CDlgContentList*>(picker)->List(), picker, name); },
                w);
            Click(w, "1077");
        };
        addItem("Poster");
        // Zone "02" is chosen between the two additions, so Poster goes into zone 1 and Hello into
        // zone 2.
        Choose(w, "1031", "02");
        addItem("Hello");
        ASSERT_EQ(dlg->ItemList()->RowCount(), 1);
        EXPECT_EQ(dlg->ItemList()->ItemText(0, 1), "2026/03/02 09:01:00"); // the text's 60 seconds
        modal::Grab(w, "road_schedule");
        Click(w, "1051"); // preview the slot through the player
        // The records are read right after the preview click, while the schedule dialog is still
        // open.
        previewed = player.Received();
        Click(w, "1112");
    });
    RunCommand(frame, ID_SCHEDULE_NEW);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();

    // The preview started the player from the base folder and sent one record per zone.
    ASSERT_EQ(launcher.started.size(), 1u);
    // The launcher was asked to start the player program found in the base folder.
    EXPECT_EQ(launcher.started[0], base.Str() + "/Sorvik");
    ASSERT_EQ(previewed.size(), 2u);
    // One record per zone, in zone order: the image for zone 1, then the text for zone 2.
    EXPECT_EQ(previewed[0].code, CMD_SHOW_IMAGE);
    EXPECT_EQ(previewed[0].zone, 1);
    EXPECT_EQ(previewed[0].picture, picture);
    EXPECT_EQ(previewed[1].code, CMD_SHOW_TEXT);
    EXPECT_EQ(previewed[1].zone, 2);

    // The schedule tab lists it, and its own database holds the slot with both items.
    StripedListCtrl* schedules = tabs->View(3)->List();
    ASSERT_EQ(schedules->RowCount(), 1);
    EXPECT_EQ(schedules->ItemText(0, 0), "Opening");
    ScheduleSlotMap saved;
    CDatabaseHelper().LoadSchedule("Opening", saved);
    ASSERT_EQ(saved.size(), 1u);
    // The schedule holds a single slot, so the first map entry is that slot.
    const ScheduleTimeSlot& slot = *saved.begin()->second;
    EXPECT_EQ(slot.strLayoutName, "Main and Band");
    EXPECT_EQ(slot.iNoOfParition, 2);
    // Zone 2's rectangle matches the second zone drawn in the layout editor.
    EXPECT_EQ(slot.GetZoneRect(2), (ZoneRect{0, 600, 1024, 768}));
    // zoneItems is indexed from 0, so index 0 is zone 1 and index 1 is zone 2.
    ASSERT_EQ(slot.zoneItems[0].GetSize(), 1);
    ASSERT_EQ(slot.zoneItems[1].GetSize(), 1);
    EXPECT_EQ(slot.zoneItems[0][0].strFgPic, picture);
    EXPECT_EQ(slot.zoneItems[0][0].iImageEffect, 1);
    EXPECT_EQ(slot.zoneItems[1][0].strText, "Welcome to the opening!");
    // Shuts the application down while the frame, the player and the preview still exist.
    app.ExitInstance();
}

} // namespace
