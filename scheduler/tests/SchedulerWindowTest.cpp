// The main window and the set-up dialog, headless: start-up paths, the endpoint's messages, close.
#include "CSchedulerDlg.h"
#include "CSetupDlg.h"
#include "PlayerRestarts.h"
#include "LastScheduleIni.h"
#include "MessageSender.h"
#include "RecordingPlayer.h"
#include "RuntimeFolder.h"
#include "ScheduleFileWriter.h"
#include "SchedulerMessages.h"
#include "ScreenChecks.h"
#include "ShortRecords.h"
#include "UnitCommandClient.h"
#include "LongRecords.h"
#include "LoopbackListener.h"
#include "ModalDialogs.h"
#include "ProfileFile.h"
#include "TempBaseFolder.h"
#include "WindowClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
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

// Where the unit listens (port 0: a free one) and where it finds the manager's port.
void WriteNetworkSettings(const fs::path& folder, const std::string& address, uint16_t managerPort = 0)
{
    ProfileFile settings((folder / "Tomlire.avf").string());
    settings.WriteString(UnitNetworkSettings::kSection, UnitNetworkSettings::kListenAddress, address);
    settings.WriteString(UnitNetworkSettings::kSection, UnitNetworkSettings::kListenPort, "0");
    if (managerPort)
        settings.WriteString(UnitNetworkSettings::kSection, UnitNetworkSettings::kManagerPort,
                             std::to_string(managerPort));
}

// Waits for a send made on another thread while this thread serves the endpoints.
ipc::SendResult SendServed(std::function<ipc::SendResult()> send)
{
    auto future = std::async(std::launch::async, std::move(send));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000))
        << "the send did not end while the endpoints were served";
    return future.get();
}

} // namespace

namespace {

// A registration road the test plays: what OK sent, and the answers as the main window counts them.
struct FakeRegistration {
    std::vector<std::string> sent; // "address/name"
    bool reachable = true;
    std::atomic<int> requests{0};
    int answers = 0;
    bool accepted = false;
    std::string expected;

    SetupRegistration Road()
    {
        SetupRegistration r;
        r.expectManager = [this](const std::string& address) {
            expected = address;
            return std::string();
        };
        r.request = [this, reachable = reachable](const std::string& address, const std::string& name,
                                                  std::string* error) {
            sent.push_back(address + "/" + name);
            ++requests;
            if (!reachable)
                *error = "connect to " + address + ": Connection refused";
            return reachable;
        };
        r.answers = [this] { return answers; };
        r.accepted = [this] { return accepted; };
        return r;
    }
};

void Fill(CSetupDlg& dialog, const char* address, const char* name)
{
    dialog.AddressEdit()->setText(address);
    dialog.NameEdit()->setText(name);
}

} // namespace

TEST(SetupDialogTest, OkChecksTheEntriesAndEnterMovesOn)
{
    ScriptedPrompt prompt;
    FakeRegistration manager;
    CSetupDlg dialog(prompt, manager.Road());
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
        Fill(dialog, c.address, c.name);
        dialog.OkButton()->click();
        EXPECT_EQ(prompt.LastText(), c.complaint) << c.address << " / " << c.name;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.IsWaiting());
    }
    EXPECT_EQ(manager.requests, 0) << "nothing is sent for entries that do not pass";

    dialog.AddressEdit()->setFocus();
    QTest::keyClick(dialog.AddressEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter does not end the dialog";
    EXPECT_TRUE(dialog.NameEdit()->hasFocus());
}

TEST(SetupDialogTest, OkWaitsForTheManagersAnswerAndOnlyAcceptedEndsIt)
{
    ScriptedPrompt prompt;
    FakeRegistration manager;
    CSetupDlg dialog(prompt, manager.Road());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // The manager says the name is taken: the dialog says so and is open for another.
    Fill(dialog, "192.168.1.2", " Hall ");
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.IsWaiting());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.NameEdit()->isEnabled());
    EXPECT_EQ(manager.expected, "192.168.1.2");
    ASSERT_TRUE(screentest::waitUntil([&] { return manager.requests == 1; }));
    ++manager.answers;
    ASSERT_TRUE(screentest::waitUntil([&] { return !dialog.IsWaiting(); }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.LastText(), SchedulerSession::kUnitNameExistsText);

    // Accepted: the dialog ends with OK and the entries as they were sent.
    Fill(dialog, "192.168.1.2", "Lobby");
    dialog.OkButton()->click();
    ASSERT_TRUE(screentest::waitUntil([&] { return manager.requests == 2; }));
    manager.accepted = true;
    ++manager.answers;
    ASSERT_TRUE(screentest::waitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(manager.sent, (std::vector<std::string>{"192.168.1.2/Hall", "192.168.1.2/Lobby"}));
    EXPECT_EQ(dialog.ManagerAddress(), "192.168.1.2");
    EXPECT_EQ(dialog.UnitName(), "Lobby");
}

TEST(SetupDialogTest, AnUnreachableOrSilentManagerIsReportedAndTheDialogStaysOpen)
{
    struct Case {
        bool reachable;
        std::string message;
    } cases[] = {
        {false, CSetupDlg::UnreachableText("10.9.8.7", "connect to 10.9.8.7: Connection refused")},
        {true, CSetupDlg::NoAnswerText("10.9.8.7")},
    };
    for (const Case& c : cases) {
        ScriptedPrompt prompt;
        FakeRegistration manager;
        manager.reachable = c.reachable;
        CSetupDlg dialog(prompt, manager.Road());
        dialog.SetAnswerTimeout(300);
        dialog.show();
        Fill(dialog, "10.9.8.7", "Lobby");
        dialog.OkButton()->click();
        ASSERT_TRUE(screentest::waitUntil([&] { return !prompt.AskedList().empty(); })) << c.message;
        EXPECT_EQ(prompt.LastText(), c.message);
        EXPECT_FALSE(dialog.IsWaiting());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        // An answer that comes after the dialog gave up does not end it.
        manager.accepted = true;
        ++manager.answers;
        screentest::turn(2 * CSetupDlg::kTimer_ms);
        EXPECT_TRUE(dialog.isVisible());
        dialog.CancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

class SchedulerWindowTest : public ::testing::Test {
protected:
    SchedulerWindowTest()
    {
        ::setenv(ipc::kRuntimeFolderVariable, m_ipc.path().toStdString().c_str(), 1);
        fs::create_directories(start.Path() / "Schedule");
        WriteNetworkSettings(start.Path(), "127.0.0.1");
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
    void AddSchedule(const std::string& name, const std::string& item = {})
    {
        const DateTime from = DateTime::FromParts(2009, 3, 5, 8, 0, 0), to = DateTime::FromParts(2009, 3, 5, 12, 0, 0);
        ScheduleFileWriter w(ScheduleHandover(start.Str()).ScheduleDatabase(name));
        w.AddSlot(from, to, false);
        if (!item.empty())
            w.AddItem(from, to, 2, from, to, "5", item, {{"strWebSite", "https://example.org/" + item}});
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

// The empty copy of the settings file that a scheduler ended in its set-up dialog left goes at the next
// start; one that a running writer holds open stays.
TEST_F(SchedulerWindowTest, SettingsCopiesLeftByAnEndedSchedulerGoAtTheNextStart)
{
    Configure();
    AddSchedule("Lobby");
    LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const fs::path left = start.Path() / "Tomlire.avf.Ab12Cd", held = start.Path() / "Tomlire.avf.Xy34Zw";
    for (const fs::path& p : {left, held}) {
        std::ofstream{p};
        fs::last_write_time(p, old);
    }
    const int writer = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
    ASSERT_EQ(window.Startup(), CSchedulerDlg::StartResult::Running);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held));
    ::close(writer);
    window.OnClose();
}

// A second scheduler on a folder whose scheduler runs: it says so on the screen (a notice that waits for
// nobody), listens for nothing, starts no player, and ends a while later; the first keeps its window.
TEST_F(SchedulerWindowTest, ASecondSchedulerOfTheFolderSaysSoAndStaysOut)
{
    Configure();
    AddSchedule("Lobby");
    LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
    CommandReceiver first(kSchedulerWindowClass);
    int reached = 0;
    first.SetCloseHandler([&] { ++reached; });
    ASSERT_TRUE(first.Open());
    CSchedulerDlg second(Environment(), CSchedulerDlg::Tray::None);
    QSignalSpy finished(&second, &CSchedulerDlg::Finished);
    EXPECT_EQ(second.Startup(), CSchedulerDlg::StartResult::Refused);
    ASSERT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(prompt.AskedList()[0].buttons, PromptButtons::Ok);
    EXPECT_NE(prompt.LastText().find("Another scheduler of this folder runs already"), std::string::npos)
        << prompt.LastText();
    EXPECT_TRUE(prompt.NoticeOpen()) << "a notice, not a question that waits";
    EXPECT_FALSE(second.Receiver().IsOpen());
    EXPECT_FALSE(second.Listener().Records().IsListening());
    EXPECT_TRUE(launcher.programs.empty());
    EXPECT_FALSE(second.IsTicking());
    EXPECT_EQ(finished.count(), 0);
    // The first still gets what is sent to the folder's window.
    EXPECT_TRUE(SendServed([] { return ipc::SendClose(kSchedulerWindowClass); }).Delivered());
    EXPECT_EQ(reached, 1);
    // A service stop ends it at once, the notice gone, rather than when the notice's time is up.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_TRUE(finished.wait(suitetest::WaitBound_ms(10000))) << "no finished signal came";
    EXPECT_FALSE(prompt.NoticeOpen());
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

// Every close of the scheduler closes its link to the player first: what waits for the player is dropped and a
// send under way to one that does not answer is given up, so the close is not held behind it.
TEST_F(SchedulerWindowTest, EveryCloseClosesTheLinkToThePlayer)
{
    const std::vector<std::pair<const char*, std::function<void(CSchedulerDlg&)>>> closes = {
        {"the tray's Exit", [](CSchedulerDlg& window) { window.OnClose(); }},
        {"WM_CLOSE (the player's Escape)",
         [](CSchedulerDlg&) {
             EXPECT_TRUE(SendServed([] { return ipc::SendClose(kSchedulerWindowClass); }).Delivered());
         }},
        {"the window's close", [](CSchedulerDlg& window) { window.close(); }},
    };
    Configure();
    AddSchedule("Lobby", "Welcome");
    LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
    for (const auto& [what, close] : closes) {
        SCOPED_TRACE(what);
        player.Clear();
        CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
        QSignalSpy finished(&window, &CSchedulerDlg::Finished);
        ASSERT_EQ(window.Startup(), CSchedulerDlg::StartResult::Running);
        ASSERT_TRUE(screentest::waitUntil([&] { return !player.Items().empty(); })) << "the item was not sent";
        EXPECT_EQ(player.closes, 0);
        close(window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, suitetest::WaitBound_ms(3000)));
        EXPECT_EQ(player.closes, 1);
        EXPECT_EQ(player.sentAfterClose, 0);
    }
}

namespace {

// Sends one record to the unit's listener, from the given address, as the manager does.
bool SendFrom(const std::string& from, uint16_t port, const CommandRecord& record, const std::string& to = "127.0.0.1")
{
    UnitCommandClient client;
    if (!client.Connect(to, port, from))
        return false;
    return record.Size() == LongCommandRecordSize ? client.SendLongRecord(record) : client.SendShortRecord(record);
}

size_t CountSent(const RecordingPlayer& player, uint32_t code)
{
    size_t n = 0;
    for (const SentRecord& r : player.sent)
        n += r.code == code;
    return n;
}

} // namespace

TEST_F(SchedulerWindowTest, TheManagersCommandsReachTheHandlersThroughTheListenerAndNoOneElsesDo)
{
    Configure(); // the manager is 127.0.0.1
    AddSchedule("Lobby");
    AddSchedule("Night");
    LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
    ASSERT_EQ(window.Startup(), CSchedulerDlg::StartResult::Running);
    ASSERT_TRUE(window.Listener().Records().IsListening());
    const uint16_t port = window.Listener().Records().Port();

    AdHocTextFields text;
    text.zone = 13;
    text.text = "Doors close at six";
    ASSERT_TRUE(SendFrom("", port, BuildAdHocShowText(text)));
    ASSERT_TRUE(screentest::waitUntil([&] { return CountSent(player, CMD_SHOW_TEXT) == 1; }));
    ASSERT_TRUE(SendFrom("", port, BuildStopZone(13)));
    ASSERT_TRUE(screentest::waitUntil([&] { return CountSent(player, CMD_END_OVERLAY_TEXT) == 1; }));
    for (const SentRecord& r : player.sent) {
        if (r.code == CMD_SHOW_TEXT) {
            EXPECT_EQ(r.View().Text(field::Text), "Doors close at six");
        }
        if (r.code == CMD_END_OVERLAY_TEXT) {
            EXPECT_EQ(r.Zone(), 13);
        }
    }

    // Another computer's stop is refused; the manager's own next record still comes.
    ASSERT_TRUE(SendFrom("127.0.0.2", port, BuildStopZone(13)));
    ASSERT_TRUE(screentest::waitUntil([&] { return window.Listener().Records().Dropped() == 1; }));
    EXPECT_NE(window.Listener().Records().LastDropReason().find("127.0.0.2 is not this unit's manager"),
              std::string::npos);
    ASSERT_TRUE(SendFrom("", port, BuildScheduleUploaded("Night", clock.Now())));
    EXPECT_TRUE(screentest::waitUntil([&] { return window.Session().ScheduleName() == "Night"; }));
    EXPECT_EQ(CountSent(player, CMD_END_OVERLAY_TEXT), 1u);
    window.OnClose();
    EXPECT_FALSE(window.Listener().Records().IsListening());
}

TEST_F(SchedulerWindowTest, SetUpRegistersFromTheListenAddressAndClosesOnTheManagersAnswer)
{
    // The manager's port 7500, played by the test: it answers each request it gets.
    LoopbackListener manager;
    WriteNetworkSettings(start.Path(), "127.0.0.2", manager.Port());
    std::atomic<uint16_t> unitPort{0};
    std::thread answering([&] {
        const auto first = manager.WaitForConnections(1);
        if (first.size() == 1)
            SendFrom("", unitPort, BuildUnitAnswer(CMD_UNIT_KNOWN), "127.0.0.2");
        const auto second = manager.WaitForConnections(2);
        if (second.size() == 2)
            SendFrom("", unitPort, BuildUnitAnswer(CMD_UNIT_ADDED), "127.0.0.2");
    });

    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
    bool tookAnotherName = false;
    modal::OnNext([&](QWidget* w) {
        auto* dialog = static_cast<CSetupDlg*>(w);
        // A failed road ends the test, not hangs it.
        QTimer::singleShot(suitetest::WaitBound_ms(30000), dialog, &QDialog::reject);
        unitPort = window.Listener().Records().Port();
        Fill(*dialog, "127.0.0.1", "Hall");
        dialog->OkButton()->click();
        // "Hall" is known: the main window says so, and the dialog takes another name.
        if (!screentest::waitUntil([&] { return !dialog->IsWaiting(); }))
            return;
        tookAnotherName = prompt.LastText() == SchedulerSession::kUnitNameExistsText && dialog->isVisible();
        // The play log's switch, named by the scheduler folder's own name.
        EXPECT_EQ(dialog->LogBox()->text().toStdString(),
                  "Output Log file (" + start.Path().filename().string() + "/log folder)");
        EXPECT_FALSE(dialog->LogBox()->isChecked());
        dialog->LogBox()->setChecked(true);
        Fill(*dialog, "127.0.0.1", "Lobby");
        dialog->OkButton()->click();
    });
    EXPECT_EQ(window.Startup(), CSchedulerDlg::StartResult::Idle); // no schedule yet
    answering.join();
    EXPECT_TRUE(tookAnotherName);
    EXPECT_TRUE(window.Session().UnitAccepted());

    // Each request named the unit and the address it listens on, and left from there.
    const auto requests = manager.WaitForConnections(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], BuildUnitRegister("Hall", "127.0.0.2").Bytes());
    EXPECT_EQ(requests[1], BuildUnitRegister("Lobby", "127.0.0.2").Bytes());
    std::string address, name;
    EXPECT_TRUE(SchedulerDatabase(ScheduleHandover(start.Str())).ReadSchedulerConfig(address, name));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(name, "Lobby");
    EXPECT_EQ(window.Listener().ManagerAddress(), "127.0.0.1");
    EXPECT_TRUE(LastScheduleIni((start.Path() / "Tomlire.avf").string()).ReadLogSwitch());
    EXPECT_TRUE(window.Session().LogEnabled());
}

// A unit started before its first schedule says so, and the message goes by itself once a schedule
// plays: one announced by the manager, or one handed over into the folder.
TEST_F(SchedulerWindowTest, TheStartUpMessageClosesItselfOnceASchedulePlays)
{
    Configure();
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "upload notice" : "hand-over");
        prompt.Clear();
        player.Clear();
        fs::remove_all(start.Path() / "Schedule");
        fs::create_directories(start.Path() / "Schedule");
        LastScheduleIni settings((start.Path() / "Tomlire.avf").string());
        ASSERT_TRUE(settings.WriteName(""));
        CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
        ASSERT_EQ(window.Startup(), CSchedulerDlg::StartResult::Idle);
        EXPECT_TRUE(prompt.NoticeOpen());
        EXPECT_EQ(prompt.LastText(), SchedulerSession::kScheduleUnreadable);

        AddSchedule("Lobby", "Welcome");
        if (announced) {
            const CommandRecord uploaded = BuildScheduleUploaded("Lobby", clock.Now());
            SendServed([&] {
                return ipc::SendUserMessage(kSchedulerWindowClass, kRelayScheduleUploaded, uploaded.Data(),
                                            uploaded.Size());
            });
        } else {
            ASSERT_TRUE(settings.WriteName("Lobby"));
        }
        EXPECT_TRUE(screentest::waitUntil([&] { return !prompt.NoticeOpen(); }, 5000));
        EXPECT_TRUE(screentest::waitUntil([&] { return !player.Items().empty(); }, 5000));
        EXPECT_EQ(window.Session().ScheduleName(), "Lobby");
        EXPECT_EQ(prompt.AskedList().size(), 1u) << prompt.LastText();
        window.OnClose();
    }
}

// The manager's registration answers outside a set-up wait for nobody: they are logged and dropped, and
// the next command is handled at once.
TEST_F(SchedulerWindowTest, ARegistrationAnswerOutsideASetUpIsDroppedAndTheNextCommandIsHandledAtOnce)
{
    Configure();
    AddSchedule("Lobby");
    LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
    CSchedulerDlg window(Environment(), CSchedulerDlg::Tray::None);
    ASSERT_EQ(window.Startup(), CSchedulerDlg::StartResult::Running);
    const uint16_t port = window.Listener().Records().Port();
    size_t texts = 0;
    for (const uint32_t answer : {CMD_UNIT_KNOWN, CMD_UNIT_ADDED}) {
        ASSERT_TRUE(SendFrom("", port, BuildUnitAnswer(answer)));
        AdHocTextFields text;
        text.zone = 13;
        text.text = "Doors close at six";
        ASSERT_TRUE(SendFrom("", port, BuildAdHocShowText(text)));
        ++texts;
        EXPECT_TRUE(screentest::waitUntil([&] { return CountSent(player, CMD_SHOW_TEXT) == texts; }, 1000))
            << "the text after answer " << std::hex << answer << " was not handled within a second";
    }
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    EXPECT_FALSE(window.Session().UnitAccepted());
    EXPECT_EQ(window.Session().RegistrationAnswers(), 0);
    window.OnClose();
}

// The schedule "Lobby" (one item, under way) played by the real window, whose player is a stand-in in the
// start folder: it notes its process id on each start, then ends at once or stays (a player that never
// opens a window). Three starts a minute at most, each 100 ms after an end.
class StandInPlayerTest : public SchedulerWindowTest {
protected:
    std::unique_ptr<CSchedulerDlg> Start(bool stays)
    {
        Configure();
        AddSchedule("Lobby", "Welcome");
        LastScheduleIni((start.Path() / "Tomlire.avf").string()).WriteName("Lobby");
        std::ofstream(start.Path() / "Sorvik") << "#!/bin/sh\necho $$ >> '" << Notes().string() << "'\n"
                                               << (stays ? "exec sleep 60\n" : "");
        fs::permissions(start.Path() / "Sorvik", fs::perms::owner_all);
        SchedulerEnvironment environment = Environment();
        environment.launcher = &processes;
        auto window = std::make_unique<CSchedulerDlg>(environment, CSchedulerDlg::Tray::None);
        window->SetPlayerRestarts(PlayerRestarts({}, 100, 3));
        EXPECT_EQ(window->Startup(), CSchedulerDlg::StartResult::Running);
        return window;
    }
    fs::path Notes() const { return start.Path() / "starts.txt"; }
    // The stand-in's starts, by process id.
    std::vector<pid_t> Starts() const
    {
        std::ifstream in(Notes());
        std::vector<pid_t> pids;
        for (long pid = 0; in >> pid;)
            pids.push_back(static_cast<pid_t>(pid));
        return pids;
    }

    ProcessPlayerLauncher processes;
};

// A player that ends without Escape (killed) is started again, and the new one gets the item its zone is
// in; the close starts nothing again.
TEST_F(StandInPlayerTest, AKilledPlayerIsStartedAgainAndGetsTheZonesCurrentItems)
{
    const std::unique_ptr<CSchedulerDlg> window = Start(true);
    ASSERT_TRUE(screentest::waitUntil([&] { return Starts().size() == 1 && player.Items().size() == 1; }));

    ::kill(Starts()[0], SIGKILL);
    EXPECT_TRUE(screentest::waitUntil([&] { return Starts().size() == 2 && player.Items().size() == 2; }))
        << Starts().size() << " start(s), " << player.Items().size() << " item(s)";
    EXPECT_EQ(player.drops, 1) << "what waited for the killed player was not dropped at the new one's start";
    for (const SentRecord& item : player.Items())
        EXPECT_EQ(item.View().Text(field::WebSite), "https://example.org/Welcome");

    // The close watches the player no longer: its end starts nothing.
    window->OnClose();
    EXPECT_EQ(window->PlayerRestartIn_ms(), -1);
    for (const pid_t pid : Starts())
        ::kill(pid, SIGKILL);
    EXPECT_EQ(Starts().size(), 2u);
}

// A player that ends at once every time is started no more often than the minute allows, then the next
// start waits.
TEST_F(StandInPlayerTest, APlayerThatKeepsEndingIsStartedABoundedNumberOfTimes)
{
    const std::unique_ptr<CSchedulerDlg> window = Start(false);
    EXPECT_TRUE(
        screentest::waitUntil([&] { return Starts().size() == 3 && window->PlayerRestartIn_ms() > 30000; }, 10000))
        << Starts().size() << " start(s), next start in " << window->PlayerRestartIn_ms() << " ms";
    window->OnClose();
    EXPECT_EQ(window->PlayerRestartIn_ms(), -1);
    EXPECT_EQ(Starts().size(), 3u);
}
