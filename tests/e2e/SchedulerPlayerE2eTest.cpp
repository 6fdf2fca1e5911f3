// Quillot plays a schedule that the manager wrote and handed over, through the real Sorvik on a virtual
// screen. The scheduler folder holds both programs as an installation does; the scheduler starts the
// player from it, and the screen shows each time slot's zones in turn. Closing the scheduler leaves
// the player showing what it showed and the player's own close ends it; the player's Escape key ends
// both. The grabs stay in the build's test output (quillot_sorvik_e2e/) for a person to look at.
#include "OwnListenPlace.h"
#include "SchedulerFolder.h"
#include "LocalDateTime.h"
#include "CDatabaseHelper.h"
#include "CWizardAdHoc.h"
#include "CWizardStopAdHoc.h"
#include "FileText.h"
#include "FtpTestServer.h"
#include "HangReport.h"
#include "IcmpPing.h"
#include "LoopbackListener.h"
#include "ModalDialogs.h"
#include "StripedListCtrl.h"
#include "UnitSelectionPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include "FreshProcess.h"
#include "LastScheduleIni.h"
#include "MessageSender.h"
#include "Pelodex.h"
#include "RuntimeFolder.h"
#include "ScheduleHandoverCommand.h"
#include "SuitePaths.h"
#include "ShortRecords.h"
#include "TempBaseFolder.h"
#include "UnitCommandClient.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ProgramProcesses.h"
#include "ProcessTree.h"
#include "ProgramWindow.h"
#include "OneBusyProcessor.h"
#include "SwfWriter.h"
#include "MediaClips.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace screentest;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// How long the test waits for something the programs do (a window, a picture, an end) that no slot's
// time bounds: as long as a busy machine may take. It returns as soon as the event is there.
constexpr int kEvent_ms = 90000;
constexpr QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kCyan = qRgb(0, 255, 255), kGreen = qRgb(0, 255, 0),
               kYellow = qRgb(255, 255, 0), kMagenta = qRgb(255, 0, 255);

int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// One zone item of a slot, shown for the whole slot.
struct SlotItem {
    int zone;
    const char* typeCode;
    const char* name;
    std::function<void(ScheduleEntry&)> set;
};
struct Slot {
    int from_s, to_s; // after the schedule's start
    std::string layout;
    std::vector<ZoneRect> zones; // zone 1, 2, ...
    std::vector<SlotItem> items;
};

std::function<void(ScheduleEntry&)> PictureItem(std::string path)
{
    return [path](ScheduleEntry& e) {
        e.strFgPic = path;
        e.strBgColor = {0, 0, 0};
        e.iDelay = 10;
    };
}

class SchedulerPlayerE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scheduler starts the player detached; as the subreaper of this process's descendants the
        // test becomes its parent and sees how it ends.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(work.isValid());
        shots = QString::fromStdString(suitepaths::OutputDir("quillot_sorvik_e2e"));
        std::string error;
        ASSERT_TRUE(screen.Start(&error)) << error;

        // Private folders: the programs' meeting place, temporary folder, home and XDG folders.
        for (const char* dir : {"ipc", "tmp", "home", "config", "data", "cache", "runtime"}) {
            ASSERT_TRUE(QDir().mkpath(work.filePath(dir)));
            QFile::setPermissions(work.filePath(dir),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        ::setenv(ipc::kRuntimeFolderVariable, work.filePath("ipc").toUtf8().constData(), 1);
        // The scheduler's windows and its player's are the scheduler folder's.
        ipc::UseEndpointsOf(sched.Str());

        // The scheduler folder as the manager's first start sets it up: both programs linked from where
        // they are built (beside them their plug-ins, registry and the Flash player's files), the
        // configured scheduler database and a settings file that switches the play log on.
        const fs::path bin = suitepaths::BinDir();
        fs::create_symlink(bin / "Quillot", sched.Path() / "Quillot");
        fs::create_symlink(bin / "Sorvik", sched.Path() / "Sorvik");
        SetUpSchedulerFolder(sched.Path());
        fs::create_directories(base.Path() / "media");
    }

    void TearDown() override
    {
        if (quillot.state() != QProcess::NotRunning) {
            quillot.kill();
            quillot.waitForFinished(5000);
        }
        if (sorvik > 0) {
            ::kill(sorvik, SIGKILL);
            ::waitpid(sorvik, nullptr, 0);
        }
        screen.Stop();
        ::unsetenv(ipc::kRuntimeFolderVariable);
        ::unsetenv(ipc::kEndpointOwnerVariable);
    }

    // A picture of one colour in the manager's media folder.
    std::string Picture(const char* name, QRgb colour)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const fs::path path = base.Path() / "media" / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }

    // A presentation of one slide, a picture of `picture` on a `background` slide, built by Pelodex (in a
    // child process: the library keeps one presentation per process) beside the manager's media.
    std::string Presentation(const char* name, QRgb picture, QRgb background)
    {
        const std::string image = Picture("slide picture.png", picture);
        const std::string path = (base.Path() / "media" / name).string();
        const auto codes = RunFresh([&](std::vector<int>& r) {
            r.push_back(AddImage(0, image.c_str()));
            r.push_back(SetBgColor(0, qRed(background), qGreen(background), qBlue(background)));
            r.push_back(CreatePptx(path.c_str()));
        });
        EXPECT_TRUE(codes && *codes == std::vector<int>(codes->size(), PELODEX_OK)) << "the presentation was not built";
        return path;
    }

    // The manager saves the schedule as its schedule dialog does and hands it over to the scheduler
    // folder. Times are whole seconds after t0_ms.
    void HandOver(const std::string& name, int64_t t0_ms, const std::vector<Slot>& timeSlots)
    {
        ScriptedPrompt prompt;
        FakeClock managerClock;
        auto T = [&](int s) { return LocalDateTime(t0_ms + 1000LL * s); };
        ScheduleSlotMap slotMap;
        int last = 0;
        for (const Slot& s : timeSlots) {
            auto slot = std::make_unique<ScheduleTimeSlot>();
            slot->SetRange(T(s.from_s), T(s.to_s));
            slot->strLayoutName = s.layout;
            slot->iNoOfParition = int32_t(s.zones.size());
            for (size_t z = 0; z < s.zones.size(); ++z)
                slot->SetZoneRect(int(z) + 1, s.zones[z]);
            for (const SlotItem& item : s.items) {
                ScheduleEntry e;
                e.SetRange(slot->StartFromParts(), slot->EndFromParts());
                e.iDuration = s.to_s - s.from_s;
                e.strContentType = item.typeCode;
                e.strTypeCode = item.typeCode;
                e.strContentName = item.name;
                e.iParitionID = item.zone;
                e.strKey = slot->Key();
                item.set(e);
                slot->zoneItems[size_t(item.zone - 1)].Add(e);
            }
            last = std::max(last, s.to_s);
            slotMap[slot->Key()] = std::move(slot);
        }
        CDatabaseHelper helper(DataContext{base.Str(), &prompt, &managerClock});
        ASSERT_TRUE(helper.WriteScheduleHeaders(name, slotMap, false));
        helper.SaveScheduleListRow(name, "end-to-end", T(0).ToDateText(), T(last).ToDateText(), false);

        const ScheduleHandoverCommand::Report handover =
            ScheduleHandoverCommand(DataContext{base.Str(), &prompt, &managerClock}, sched.Str()).Run(name);
        ASSERT_EQ(handover.result, ScheduleHandoverCommand::Result::Done) << handover.message;
        ASSERT_TRUE(handover.failures.empty());
    }

    // A schedule of one slot of `seconds` from t0_ms: a red picture over the whole screen.
    void HandOverRedScreen(const std::string& name, int64_t t0_ms, int seconds)
    {
        HandOver(name, t0_ms, {RedScreenSlot(Picture("red.png", kRed), seconds)});
    }

    // One slot of `seconds`: the picture `red` over the whole screen.
    static Slot RedScreenSlot(const std::string& red, int seconds)
    {
        return {0, seconds, "Full screen", {{0, 0, kWidth, kHeight}}, {{1, "0", "Red", PictureItem(red)}}};
    }

    // A schedule from a few seconds on, handed over and played: fails the test unless the first shot
    // `shot` shows `probes`.
    void PlaySchedule(const std::string& name, const std::vector<Slot>& timeSlots, const char* shot,
                      const std::vector<Probe>& probes)
    {
        const int64_t t0_ms = (NowMs() / 1000 + 5) * 1000;
        HandOver(name, t0_ms, timeSlots);
        if (HasFatalFailure())
            return;
        // A busy machine may take its time to start both programs: the first slot's shot is looked for
        // until that slot ends.
        const int64_t firstEnd_ms = t0_ms + 1000LL * timeSlots.front().to_s;
        StartScheduler(std::min(firstEnd_ms - 2000, NowMs() + kEvent_ms));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Expect(shot, probes, std::min(firstEnd_ms, NowMs() + kEvent_ms)));
    }

    // A red screen of `seconds` from a few seconds on, handed over and played: fails the test unless it
    // shows.
    void PlayRedScreen(const std::string& name, int seconds)
    {
        const std::string red = Picture("red.png", kRed);
        PlaySchedule(name, {RedScreenSlot(red, seconds)}, "1-shown", {{"picture", 512, 384, kRed}});
    }

    // The scheduler's message box: its light face in the middle of the screen.
    static bool MessageShown(const QImage& shot)
    {
        const QRect middle(kWidth / 2 - 100, kHeight / 2 - 40, 200, 80);
        return CountColour(shot, middle, qRgb(239, 239, 239), 40) > middle.width() * middle.height() / 3;
    }

    // Starts the scheduler from its folder on the virtual screen and waits for the player it starts,
    // until `deadline_ms` at the latest.
    void StartScheduler(int64_t deadline_ms, const fs::path& playerProgram = {})
    {
        // The programs run as they would for a person: no web-engine switch set for them (as root the
        // player switches the sandbox off itself), the plug-ins found through the build's registry
        // beside the programs.
        const QProcessEnvironment env = ProgramEnvironment(screen.Display(), work.filePath("ipc"), work.path());
        quillot.setProgram(QString::fromStdString((sched.Path() / "Quillot").string()));
        if (heldTo) {
            // The scheduler, and the player it starts, held to the busy processor.
            quillot.setArguments(heldTo->Held(quillot.program(), {}));
            quillot.setProgram("taskset");
        }
        quillot.setWorkingDirectory(QString::fromStdString(sched.Str()));
        quillot.setProcessEnvironment(env);
        quillot.setProcessChannelMode(QProcess::ForwardedChannels);
        if (!quillotLog.isEmpty()) {
            // What the scheduler logs, for the test to read (and to show when it fails).
            quillot.setProcessChannelMode(QProcess::MergedChannels);
            quillot.setStandardOutputFile(quillotLog);
        }
        quillot.start();
        ASSERT_TRUE(quillot.waitForStarted(kEvent_ms)) << quillot.errorString().toStdString();
        const int64_t started_ms = NowMs();
        // A scheduler that ended starts no player: the wait ends with it, and says what it logged.
        std::string failure;
        ASSERT_TRUE(WaitForWindowOrEnd(
            quillot, kPlayerWindowClass, "the scheduler", int(deadline_ms - NowMs()), &failure,
            quillotLog.isEmpty() ? std::function<std::string()>{} : [this] { return QuillotLogText(); }))
            << failure << "\n(" << (NowMs() - started_ms) / 1000 << " s after the scheduler started)"
            << (quillot.state() == QProcess::NotRunning ? std::string() : hangreport::OfStartedPrograms());
        sorvik = FindProcess(playerProgram.empty() ? sched.Path() / "Sorvik" : playerProgram,
                             std::string(ipc::kRuntimeFolderVariable) + "=" + work.filePath("ipc").toStdString());
        ASSERT_GT(sorvik, 0) << "the player is not the one of the scheduler folder";
    }

    // Text drawn in an area: at least a few dozen pixels of its colour.
    struct Text {
        const char* what;
        QRect area;
        QRgb colour;
    };
    // Waits until the probes show their colours and each text area its text, at the latest until
    // `deadline_ms`; the last grab stays under the test's name and `name`.
    bool Expect(const char* name, const std::vector<Probe>& probes, int64_t deadline_ms,
                const std::vector<Text>& texts = {})
    {
        const QString path = QDir(shots).filePath(QString("%1-%2.png").arg(TestName()).arg(name));
        auto left = [&] { return int(std::max<int64_t>(deadline_ms - NowMs(), 1000)); };
        if (!screen.ExpectColours(path, probes, left()))
            return false;
        bool ok = true;
        for (const Text& t : texts)
            if (!screen.WaitForGrab(
                    path, [&](const QImage& shot) { return CountColour(shot, t.area, t.colour) >= 30; }, left())) {
                ADD_FAILURE() << path.toStdString() << ": no " << t.what << " drawn";
                ok = false;
            }
        return ok;
    }

    static QString TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The temporary folders a program keeps in the private temporary folder, by prefix.
    QStringList TempFolders(const QString& prefix) const
    {
        return QDir(work.filePath("tmp")).entryList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir work;
    QString shots;
    TempBaseFolder base;
    TempBaseFolder sched{false};
    // Waits for the scheduler folder's player started after `before` ended, with its window: true once it is
    // there (then `sorvik`).
    bool NextPlayer(pid_t before)
    {
        const std::string ipcEntry =
            std::string(ipc::kRuntimeFolderVariable) + "=" + work.filePath("ipc").toStdString();
        return waitUntil(
            [&] {
                sorvik = FindProcess(sched.Path() / "Sorvik", ipcEntry);
                return sorvik > 0 && sorvik != before && ipc::FindWindow(kPlayerWindowClass);
            },
            kEvent_ms);
    }

    // What the scheduler's log lines (those of `category`) hold so far.
    std::vector<std::string> QuillotLines(const std::string& category) const
    {
        std::vector<std::string> lines;
        std::ifstream in(quillotLog.toStdString());
        for (std::string line; std::getline(in, line);)
            if (line.find(" " + category + ": ") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    std::string QuillotLogText() const
    {
        std::ifstream in(quillotLog.toStdString());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A process's state as /proc shows it; '-' when it is gone.
    static char State(int64_t pid)
    {
        for (const proctable::Process& p : proctable::Processes())
            if (p.pid == pid)
                return p.state;
        return '-';
    }

    // What the player `pid` keeps while it runs, by where it keeps it: its window's socket, its private temporary
    // folder, the folder of its own message bus.
    QStringList PlayersOwn(pid_t pid) const
    {
        const QString pidText = QString::number(pid);
        QStringList own;
        for (const QString& e : QDir(work.filePath("ipc"))
                                    .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            own << "ipc/" + e;
        for (const char* place : {"tmp", "runtime"})
            for (const QString& e :
                 QDir(work.filePath(place)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (e.startsWith("sorvik-") || e.contains("-" + pidText + "-"))
                    own << QString(place) + "/" + e;
        return own;
    }

    // Holds the playing player still (SIGSTOP) and hands the scheduler a record for it, an end-overlay relayed to
    // zone 4: the scheduler's sender thread then waits for the held player's answer. Its wait is the send's (a
    // poll of two descriptors: the connection and the one that gives the send up). `held`: the player.
    void HoldThePlayerInASend(pid_t& held)
    {
        held = sorvik;
        const pid_t scheduler = pid_t(quillot.processId());
        ASSERT_EQ(::kill(held, SIGSTOP), 0);
        ASSERT_TRUE(waitUntil([&] { return State(held) == 'T'; }, kEvent_ms)) << "the player is " << State(held);
        const CommandRecord endOverlay = BuildEndOverlayText(4);
        ipc::SendOptions post;
        post.delivery = ipc::Delivery::Post;
        ASSERT_TRUE(ipc::SendUserMessage(kSchedulerWindowClass, 0x6F, endOverlay.Data(), endOverlay.Size(), post)
                        .Delivered()); // WM_RELAY_END_OVERLAY
        std::string call = "no thread named player-send";
        const auto waitsInASend = [&] {
            const fs::path tasks = "/proc/" + std::to_string(scheduler) + "/task";
            std::error_code ec;
            for (const auto& task : fs::directory_iterator(tasks, ec)) {
                if (FileText(task.path() / "comm") != "player-send\n")
                    continue;
                std::ifstream in(task.path() / "syscall");
                std::getline(in, call);
                std::istringstream fields(call);
                long number = -1;
                std::string descriptors, count;
                fields >> number >> descriptors >> count;
                const bool poll =
#ifdef SYS_poll
                    number == SYS_poll ||
#endif
                    number == SYS_ppoll;
                return poll && count == "0x2";
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(waitsInASend, kEvent_ms))
            << "the scheduler's sender thread does not wait for the player (its system call: " << call << ")";
    }

    // Whether the scheduler's line for the record under way says it was given up (not waited out).
    bool SendGivenUp() const
    {
        for (const std::string& line : QuillotLines("quillot.player"))
            if (line.find("CMD_END_OVERLAY_TEXT zone 4 given up: the scheduler closes") != std::string::npos)
                return true;
        return false;
    }

    VirtualScreen screen{kWidth, kHeight};
    QProcess quillot;
    QString quillotLog;                       // empty: the scheduler's output goes with the test's
    const OneBusyProcessor* heldTo = nullptr; // the processor the scheduler and its player are held to
    pid_t sorvik = 0;
};

} // namespace

// Two slots of different layouts: each shows its zones on the screen when its time comes (a picture and
// a text banner, then a clock, a picture and a presentation). Closing the scheduler ends it cleanly and
// leaves the player on screen; the player's own close ends it cleanly.
TEST_F(SchedulerPlayerE2e, HandedOverScheduleDrivesThePlayerOnScreen)
{
    const std::string red = Picture("red picture.png", kRed), blue = Picture("blue picture.png", kBlue);
    const std::string deck = Presentation("yellow deck.pptx", kYellow, kMagenta);
    const int64_t t0_ms = (NowMs() / 1000 + 8) * 1000;
    const std::string name = "Screen Show";
    // The slots are long enough for a busy machine to start both programs and their first web views (the
    // test looks at each slot until it ends, and goes on as soon as its zones show).
    HandOver(name, t0_ms,
             {{0,
               30,
               "Picture over text",
               {{0, 0, 1024, 560}, {0, 560, 1024, 768}},
               {{1, "0", "Red picture", PictureItem(red)},
                {2, "1", "Greeting",
                 [](ScheduleEntry& e) {
                     e.strText = "Welcome";
                     e.strBgColor = {0, 255, 255};
                     e.strFgColor = {0, 0, 0};
                     e.strFontName = "Arial";
                     e.strFontSize = "40";
                     e.iTextScrollPixel = 3;
                 }}}},
              {32,
               120,
               "Clock beside picture and presentation",
               {{0, 0, 512, 768}, {512, 0, 1024, 384}, {512, 384, 1024, 768}},
               {{1, "4", "Clock",
                 [](ScheduleEntry& e) {
                     e.strBgColor = {0, 255, 0};
                     e.strFgColor = {255, 255, 255};
                     e.strFontName = "Arial";
                     e.strFontSize = "28";
                     e.bDigClockTime = 1;
                 }},
                {2, "0", "Blue picture", PictureItem(blue)},
                // A PowerPoint item is played from Data, where the hand-over copied its package.
                {3, "99", "Deck", [deck](ScheduleEntry& e) { e.strWebSite = deck; }}}}});
    if (HasFatalFailure())
        return;
    const auto settingsWritten = fs::last_write_time(sched.Path() / "Tomlire.avf");
    StartScheduler(t0_ms + 28000); // a busy machine may start the player well into the first slot
    if (HasFatalFailure())
        return;

    // The first slot's zones: the picture above, the text banner below.
    const std::vector<Probe> first = {{"picture (zone 1)", 512, 280, kRed}, {"text (zone 2)", 1015, 760, kCyan}};
    ASSERT_TRUE(Expect("1-first-slot", first, t0_ms + 30000, {{"banner text", {0, 560, 1024, 60}, qRgb(0, 0, 0)}}));
    // The second slot's layout: the clock on the left, the other picture and the slide on the right.
    const std::vector<Probe> second = {{"clock (zone 1)", 500, 750, kGreen},
                                       {"clock (zone 1, top right)", 500, 10, kGreen},
                                       {"picture (zone 2)", 768, 192, kBlue},
                                       {"slide picture (zone 3)", 768, 576, kYellow},
                                       {"slide background (zone 3)", 1015, 760, kMagenta}};
    ASSERT_TRUE(
        Expect("2-second-slot", second, t0_ms + 120000, {{"clock time", {0, 0, 512, 60}, qRgb(255, 255, 255)}}));

    // WM_CLOSE ends the scheduler through its close sequence: settings written, temporary folder gone.
    const ipc::SendResult closed = ipc::SendClose(kSchedulerWindowClass);
    EXPECT_TRUE(closed.Delivered()) << closed.error;
    EXPECT_TRUE(waitUntil([&] { return quillot.state() == QProcess::NotRunning; }, kEvent_ms))
        << "Quillot did not end" << hangreport::Of(pid_t(quillot.processId()), "the scheduler");
    EXPECT_EQ(quillot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillot.exitCode(), 0);
    EXPECT_GT(fs::last_write_time(sched.Path() / "Tomlire.avf"), settingsWritten);
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), name);
    EXPECT_EQ(TempFolders("Quillot-"), QStringList{});
    std::string log;
    for (const auto& e : fs::directory_iterator(sched.Path() / "log"))
        log += FileText(e.path());
    for (const char* line : {",Image,Red picture,Zone1\r\n", ",Text,Greeting,Zone2\r\n", ",Clock,Clock,Zone1\r\n",
                             ",Image,Blue picture,Zone2\r\n", ",Power Point,Deck,Zone3\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " is not in the play log:\n" << log;

    // The player keeps what it showed.
    EXPECT_TRUE(ipc::FindWindow(kPlayerWindowClass));
    EXPECT_TRUE(Expect("3-scheduler-closed", second, NowMs() + 2000));

    // Its own WM_CLOSE ends the player: it exits normally and takes its temporary folder with it.
    EXPECT_TRUE(ipc::SendClose(kPlayerWindowClass).Delivered());
    const std::optional<int> status = WaitForChild(sorvik, kEvent_ms);
    ASSERT_TRUE(status) << "Sorvik did not end" << hangreport::Of(sorvik, "the player");
    sorvik = 0;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_FALSE(ipc::FindWindow(kPlayerWindowClass));
    EXPECT_EQ(TempFolders("sorvik-"), QStringList{});
}

// The display computer starts in the middle of a slot and the player is slow to come up (a busy
// machine): the slot's item still reaches the screen once the player is there.
TEST_F(SchedulerPlayerE2e, APlayerSlowToStartStillShowsTheSlotUnderWay)
{
    const int64_t t0_ms = (NowMs() / 1000 + 1) * 1000;
    HandOverRedScreen("Late Start", t0_ms, 40);
    if (HasFatalFailure())
        return;
    // The scheduler folder's player takes four seconds before it starts.
    const fs::path player = sched.Path() / "Sorvik";
    fs::remove(player);
    std::ofstream(player) << "#!/bin/sh\nsleep 4\nexec '" << (fs::path(suitepaths::BinDir()) / "Sorvik").string()
                          << "' \"$@\"\n";
    fs::permissions(player, fs::perms::owner_all);
    StartScheduler(t0_ms + 38000, fs::path(suitepaths::BinDir()) / "Sorvik");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(Expect("shown", {{"picture", 512, 384, kRed}}, t0_ms + 40000));
}

// Escape on the player ends the player and, through WM_CLOSE to its window, the scheduler, and nothing
// they started stays behind (the display has no session bus: none outlives them). It is pressed
// after the slot, while the scheduler sends the player stop records ten times a second, each waiting for
// the player's answer: the player and the scheduler must not wait for each other.
TEST_F(SchedulerPlayerE2e, EscapeOnThePlayerEndsBothPrograms)
{
    const int64_t t0_ms = (NowMs() / 1000 + 5) * 1000;
    // The slot is long enough for a busy machine to start both programs and the web engine.
    HandOverRedScreen("Escape Show", t0_ms, 24);
    if (HasFatalFailure())
        return;
    const auto settingsWritten = fs::last_write_time(sched.Path() / "Tomlire.avf");
    StartScheduler(t0_ms + 22000); // or well into the slot on a busy machine
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Expect("1-shown", {{"picture", 512, 384, kRed}}, t0_ms + 24000));
    ASSERT_TRUE(Expect("2-after-the-slot", {{"picture gone", 512, 384, qRgb(0, 0, 0)}}, t0_ms + 24000 + kEvent_ms));

    // The player's window has the keyboard (no window manager gives it: the player takes it).
    XClient x(screen.Display());
    ASSERT_TRUE(x.Ok());
    xcb_window_t window = XCB_NONE;
    ASSERT_TRUE(
        waitUntil([&] { return (window = x.TopLevel("Sorvik")) != XCB_NONE && x.Focus() == window; }, kEvent_ms))
        << "the player's window does not have the keyboard";
    ASSERT_TRUE(x.PressKey(window, kEscapeKey));
    const std::optional<int> status = WaitForChild(sorvik, kEvent_ms);
    ASSERT_TRUE(status) << "Sorvik did not end on Escape" << hangreport::Of(sorvik, "the player");
    sorvik = 0;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(waitUntil([&] { return quillot.state() == QProcess::NotRunning; }, kEvent_ms))
        << "the player's Escape did not end the scheduler";
    EXPECT_EQ(quillot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillot.exitCode(), 0);
    EXPECT_GT(fs::last_write_time(sched.Path() / "Tomlire.avf"), settingsWritten) << "the close sequence did not run";
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), "Escape Show");
    EXPECT_EQ(TempFolders("Quillot-"), QStringList{});
    EXPECT_EQ(TempFolders("sorvik-"), QStringList{});
    // The message buses the programs started on this display without one ended with them.
    EXPECT_TRUE(waitUntil(
        [] { return AdoptedProcesses("dbus-daemon").empty() && AdoptedProcesses("dbus-launch").empty(); }, kEvent_ms))
        << "a message bus outlived the programs";
}

// The display-unit road as an operator drives it: two units register (each a listener on its own
// loopback address, the first one with this test's scheduler and player behind it, both with an FTP
// server over their scheduler folder), an ad-hoc message with a background picture goes to both and to
// a third address where nothing listens, the first unit's screen shows it with the picture read from
// its own Data folder, and the stop wizard takes it off again. The listeners stand for the outside
// component of a display unit that hands the records to its scheduler.
TEST_F(SchedulerPlayerE2e, AdHocMessageWithPictureReachesTheUnitsScreenAndStops)
{
    IcmpPingReply reply;
    if (!IcmpPing::Ping("127.0.0.2", reply, 2000))
        GTEST_SKIP() << "no ICMP echo to 127.0.0.2 on this system";
    const std::string blue = Picture("blue picture.png", kBlue);
    // The schedule fills the top half for minutes; the ad-hoc message, shown over everything, then covers
    // it too.
    PlaySchedule("Lobby", {{0, 300, "Top Half", {{0, 0, 1024, 384}}, {{1, "0", "Blue", PictureItem(blue)}}}},
                 "1-schedule", {{"picture", 512, 200, kBlue}});
    if (HasFatalFailure())
        return;

    // Units 1 and 2 share the command port and the FTP port on their own addresses.
    LoopbackListener unit1(LoopbackListener::Mode::Read, 4096, "127.0.0.2");
    ASSERT_TRUE(unit1.Bound());
    LoopbackListener unit2(LoopbackListener::Mode::Read, 4096, "127.0.0.3", unit1.Port());
    ASSERT_TRUE(unit2.Bound());
    TempBaseFolder unit2Folder(false);
    FtpTestServer ftp1(sched.Str(), "quillot", "s3cret", "127.0.0.2");
    ASSERT_NE(ftp1.Port(), 0);
    FtpTestServer ftp2(unit2Folder.Str(), "quillot", "s3cret", "127.0.0.3", ftp1.Port());
    ASSERT_NE(ftp2.Port(), 0);

    ScriptedPrompt prompt;
    FakeClock managerClock;
    DataContext::SetCurrent(DataContext{base.Str(), &prompt, &managerClock});
    CDatabaseHelper manager;
    EXPECT_TRUE(manager.RegisterDispUnit("Lobby screen", "", "127.0.0.2", unit1.Port()));
    EXPECT_TRUE(manager.RegisterDispUnit("Cafe screen", "", "127.0.0.3", unit1.Port()));
    EXPECT_TRUE(manager.RegisterDispUnit("Dark screen", "", "127.0.0.4", unit1.Port()));
    unit1.WaitForConnections(1);
    unit2.WaitForConnections(1);

    // Answers the transfer dialogs' notices and the failure list as the operator would.
    std::vector<std::string> failureRows;
    std::function<void(QWidget*)> answer = [&](QWidget* w) {
        const std::string kind = w->metaObject()->className();
        if (kind == "CFTPTransferDlg") {
            modal::OnNext(answer, w, 30000);
            return;
        }
        if (auto* failures = qobject_cast<CDlgConnectFailures*>(w)) {
            for (int r = 0; r < failures->List()->RowCount(); ++r)
                failureRows.push_back(failures->List()->ItemText(r, 1) + " " + failures->List()->ItemText(r, 2));
            failures->accept();
            return;
        }
        static_cast<QDialog*>(w)->accept();
        modal::OnNext(answer, nullptr, 30000);
    };

    const QRgb kSky = qRgb(255, 0, 255);
    const std::string sky = Picture("evening sky.png", kSky);
    UnitNetWorker worker;
    UnitRoad road;
    road.unitPort = unit1.Port();
    road.ftpPort = ftp1.Port();
    {
        CWizardAdHoc wizard(base.Str(), manager.LoadUnitsForAdHoc(), worker, road);
        wizard.m_logOn = {"quillot", "s3cret", false, FtpTestServer::CaFile()};
        wizard.show();
        CDlgWizAdHoc1* p1 = wizard.Page1();
        p1->m_editText->setText(QStringLiteral("Doors close at six"));
        p1->m_radioPicture->setChecked(true);
        p1->m_picturePath->setText(QString::fromStdString(sky));
        wizard.PressNext();
        wizard.Page2()->MoveAll(true);
        wizard.PressNext();
        modal::OnNext(answer, nullptr, 30000);
        wizard.PressFinish();
    }
    EXPECT_EQ(failureRows, (std::vector<std::string>{"Connect not success 127.0.0.4"}));
    EXPECT_TRUE(fs::exists(sched.Path() / "Data" / "evening_sky.png"));
    EXPECT_TRUE(fs::exists(unit2Folder.Path() / "Data" / "evening_sky.png"));
    auto records1 = unit1.WaitForConnections(2);
    const auto records2 = unit2.WaitForConnections(2);
    ASSERT_EQ(records1.size(), 2u);
    ASSERT_EQ(records2.size(), 2u);
    EXPECT_EQ(records1[1], records2[1]);
    ASSERT_EQ(records1[1].size(), 1500u);

    // The unit hands the text to its scheduler, which relays it to the player with the picture from Data
    // (the manager's own copy is gone: only the uploaded one can be shown).
    fs::remove(sky);
    ipc::Message relay;
    relay.message = ipc::UserMessage(0x6C); // WM_RELAY_SHOW_TEXT
    relay.data = records1[1];
    ASSERT_TRUE(ipc::SendMessage(kSchedulerWindowClass, relay).Delivered());
    // An ad-hoc message is shown over the schedule's zones, whatever topmost flag its record carries.
    ASSERT_TRUE(Expect("2-ad-hoc",
                       {{"background picture", 512, 700, kSky},
                        {"background picture", 20, 740, kSky},
                        {"background picture over the schedule", 512, 200, kSky}},
                       NowMs() + kEvent_ms));

    {
        CWizardStopAdHoc wizard(manager.LoadUnitsForAdHoc(), worker, road);
        wizard.show();
        wizard.Page1()->MoveAll(true);
        wizard.PressNext();
        failureRows.clear();
        modal::OnNext(answer, nullptr, 30000);
        wizard.PressFinish();
    }
    EXPECT_EQ(failureRows, (std::vector<std::string>{"Connect not success 127.0.0.4"}));
    records1 = unit1.WaitForConnections(3);
    ASSERT_EQ(records1.size(), 3u);
    ASSERT_EQ(records1[2].size(), 880u);
    relay.message = ipc::UserMessage(0x6F); // WM_RELAY_END_OVERLAY
    relay.data = records1[2];
    ASSERT_TRUE(ipc::SendMessage(kSchedulerWindowClass, relay).Delivered());
    EXPECT_TRUE(Expect("3-stopped", {{"no overlay", 512, 700, qRgb(0, 0, 0)}, {"schedule picture", 512, 200, kBlue}},
                       NowMs() + kEvent_ms));
    DataContext::SetCurrent(DataContext{});
}

// A settings file that names a schedule whose file is no database: the scheduler's message shows above
// the full-screen player and has the keyboard, on a bare X session and under a window manager; a key
// closes it and the keyboard goes back to the player, whose Escape ends both programs.
class SchedulerMessage : public SchedulerPlayerE2e, public ::testing::WithParamInterface<bool> {};

TEST_P(SchedulerMessage, AScheduleThatIsNoDatabaseShowsItsMessageAboveThePlayerUntilAKeyClosesIt)
{
    WindowManager windowManager;
    if (GetParam()) {
        std::string error;
        ASSERT_TRUE(windowManager.Start(screen.Display(), &error)) << error;
    }
    fs::create_directories(sched.Path() / "Schedule");
    std::ofstream(ScheduleHandover(sched.Str()).ScheduleDatabase("Broken Show")) << "this is no database";
    ASSERT_TRUE(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).WriteName("Broken Show"));
    StartScheduler(NowMs() + kEvent_ms);
    if (HasFatalFailure())
        return;
    XClient x(screen.Display());
    ASSERT_TRUE(x.Ok());
    xcb_window_t player = XCB_NONE;
    ASSERT_TRUE(waitUntil([&] { return (player = x.TopLevel("Sorvik")) != XCB_NONE; }, kEvent_ms));
    // The player's black covers the screen; the message box's light face shows in the middle of it.
    const QString name = TestName().replace('/', '-');
    const auto blackCorner = [&](const QImage& shot) {
        return CountColour(shot, QRect(0, 0, 100, 100), qRgb(0, 0, 0), 10) == 100 * 100;
    };
    const QString shown = QDir(shots).filePath(name + "-1-message.png");
    EXPECT_TRUE(screen.WaitForGrab(
        shown, [&](const QImage& shot) { return blackCorner(shot) && MessageShown(shot); }, kEvent_ms))
        << "the message is not above the player: " << shown.toStdString();

    // The message has the keyboard, also once the player has come up and asked for it.
    xcb_window_t box = XCB_NONE;
    ASSERT_TRUE(waitUntil(
        [&] {
            box = x.Focus();
            return box != XCB_NONE && box != player && box != XCB_INPUT_FOCUS_POINTER_ROOT &&
                   x.TopLevel("Sorvik") == player;
        },
        kEvent_ms))
        << "the message does not have the keyboard";
    ASSERT_TRUE(x.PressKey(box, kReturnKey));
    const QString closed = QDir(shots).filePath(name + "-2-closed.png");
    EXPECT_TRUE(screen.WaitForGrab(
        closed, [&](const QImage& shot) { return !MessageShown(shot); }, kEvent_ms))
        << "the message stayed: " << closed.toStdString();

    // The player has the keyboard again: its Escape ends both programs.
    ASSERT_TRUE(waitUntil([&] { return x.Focus() == player; }, kEvent_ms))
        << "the player did not get the keyboard back";
    ASSERT_TRUE(x.PressKey(player, kEscapeKey));
    const std::optional<int> status = WaitForChild(sorvik, kEvent_ms);
    ASSERT_TRUE(status) << "Sorvik did not end on Escape" << hangreport::Of(sorvik, "the player");
    sorvik = 0;
    EXPECT_TRUE(waitUntil([&] { return quillot.state() == QProcess::NotRunning; }, kEvent_ms))
        << "the scheduler did not end with the player";
    EXPECT_EQ(quillot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillot.exitCode(), 0);
    EXPECT_EQ(TempFolders("Quillot-"), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Screens, SchedulerMessage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnderAWindowManager" : "OnABareXSession");
                         });

// SIGTERM to the scheduler (a display computer shutting down) is a normal close of both programs:
// nothing of either stays behind, no temporary folder, no endpoint and no message bus.
TEST_F(SchedulerPlayerE2e, SigtermEndsBothProgramsAndLeavesNothingBehind)
{
    PlayRedScreen("Term Show", 60);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(TempFolders("Quillot-").isEmpty());
    ASSERT_FALSE(TempFolders("sorvik-").isEmpty());

    ::kill(static_cast<pid_t>(quillot.processId()), SIGTERM);
    EXPECT_TRUE(waitUntil([&] { return quillot.state() == QProcess::NotRunning; }, kEvent_ms))
        << "Quillot did not end" << hangreport::Of(pid_t(quillot.processId()), "the scheduler");
    EXPECT_EQ(quillot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillot.exitCode(), 0);
    const std::optional<int> status = WaitForChild(sorvik, kEvent_ms);
    ASSERT_TRUE(status) << "the player stayed behind the scheduler";
    sorvik = 0;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_EQ(TempFolders("Quillot-"), QStringList{});
    EXPECT_EQ(TempFolders("sorvik-"), QStringList{});
    EXPECT_EQ(QDir(work.filePath("ipc")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{});
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), "Term Show");
    // The message buses the programs started on this display without one ended with them.
    EXPECT_TRUE(waitUntil(
        [] { return AdoptedProcesses("dbus-daemon").empty() && AdoptedProcesses("dbus-launch").empty(); }, kEvent_ms))
        << "a message bus outlived the programs";
}

// A player killed under a running scheduler (or crashed) does not leave the display dark: the scheduler
// starts it again within seconds and gives it what the schedule says now.
TEST_F(SchedulerPlayerE2e, AKilledPlayerIsStartedAgainAndTheScheduleIsBackOnTheScreen)
{
    PlayRedScreen("Kill Show", 300);
    if (HasFatalFailure())
        return;

    const pid_t killed = sorvik;
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_TRUE(WaitForChild(killed, kEvent_ms)) << "the player did not end";
    sorvik = 0;
    const QString dark = QDir(shots).filePath(TestName() + "-2-killed.png");
    EXPECT_TRUE(screen.WaitForGrab(
        dark, [](const QImage& shot) { return CountColour(shot, QRect(500, 370, 24, 24), kRed, 10) == 0; }, kEvent_ms))
        << "the killed player's picture stayed on the screen: " << dark.toStdString();

    ASSERT_TRUE(NextPlayer(killed)) << "the scheduler did not start the player again";
    EXPECT_TRUE(Expect("3-back", {{"picture", 512, 384, kRed}}, NowMs() + kEvent_ms));
    EXPECT_EQ(quillot.state(), QProcess::Running);
}

// A player whose thread hangs (here held still by a signal) answers nothing and keeps its last picture: the
// scheduler ends it with every process below it, saying why, and the player started again shows what the
// schedule says now.
TEST_F(SchedulerPlayerE2e, APlayerHeldStillIsEndedAndTheNextOnePlaysTheSchedule)
{
    quillotLog = work.filePath("quillot.log");
    PlayRedScreen("Held Show", 400);
    if (HasFatalFailure())
        return;

    const pid_t held = sorvik;
    const std::vector<int64_t> below = processtree::Descendants(held);
    const int64_t heldAt_ms = NowMs();
    ASSERT_EQ(::kill(held, SIGSTOP), 0);
    ASSERT_TRUE(WaitForChild(held, kEvent_ms)) << "the held player was not ended; the scheduler's log:\n"
                                               << QuillotLogText();
    sorvik = 0;
    // The watch writes its line once it has ended the tree (the line counts the processes ended): on a busy
    // machine the player may be seen gone before the line is written.
    std::vector<std::string> heals;
    waitUntil(
        [&] {
            heals = QuillotLines("quillot.watch");
            return !heals.empty();
        },
        kEvent_ms);
    ASSERT_EQ(heals.size(), 1u) << QuillotLogText();
    EXPECT_NE(heals[0].find("the player (process " + std::to_string(held) + ") has answered nothing for"),
              std::string::npos)
        << heals[0];
    EXPECT_NE(heals[0].find("its main thread stopped"), std::string::npos) << heals[0];
    const auto runs = [](int64_t pid) {
        for (const proctable::Process& p : proctable::Processes())
            if (p.pid == pid)
                return p.state != 'Z' && p.state != 'X';
        return false;
    };
    for (const int64_t pid : below)
        EXPECT_TRUE(waitUntil([&] { return !runs(pid); }, 10000))
            << "process " << pid << " below the held player runs on";

    ASSERT_TRUE(NextPlayer(held)) << "the scheduler did not start the player again; its log:\n" << QuillotLogText();
    EXPECT_TRUE(Expect("2-back", {{"picture", 512, 384, kRed}}, NowMs() + kEvent_ms));
    EXPECT_EQ(quillot.state(), QProcess::Running);
    std::cout << "the scheduler's line: " << heals[0] << "\nthe next player showed the schedule "
              << (NowMs() - heldAt_ms) / 1000.0 << " s after the first was held\n";
}

// SIGTERM to the scheduler (a display shutting down) while its player is held still and the scheduler's sender
// thread waits for that player's answer to a record: the scheduler neither waits out the send nor waits for its
// watch. The held player is ended with every process below it within seconds, what it kept in the runtime and
// temporary folders goes with it, and one line says what happened.
TEST_F(SchedulerPlayerE2e, SigtermWhileThePlayerIsHeldEndsEveryProcessAndLeavesNothing)
{
    quillotLog = work.filePath("quillot.log");
    PlayRedScreen("Held Close", 400);
    if (HasFatalFailure())
        return;

    const pid_t scheduler = pid_t(quillot.processId());
    const QStringList before = PlayersOwn(sorvik);
    ASSERT_FALSE(TempFolders("sorvik-").isEmpty()) << before.join(", ").toStdString();
    ASSERT_TRUE(before.contains(
        "ipc/" + QString::fromStdString(fs::path(ipc::EndpointPath(kPlayerWindowClass)).filename().string())))
        << "no window socket: " << before.join(", ").toStdString();
    std::cout << "the player's own before: " << before.join(", ").toStdString() << "\n";
    pid_t held = 0;
    HoldThePlayerInASend(held);
    if (HasFatalFailure())
        return;

    std::vector<int64_t> tree = processtree::Descendants(held);
    tree.push_back(held);
    const int64_t term_ms = NowMs();
    ASSERT_EQ(::kill(scheduler, SIGTERM), 0);
    std::optional<int> playerStatus;
    int64_t schedulerEnded_ms = 0, playerEnded_ms = 0;
    const bool allGone = waitUntil(
        [&] {
            if (!schedulerEnded_ms && quillot.state() == QProcess::NotRunning)
                schedulerEnded_ms = NowMs();
            int status = 0;
            if (!playerStatus && ::waitpid(held, &status, WNOHANG) == held) {
                playerStatus = status;
                playerEnded_ms = NowMs();
            }
            return schedulerEnded_ms && playerStatus && std::all_of(tree.begin(), tree.end(), [&](int64_t pid) {
                       const char s = State(pid);
                       return s == '-' || s == 'Z' || s == 'X';
                   });
        },
        30000);
    const int64_t gone_ms = NowMs();
    if (playerStatus)
        sorvik = 0;
    std::cout << "after SIGTERM: the scheduler ended in " << (schedulerEnded_ms - term_ms) / 1000.0
              << " s, the held player in " << (playerEnded_ms - term_ms) / 1000.0 << " s, every process of the "
              << tree.size() << " in " << (gone_ms - term_ms) / 1000.0 << " s\n";
    ASSERT_TRUE(allGone) << "after " << (gone_ms - term_ms) / 1000.0 << " s the scheduler "
                         << (schedulerEnded_ms ? "had ended" : "ran") << ", the player "
                         << (playerStatus ? "had ended" : "ran") << hangreport::Of(scheduler, "the scheduler")
                         << "\nthe scheduler's log:\n"
                         << QuillotLogText();
    EXPECT_EQ(quillot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillot.exitCode(), 0);

    // Nothing of the player is left, and the scheduler's own socket went with it.
    EXPECT_EQ(PlayersOwn(held), QStringList{}) << "before: " << before.join(", ").toStdString();
    EXPECT_EQ(TempFolders("Quillot-"), QStringList{});

    // One line says what happened to the player, and it is true: no watch ended it, nothing starts it again.
    std::vector<std::string> aboutIt;
    std::ifstream in(quillotLog.toStdString());
    const std::string named = "(process " + std::to_string(held) + ")";
    for (std::string line; std::getline(in, line);) {
        if (line.find(named) != std::string::npos)
            aboutIt.push_back(line);
        for (const char* start : {"started again", "starts again", "start again"})
            EXPECT_EQ(line.find(start), std::string::npos) << "a line claims a start: " << line;
        EXPECT_EQ(line.find("not handled by the player"), std::string::npos) << line;
    }
    ASSERT_EQ(aboutIt.size(), 1u) << QuillotLogText();
    std::cout << "the scheduler's line: " << aboutIt[0] << "\n";
    for (const char* said : {"did not answer the close within", "its main thread stopped", "it is ended with the ",
                             "process(es) below it, and what it left in the runtime and temporary folders is removed"})
        EXPECT_NE(aboutIt[0].find(said), std::string::npos) << "no \"" << said << "\" in: " << aboutIt[0];
    for (const std::string& line : QuillotLines("quillot.watch"))
        EXPECT_EQ(line.find("it is ended"), std::string::npos) << "the watch ended the player: " << line;
    // The record under way was given up, not waited out.
    EXPECT_TRUE(SendGivenUp()) << QuillotLogText();
}

// The close that comes through the scheduler's own event loop (the tray's Exit; here WM_CLOSE to its window, as
// the player's Escape sends it, which runs the same close) while its player is held still and a record waits for
// that player's answer: the scheduler's thread takes the close at once (the send waits on a thread of its own),
// the send is given up, and the scheduler ends within seconds with every process of its own. The player stays, as
// after any such close, until its own close: held, it is neither ended nor touched.
TEST_F(SchedulerPlayerE2e, ACloseThroughTheSchedulersEventLoopWhileThePlayerIsHeldEndsItAtOnce)
{
    quillotLog = work.filePath("quillot.log");
    PlayRedScreen("Held Exit", 400);
    if (HasFatalFailure())
        return;

    const pid_t scheduler = pid_t(quillot.processId());
    pid_t held = 0;
    HoldThePlayerInASend(held);
    if (HasFatalFailure())
        return;
    std::vector<int64_t> player = processtree::Descendants(held);
    player.push_back(held);
    // The scheduler and what it runs of its own (a message bus on a display without one), the player apart.
    std::vector<int64_t> own = {scheduler};
    for (const int64_t pid : processtree::Descendants(scheduler))
        if (std::find(player.begin(), player.end(), pid) == player.end())
            own.push_back(pid);

    const int64_t close_ms = NowMs();
    const ipc::SendResult closed = ipc::SendClose(kSchedulerWindowClass);
    const int64_t answered_ms = NowMs();
    ASSERT_TRUE(closed.Delivered()) << "the scheduler did not take the close: " << closed.error
                                    << hangreport::Of(scheduler, "the scheduler") << "\nthe scheduler's log:\n"
                                    << QuillotLogText();
    int64_t ended_ms = 0;
    const bool allGone = waitUntil(
        [&] {
            if (!ended_ms && quillot.state() == QProcess::NotRunning)
                ended_ms = NowMs();
            return ended_ms && std::all_of(own.begin(), own.end(), [&](int64_t pid) {
                       const char s = State(pid);
                       return s == '-' || s == 'Z' || s == 'X';
                   });
        },
        kEvent_ms);
    std::cout << "after WM_CLOSE: answered in " << (answered_ms - close_ms) / 1000.0 << " s, the scheduler ended in "
              << (ended_ms - close_ms) / 1000.0 << " s, every process of its " << own.size() << " in "
              << (NowMs() - close_ms) / 1000.0 << " s\n";
    ASSERT_TRUE(allGone) << "the scheduler " << (ended_ms ? "ended, not all its processes" : "runs")
                         << hangreport::Of(scheduler, "the scheduler") << "\nthe scheduler's log:\n"
                         << QuillotLogText();
    EXPECT_EQ(quillot.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillot.exitCode(), 0);
    EXPECT_EQ(TempFolders("Quillot-"), QStringList{});
    EXPECT_FALSE(ipc::FindWindow(kSchedulerWindowClass));
    EXPECT_EQ(LastScheduleIni((sched.Path() / "Tomlire.avf").string()).ReadName(), "Held Exit");

    // The record under way was given up, not waited out, and nothing was said to fail.
    EXPECT_TRUE(SendGivenUp()) << QuillotLogText();
    for (const std::string& line : QuillotLines("quillot.player"))
        EXPECT_EQ(line.find("not handled by the player"), std::string::npos) << line;
    // The player is left as such a close leaves it: running (here held), none of its processes ended.
    for (const int64_t pid : player)
        EXPECT_NE(State(pid), '-') << "process " << pid << " of the player was ended";
    EXPECT_EQ(State(held), 'T');

    // The test's own end of the held player, with every process below it.
    processtree::EndTree(held);
    EXPECT_TRUE(WaitForChild(held, kEvent_ms)) << "the held player did not end";
    sorvik = 0;
}

// A player that never shows its window (here the scheduler folder's player waits for ever the first time it
// is started) leaves the display dark: the scheduler ends it once it has shown nothing for a while and
// hardly runs, and the next start plays the slot under way.
TEST_F(SchedulerPlayerE2e, APlayerThatNeverShowsItsWindowIsEndedAndTheNextOnePlays)
{
    quillotLog = work.filePath("quillot.log");
    const int64_t t0_ms = (NowMs() / 1000 + 1) * 1000;
    HandOverRedScreen("Stuck Start", t0_ms, 400);
    if (HasFatalFailure())
        return;
    const fs::path player = sched.Path() / "Sorvik";
    const fs::path once = work.filePath("started once").toStdString();
    fs::remove(player);
    std::ofstream(player) << "#!/bin/sh\nif [ ! -e '" << once.string() << "' ]; then : > '" << once.string()
                          << "'; exec sleep 100000; fi\nexec '" << (fs::path(suitepaths::BinDir()) / "Sorvik").string()
                          << "' \"$@\"\n";
    fs::permissions(player, fs::perms::owner_all);
    const int64_t start_ms = NowMs();
    StartScheduler(NowMs() + 2 * kEvent_ms, fs::path(suitepaths::BinDir()) / "Sorvik");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(fs::exists(once)) << "the first start did not wait";
    EXPECT_TRUE(Expect("shown", {{"picture", 512, 384, kRed}}, NowMs() + kEvent_ms));
    const std::vector<std::string> heals = QuillotLines("quillot.watch");
    ASSERT_EQ(heals.size(), 1u) << QuillotLogText();
    EXPECT_NE(heals[0].find("has shown no window for"), std::string::npos) << heals[0];
    std::cout << "the scheduler's line: " << heals[0] << "\nthe schedule showed " << (NowMs() - start_ms) / 1000.0
              << " s after the scheduler's start\n";
    EXPECT_TRUE(AdoptedProcesses("sleep").empty()) << "the player that waited still runs";
}

// A working player is never taken for a hung one: the scheduler and its player held to one processor that two
// busy loops take too, five zones switched every 12 s among items of every kind that plays here (picture,
// text, clock, page, Flash movie, presentation, video). The player the scheduler started plays to the end
// and the scheduler's watch ends nothing; the longest it waited for the player's answer is printed.
// SCHEDULER_E2E_BUSY_MINUTES plays it longer (a display's half hour: 30).
TEST_F(SchedulerPlayerE2e, OnABusyProcessorAWorkingPlayerIsNeverEnded)
{
    quillotLog = work.filePath("quillot.log");
    int minutes = 2;
    if (const char* asked = std::getenv("SCHEDULER_E2E_BUSY_MINUTES"); asked && std::atoi(asked) > 0)
        minutes = std::atoi(asked);
    OneBusyProcessor busy;
    ASSERT_TRUE(busy.Spin() && busy.Spin()) << "no busy loop (taskset)";
    heldTo = &busy;

    const QDir media(QString::fromStdString((base.Path() / "media").string()));
    const QRgb colours[] = {kRed, kBlue, kGreen, kYellow, kMagenta, kCyan};
    enum Kind { kPicture, kText, kClock, kPage, kFlash, kDeck, kVideo, kKinds };
    std::map<std::string, std::string> made;
    auto item = [&](int kind, int n) -> SlotItem {
        const QRgb c = colours[n % 6];
        const std::string tag = std::to_string(kind) + "-" + std::to_string(n % 6);
        switch (kind) {
        case kPicture: return {0, "0", "Picture", PictureItem(Picture(("picture " + tag + ".png").c_str(), c))};
        case kText:
            return {0, "1", "Text", [c](ScheduleEntry& e) {
                        e.strText = "Busy display";
                        e.strBgColor = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
                        e.strFgColor = {0, 0, 0};
                        e.strFontName = "Arial";
                        e.strFontSize = "28";
                        e.iTextScrollPixel = 3;
                    }};
        case kClock:
            return {0, "4", "Clock", [c](ScheduleEntry& e) {
                        e.strBgColor = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
                        e.strFgColor = {255, 255, 255};
                        e.strFontName = "Arial";
                        e.strFontSize = "20";
                        e.bDigClockTime = 1;
                    }};
        case kPage: {
            std::string& page = made["page" + tag];
            if (page.empty()) {
                page = media.filePath(QString::fromStdString("page " + tag + ".html")).toStdString();
                std::ofstream(page) << "<html><body style=\"margin:0;background:" << QColor(c).name().toStdString()
                                    << "\"><h1>Page</h1></body></html>";
            }
            return {0, "5", "Page", [page](ScheduleEntry& e) { e.strWebSite = page; }};
        }
        case kFlash: {
            std::string& movie = made["movie" + tag];
            if (movie.empty()) {
                movie = media.filePath(QString::fromStdString("movie " + tag + ".swf")).toStdString();
                EXPECT_TRUE(swffile::WriteColourMovie(QString::fromStdString(movie), 320, 240, uint8_t(qRed(c)),
                                                      uint8_t(qGreen(c)), uint8_t(qBlue(c))));
            }
            return {0, "7", "Movie", [movie](ScheduleEntry& e) {
                        e.strWebSite = movie;
                        e.strBgColor = {255, 128, 0};
                    }};
        }
        case kDeck: {
            std::string& deck = made["deck" + tag];
            if (deck.empty())
                deck = Presentation(("deck " + tag + ".pptx").c_str(), c, qRgb(255, 255, 255));
            return {0, "99", "Deck", [deck](ScheduleEntry& e) { e.strWebSite = deck; }};
        }
        default: {
            std::string& clip = made["clip"];
            if (clip.empty())
                clip = mediaclips::Make(media, "clip.mp4", 320, 240, 30).toStdString();
            EXPECT_FALSE(clip.empty()) << "no clip (ffmpeg)";
            return {0, "2", "Video", [clip](ScheduleEntry& e) { e.strVideoFile = clip; }};
        }
        }
    };
    const std::vector<ZoneRect> zones = {
        {0, 0, 512, 384}, {512, 0, 1024, 384}, {0, 384, 341, 768}, {341, 384, 682, 768}, {682, 384, 1024, 768}};
    constexpr int kSlot_s = 12;
    // A first slot long enough for the busy processor to start both programs.
    constexpr int kFirst_s = 60;
    std::vector<Slot> timeSlots;
    const int count = minutes * 60 / kSlot_s;
    for (int i = 0; i < count; ++i) {
        const int from = i == 0 ? 0 : kFirst_s + (i - 1) * kSlot_s;
        Slot slot{from, i == 0 ? kFirst_s : from + kSlot_s, "Five zones " + std::to_string(i % 2), zones, {}};
        for (int z = 0; z < 5; ++z) {
            SlotItem it = item((i + z) % kKinds, i + z);
            it.zone = z + 1;
            slot.items.push_back(it);
        }
        timeSlots.push_back(slot);
    }
    const int64_t t0_ms = (NowMs() / 1000 + 5) * 1000;
    HandOver("Busy Show", t0_ms, timeSlots);
    if (HasFatalFailure())
        return;
    StartScheduler(t0_ms + 1000LL * (kFirst_s - 2));
    if (HasFatalFailure())
        return;
    const pid_t first = sorvik;
    const int64_t end_ms = t0_ms + 1000LL * timeSlots.back().to_s;
    waitUntil([&] { return NowMs() >= end_ms || quillot.state() == QProcess::NotRunning || ::kill(first, 0) != 0; },
              int(end_ms - NowMs()) + 1000);
    EXPECT_EQ(quillot.state(), QProcess::Running);
    for (const std::string& line : QuillotLines("quillot.watch"))
        EXPECT_EQ(line.find("it is ended"), std::string::npos) << line;
    const std::string ipcEntry = std::string(ipc::kRuntimeFolderVariable) + "=" + work.filePath("ipc").toStdString();
    EXPECT_EQ(FindProcess(sched.Path() / "Sorvik", ipcEntry), first) << "the player is not the one first started";
    int64_t longest = 0;
    for (const std::string& line : QuillotLines("quillot.watch"))
        if (const size_t at = line.find("longest wait for an answer so far: "); at != std::string::npos)
            longest = std::max<int64_t>(longest, std::atoll(line.c_str() + at + 35));
    std::cout << "on the busy processor for " << minutes << " min: the longest time between two answers of the "
              << "player " << longest << " ms (0: under 6 s; the watch ends a player after 60 s)\n";
}

// A unit started before its first schedule shows its message above the player; once the manager has
// handed a schedule over and announced it, the message is gone and the schedule plays.
TEST_F(SchedulerPlayerE2e, TheStartUpMessageGoesWhenAScheduleIsUploaded)
{
    // The unit listens on loopback, on a port of its own.
    uint16_t port = 0;
    {
        LoopbackListener probe(LoopbackListener::Mode::Read, 16, "127.0.0.1");
        ASSERT_TRUE(probe.Bound());
        port = probe.Port();
    }
    std::ofstream(sched.Path() / "Tomlire.avf") << "[LAST SCHEDULE]\nLog=Y\n";
    ListenOnItsOwn(sched.Path(), port);
    StartScheduler(NowMs() + kEvent_ms);
    if (HasFatalFailure())
        return;
    const QString shown = QDir(shots).filePath(TestName() + "-1-message.png");
    ASSERT_TRUE(screen.WaitForGrab(shown, MessageShown, kEvent_ms)) << "no message: " << shown.toStdString();

    const int64_t t0_ms = (NowMs() / 1000 + 2) * 1000;
    HandOverRedScreen("Uploaded Show", t0_ms, 300);
    if (HasFatalFailure())
        return;
    UnitCommandClient manager;
    ASSERT_TRUE(manager.Connect("127.0.0.1", port));
    ASSERT_TRUE(
        manager.SendShortRecord(BuildScheduleUploaded("Uploaded Show", DateTime::FromParts(2009, 3, 5, 9, 0, 0))));

    const QString playing = QDir(shots).filePath(TestName() + "-2-playing.png");
    EXPECT_TRUE(screen.WaitForGrab(
        playing,
        [&](const QImage& shot) {
            return !MessageShown(shot) && CountColour(shot, QRect(0, 0, 100, 100), kRed, 10) == 100 * 100;
        },
        kEvent_ms))
        << "the message stayed over the schedule: " << playing.toStdString();
}
