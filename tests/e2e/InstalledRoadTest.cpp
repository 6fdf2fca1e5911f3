// The whole road as a new user takes it, from an installed prefix: the suite is installed into a
// temporary prefix, the manager starts on an empty base folder with the installed programs as its own
// (it seeds the base folder from the installed databases and sets up the scheduler folder on its first
// start), its own commands create a picture item and a text item, a two-zone layout and a schedule,
// Transfer Schedule hands the schedule over and Run Quillot starts the installed scheduler, which
// starts the installed player on a virtual screen: both zones show there. The player's Escape ends both
// programs. The programs get no web-engine switch and no registry variable from the test: as root (CI)
// the player switches its sandbox off itself. The grabs stay in the build's test output
// (installed_road_e2e/) for a person to look at.
#include "OwnListenPlace.h"
#include "LocalDateTime.h"
#include "CDatabaseHelper.h"
#include "CDlgContentList.h"
#include "CDlgLayout.h"
#include "CDlgLayoutList.h"
#include "CDlgSchedule.h"
#include "CHarbeckApp.h"
#include "CHarbeckView.h"
#include "CListFormView.h"
#include "CMainFrame.h"
#include "CPreviewGrid.h"
#include "ColorPickerButton.h"
#include "CommandIds.h"
#include "Connection.h"
#include "ContentDialogs.h"
#include "EditorFiles.h"
#include "HandoverDialogs.h"
#include "LastScheduleIni.h"
#include "LayoutDialogs.h"
#include "ManagerDriving.h"
#include "ModalDialogs.h"
#include "ProgramProcesses.h"
#include "RuntimeFolder.h"
#include "ScheduleHandoverCommand.h"
#include "TempBaseFolder.h"
#include "ScheduleDialogs.h"
#include "StripedListCtrl.h"
#include "SuitePaths.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "MessageSender.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace screentest;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const QColor kPictureColour(30, 120, 200), kTextBack(255, 255, 0), kTextFore(0, 0, 160);

using namespace managerdrive;

// Openbox's own autostart helper, where Debian's openbox puts it (a folder of the machine's architecture).
fs::path OpenboxAutostartHelper()
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib", ec))
        if (fs::is_regular_file(e.path() / "openbox-xdg-autostart"))
            return e.path() / "openbox-xdg-autostart";
    return {};
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

class InstalledRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Run Quillot starts the scheduler detached, and the scheduler the player; as the subreaper of
        // this process's descendants the test becomes their parent and sees how they end.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(work.isValid());
        shots = QString::fromStdString(suitepaths::OutputDir("installed_road_e2e"));

        // The installation.
        prefix = fs::path(work.path().toStdString()) / "prefix";
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // The display computer's scheduler folder, named as an owner would: in the display user's home.
        QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
        installEnv.insert("SUITE_SCHEDULER_FOLDER", "$HOME/Lobby screen");
        install.setProcessEnvironment(installEnv);
        install.start("cmake",
                      {"--install", QString::fromStdString(fs::path(suitepaths::BinDir()).parent_path().string()),
                       "--prefix", QString::fromStdString(prefix.string())});
        ASSERT_TRUE(install.waitForFinished(suitetest::WaitBound_ms(300000)))
            << "install did not end: " << install.errorString().toStdString();
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
        for (const char* file : {"Brivane", "Quillot", "Sorvik", "components.reg", "lettrane.so"})
            ASSERT_TRUE(fs::is_regular_file(prefix / "bin" / file)) << file;
        ASSERT_TRUE(fs::is_regular_file(prefix / "share" / "signage-suite" / "database" / "content.dcm"));

        // A run folder with an empty base folder; the scheduler folder goes beside it.
        run = fs::path(work.path().toStdString()) / "run";
        base = run / "Brivane Single Version";
        sched = run / "Quillot Single Version";
        fs::create_directories(base);

        // The virtual screen, and private folders for the programs.
        ASSERT_TRUE(screen.Start(&screenError)) << screenError;
        for (const char* dir : {"ipc", "tmp", "home", "config", "data", "cache", "runtime"}) {
            ASSERT_TRUE(QDir().mkpath(work.filePath(dir)));
            QFile::setPermissions(work.filePath(dir),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        ::setenv(ipc::kRuntimeFolderVariable, work.filePath("ipc").toUtf8().constData(), 1);
        // The manager in this process keeps its profile (the first-start mark) in a private folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("profile"));

        picture = (run / "poster.png").string();
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(kPictureColour);
        ASSERT_TRUE(img.save(QString::fromStdString(picture)));
        editorfiles::SetChooser([this](QWidget*, const std::string&) { return picture; });
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void TearDown() override
    {
        editorfiles::SetChooser({});
        for (pid_t pid : {FindProcess(prefix / "bin" / "Sorvik"), FindProcess(prefix / "bin" / "Quillot")})
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        screen.Stop();
        ::unsetenv(ipc::kEndpointOwnerVariable);
        for (const QString& name : saved.keys())
            ::setenv(name.toUtf8().constData(), saved.value(name).toUtf8().constData(), 1);
    }

    // Run Quillot starts the scheduler with this process's environment: from here on it is the one of a
    // program under test, on the virtual screen with private folders and nothing of the test harness
    // (the web engine of this process read its switch when the editors' previews started it).
    void BecomeTheProgramsEnvironment()
    {
        saved = QProcessEnvironment::systemEnvironment();
        const QProcessEnvironment env = ProgramEnvironment(screen.Display(), work.filePath("ipc"), work.path());
        for (const QString& name : saved.keys())
            if (!env.contains(name))
                ::unsetenv(name.toUtf8().constData());
        for (const QString& name : env.keys())
            ::setenv(name.toUtf8().constData(), env.value(name).toUtf8().constData(), 1);
    }

    QTemporaryDir work;
    QString shots;
    fs::path prefix, run, base, sched;
    std::string picture;
    std::string screenError;
    QProcessEnvironment saved;
    VirtualScreen screen{kWidth, kHeight};
};

TEST_F(InstalledRoad, FromAnEmptyBaseFolderToAScheduleOnScreen)
{
    ScriptedPrompt prompt;
    // The manager's clock lies an hour back, so the slot that plays now is one it takes for the future.
    const QDateTime now = QDateTime::currentDateTime();
    FakeClock clock(LocalDateTime(now.addSecs(-3600)));
    CHarbeckApp app(base.string(), prompt, clock);
    app.m_strProgramFolder = (prefix / "bin").string();
    app.m_fixupSettleBefore = app.m_fixupSettleAfter = std::chrono::milliseconds(0);
    RegisterContentDialogs(app.Dialogs());
    RegisterLayoutDialogs(app.Dialogs());
    RegisterScheduleDialogs(app.Dialogs());
    RegisterHandoverDialogs(app.Dialogs());
    ASSERT_TRUE(app.InitInstance());

    // The first start seeded the base folder and set up the scheduler folder with links to the programs.
    ASSERT_TRUE(fs::is_regular_file(base / "database" / "content.dcm"));
    EXPECT_FALSE(fs::exists(base / "database" / "scheduler"));
    for (const char* program : {"Quillot", "Sorvik"}) {
        ASSERT_TRUE(fs::is_symlink(sched / program)) << program;
        EXPECT_EQ(fs::canonical(sched / program), fs::canonical(prefix / "bin" / program));
    }
    EXPECT_EQ(app.m_strLaunchFolder, sched.string());

    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CHarbeckView* tabs = frame->TabView();

    // ---- A picture item and a text item through Add Content ----
    tabs->ActivateTab(0);
    modal::OnNext([](QWidget* add) {
        Type(add, "1010", "Poster");
        Choose(add, "1012", "Image");
        modal::OnNext(
            [](QWidget* editor) {
                Click(editor, "1005"); // the foreground picture
                C<QSpinBox>(editor, "1024")->setValue(900);
                Click(editor, "1112");
            },
            add);
        Click(add, "1");
    });
    RunCommand(frame, ID_CONTENT_NEW);
    modal::OnNext([](QWidget* add) {
        Type(add, "1010", "Hello");
        Choose(add, "1012", "Text");
        modal::OnNext(
            [](QWidget* editor) {
                C<QPlainTextEdit>(editor, "1060")->setPlainText("Welcome to the opening!");
                C<ColorPickerButton>(editor, "1019")->SetColor(kTextBack);
                C<ColorPickerButton>(editor, "1053")->SetColor(kTextFore);
                C<QSpinBox>(editor, "1024")->setValue(900);
                Click(editor, "1112");
            },
            add);
        Click(add, "1");
    });
    RunCommand(frame, ID_CONTENT_NEW);

    // ---- A layout: a main area over a band ----
    tabs->ActivateTab(2);
    modal::OnNext([](QWidget* area) {
        Type(area, "1011", "1024"); // the display's screen
        Type(area, "1012", "768");
        modal::OnNext(
            [](QWidget* editor) {
                const auto zone = [editor](const char* l, const char* t, const char* r, const char* b) {
                    Click(editor, "1005");
                    C<QLineEdit>(editor, "1009")->setText(l);
                    C<QLineEdit>(editor, "1010")->setText(t);
                    C<QLineEdit>(editor, "1011")->setText(r);
                    C<QLineEdit>(editor, "1012")->setText(b);
                    Click(editor, "1038");
                    // Change takes the typed edges in when the canvas paints next.
                    auto* layoutEditor = qobject_cast<CDlgLayout*>(editor);
                    QWidget* canvas = modal::Child<QWidget>(editor, "1004");
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            canvas->repaint();
                            return !layoutEditor->Model().ChangePending();
                        },
                        10000))
                        << "the layout editor did not take the edges " << l << "," << t << "," << r << "," << b;
                };
                zone("0", "0", "1024", "600");
                zone("0", "600", "1024", "768");
                Type(editor, "1007", "Poster over Greeting");
                Click(editor, "1112");
            },
            area);
        Click(area, "1112");
    });
    RunCommand(frame, ID_LAYOUT_NEW);
    LayoutRecord layout;
    ASSERT_TRUE(CDatabaseHelper().LoadLayout("Poster over Greeting", layout)) << prompt.LastText();
    ASSERT_EQ(layout.iNoOfParition, 2);
    EXPECT_EQ(layout.zones[0], (LayoutZoneEdges{0, 0, 1024, 600}));
    EXPECT_EQ(layout.zones[1], (LayoutZoneEdges{0, 600, 1024, 768}));

    // ---- A schedule whose slot plays now: the picture in zone 1, the text in zone 2 ----
    tabs->ActivateTab(3);
    const QDateTime slotStart = now.addSecs(-now.time().second() - 60);
    modal::OnNext([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgSchedule*>(w);
        if (!dlg) {
            ADD_FAILURE() << "not the schedule dialog";
            w->close();
            return;
        }
        Type(w, "1028", "Opening");
        dlg->SetSlotRangeByOperator(LocalDateTime(slotStart), LocalDateTime(slotStart.addSecs(3 * 3600)));
        modal::OnNext(
            [](QWidget* picker) {
                // The shipped samples are there too: the new layout is picked by its name.
                CPreviewGrid* grid = qobject_cast<CDlgLayoutList*>(picker)->Grid();
                int at = -1;
                for (int i = 0; i < grid->ItemCount(); ++i)
                    if (grid->GetItemCaption(i) == "Poster over Greeting")
                        at = i;
                EXPECT_GE(at, 0);
                if (at >= 0)
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->GetItemRect(at).center());
                Click(picker, "1038");
            },
            w);
        Click(w, "1033");
        const auto addItem = [w](const std::string& name) {
            modal::OnNext(
                [name](QWidget* picker) { PickRow(qobject_cast<CDlgContentList*>(picker)->List(), picker, name); },
                w);
            Click(w, "1077");
        };
        addItem("Poster");
        Choose(w, "1031", "02");
        addItem("Hello");
        Click(w, "1112");
    });
    RunCommand(frame, ID_SCHEDULE_NEW);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    StripedListCtrl* schedules = tabs->View(3)->List();
    int opening = -1;
    for (int r = 0; r < schedules->RowCount(); ++r)
        if (schedules->ItemText(r, 0) == "Opening")
            opening = r;
    ASSERT_GE(opening, 0) << prompt.LastText();
    ScheduleSlotMap saved;
    CDatabaseHelper().LoadSchedule("Opening", saved);
    ASSERT_EQ(saved.size(), 1u);
    const ScheduleTimeSlot& slot = *saved.begin()->second;
    EXPECT_EQ(slot.strLayoutName, "Poster over Greeting");
    EXPECT_EQ(slot.GetZoneRect(1), (ZoneRect{0, 0, 1024, 600}));
    EXPECT_EQ(slot.GetZoneRect(2), (ZoneRect{0, 600, 1024, 768}));
    ASSERT_EQ(slot.zoneItems[0].GetSize(), 1);
    ASSERT_EQ(slot.zoneItems[1].GetSize(), 1);
    for (int z : {0, 1}) {
        const ScheduleEntry& item = slot.zoneItems[size_t(z)][0];
        qInfo("zone %d: %s from %s to %s", z + 1, item.strContentName.c_str(),
              item.StartFromParts().ToDateText().c_str(), item.EndFromParts().ToDateText().c_str());
    }
    qInfo("slot from %s to %s, now %s", slot.StartFromParts().ToDateText().c_str(),
          slot.EndFromParts().ToDateText().c_str(), qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));

    // ---- Transfer Schedule: the marked schedule goes to the scheduler folder ----
    schedules->clearSelection();
    schedules->SelectRow(opening);
    schedules->SetSelectionMark(opening);
    bool completed = false;
    std::string afterFinish;
    FinishTransferSheet("Opening", completed, &afterFinish);
    RunCommand(frame, ID_TRANSFER_SCHEDULE);
    EXPECT_TRUE(completed) << "no box said the hand-over was done; after Finish came: "
                           << (afterFinish.empty() ? "no window" : afterFinish) << "; the last prompt: \""
                           << prompt.LastText() << "\"";
    EXPECT_TRUE(fs::is_regular_file(sched / "Schedule" / "Opening.dcm"));
    EXPECT_TRUE(fs::is_regular_file(sched / "Data" / "poster.png"));
    EXPECT_EQ(LastScheduleIni((sched / "Tomlire.avf").string()).ReadName(), "Opening");

    // The display unit's one-time set-up (the scheduler asks for it on its first start): the manager's
    // address and the unit's name.
    fs::create_directories(sched / "database");
    fs::copy_file(prefix / "share" / "signage-suite" / "database" / "scheduler" / "sysconfig.dcm",
                  sched / "database" / "sysconfig.dcm");
    {
        ado::Connection c((sched / "database" / "sysconfig.dcm").string());
        c.Execute("INSERT INTO schedulerconfig (strIPAddress, strData1, strData2) VALUES ('127.0.0.1', 'Y', 'Lobby')");
    }

    // ---- Run Quillot: the scheduler starts the player, and the slot plays on the screen ----
    ListenOnItsOwn(sched);
    BecomeTheProgramsEnvironment();
    // The scheduler's windows and its player's are the scheduler folder's.
    ipc::UseEndpointsOf(sched.string());
    RunCommand(frame, ID_RUN_SCHEDULER);
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    ASSERT_TRUE(waitUntil([] { return ipc::FindWindow(kPlayerWindowClass); }, 60000)) << "no player window";
    const pid_t quillot = FindProcess(prefix / "bin" / "Quillot");
    const pid_t sorvik = FindProcess(prefix / "bin" / "Sorvik");
    ASSERT_GT(quillot, 0);
    ASSERT_GT(sorvik, 0);
    // The player runs as this test does (root on CI) and without any web-engine switch from outside.
    for (const std::string& var : ProcessEnvironment(sorvik)) {
        EXPECT_NE(var.rfind("QTWEBENGINE_DISABLE_SANDBOX=", 0), 0u) << var;
        EXPECT_EQ(var.find("sandbox"), std::string::npos) << var;
        EXPECT_NE(var.rfind("SUITE_COMPONENT_REGISTRY=", 0), 0u) << var;
    }

    const QString grab = QDir(shots).filePath("both-zones.png");
    EXPECT_TRUE(screen.ExpectColours(grab,
                                     {{"picture (zone 1)", 512, 300, kPictureColour.rgb()},
                                      {"text background (zone 2)", 1015, 760, kTextBack.rgb()}},
                                     90000));
    EXPECT_TRUE(screen.WaitForGrab(
        grab,
        [](const QImage& shot) {
            return CountColour(shot, {0, 600, 1024, 168}, kTextFore.rgb()) >= 30;
        },
        30000))
        << grab.toStdString() << ": no text drawn in zone 2";

    // ---- Escape on the player ends the player and the scheduler ----
    XClient x(screen.Display());
    ASSERT_TRUE(x.Ok());
    xcb_window_t window = XCB_NONE;
    ASSERT_TRUE(waitUntil([&] { return (window = x.TopLevel("Sorvik")) != XCB_NONE && x.Focus() == window; }, 10000))
        << "the player has not got the keyboard";
    ASSERT_TRUE(x.PressKey(window, kEscapeKey));
    const std::optional<int> player = WaitForChild(sorvik, 20000);
    ASSERT_TRUE(player.has_value()) << "the player did not end";
    EXPECT_TRUE(WIFEXITED(*player) && WEXITSTATUS(*player) == 0);
    const std::optional<int> scheduler = WaitForChild(quillot, 20000);
    ASSERT_TRUE(scheduler.has_value()) << "the scheduler did not end";
    EXPECT_TRUE(WIFEXITED(*scheduler) && WEXITSTATUS(*scheduler) == 0);
    app.ExitInstance();
}

} // namespace

// A display computer after a reboot: the installed autostart entry, switched on for the display user as
// the README says, is run as the desktops run it when that user logs in: by openbox's own autostart helper
// and by a GLib launcher (GNOME, Xfce, MATE). Each time it starts the installed scheduler in the scheduler
// folder it names (making the folder's log folder), the scheduler starts the installed player, and the
// schedule handed over there plays on the screen and goes into the play log; Escape ends both.
TEST_F(InstalledRoad, TheAutostartEntryStartsTheSchedulerInItsFolderAndTheSchedulePlays)
{
    const fs::path entry = prefix / "share" / "signage-suite" / "autostart" / "quillot.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    const fs::path helper = OpenboxAutostartHelper();
    ASSERT_FALSE(helper.empty()) << "no openbox-xdg-autostart (scripts/install-deps installs openbox)";

    // The handed-over schedule: a red picture over the whole screen, from a minute ago for an hour.
    const fs::path home = work.filePath("home").toStdString(), display = home / "Lobby screen";
    {
        TempBaseFolder manager;
        ScriptedPrompt prompt;
        FakeClock clock;
        const DataContext context{manager.Str(), &prompt, &clock};
        const std::string red = (manager.Path() / "red.png").string();
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        ASSERT_TRUE(picture.save(QString::fromStdString(red)));
        const QDateTime now = QDateTime::currentDateTime();
        auto slot = std::make_unique<ScheduleTimeSlot>();
        slot->SetRange(LocalDateTime(now.addSecs(-60)), LocalDateTime(now.addSecs(3600)));
        slot->strLayoutName = "Full screen";
        slot->iNoOfParition = 1;
        slot->SetZoneRect(1, {0, 0, kWidth, kHeight});
        ScheduleEntry item;
        item.SetRange(slot->StartFromParts(), slot->EndFromParts());
        item.iDuration = 3660;
        item.strContentType = item.strTypeCode = "0";
        item.strContentName = "Red";
        item.iParitionID = 1;
        item.strKey = slot->Key();
        item.strFgPic = red;
        item.iDelay = 10;
        slot->zoneItems[0].Add(item);
        ScheduleSlotMap slotMap;
        slotMap[slot->Key()] = std::move(slot);
        CDatabaseHelper helper(context);
        ASSERT_TRUE(helper.WriteScheduleHeaders("Lobby", slotMap, false));
        helper.SaveScheduleListRow("Lobby", "", LocalDateTime(now.addSecs(-60)).ToDateText(),
                                   LocalDateTime(now.addSecs(3600)).ToDateText(), false);
        // The hand-over looks for the scheduler in the folder; the display computer runs the installed one.
        fs::create_directories(display);
        fs::create_symlink(prefix / "bin" / "Quillot", display / "Quillot");
        std::ofstream(display / "Tomlire.avf") << "[LAST SCHEDULE]\nLog=Y\n";
        ListenOnItsOwn(display);
        const ScheduleHandoverCommand::Report handover =
            ScheduleHandoverCommand(context, display.string()).Run("Lobby");
        ASSERT_EQ(handover.result, ScheduleHandoverCommand::Result::Done) << handover.message;
        fs::remove(display / "Quillot");
    }
    // The unit's one-time set-up.
    fs::create_directories(display / "database");
    fs::copy_file(prefix / "share" / "signage-suite" / "database" / "scheduler" / "sysconfig.dcm",
                  display / "database" / "sysconfig.dcm");
    {
        ado::Connection c((display / "database" / "sysconfig.dcm").string());
        c.Execute("INSERT INTO schedulerconfig (strIPAddress, strData1, strData2) VALUES ('127.0.0.1', 'Y', 'Lobby')");
    }
    ASSERT_FALSE(fs::exists(display / "log"));

    // The display user switches the entry on; the session's autostart folders are that user's alone
    // (none of the machine's own entries start beside it).
    const fs::path autostart = work.filePath("config").toStdString() + "/autostart";
    fs::create_directories(autostart);
    fs::create_symlink(entry, autostart / "quillot.desktop");
    QProcessEnvironment session = ProgramEnvironment(screen.Display(), work.filePath("ipc"), work.path());
    ASSERT_TRUE(QDir().mkpath(work.filePath("xdg")));
    session.insert("XDG_CONFIG_DIRS", work.filePath("xdg"));

    const struct {
        const char* desktop;
        QString program;
        QStringList arguments;
    } launchers[] = {
        {"openbox", QString::fromStdString(helper.string()), {}},
        {"a GLib desktop", "gio", {"launch", QString::fromStdString(entry.string())}},
    };
    size_t runs = 0;
    ipc::UseEndpointsOf(display.string());
    for (const auto& l : launchers) {
        SCOPED_TRACE(l.desktop);
        // The log-in: the launcher from the home folder, in the session's environment.
        QProcess launch;
        launch.setProcessEnvironment(session);
        launch.setWorkingDirectory(QString::fromStdString(home.string()));
        launch.setProcessChannelMode(QProcess::ForwardedChannels);
        launch.start(l.program, l.arguments);
        ASSERT_TRUE(launch.waitForFinished(suitetest::WaitBound_ms(20000)))
            << "launch did not end: " << launch.errorString().toStdString();
        EXPECT_EQ(launch.exitCode(), 0);
        ASSERT_TRUE(waitUntil([] { return ipc::FindWindow(kPlayerWindowClass); }, 60000)) << "no player window";
        const pid_t quillot = FindProcess(prefix / "bin" / "Quillot");
        const pid_t sorvik = FindProcess(prefix / "bin" / "Sorvik");
        ASSERT_GT(quillot, 0);
        ASSERT_GT(sorvik, 0);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(quillot) + "/cwd"), display);

        EXPECT_TRUE(screen.ExpectColours(QDir(shots).filePath(QString("autostart-%1.png").arg(runs + 1)),
                                         {{"picture", 512, 384, qRgb(255, 0, 0)}}, 60000));
        ++runs;
        std::string log;
        EXPECT_TRUE(waitUntil(
            [&] {
                std::error_code ec;
                for (const auto& f : fs::directory_iterator(display / "log", ec)) {
                    std::stringstream text;
                    text << std::ifstream(f.path()).rdbuf();
                    log = text.str();
                }
                return Count(log, ",Image,Red,Zone1\r\n") >= runs;
            },
            10000))
            << "the play log in " << (display / "log") << " holds: " << log;

        // Escape on the player ends both programs.
        XClient x(screen.Display());
        ASSERT_TRUE(x.Ok());
        xcb_window_t window = XCB_NONE;
        ASSERT_TRUE(
            waitUntil([&] { return (window = x.TopLevel("Sorvik")) != XCB_NONE && x.Focus() == window; }, 10000))
            << "the player has not got the keyboard";
        ASSERT_TRUE(x.PressKey(window, kEscapeKey));
        const std::optional<int> player = WaitForChild(sorvik, 20000);
        ASSERT_TRUE(player.has_value()) << "the player did not end";
        const std::optional<int> scheduler = WaitForChild(quillot, 20000);
        ASSERT_TRUE(scheduler.has_value()) << "the scheduler did not end";
        EXPECT_TRUE(WIFEXITED(*scheduler) && WEXITSTATUS(*scheduler) == 0);
    }
}
