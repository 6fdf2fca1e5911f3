// The operator's road from a sequence to a playing schedule: in the manager (headless), a sequence of
// two picture items is built in the Sequence dialog, and the Schedule Wizard turns it into a schedule of
// one slot on the full-screen layout, the sequence repeated to the slot's end. The schedule is handed
// over to a scheduler folder, and the real Quillot reads it and plays the items, in turn, to a stand-in
// for the player.
#include "OwnListenPlace.h"
#include "CDatabaseHelper.h"
#include "CDlgContentList.h"
#include "CDlgLayoutList.h"
#include "CDlgSelectZoneSource.h"
#include "CDlgSequenceList.h"
#include "CDlgWizSchedulePages.h"
#include "CHarbeckApp.h"
#include "CHarbeckView.h"
#include "CListFormView.h"
#include "CMainFrame.h"
#include "CPreviewGrid.h"
#include "CWizardSchedule.h"
#include "CommandCodes.h"
#include "CommandIds.h"
#include "CommandReceiver.h"
#include "ContentDialogs.h"
#include "LayoutDialogs.h"
#include "ManagerDriving.h"
#include "MessageSender.h"
#include "QuillotOffscreen.h"
#include "ModalDialogs.h"
#include "RuntimeFolder.h"
#include "ScheduleHandoverCommand.h"
#include "ScheduleWizardDialogs.h"
#include "SequenceDialogs.h"
#include "StripedListCtrl.h"
#include "SuitePaths.h"
#include "TempBaseFolder.h"
#include "WindowClasses.h"
#include "ScreenChecks.h"

#include <QAction>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;
using namespace managerdrive;

namespace {

struct Arrival {
    uint32_t code;
    int zone;
    std::string picture;
};

} // namespace

TEST(SequenceWizardRoad, TwoItemSequenceBecomesAPlayingScheduleThroughTheWizard)
{
    QTemporaryDir ipcDir;
    ASSERT_TRUE(ipcDir.isValid());
    ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);
    // Without this, closing the last of the modal dialogs driven below would end the application's
    // event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    TempBaseFolder base;
    TempBaseFolder sched(false);
    // The scheduler's windows and its player's are its folder's: the stand-in player is one of them.
    ipc::UseEndpointsOf(sched.Str());
    ScriptedPrompt prompt;
    FakeClock clock{DateTime::FromParts(2026, 3, 2, 7, 0, 0)};
    {
        // The tables are emptied so that the row counts and schedule entries checked below come
        // only from this run.
        ado::Connection c(base.Database("content.dcm").string());
        c.Execute("DELETE FROM content");
        ado::Connection s(base.Database("sequence.dcm").string());
        s.Execute("DELETE FROM seqdtl");
        s.Execute("DELETE FROM seqhdr");
        ado::Connection l(base.Database("schedulelist.dcm").string());
        l.Execute("DELETE FROM schedulelist");
    }
    // Two picture items of two seconds each.
    fs::create_directories(base.Path() / "media");
    std::vector<std::string> pictures;
    // Each pass writes a plain 64 by 48 picture in one colour and saves it as an image item of two
    // seconds with that name.
    for (const auto& [name, colour] : {std::pair{"Red", Qt::red}, std::pair{"Blue", Qt::blue}}) {
        const std::string path = (base.Path() / "media" / (std::string(name) + " picture.png")).string();
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(path)));
        pictures.push_back(path);
        ImageContent item;
        item.name = name;
        item.fgPic = path;
        item.duration_s = 2;
        item.selectBgColor = true;
        CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}).SaveImageContent(item);
        // The next item is saved a minute later on the fake clock.
        clock.Advance(60);
    }

    CHarbeckApp app(base.Str(), prompt, clock);
    RegisterContentDialogs(app.Dialogs());
    RegisterLayoutDialogs(app.Dialogs());
    RegisterSequenceDialogs(app.Dialogs());
    RegisterScheduleWizard(app);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CHarbeckView* tabs = frame->TabView();

    // ---- The sequence: Red, then Blue ----
    modal::OnNext([](QWidget* dlg) {
        Type(dlg, "1010", "Two Colours");
        Type(dlg, "1011", "red and blue");
        for (const char* name : {"Red", "Blue"}) {
            // The handler for the content picker is set before the click that opens it, so it is
            // waiting when the picker appears; each pass adds one item.
            modal::OnNext(
                [name](QWidget* picker) { PickRow(qobject_cast<CDlgContentList*>(picker)->List(), picker, name); },
                dlg);
            Click(dlg, "1005");
        }
        modal::Grab(dlg, "road_sequence");
        Click(dlg, "1112");
    });
    RunCommand(frame, ID_MAINT_SEQUENCE);
    tabs->ActivateTab(1);
    // The sequence tab lists exactly the new sequence; on failure the last prompt text tells why.
    ASSERT_EQ(tabs->View(1)->List()->RowCount(), 1) << prompt.LastText();
    EXPECT_EQ(tabs->View(1)->List()->ItemText(0, 0), "Two Colours");

    // ---- The wizard: a range of twelve seconds from half a minute on, on one day ----
    // (the wizard, the hand-over and the scheduler's start come before it, also on a busy machine)
    int64_t t0_ms = (QDateTime::currentMSecsSinceEpoch() / 1000 + 30) * 1000;
    // If the range and one second after it cross midnight, the start moves 20 s on: 23:59:50 would
    // end on the next day, so it becomes 00:00:10.
    if (QDateTime::fromMSecsSinceEpoch(t0_ms).date() != QDateTime::fromMSecsSinceEpoch(t0_ms + 13000).date())
        t0_ms += 20000; // the range would span midnight
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(t0_ms), end = start.addSecs(12);
    // Each page is filled and then left with next(); the page check after it stops the test when
    // the wizard stayed put, with the prompt that held it.
    modal::OnNext([&](QWidget* w) {
        auto* wizard = qobject_cast<CWizardSchedule*>(w);
        ASSERT_NE(wizard, nullptr);
        CDlgWizSchedule1* page1 = wizard->Page1();
        Type(page1, "1028", "Colour Show");
        Type(page1, "1029", "from the wizard");
        page1->m_start->setDateTime(start);
        page1->m_end->setDateTime(end);
        wizard->next();
        ASSERT_EQ(wizard->currentPage(), wizard->Page2()) << prompt.LastText();

        CDlgWizSchedule2* page2 = wizard->Page2();
        // The layout picker clicks the grid item captioned Full Screen and confirms.
        modal::OnNext(
            [](QWidget* picker) {
                CPreviewGrid* grid = qobject_cast<CDlgLayoutList*>(picker)->Grid();
                for (int i = 0; i < grid->ItemCount(); ++i)
                    if (grid->GetItemCaption(i) == "Full Screen")
                        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetItemRect(i).center());
                Click(picker, "1038");
            },
            w);
        Click(page2, "1005");
        EXPECT_EQ(page2->m_layoutName->text(), "Full Screen");
        wizard->next();
        ASSERT_EQ(wizard->currentPage(), wizard->Page3()) << prompt.LastText();

        CDlgWizSchedule3* page3 = wizard->Page3();
        // The full-screen layout gives the third page a single zone tab.
        ASSERT_EQ(page3->m_tabs->count(), 1);
        EXPECT_EQ(page3->m_tabs->tabText(0), "Zone1");
        modal::OnNext(
            [](QWidget* picker) { PickRow(qobject_cast<CDlgSequenceList*>(picker)->List(), picker, "Two Colours"); },
            w);
        QTest::mouseClick(page3->m_zones[0]->ChooseButton(), Qt::LeftButton);
        EXPECT_EQ(page3->m_zones[0]->m_strName, "Two Colours");
        wizard->next();
        ASSERT_EQ(wizard->currentPage(), wizard->Page4());
        EXPECT_EQ(wizard->Page4()->m_name->text(), "Colour Show");
        EXPECT_EQ(wizard->Page4()->m_layout->text(), "Full Screen");
        modal::Grab(w, "road_wizard_summary");
        // Finish saves the schedule; the road goes on only if no prompt was asked (checked after
        // the command returns).
        wizard->button(QWizard::FinishButton)->click();
    });
    RunCommand(frame, ID_SCHEDULE_WIZARD);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();

    // The schedule tab lists it; its slot holds the sequence, repeated and cut at the end.
    StripedListCtrl* schedules = tabs->View(3)->List();
    ASSERT_EQ(schedules->RowCount(), 1);
    EXPECT_EQ(schedules->ItemText(0, 0), "Colour Show");
    ScheduleSlotMap saved;
    // The saved schedule has one slot; its first zone holds the sequence's items in time order.
    CDatabaseHelper().LoadSchedule("Colour Show", saved);
    ASSERT_EQ(saved.size(), 1u);
    const SortedScheduleEntryArray& zone1 = saved.begin()->second->zoneItems[0];
    std::vector<std::string> names;
    for (const ScheduleEntry& e : zone1)
        names.push_back(e.strContentName);
    // The sequence of two items is repeated and cut at the slot's end, which leaves four entries.
    EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue", "Red", "Blue"}));
    // The manager is shut down before the hand-over, which uses its own data context.
    app.ExitInstance();

    // ---- Handed over and played by Quillot ----
    const fs::path quillot = sched.Path() / "Quillot";
    // Quillot runs from the scheduler folder, with its database and log folders beside it.
    fs::copy_file(fs::path(suitepaths::BinDir()) / "Quillot", quillot);
    fs::create_directories(sched.Path() / "database");
    fs::copy_file(TempBaseFolder::ShippedDatabases() / "scheduler" / "sysconfig.dcm",
                  sched.Path() / "database" / "sysconfig.dcm");
    {
        ado::Connection c((sched.Path() / "database" / "sysconfig.dcm").string());
        // A scheduler configuration row with a local address.
        c.Execute("INSERT INTO schedulerconfig (strIPAddress, strData1, strData2) VALUES ('127.0.0.1', 'Y', 'Road')");
    }
    fs::create_directories(sched.Path() / "log");
    // A settings file with a LAST SCHEDULE section and logging off.
    std::ofstream(sched.Path() / "Tomlire.avf") << "[LAST SCHEDULE]\nLog=N\n";
    ListenOnItsOwn(sched.Path());
    // The hand-over writes the schedule into the scheduler folder and copies its pictures into
    // Data there, as the checks at the end show.
    const ScheduleHandoverCommand::Report handover =
        ScheduleHandoverCommand(DataContext{base.Str(), &prompt, &clock}, sched.Str()).Run("Colour Show");
    ASSERT_EQ(handover.result, ScheduleHandoverCommand::Result::Done) << handover.message;

    std::vector<Arrival> arrivals;
    CommandReceiver player(kPlayerWindowClass);
    // Stop commands are dropped, so only the shows of items are counted.
    player.SetCommandHandler([&](uint32_t code, const CommandRecordView& r) {
        if (code != CMD_STOP_ZONE)
            arrivals.push_back({code, r.PartitionId(), r.Text(field::Picture)});
    });
    std::string error;
    ASSERT_TRUE(player.Open(&error)) << error;

    QProcess process;
    // StartQuillotOffscreen is given the runtime folder path set up at the start.
    ASSERT_TRUE(StartQuillotOffscreen(process, quillot, ipcDir.path(), &error)) << error;
    const int64_t started_ms = QDateTime::currentMSecsSinceEpoch();
    // Until the slot has ended, or all four items came.
    while (QDateTime::currentMSecsSinceEpoch() < t0_ms + 14000 && arrivals.size() < 4)
        screentest::waitForEvents(20);

    auto closing = std::async(std::launch::async, [] { return ipc::SendClose(kSchedulerWindowClass); });
    while (closing.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        screentest::waitForEvents(20);
    EXPECT_TRUE(closing.get().Delivered());
    const int64_t closed_ms = QDateTime::currentMSecsSinceEpoch();
    // Quillot gets ten seconds to end after the close; after that it is killed and the test fails.
    while (process.state() != QProcess::NotRunning && QDateTime::currentMSecsSinceEpoch() < closed_ms + 10000) {
        screentest::waitForEvents(20);
        process.waitForFinished(20);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        ADD_FAILURE() << "Quillot did not end after WM_CLOSE";
    }
    player.Close();
    ::unsetenv(ipc::kRuntimeFolderVariable);
    ::unsetenv(ipc::kEndpointOwnerVariable);

    // The items of the sequence, in turn, each with the picture the hand-over copied.
    const std::string data = sched.Str() + "/Data/";
    // When not all four came, the message tells how late the scheduler started, measured from the
    // range's start.
    ASSERT_EQ(arrivals.size(), 4u) << "the scheduler started " << (started_ms - t0_ms) / 1000.0
                                   << " s after the range's start";
    // The copied pictures have the space in their names replaced: "Red picture.png" arrives as
    // "Red_picture.png".
    const char* expected[] = {"Red_picture.png", "Blue_picture.png", "Red_picture.png", "Blue_picture.png"};
    for (size_t i = 0; i < arrivals.size(); ++i) {
        EXPECT_EQ(arrivals[i].code, CMD_SHOW_IMAGE) << i;
        // Every item plays in partition 1, the one zone of the full-screen layout.
        EXPECT_EQ(arrivals[i].zone, 1) << i;
        EXPECT_EQ(arrivals[i].picture, data + expected[i]) << i;
    }
    EXPECT_TRUE(fs::exists(data + "Red_picture.png"));
    EXPECT_TRUE(fs::exists(data + "Blue_picture.png"));
}
