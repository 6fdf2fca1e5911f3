// The main window's logic without the window: start-up steps, relays, reload, close, the log.
#include "CapturedLog.h"
#include "LastScheduleIni.h"
#include "ProfileFile.h"
#include "RecordingPlayer.h"
#include "ScheduleFileWriter.h"
#include "SchedulerMessages.h"
#include "SchedulerSession.h"
#include "ShortRecords.h"
#include "StringScrambler.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every test runs on 5 March 2009, so the daily log files are named 05_03_2009_<schedule>.log and
// each log line starts with 05/03/2009.
DateTime At(int h, int m, int s) { return DateTime::FromParts(2009, 3, 5, h, m, s); }

// Stands in for starting processes. Each Start call is recorded as one line, "program arguments in
// folder", and returns the `starts` flag. FindRunning reports a running player only when both the
// program and the folder match the left-over one exactly, and 0 otherwise.
struct FakeLauncher : PlayerLauncher {
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               std::string* error) override
    {
        std::string line = program;
        for (const std::string& a : arguments)
            line += " " + a;
        launches.push_back(line + " in " + folder);
        // A failed start fills in the error text only when the caller passed somewhere to put it.
        if (!starts && error)
            *error = "no player here";
        return starts;
    }
    int64_t FindRunning(const std::string& program, const std::string& folder) const override
    {
        return program == leftProgram && folder == leftFolder ? leftProcess : 0;
    }
    // The process number follows the launch count, so the first launch after a clear gives 101,
    // which the orphan and restart checks expect.
    int64_t LastStarted() const override { return 100 + static_cast<int64_t>(launches.size()); }
    std::vector<std::string> launches;
    // Off by default, so unless a test turns it on, the session runs beside a player that failed
    // to start.
    bool starts = false;
    // A player left running by an earlier scheduler: its program, folder and process.
    std::string leftProgram, leftFolder;
    int64_t leftProcess = 0;
};

std::string ReadAll(const fs::path& path)
{
    // Read in binary so that the log's \r\n line ends reach the comparison unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SessionTest : public ::testing::Test {
protected:
    // Each test gets a fresh base folder with the Schedule and log folders and four schedule
    // databases. "Dummy" and "dummy" differ only in case, so the logging test can tell the two
    // names apart.
    SessionTest()
    {
        fs::create_directories(start.Path() / "Schedule");
        fs::create_directories(start.Path() / "log");
        WriteSchedule("Lobby", "Welcome");
        WriteSchedule("Dummy", "Dummy item");
        WriteSchedule("dummy", "dummy item");
        WriteSchedule("Night", "Night item");
    }
    void WriteSchedule(const std::string& name, const std::string& item)
    {
        // One slot from 08:00 to 12:00 with one item of type "5" in zone 2 across the whole slot.
        // The clock starts at 09:00, so the item is already running when a session starts. The
        // web-site text carries the item's text, which tells which schedule was played.
        ScheduleFileWriter w(ScheduleHandover(start.Str()).ScheduleDatabase(name));
        w.AddSlot(At(8, 0, 0), At(12, 0, 0), false);
        w.AddItem(At(8, 0, 0), At(12, 0, 0), 2, At(8, 0, 0), At(12, 0, 0), "5", item,
                  {{"strWebSite", "https://example.org/" + item}});
    }
    void Settings(const std::string& name, const std::string& log)
    {
        // Writes the schedule name scrambled (empty when scrambling gives nothing) and the log
        // switch. The extra Keep key lets tests check that the session's rewrites leave keys it
        // does not own.
        std::ofstream(start.Path() / "Tomlire.avf")
            << "[LAST SCHEDULE]\nName=" << scrambler::ScrambleText(name).value_or("") << "\nLog=" << log
            << "\nKeep=me\n";
    }
    SchedulerEnvironment Environment()
    {
        SchedulerEnvironment e;
        e.startFolder = start.Str();
        e.clock = &clock;
        e.player = &player;
        e.launcher = &launcher;
        e.prompt = &prompt;
        // A fixed millisecond count, which shows as .250 in every log time stamp.
        e.milliseconds = [] { return 250; };
        return e;
    }
    // The start-up of the main window after the configuration.
    bool StartUp(SchedulerSession& s)
    {
        // The player is started before the settings are read. When no schedule loads, the daily
        // log is not opened and playback does not begin; StartUp's false reports exactly that
        // case.
        s.StartPlayer();
        s.ReadSettings();
        if (!s.LoadSchedule())
            return false;
        s.OpenDailyLog();
        s.BeginPlayback();
        return true;
    }
    void Ticks(SchedulerSession& s, int n)
    {
        for (int i = 0; i < n; ++i)
            s.Tick();
    }
    std::string SettingsName() const
    {
        // Reads the name back from disk, so it checks what the session wrote rather than what it
        // holds.
        const ProfileFile settings((start.Path() / "Tomlire.avf").string());
        return scrambler::UnscrambleText(settings.GetString("LAST SCHEDULE", "Name")).value_or("");
    }

    TempBaseFolder start{false};
    // Members are built in declaration order, so the clock exists before the recording player that
    // takes it.
    FakeClock clock{At(9, 0, 0)};
    RecordingPlayer player{clock};
    FakeLauncher launcher;
    ScriptedPrompt prompt;
};

} // namespace

TEST_F(SessionTest, StartsThePlayerReadsTheNamedSchedulePlaysAndLogsIt)
{
    Settings("Lobby", "Y");
    SchedulerSession s(Environment());
    ASSERT_TRUE(StartUp(s));
    // The player opens the files of its records only in the scheduler folder's Data.
    EXPECT_EQ(launcher.launches, (std::vector<std::string>{start.Str() + "/Sorvik MyChildProcess --data-folder=" +
                                                           start.Str() + "/Data in " + start.Str()}));
    EXPECT_TRUE(s.LogEnabled());
    // Three ticks are enough for the running slot's zones to start and for zone 2 to send its
    // item.
    Ticks(s, 3);
    ASSERT_EQ(player.Items().size(), 1u);
    EXPECT_EQ(player.Items()[0].View().Text(field::WebSite), "https://example.org/Welcome");
    // The log line holds the date, and the time with the 250 ms from Environment. Then come the
    // type "5" logged as Web Page, the item's text and its zone.
    EXPECT_EQ(ReadAll(start.Path() / "log" / "05_03_2009_Lobby.log"),
              "05/03/2009 09:00:00.250,Web Page,Welcome,Zone2\r\n");
}

// The display computer starts in the middle of a slot and the player takes its time to come up: the
// slot's item waits for it instead of going to nobody (it is sent only once). A player that never comes
// holds the schedule up for a limited time only.
TEST_F(SessionTest, TheFirstItemWaitsForThePlayerItStarted)
{
    Settings("Lobby", "Y");
    // The launch succeeds, so the session waits for this player to become ready before sending to
    // it.
    launcher.starts = true;
    // 40 rounds lie within the limit. kPlayerWaitRounds + 50 goes past it, so in that run the
    // session stops waiting after kPlayerWaitRounds ticks.
    for (const int late : {40, SchedulerSession::kPlayerWaitRounds + 50}) {
        SCOPED_TRACE(late);
        // The player is shared by both runs, so its records and readiness counters are reset
        // first.
        player.Clear();
        player.readyAfter = late;
        player.readyChecks = 0;
        SchedulerSession s(Environment());
        ASSERT_TRUE(StartUp(s));
        // For 40 this is 40 ticks; for the second case it is kPlayerWaitRounds, the most the
        // session waits.
        const int waited = std::min(late, SchedulerSession::kPlayerWaitRounds);
        Ticks(s, waited);
        EXPECT_TRUE(player.sent.empty());
        Ticks(s, 3);
        // Exactly one item: the waiting item is sent once, not once per round it waited.
        ASSERT_EQ(player.Items().size(), 1u);
        EXPECT_EQ(player.Items()[0].View().Text(field::WebSite), "https://example.org/Welcome");
    }
}

TEST_F(SessionTest, OnlyTheScheduleNamedDummyExactlyGoesUnlogged)
{
    for (const char* name : {"dummy", "Dummy"}) {
        Settings(name, "Y");
        SchedulerSession s(Environment());
        ASSERT_TRUE(StartUp(s));
        Ticks(s, 3);
        // Only the lowercase name "dummy" runs without a log. "Dummy", differing only in case,
        // gets a log and a log file.
        EXPECT_EQ(s.Log() != nullptr, std::string(name) == "Dummy") << name;
    }
    EXPECT_FALSE(fs::exists(start.Path() / "log" / "05_03_2009_dummy.log"));
    EXPECT_TRUE(fs::exists(start.Path() / "log" / "05_03_2009_Dummy.log"));

    // A lowercase "y" leaves logging off; only "Y" turns it on.
    Settings("Lobby", "y");
    SchedulerSession off(Environment());
    ASSERT_TRUE(StartUp(off));
    EXPECT_FALSE(off.LogEnabled());
    EXPECT_EQ(off.Log(), nullptr);

    // With the log folder gone, the daily log cannot be opened, yet StartUp still succeeds and the
    // schedule plays.
    fs::remove_all(start.Path() / "log");
    Settings("Lobby", "Y");
    SchedulerSession noFolder(Environment());
    ASSERT_TRUE(StartUp(noFolder));
    Ticks(noFolder, 3);
    // The player was not cleared between sessions, so there is one item each from the "dummy",
    // "Dummy" and last sessions. The "off" session never ticked.
    EXPECT_EQ(player.Items().size(), 3u) << "played without its log";
}

TEST_F(SessionTest, ScheduleNamesThatAreNoFileNamesAreNotRead)
{
    // A parent-folder step, a path through the Schedule folder and the empty name are all refused.
    // A well-formed name with no database ("Missing") fails as well.
    for (const char* name : {"../Lobby", "Schedule/../Lobby", ""}) {
        Settings(name, "N");
        SchedulerSession s(Environment());
        EXPECT_FALSE(StartUp(s)) << name;
    }
    Settings("Missing", "N");
    SchedulerSession s(Environment());
    EXPECT_FALSE(StartUp(s));
}

// Names that came from outside (the settings file, a relayed record) with line breaks, an escape, a bell
// or a NUL: each log line about them is one line, the name escaped whole (a NUL is no end).
TEST_F(SessionTest, NamesFromOutsideAreLoggedEscapedOneEventALine)
{
    struct Case {
        std::string name;
        const char* escaped;
        bool stored;  // read from the settings file (a line break would end its line there)
        bool relayed; // sent in a record (whose text field ends at a NUL)
    };
    const std::vector<Case> cases = {
        {"Lobby\r\nForged/line", "Lobby\\r\\nForged/line", false, true},
        {"Clear\x1b[2J/..", "Clear\\x1B[2J/..", true, true},
        {"Bell\a/..", "Bell\\x07/..", true, true},
        {std::string("Nul\0/../Tail", 12), "Nul\\x00/../Tail", true, false},
    };
    for (const Case& c : cases) {
        CapturedLog log;
        // When a name is not stored, the settings name "Missing" instead, so start-up fails
        // without logging the case's name.
        Settings(c.stored ? c.name : "Missing", "N");
        {
            SchedulerSession s(Environment());
            EXPECT_FALSE(StartUp(s)) << c.escaped;
            // The relay comes after the failed start-up, so the name also reaches the log through
            // the upload path.
            if (c.relayed)
                s.HandleUserMessage(ipc::UserMessage(kRelayScheduleUploaded),
                                    BuildScheduleUploaded(c.name, clock.Now()).View());
        }
        int about = 0;
        for (const std::string& line : log.Taken()) {
            // Every captured line is checked, not only those about the name: none may hold a byte
            // below 0x20.
            EXPECT_EQ(std::count_if(line.begin(), line.end(), [](unsigned char ch) { return ch < 0x20; }), 0) << line;
            if (line.find(c.escaped) != std::string::npos)
                ++about;
        }
        // Each source logs the name once. The escape case is both stored and relayed, so two lines
        // must hold its escaped form. The line-break case is relayed only and gives one line.
        EXPECT_EQ(about, int(c.stored) + int(c.relayed)) << c.escaped << ": " << ::testing::PrintToString(log.Taken());
    }
}

TEST_F(SessionTest, RelaysReachThePlayerOnlyWhenWellFormed)
{
    Settings("Lobby", "N");
    SchedulerSession s(Environment());
    // A show-text record of the long size, with the overlay flag set.
    CommandRecord text(CMD_SHOW_TEXT, LongCommandRecordSize);
    text.SetText(field::Text, "Hello");
    text.SetInt(field::OverlayFlag, 1);
    EXPECT_EQ(s.HandleUserMessage(ipc::UserMessage(kRelayShowText), text.View()), 0);
    s.HandleUserMessage(ipc::UserMessage(kRelayEndOverlay), BuildEndOverlayText(4).View());
    s.HandleUserMessage(ipc::UserMessage(kRelayQueueCall), BuildQueueCall(42, 9).View());
    // Each well-formed relay becomes exactly one record to the player, in the order the relays
    // came.
    ASSERT_EQ(player.sent.size(), 3u);
    EXPECT_EQ(player.sent[0].code, CMD_SHOW_TEXT);
    EXPECT_EQ(player.sent[0].View().Text(field::Text), "Hello");
    EXPECT_EQ(player.sent[1].code, CMD_END_OVERLAY_TEXT);
    EXPECT_EQ(player.sent[1].Zone(), 4);
    EXPECT_EQ(player.sent[2].code, CMD_QUEUE_CALL);
    EXPECT_EQ(player.sent[2].View().Int(field::QueueValue), 0);

    player.Clear();
    // Four malformed relays follow, and none reaches the player. They are a wrong magic value, a
    // view of 1499 bytes, a copy with 260 bytes from offset 1220 overwritten with 'x', and an
    // end-overlay view of only 100 bytes.
    CommandRecord noMagic = text;
    noMagic.SetUInt(field::Magic, 0x12345678);
    s.HandleUserMessage(ipc::UserMessage(kRelayShowText), noMagic.View());
    s.HandleUserMessage(ipc::UserMessage(kRelayShowText), CommandRecordView(text.Data(), 1499));
    std::vector<uint8_t> open = text.Bytes();
    std::fill_n(open.begin() + 1220, 260, uint8_t{'x'});
    s.HandleUserMessage(ipc::UserMessage(kRelayShowText), CommandRecordView(open.data(), open.size()));
    s.HandleUserMessage(ipc::UserMessage(kRelayEndOverlay), CommandRecordView(text.Data(), 100));
    EXPECT_TRUE(player.sent.empty());
}

TEST_F(SessionTest, AnAdHocBackgroundPictureIsReadFromTheDataFolder)
{
    Settings("Lobby", "N");
    SchedulerSession s(Environment());
    CommandRecord text(CMD_SHOW_TEXT, LongCommandRecordSize);
    text.SetText(field::Text, "Hello");
    text.SetText(field::BgPic, "/home/operator/pictures/evening sky.png"); // the manager's own path
    // The same record with no picture name, which passes through empty.
    CommandRecord colour = text;
    colour.SetText(field::BgPic, "");
    s.HandleUserMessage(ipc::UserMessage(kRelayShowText), text.View());
    s.HandleUserMessage(ipc::UserMessage(kRelayShowText), colour.View());
    ASSERT_EQ(player.sent.size(), 2u);
    // The manager's folder is dropped: only the file name is kept, with its space turned into an
    // underscore, under this unit's data folder.
    EXPECT_EQ(player.sent[0].View().Text(field::BgPic), s.Folder().DataFolder() + "/evening_sky.png");
    EXPECT_EQ(player.sent[1].View().Text(field::BgPic), "");
}

TEST_F(SessionTest, AnUploadedScheduleReloadsEverything)
{
    Settings("Lobby", "Y");
    SchedulerSession s(Environment());
    ASSERT_TRUE(StartUp(s));
    // Lobby's item has gone out; clearing the player leaves only what the reload sends.
    Ticks(s, 3);
    player.Clear();

    s.HandleUserMessage(ipc::UserMessage(kRelayScheduleUploaded),
                        BuildScheduleUploaded("../Lobby", clock.Now()).View());
    EXPECT_FALSE(s.TakePendingReload()) << "no path out of the Schedule folder";
    s.HandleUserMessage(ipc::UserMessage(kRelayScheduleUploaded), BuildScheduleUploaded("Night", clock.Now()).View());
    // A well-formed upload leaves its name pending. Taking it clears it, so the next take returns
    // nothing.
    const std::optional<std::string> name = s.TakePendingReload();
    ASSERT_EQ(name, "Night");
    EXPECT_FALSE(s.TakePendingReload());

    s.ReloadSchedule(*name);
    // The reload sends 24 records, two passes over zones 1 to 12 in zone order.
    ASSERT_EQ(player.sent.size(), 24u);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(player.sent[i].Zone(), static_cast<int>(i % 12) + 1);
    EXPECT_EQ(s.ScheduleName(), "Night");
    EXPECT_EQ(SettingsName(), "Night");
    // Rewriting the schedule name keeps the settings file's other keys.
    EXPECT_EQ(ProfileFile((start.Path() / "Tomlire.avf").string()).GetString("LAST SCHEDULE", "Keep"), "me");
    EXPECT_TRUE(s.Playback().Switcher().IsRunning());
    EXPECT_TRUE(fs::exists(start.Path() / "log" / "05_03_2009_Night.log"));
    player.Clear();
    Ticks(s, 3);
    ASSERT_EQ(player.Items().size(), 1u);
    EXPECT_EQ(player.Items()[0].View().Text(field::WebSite), "https://example.org/Night item");

    // A schedule that cannot be read (missing, or a file that is no database) changes nothing: the last
    // good one plays on, stays named in the settings file, and no message covers the screen.
    std::ofstream(ScheduleHandover(start.Str()).ScheduleDatabase("Broken")) << "this is no database";
    for (const char* bad : {"Gone", "Broken"}) {
        player.Clear();
        EXPECT_FALSE(s.ReloadSchedule(bad));
        EXPECT_EQ(s.ScheduleName(), "Night");
        EXPECT_EQ(SettingsName(), "Night");
        EXPECT_TRUE(s.Playback().Switcher().IsRunning());
        Ticks(s, 10);
        // Ten ticks after each failed reload send nothing, so Night's zones were left as they ran.
        EXPECT_TRUE(player.sent.empty()) << "the running item is not sent again";
        EXPECT_TRUE(prompt.AskedList().empty());
    }
    // After a restart the last good schedule plays.
    SchedulerSession again(Environment());
    ASSERT_TRUE(StartUp(again));
    EXPECT_EQ(again.ScheduleName(), "Night");
}

TEST_F(SessionTest, RegistrationAnswersCountOnlyDuringASetUpAndNeverAskAnyone)
{
    SchedulerSession s(Environment());
    // An empty view stands for an answer that carries no record.
    const CommandRecordView none(nullptr, 0);
    // Outside a set-up an answer is dropped: nothing changes and no message waits for a person.
    s.HandleUserMessage(ipc::UserMessage(kUnitAccepted), none);
    s.HandleUserMessage(ipc::UserMessage(kUnitNameExists), none);
    EXPECT_FALSE(s.UnitAccepted());
    EXPECT_EQ(s.RegistrationAnswers(), 0);

    // From here each answer counts, and the later one decides UnitAccepted. Accepted followed by
    // name-exists leaves it false, with two answers counted.
    s.ExpectRegistrationAnswers(true);
    s.HandleUserMessage(ipc::UserMessage(kUnitAccepted), none);
    EXPECT_TRUE(s.UnitAccepted());
    s.HandleUserMessage(ipc::UserMessage(kUnitNameExists), none);
    EXPECT_FALSE(s.UnitAccepted());
    EXPECT_EQ(s.RegistrationAnswers(), 2);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
}

TEST_F(SessionTest, SetupIsStoredAndTakenForThisRun)
{
    SchedulerSession s(Environment());
    EXPECT_FALSE(s.ReadConfig()) << "no configuration database yet";
    // The set-up is written to disk and taken for this session at once. A second session over the
    // same folder reads the unit name back.
    ASSERT_TRUE(s.StoreSetup("192.168.1.2", "Lobby screen"));
    EXPECT_EQ(s.ManagerAddress(), "192.168.1.2");
    EXPECT_EQ(s.UnitName(), "Lobby screen");
    SchedulerSession next(Environment());
    EXPECT_TRUE(next.ReadConfig());
    EXPECT_EQ(next.UnitName(), "Lobby screen");
}

TEST_F(SessionTest, CloseWritesTheSettingsAndRemovesOnlyItsOwnTemporaryFolder)
{
    Settings("Lobby", "N");
    // A file in the system temporary folder, named from this process's id, which the session's
    // clean-up must leave alone.
    const fs::path shared = fs::temp_directory_path() / ("E" + std::to_string(::getpid()) + ".tmp");
    std::ofstream(shared) << "another program's file";
    std::string temp;
    {
        SchedulerSession s(Environment());
        ASSERT_TRUE(StartUp(s));
        temp = s.TempFolder();
        ASSERT_FALSE(temp.empty());
        EXPECT_TRUE(fs::is_directory(temp));
        // A file inside the session's temporary folder shows that Close removes the folder
        // together with its contents.
        std::ofstream(fs::path(temp) / "Epage.htm") << "x";
        // With the settings file deleted, the name read after Close can only come from Close
        // writing it again.
        fs::remove(start.Path() / "Tomlire.avf");
        s.Close();
        EXPECT_FALSE(fs::exists(temp));
        EXPECT_EQ(SettingsName(), "Lobby");
        player.Clear();
        Ticks(s, 5);
        EXPECT_TRUE(player.sent.empty()) << "no stop record on close, nothing after it";
    }
    // The shared file outlives both Close and the session's destruction.
    EXPECT_TRUE(fs::exists(shared));
    fs::remove(shared);
}

// A player of this folder left running by a scheduler that was killed is taken over, not started again
// beside it (a player of another folder is not); a player started again after it ended gets the item
// each zone is in, once it is ready.
TEST_F(SessionTest, AnOrphanedPlayerIsTakenOverAndARestartedPlayerGetsTheCurrentItems)
{
    Settings("Lobby", "N");
    launcher.starts = true;
    // The left-over player runs the right program but from another folder, so it does not match.
    launcher.leftProgram = start.Str() + "/Sorvik";
    launcher.leftFolder = "/elsewhere";
    launcher.leftProcess = 42;
    {
        SchedulerSession other(Environment());
        ASSERT_TRUE(other.StartPlayer());
        EXPECT_EQ(launcher.launches.size(), 1u) << "a player of another folder is no orphan of this one";
        EXPECT_EQ(other.PlayerProcess(), 101);
    }
    // Clearing the launches restarts FakeLauncher's count, so the next launch again gets 101.
    launcher.launches.clear();
    // Now the folder matches too: the session takes over process 42 and launches nothing.
    launcher.leftFolder = start.Str();
    SchedulerSession s(Environment());
    ASSERT_TRUE(StartUp(s));
    EXPECT_TRUE(launcher.launches.empty());
    EXPECT_EQ(s.PlayerProcess(), 42);
    Ticks(s, 3);
    ASSERT_EQ(player.Items().size(), 1u);

    // The new player takes a few rounds to come up: the item waits for it, then comes once.
    player.readyAfter = 5;
    player.readyChecks = 0;
    // Restarting launches a new player even though process 42 was taken over.
    ASSERT_TRUE(s.RestartPlayer());
    EXPECT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(s.PlayerProcess(), 101);
    // These five ticks are the player's not-ready rounds, and no item is sent in them.
    Ticks(s, 5);
    EXPECT_EQ(player.Items().size(), 1u);
    Ticks(s, 3);
    // The second item is zone 2's current item, sent again to the new player.
    ASSERT_EQ(player.Items().size(), 2u);
    EXPECT_EQ(player.Items()[1].View().Text(field::WebSite), "https://example.org/Welcome");

    s.Close();
    EXPECT_FALSE(s.RestartPlayer()) << "a closed scheduler starts no player";
    EXPECT_EQ(launcher.launches.size(), 1u);
}

// A unit that could read no schedule plays the one handed over later, once; a hand-over it cannot read
// is tried again only when it changes.
TEST_F(SessionTest, AHandOverWhileNoScheduleCouldBeReadIsTakenUp)
{
    Settings("Missing", "N");
    SchedulerSession s(Environment());
    EXPECT_FALSE(StartUp(s));
    EXPECT_FALSE(s.TakeNewHandOver()) << "nothing new was handed over";

    // The hand-over names a file that is no database.
    std::ofstream(ScheduleHandover(start.Str()).ScheduleDatabase("Broken")) << "no database";
    Settings("Broken", "N");
    EXPECT_FALSE(s.TakeNewHandOver());
    // The settings still name Broken, so this take also returns false.
    EXPECT_FALSE(s.TakeNewHandOver());

    // A changed name is taken up at once and played.
    Settings("Night", "N");
    EXPECT_TRUE(s.TakeNewHandOver());
    EXPECT_EQ(s.ScheduleName(), "Night");
    Ticks(s, 3);
    ASSERT_EQ(player.Items().size(), 1u);
    EXPECT_EQ(player.Items()[0].View().Text(field::WebSite), "https://example.org/Night item");
    EXPECT_FALSE(s.TakeNewHandOver()) << "the same hand-over is taken once";
}

TEST_F(SessionTest, TheSetUpsLogSwitchIsTheOneTheSchedulerReads)
{
    Settings("Lobby", "N");
    for (const bool on : {true, false}) {
        SchedulerSession s(Environment());
        // StoreLogSwitch writes the switch to the settings file. ReadSettings in the same session
        // takes it back, along with the unchanged schedule name.
        ASSERT_TRUE(s.StoreLogSwitch(on));
        s.ReadSettings();
        EXPECT_EQ(s.LogEnabled(), on);
        EXPECT_EQ(s.ScheduleName(), "Lobby");
    }
    EXPECT_NE(ReadAll(start.Path() / "Tomlire.avf").find("Keep=me"), std::string::npos);
}
