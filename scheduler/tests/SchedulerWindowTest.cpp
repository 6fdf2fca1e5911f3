// The main window and the set-up dialog, headless: start-up paths, the endpoint's messages, close.
#include "CSchedulerDlg.h"
#include "CSetupDlg.h"
#include "LastScheduleIni.h"
#include "MessageSender.h"
#include "RecordingPlayer.h"
#include "RuntimeFolder.h"
#include "ScheduleFileWriter.h"
#include "SchedulerMessages.h"
#include "ShortRecords.h"
#include "TempBaseFolder.h"
#include "WindowClasses.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;

namespace {

struct CountingLauncher : PlayerLauncher {
    bool Start(const std::string& program, const std::vector<std::string>&, const std::string&, std::string*) override
    {
        programs.push_back(program);
        return true;
    }
    std::vector<std::string> programs;
};

// Waits for a send made on another thread while this thread serves the endpoints.
ipc::SendResult SendServed(std::function<ipc::SendResult()> send)
{
    auto future = std::async(std::launch::async, std::move(send));
    QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return future.get();
}

} // namespace

TEST(SetupDialogTest, OkChecksTheEntriesAndEnterMovesOn)
{
    ScriptedPrompt prompt;
    CSetupDlg dialog(prompt, {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    struct Case {
        const char* address;
        const char* name;
        const char* complaint;
    } cases[] = {
        {"", "Lobby", CSetupDlg::kBadAddress},
        {"192.168.1", "Lobby", CSetupDlg::kBadAddress},
        {"192.168.1.300", "Lobby", CSetupDlg::kBadAddress},
        {"brivane", "Lobby", CSetupDlg::kBadAddress},
        {"192.168.1.2", "", CSetupDlg::kNoUnitName},
        {"192.168.1.2", "   ", CSetupDlg::kNoUnitName},
    };
    for (const Case& c : cases) {
        prompt.Clear();
        dialog.AddressEdit()->setText(c.address);
        dialog.NameEdit()->setText(c.name);
        dialog.OkButton()->click();
        EXPECT_EQ(prompt.LastText(), c.complaint) << c.address << " / " << c.name;
        EXPECT_TRUE(dialog.isVisible());
    }

    dialog.AddressEdit()->setFocus();
    QTest::keyClick(dialog.AddressEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter does not end the dialog";
    EXPECT_TRUE(dialog.NameEdit()->hasFocus());

    prompt.Clear();
    dialog.AddressEdit()->setText("192.168.1.2");
    dialog.NameEdit()->setText("Lobby screen");
    dialog.OkButton()->click();
    EXPECT_TRUE(prompt.AskedList().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ManagerAddress(), "192.168.1.2");
    EXPECT_EQ(dialog.UnitName(), "Lobby screen");
}

TEST(SetupDialogTest, TheUnitAcceptedAnswerEndsItWithOkAndCancelEndsIt)
{
    ScriptedPrompt prompt;
    bool accepted = false;
    CSetupDlg dialog(prompt, [&] { return accepted; });
    dialog.show();
    QTest::qWait(600);
    EXPECT_TRUE(dialog.isVisible());
    accepted = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 3000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    CSetupDlg other(prompt, {});
    other.show();
    other.CancelButton()->click();
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

class SchedulerWindowTest : public ::testing::Test {
protected:
    SchedulerWindowTest()
    {
        ::setenv(ipc::kRuntimeFolderVariable, m_ipc.path().toStdString().c_str(), 1);
        fs::create_directories(start.Path() / "Schedule");
    }
    ~SchedulerWindowTest() override { ::unsetenv(ipc::kRuntimeFolderVariable); }

    SchedulerEnvironment Environment()
    {
        SchedulerEnvironment e;
        e.startFolder = start.Str();
        e.clock = &clock;
        e.player = &player;
        e.launcher = &launcher;
        e.prompt = &prompt;
        return e;
    }
    void Configure() { SchedulerDatabase(ScheduleHandover(start.Str())).PutSchedulerConfig("127.0.0.1", "Y", "Unit"); }
    void AddSchedule(const std::string& name)
    {
        ScheduleFileWriter w(ScheduleHandover(start.Str()).ScheduleDatabase(name));
        w.AddSlot(DateTime::FromParts(2009, 3, 5, 8, 0, 0), DateTime::FromParts(2009, 3, 5, 12, 0, 0), false);
    }

    QTemporaryDir m_ipc;
    TempBaseFolder start{false};
    FakeClock clock{DateTime::FromParts(2009, 3, 5, 9, 0, 0)};
    RecordingPlayer player{clock};
    CountingLauncher launcher;
    ScriptedPrompt prompt;
};

TEST_F(SchedulerWindowTest, CancelledSetUpEndsBeforeThePlayerStarts)
{
    int asked = 0;
    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None, [&]() -> std::optional<SetupEntries> {
        ++asked;
        return std::nullopt;
    });
    EXPECT_EQ(window.Startup(), CSchedulerDlg::StartResult::Quit);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(launcher.programs.empty());
    EXPECT_FALSE(fs::exists(start.Path() / "database" / "sysconfig.dcm"));
}

TEST_F(SchedulerWindowTest, FirstStartStoresTheSetUpThenReportsAScheduleItCannotRead)
{
    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::IfAvailable, [] {
        return std::optional<SetupEntries>(SetupEntries{"10.1.2.3", "Lobby screen"});
    });
    EXPECT_EQ(window.Startup(), CSchedulerDlg::StartResult::Idle);
    EXPECT_EQ(launcher.programs, (std::vector<std::string>{start.Str() + "/Sorvik"}));
    EXPECT_EQ(prompt.LastText(), "File not found or Database file invalid");
    EXPECT_FALSE(window.HasTrayIcon()) << "the offscreen desktop has no tray; the scheduler runs without it";
    EXPECT_EQ(window.Session().ManagerAddress(), "10.1.2.3");
    std::string address, name;
    EXPECT_TRUE(SchedulerDatabase(ScheduleHandover(start.Str())).ReadSchedulerConfig(address, name));
    EXPECT_EQ(name, "Lobby screen");
}

TEST_F(SchedulerWindowTest, EndpointRelaysReloadsAndClosesTheScheduler)
{
    Configure();
    AddSchedule("Lobby");
    AddSchedule("Night");
    LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
    QSignalSpy finished(&window, &CSchedulerDlg::Finished);
    ASSERT_EQ(window.Startup(), CSchedulerDlg::StartResult::Running);
    EXPECT_TRUE(window.IsTicking());
    EXPECT_TRUE(prompt.AskedList().empty());
    EXPECT_TRUE(ipc::FindWindow(kSchedulerWindowClass));

    // An end-overlay relay reaches the player; a record without the magic does not.
    CommandRecord end = BuildEndOverlayText(4);
    auto sendEnd = [&] {
        return ipc::SendUserMessage(kSchedulerWindowClass, kRelayEndOverlay, end.Data(), end.Size());
    };
    EXPECT_TRUE(SendServed(sendEnd).Delivered());
    end.SetUInt(field::Magic, 0);
    SendServed(sendEnd);
    size_t overlays = 0;
    for (const SentRecord& r : player.sent)
        overlays += r.code == CMD_END_OVERLAY_TEXT;
    EXPECT_EQ(overlays, 1u);

    // An uploaded schedule is taken up a second later.
    const CommandRecord uploaded = BuildScheduleUploaded("Night", clock.Now());
    SendServed([&] {
        return ipc::SendUserMessage(kSchedulerWindowClass, kRelayScheduleUploaded, uploaded.Data(), uploaded.Size());
    });
    EXPECT_EQ(window.Session().ScheduleName(), "Lobby");
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Session().ScheduleName() == "Night"; }, 3000));
    EXPECT_TRUE(window.IsTicking());

    // The player's Escape key: WM_CLOSE to "TomlireClass".
    EXPECT_TRUE(SendServed([] { return ipc::SendClose(kSchedulerWindowClass); }).Delivered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 3000));
    EXPECT_FALSE(window.IsTicking());
    EXPECT_FALSE(ipc::FindWindow(kSchedulerWindowClass));
    EXPECT_EQ(LastScheduleIni((start.Path() / "Tomlire.avf").string()).ReadName(), "Night");
}
