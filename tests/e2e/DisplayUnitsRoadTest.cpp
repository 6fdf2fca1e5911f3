// The display-unit road as a new user walks it: two display units on 127.0.0.2 and 127.0.0.3, each a
// scheduler folder with the real Quillot and Sorvik on a virtual screen of its own, listening on its own
// address, with Debian's vsftpd as packaged serving the folder (FTPS required, the unit's certificate,
// a local user locked into the folder, as the README sets a unit up; it needs root); the manager in
// this process (headless), driven through its own commands. Both units register from their set-up
// dialogs (typed on their screens), a schedule transferred to both plays on both screens, an ad-hoc
// message for one unit shows on that unit's screen only (both units are one user's, with one runtime
// folder: each scheduler folder's programs keep to their own windows), one for both shows on both and
// the stop wizard takes it off, and a second upload
// whose server dies in the middle of a file leaves that unit playing its old schedule with its media
// intact, a failure row naming the file, while the other unit switches; an upload the operator cancels
// half-way leaves the unit as it was, with nothing of the file behind; an Upload Later row fires from
// the Timer Upload tab's pass with nobody there. A record from another address than the unit's manager
// is refused. The grabs stay in the build's test output (display_units_road/) for a person to look at.
#include "CDatabaseHelper.h"
#include "LocalDateTime.h"
#include "ManagerDriving.h"
#include "CDlgConnectFailures.h"
#include "CHarbeckApp.h"
#include "CHarbeckView.h"
#include "CListFormView.h"
#include "CMainFrame.h"
#include "CWizardAdHoc.h"
#include "CWizardPropertySheet.h"
#include "CWizardStopAdHoc.h"
#include "CommandIds.h"
#include "CommandRecord.h"
#include "FileText.h"
#include "FreeTcpPort.h"
#include "FtpTestServer.h"
#include "FtpUpload.h"
#include "IcmpPing.h"
#include "ModalDialogs.h"
#include "ProgramProcesses.h"
#include "RuntimeFolder.h"
#include "StripedListCtrl.h"
#include "SuitePaths.h"
#include "TempBaseFolder.h"
#include "UnitDialogs.h"
#include "UnitSelectionPage.h"
#include "UnitCommandClient.h"
#include "ShortRecords.h"
#include "VirtualScreen.h"
#include "VsftpdTestServer.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using namespace screentest;

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0), kCyan = qRgb(0, 255, 255),
               kBlack = qRgb(0, 0, 0);

int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// One display unit: its scheduler folder (both programs linked from the build, the scheduler's empty
// configuration, the listening place in its settings), its own virtual screen and private folders, the
// runtime folder that every unit of the display user shares, and its FTP server over the scheduler folder.
struct Unit {
    std::string address;
    std::string name;
    TempBaseFolder folder{false};
    QTemporaryDir work;
    VirtualScreen screen{kWidth, kHeight};
    std::unique_ptr<VsftpdTestServer> ftp;
    QProcess quillot;
    QString ipc;        // the display user's runtime folder, the same for every unit
    std::string output; // what the scheduler and its player wrote, also passed on to the test's output

    fs::path Path() const { return folder.Path(); }
    QString Ipc() const { return ipc; }

    void Prepare(uint16_t unitPort, uint16_t managerPort)
    {
        std::string error;
        ASSERT_TRUE(screen.Start(&error)) << error;
        for (const char* dir : {"tmp", "home", "config", "data", "cache", "runtime"}) {
            ASSERT_TRUE(QDir().mkpath(work.filePath(dir)));
            QFile::setPermissions(work.filePath(dir),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const fs::path bin = suitepaths::BinDir();
        fs::create_symlink(bin / "Quillot", Path() / "Quillot");
        fs::create_symlink(bin / "Sorvik", Path() / "Sorvik");
        fs::create_directories(Path() / "database");
        fs::copy_file(TempBaseFolder::ShippedDatabases() / "scheduler" / "sysconfig.dcm",
                      Path() / "database" / "sysconfig.dcm");
        fs::create_directories(Path() / "log");
        // The folders the uploads write to are there before the FTP server gives the folder to its user.
        fs::create_directories(Path() / "Data");
        fs::create_directories(Path() / "Schedule");
        std::ofstream(Path() / "Tomlire.avf") << "[NETWORK]\nListenAddress=" << address << "\nListenPort=" << unitPort
                                              << "\nManagerPort=" << managerPort << "\n";
    }

    // The unit's FTP server on its address and `port`; `maxRate`: bytes a second of a transfer (0: no
    // limit), so that a test can stop an upload in the middle of a file.
    void StartFtp(const FtpLocalUser& user, uint16_t port, long maxRate = 0)
    {
        ftp.reset();
        ftp = std::make_unique<VsftpdTestServer>(Path().string(), user,
                                                 VsftpdTestServer::Options{address, port, maxRate});
    }

    void StartScheduler()
    {
        quillot.setProgram(QString::fromStdString((Path() / "Quillot").string()));
        quillot.setWorkingDirectory(QString::fromStdString(Path().string()));
        quillot.setProcessEnvironment(ProgramEnvironment(screen.Display(), Ipc(), work.path()));
        quillot.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&quillot, &QProcess::readyRead, [this] {
            const QByteArray got = quillot.readAll();
            output += got.toStdString();
            std::fwrite(got.constData(), 1, size_t(got.size()), stderr);
        });
        quillot.start();
    }

    void Stop()
    {
        if (quillot.state() != QProcess::NotRunning) {
            quillot.kill();
            quillot.waitForFinished(5000);
        }
        // The unit's player: the one whose windows are its folder's.
        const pid_t player = FindProcess(Path() / "Sorvik", std::string(ipc::kEndpointOwnerVariable) + "=" +
                                                                ipc::EndpointOwnerTag(Path().string()));
        if (player > 0) {
            ::kill(player, SIGKILL);
            ::waitpid(player, nullptr, 0);
        }
        ftp.reset();
        screen.Stop();
    }
};

// The operator in front of a transfer: accepts every notice that comes up and reads the failure list.
struct Operator {
    bool active = true;
    std::vector<std::string> rows; // "file: error" of each row of the failure list
    // When set, the operator presses Cancel in the transfer dialog as soon as this holds.
    std::function<bool()> cancelWhen;
    bool cancelled = false;
    static void Watch(const std::shared_ptr<Operator>& op, QWidget* current)
    {
        modal::OnNext([op](QWidget* w) { op->Answer(op, w); }, current, 90000);
    }
    void Answer(const std::shared_ptr<Operator>& self, QWidget* w)
    {
        if (!active)
            return;
        const std::string kind = w->metaObject()->className();
        if (kind == "CFTPTransferDlg") {
            if (cancelWhen) {
                auto* poll = new QTimer(w);
                QObject::connect(poll, &QTimer::timeout, w, [self, w, poll] {
                    if (self->cancelled || !self->cancelWhen())
                        return;
                    poll->stop();
                    self->cancelled = true;
                    if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("2")))
                        cancel->click();
                });
                poll->start(10);
            }
            Watch(self, w); // its own notice comes up over it
            return;
        }
        if (auto* failures = qobject_cast<CDlgConnectFailures*>(w)) {
            for (int r = 0; r < failures->List()->RowCount(); ++r)
                rows.push_back(failures->List()->ItemText(r, 1) + " " + failures->List()->ItemText(r, 2));
            failures->accept();
            return;
        }
        static_cast<QDialog*>(w)->accept();
        Watch(self, nullptr);
    }
};

bool Holds(const std::vector<std::string>& rows, const std::string& part)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& r) { return r.find(part) != std::string::npos; });
}

class DisplayUnitsRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = VsftpdTestServer::SkipReason(); !why.empty())
            GTEST_SKIP() << why;
        // The schedulers start their players detached; as the subreaper the test sees them end.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        IcmpPingReply reply;
        if (!IcmpPing::Ping("127.0.0.2", reply, 2000) || !IcmpPing::Ping("127.0.0.3", reply, 2000))
            GTEST_SKIP() << "no ICMP echo to 127.0.0.2 and 127.0.0.3 on this system";
        shots = QString::fromStdString(suitepaths::OutputDir("display_units_road"));
        ASSERT_TRUE(managerIpc.isValid());
        ::setenv(ipc::kRuntimeFolderVariable, managerIpc.path().toUtf8().constData(), 1);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        fs::create_directories(base.Path() / "media");
        unitPort = FreeTcpPort({"127.0.0.2", "127.0.0.3"});
        managerPort = FreeTcpPort({"127.0.0.1"});
        ASSERT_NE(unitPort, 0);
        ASSERT_NE(managerPort, 0);
        ASSERT_TRUE(unitsIpc.isValid());
        QFile::setPermissions(unitsIpc.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        a.ipc = b.ipc = unitsIpc.path();
        a.address = "127.0.0.2";
        a.name = "hall";
        b.address = "127.0.0.3";
        b.name = "lobby";
    }
    void TearDown() override
    {
        a.Stop();
        b.Stop();
        ftpUser.reset();
        ::unsetenv(ipc::kRuntimeFolderVariable);
    }

    std::string Picture(const char* name, QRgb colour, int width = 64, int height = 48)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const fs::path path = base.Path() / "media" / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }

    // The manager writes a schedule of one full-screen picture slot from now for `seconds`, as its
    // schedule dialog saves one.
    void WriteSchedule(const std::string& name, const std::string& picture, int seconds)
    {
        const int64_t t0 = (NowMs() / 1000 - 5) * 1000;
        auto slot = std::make_unique<ScheduleTimeSlot>();
        slot->SetRange(LocalDateTime(t0), LocalDateTime(t0 + 1000LL * seconds));
        slot->strLayoutName = "Full screen";
        slot->iNoOfParition = 1;
        slot->SetZoneRect(1, {0, 0, kWidth, kHeight});
        ScheduleEntry e;
        e.SetRange(slot->StartFromParts(), slot->EndFromParts());
        e.iDuration = seconds;
        e.strContentType = "0";
        e.strTypeCode = "0";
        e.strContentName = "Picture";
        e.iParitionID = 1;
        e.strKey = slot->Key();
        e.strFgPic = picture;
        e.strBgColor = {0, 0, 0};
        e.iDelay = 10;
        slot->zoneItems[0].Add(e);
        ScheduleSlotMap slotMap;
        slotMap[slot->Key()] = std::move(slot);
        CDatabaseHelper helper;
        ASSERT_TRUE(helper.WriteScheduleHeaders(name, slotMap, false));
        helper.SaveScheduleListRow(name, "units", LocalDateTime(t0).ToDateText(),
                                   LocalDateTime(t0 + 1000LL * seconds).ToDateText(), false);
    }

    std::string Status(const std::string& schedule)
    {
        ado::Connection l(base.Database("schedulelist.dcm").string());
        return ado::Recordset(l, "schedulelist", {{"strScheduleName", schedule}}).GetText("strStatus");
    }

    bool Shows(Unit& u, const char* step, const std::vector<Probe>& probes, int timeoutMs)
    {
        const QString path = QDir(shots).filePath(QString("%1-%2.png").arg(QString::fromStdString(u.name), step));
        return u.screen.ExpectColours(path, probes, timeoutMs);
    }

    // Types into the unit's set-up dialog on its screen as a person does and presses OK.
    void FillSetupDialog(Unit& u)
    {
        XClient x(u.screen.Display());
        ASSERT_TRUE(x.Ok());
        xcb_window_t dialog = XCB_NONE;
        ASSERT_TRUE(waitUntil([&] { return (dialog = x.TopLevel("Quillot")) != XCB_NONE; }, 30000))
            << u.name << ": no set-up dialog";
        ASSERT_TRUE(waitUntil([&] { return x.Focus() == dialog; }, 10000)) << u.name << ": the dialog has no keyboard";
        // Typed once the dialog shows its face on the screen.
        const QString shown = QDir(shots).filePath(QString::fromStdString(u.name) + "-0-setup-shown.png");
        ASSERT_TRUE(u.screen.WaitForGrab(
            shown, [](const QImage& shot) { return CountColour(shot, shot.rect(), qRgb(239, 239, 239), 20) > 5000; },
            20000))
            << u.name << ": the set-up dialog does not show: " << shown.toStdString();
        const auto type = [&](const std::string& text) {
            for (char c : text)
                ASSERT_TRUE(x.PressKey(dialog, xcb_keysym_t(static_cast<unsigned char>(c))));
        };
        constexpr xcb_keysym_t kTab = 0xff09, kSpace = 0x20;
        type("127.0.0.1");
        ASSERT_TRUE(x.PressKey(dialog, kTab));
        type(u.name);
        ASSERT_TRUE(x.PressKey(dialog, kTab)); // the log check box
        ASSERT_TRUE(x.PressKey(dialog, kTab)); // OK
        u.screen.Grab(QDir(shots).filePath(QString::fromStdString(u.name) + "-0-setup.png"));
        ASSERT_TRUE(x.PressKey(dialog, kSpace));
    }

    // Closes the message a scheduler without a schedule shows above its player.
    void CloseNoScheduleMessage(Unit& u)
    {
        XClient x(u.screen.Display());
        ASSERT_TRUE(x.Ok());
        xcb_window_t player = XCB_NONE, box = XCB_NONE;
        ASSERT_TRUE(waitUntil(
            [&] {
                player = x.TopLevel("Sorvik");
                box = x.Focus();
                return player != XCB_NONE && box != XCB_NONE && box != player && box != XCB_INPUT_FOCUS_POINTER_ROOT;
            },
            30000))
            << u.name << ": no message above the player";
        ASSERT_TRUE(x.PressKey(box, kReturnKey));
        ASSERT_TRUE(waitUntil([&] { return x.Focus() == player; }, 10000)) << u.name << ": the message stayed";
    }

    // The schedule marked in the Schedule tab, as the operator clicks it.
    static void MarkSchedule(CHarbeckView* tabs, const std::string& schedule)
    {
        tabs->ActivateTab(3);
        StripedListCtrl* schedules = tabs->View(3)->List();
        schedules->clearSelection();
        for (int r = 0; r < schedules->RowCount(); ++r)
            if (schedules->ItemText(r, 0) == schedule) {
                schedules->SelectRow(r);
                schedules->SetSelectionMark(r);
            }
    }

    // Daily Operation -> Transfer to Display Units for the marked schedule, to every unit, now; returns
    // the failure list's rows.
    std::vector<std::string> UploadNow(CMainFrame* frame, CHarbeckView* tabs, const std::string& schedule,
                                       std::function<bool()> cancelWhen = {}, bool* cancelled = nullptr)
    {
        MarkSchedule(tabs, schedule);
        auto op = std::make_shared<Operator>();
        op->cancelWhen = std::move(cancelWhen);
        modal::OnNext([op](QWidget* w) {
            auto* sheet = qobject_cast<CWizardPropertySheet*>(w);
            ASSERT_NE(sheet, nullptr) << w->metaObject()->className();
            sheet->PressNext();
            sheet->Page2()->MoveAll(true);
            sheet->PressNext();
            EXPECT_TRUE(sheet->Page3()->m_chkUploadNow->isChecked());
            Operator::Watch(op, sheet);
            sheet->PressFinish();
        });
        managerdrive::RunCommand(frame, ID_TRANSFER_TO_UNITS);
        op->active = false;
        if (cancelled)
            *cancelled = op->cancelled;
        return op->rows;
    }

    // The ad-hoc message wizard: `text` over `picture` to the units named (all when none is named); the
    // failure list's rows.
    std::vector<std::string> SendAdHoc(CMainFrame* frame, const char* text, const std::string& picture,
                                       const std::set<std::string>& units = {})
    {
        auto op = std::make_shared<Operator>();
        modal::OnNext([op, text, picture, units](QWidget* w) {
            auto* wizard = qobject_cast<CWizardAdHoc*>(w);
            ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
            CDlgWizAdHoc1* p1 = wizard->Page1();
            p1->m_editText->setText(QString::fromUtf8(text));
            p1->m_radioPicture->setChecked(true);
            p1->m_picturePath->setText(QString::fromStdString(picture));
            wizard->PressNext();
            UnitSelectionPage* p2 = wizard->Page2();
            if (units.empty())
                p2->MoveAll(true);
            for (const std::string& name : units)
                for (int r = 0; r < p2->Available()->RowCount(); ++r)
                    if (UnitSelectionPage::RowUnit(p2->Available(), r).Name() == name) {
                        p2->Available()->clearSelection();
                        p2->Available()->SelectRow(r);
                        p2->Available()->SetSelectionMark(r);
                        p2->MoveOne(true);
                        break;
                    }
            if (p2->ChosenUnits().size() != (units.empty() ? 2u : units.size())) {
                ADD_FAILURE() << p2->ChosenUnits().size() << " unit(s) chosen";
                wizard->reject();
                return;
            }
            wizard->PressNext();
            Operator::Watch(op, wizard);
            wizard->PressFinish();
        });
        managerdrive::RunCommand(frame, ID_ADHOC_WIZARD);
        op->active = false;
        return op->rows;
    }

    QTemporaryDir managerIpc;
    QTemporaryDir unitsIpc;
    QString shots;
    TempBaseFolder base;
    ScriptedPrompt prompt;
    uint16_t unitPort = 0, managerPort = 0;
    // The one log-on of both units' servers, as the manager keeps one for all units.
    std::unique_ptr<FtpLocalUser> ftpUser;
    Unit a, b;
};

} // namespace

TEST_F(DisplayUnitsRoad, TwoUnitsRegisterPlayAnUploadTakeAMessageAndSurviveAFailedUpload)
{
    // ---- The manager: listening for units on 127.0.0.1, the units' ports and the FTP log-on ----
    UnitRoad road;
    road.unitPort = unitPort;
    road.listen = ListenPlace{"127.0.0.1", managerPort};
    for (Unit* u : {&a, &b}) {
        u->Prepare(unitPort, managerPort);
        if (HasFatalFailure())
            return;
    }
    ftpUser = std::make_unique<FtpLocalUser>();
    ASSERT_TRUE(ftpUser->Ok()) << ftpUser->Error();
    const FtpLocalUser& user = *ftpUser;
    a.StartFtp(user, 0);
    ASSERT_NE(a.ftp->Port(), 0) << a.ftp->Error();
    const uint16_t ftpPort = a.ftp->Port();
    b.StartFtp(user, ftpPort);
    ASSERT_NE(b.ftp->Port(), 0) << b.ftp->Error();
    road.ftpPort = ftpPort;

    // The log-on to the units' servers as System Configuration stores it.
    ASSERT_TRUE(unittransfer::Save(base.Str(), {user.Name(), user.Password(), false, FtpTestServer::CaFile()}));
    CHarbeckApp app(base.Str(), prompt);
    UnitDialogs units(app, road);
    ASSERT_TRUE(app.InitInstance());
    std::string channelError;
    ASSERT_TRUE(units.ConnectFrame(&channelError)) << channelError;
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CHarbeckView* tabs = frame->TabView();
    ASSERT_TRUE(waitUntil([&] { return units.Listener() && units.Listener()->IsListening(); }, 5000));

    // ---- 1. Both units register from their set-up dialogs ----
    managerdrive::RunCommand(frame, ID_TAB_UNITS);
    StripedListCtrl* unitRows = tabs->View(CHarbeckApp::kUnitTab)->List();
    ASSERT_EQ(unitRows->RowCount(), 0);
    for (Unit* u : {&a, &b})
        u->StartScheduler();
    for (Unit* u : {&a, &b}) {
        FillSetupDialog(*u);
        if (HasFatalFailure())
            return;
    }
    const bool bothRegistered = waitUntil([&] { return unitRows->RowCount() == 2; }, 30000);
    for (Unit* u : {&a, &b})
        u->screen.Grab(QDir(shots).filePath(QString::fromStdString(u->name) + "-0-registered.png"));
    ASSERT_TRUE(bothRegistered) << "the units did not register: " << unitRows->RowCount() << " rows";
    std::map<std::string, std::string> registered;
    for (int r = 0; r < unitRows->RowCount(); ++r)
        registered[unitRows->ItemText(r, 0)] = unitRows->ItemText(r, 2);
    EXPECT_EQ(registered, (std::map<std::string, std::string>{{"hall", "127.0.0.2"}, {"lobby", "127.0.0.3"}}))
        << ::testing::PrintToString(registered);
    for (Unit* u : {&a, &b}) {
        CloseNoScheduleMessage(*u);
        if (HasFatalFailure())
            return;
    }

    // ---- 2. A schedule transferred to both units plays on both screens ----
    WriteSchedule("Red Day", Picture("red day.png", kRed), 600);
    if (HasFatalFailure())
        return;
    app.RefreshScheduleTab();
    EXPECT_EQ(UploadNow(frame, tabs, "Red Day"), std::vector<std::string>{});
    EXPECT_EQ(Status("Red Day"), "R");
    for (Unit* u : {&a, &b}) {
        EXPECT_TRUE(fs::exists(u->Path() / "Data" / "red_day.png"));
        EXPECT_TRUE(
            Shows(*u, "1-schedule", {{"picture", kWidth / 2, kHeight / 2, kRed}, {"corner", 5, 5, kRed}}, 30000));
    }
    if (HasFailure())
        return;

    // ---- 3. Ad-hoc messages: one for each unit shows on that unit only; one for both on both; the stop
    // wizard clears them ----
    constexpr QRgb kYellow = qRgb(255, 255, 0), kMagenta = qRgb(255, 0, 255);
    EXPECT_EQ(SendAdHoc(frame, "For the hall", Picture("hall only.png", kYellow), {"hall"}),
              std::vector<std::string>{});
    EXPECT_TRUE(Shows(a, "2-own-message", {{"hall's message", kWidth / 2, kHeight / 2, kYellow}}, 20000));
    EXPECT_EQ(SendAdHoc(frame, "For the lobby", Picture("lobby only.png", kMagenta), {"lobby"}),
              std::vector<std::string>{});
    EXPECT_TRUE(Shows(b, "2-own-message", {{"lobby's message", kWidth / 2, kHeight / 2, kMagenta}}, 20000));
    // Each still shows its own: the lobby's message never came to the hall's screen.
    EXPECT_TRUE(Shows(a, "2-own-message-kept", {{"hall's message", kWidth / 2, kHeight / 2, kYellow}}, 5000));
    EXPECT_FALSE(fs::exists(a.Path() / "Data" / "lobby_only.png"));
    EXPECT_FALSE(fs::exists(b.Path() / "Data" / "hall_only.png"));

    const std::string sky = Picture("green sky.png", kGreen);
    EXPECT_EQ(SendAdHoc(frame, "Doors close at six", sky), std::vector<std::string>{});
    // The message's background picture (read from the unit's own Data) covers the schedule; its text
    // runs in the band at the top.
    for (Unit* u : {&a, &b}) {
        EXPECT_TRUE(Shows(
            *u, "2-ad-hoc",
            {{"message background", kWidth / 2, kHeight / 2, kGreen}, {"message background", 20, kHeight - 20, kGreen}},
            20000));
        const QString path = QDir(shots).filePath(QString::fromStdString(u->name) + "-2-ad-hoc-text.png");
        EXPECT_TRUE(u->screen.WaitForGrab(
            path,
            [](const QImage& shot) { return CountColour(shot, QRect(0, 0, kWidth, 30), qRgb(255, 255, 255)) >= 30; },
            10000))
            << "no message text: " << path.toStdString();
        EXPECT_TRUE(fs::exists(u->Path() / "Data" / "green_sky.png"));
    }

    // A stop from another address than the unit's manager changes nothing.
    {
        UnitCommandClient stranger;
        ASSERT_TRUE(stranger.Connect("127.0.0.2", unitPort, "127.0.0.9"));
        ASSERT_TRUE(stranger.SendShortRecord(BuildStopZone(0)));
    }
    // Told at once, or in the summary of its interval when another drop came shortly before.
    EXPECT_TRUE(waitUntil([&] { return a.output.find("from 127.0.0.9") != std::string::npos; },
                          RecordListener::kDropSummaryInterval_ms + 5000))
        << "the unit did not say it dropped the stranger's record";
    EXPECT_TRUE(Shows(a, "2-stranger-refused", {{"message still there", kWidth / 2, kHeight - 20, kGreen}}, 5000));

    auto op = std::make_shared<Operator>();
    modal::OnNext([op](QWidget* w) {
        auto* wizard = qobject_cast<CWizardStopAdHoc*>(w);
        ASSERT_NE(wizard, nullptr) << w->metaObject()->className();
        wizard->Page1()->MoveAll(true);
        wizard->PressNext();
        Operator::Watch(op, wizard);
        wizard->PressFinish();
    });
    managerdrive::RunCommand(frame, ID_STOP_ADHOC_WIZARD);
    op->active = false;
    EXPECT_EQ(op->rows, std::vector<std::string>{});
    for (Unit* u : {&a, &b})
        EXPECT_TRUE(Shows(*u, "3-stopped",
                          {{"schedule again", kWidth / 2, kHeight - 20, kRed}, {"schedule again", 20, 20, kRed}},
                          20000));

    // ---- 4. A second upload with a large picture; unit B's server dies in the middle of it ----
    const std::string oldRed = FileText(b.Path() / "Data" / "red_day.png");
    const std::string oldSchedule = FileText(b.Path() / "Schedule" / "Red Day.dcm");
    WriteSchedule("Blue Day", Picture("blue day.bmp", kBlue, 1600, 1200), 600);
    if (HasFatalFailure())
        return;
    app.RefreshScheduleTab();
    constexpr long kSlow = 512 * 1024;
    b.StartFtp(user, ftpPort, kSlow);
    ASSERT_NE(b.ftp->Port(), 0) << b.ftp->Error();
    const fs::path dataB = b.Path() / "Data";
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (FtpTestServer::TemporaryBytes(dataB, "blue_day.bmp") > 0) {
            killer.stop();
            b.ftp->Kill();
        }
    });
    killer.start(10);
    const std::vector<std::string> rows = UploadNow(frame, tabs, "Blue Day");
    EXPECT_FALSE(killer.isActive()) << "unit B's server was never killed";
    killer.stop();
    EXPECT_TRUE(Holds(rows, "data/blue_day.bmp")) << ::testing::PrintToString(rows);
    EXPECT_NE(Status("Blue Day"), "R");
    EXPECT_TRUE(Shows(a, "4-switched", {{"new picture", kWidth / 2, kHeight / 2, kBlue}}, 30000));
    EXPECT_TRUE(Shows(b, "4-kept", {{"old picture", kWidth / 2, kHeight / 2, kRed}}, 5000));
    EXPECT_EQ(FileText(b.Path() / "Data" / "red_day.png"), oldRed);
    EXPECT_EQ(FileText(b.Path() / "Schedule" / "Red Day.dcm"), oldSchedule);
    EXPECT_FALSE(fs::exists(b.Path() / "Schedule" / "Blue Day.dcm"));
    EXPECT_FALSE(fs::exists(dataB / "blue_day.bmp"));

    // The unit is back: the next upload removes the leftover and B switches too.
    b.StartFtp(user, ftpPort);
    ASSERT_NE(b.ftp->Port(), 0) << b.ftp->Error();
    EXPECT_EQ(UploadNow(frame, tabs, "Blue Day"), std::vector<std::string>{});
    EXPECT_EQ(Status("Blue Day"), "R");
    for (const auto& e : fs::directory_iterator(dataB))
        EXPECT_FALSE(IsFtpTemporaryOf(e.path().filename().string(), "blue_day.bmp")) << e.path();
    EXPECT_TRUE(Shows(b, "5-switched", {{"new picture", kWidth / 2, kHeight / 2, kBlue}}, 30000));

    // ---- 5. An upload the operator cancels in the middle of unit B's picture ----
    WriteSchedule("Black Day", Picture("black day.bmp", kBlack, 1600, 1200), 600);
    if (HasFatalFailure())
        return;
    app.RefreshScheduleTab();
    const std::string blue = FileText(dataB / "blue_day.bmp");
    b.StartFtp(user, ftpPort, kSlow);
    ASSERT_NE(b.ftp->Port(), 0) << b.ftp->Error();
    bool cancelled = false;
    const std::vector<std::string> cancelRows = UploadNow(
        frame, tabs, "Black Day", [&] { return FtpTestServer::TemporaryBytes(dataB, "black_day.bmp") > 0; },
        &cancelled);
    EXPECT_TRUE(cancelled) << "the upload to unit B was never cancelled";
    // The row names the file the cancel stopped, and the schedule's database that was not sent.
    EXPECT_TRUE(Holds(cancelRows, "data/black_day.bmp: Abort")) << ::testing::PrintToString(cancelRows);
    EXPECT_TRUE(Holds(cancelRows, "Not sent, the transfer was cancelled: schedule/Black Day.dcm"))
        << ::testing::PrintToString(cancelRows);
    EXPECT_NE(Status("Black Day"), "R");
    EXPECT_TRUE(Shows(b, "5-cancel-kept", {{"picture kept", kWidth / 2, kHeight / 2, kBlue}}, 5000));
    EXPECT_EQ(FileText(dataB / "blue_day.bmp"), blue);
    EXPECT_FALSE(fs::exists(dataB / "black_day.bmp"));
    for (const auto& e : fs::directory_iterator(dataB))
        EXPECT_FALSE(IsFtpTemporaryOf(e.path().filename().string(), "black_day.bmp")) << e.path();
    EXPECT_FALSE(fs::exists(b.Path() / "Schedule" / "Black Day.dcm"));
    b.StartFtp(user, ftpPort);
    ASSERT_NE(b.ftp->Port(), 0) << b.ftp->Error();

    // ---- 6. A timed upload fires unattended from the Timer Upload tab's pass ----
    WriteSchedule("Cyan Day", Picture("cyan day.png", kCyan), 600);
    if (HasFatalFailure())
        return;
    app.RefreshScheduleTab();
    modal::OnNext([](QWidget* w) {
        auto* sheet = qobject_cast<CWizardPropertySheet*>(w);
        ASSERT_NE(sheet, nullptr) << w->metaObject()->className();
        sheet->PressNext();
        sheet->Page2()->MoveAll(true);
        sheet->PressNext();
        // Upload Later, at the time it is now: due at the tab's next pass.
        sheet->Page3()->m_chkUploadNow->setChecked(false);
        sheet->Page3()->m_picker->setDateTime(QDateTime::currentDateTime());
        sheet->PressFinish();
    });
    MarkSchedule(tabs, "Cyan Day");
    managerdrive::RunCommand(frame, ID_TRANSFER_TO_UNITS);
    // Whatever comes up now is only looked at, never answered, and nothing is asked.
    prompt.Clear();
    auto watching = std::make_shared<bool>(true);
    auto seen = std::make_shared<std::set<std::string>>();
    std::function<void(QWidget*)> look = [watching, seen, &look](QWidget* w) {
        if (!*watching)
            return;
        seen->insert(w->metaObject()->className());
        modal::OnNext(look, w, 60000);
    };
    modal::OnNext(look, nullptr, 60000);
    const auto timedStatuses = [] {
        std::map<std::string, std::string> statuses;
        for (const UploadHistoryRow& row : CDatabaseHelper().LoadUploadHistory())
            if (row.scheduleName == "Cyan Day")
                statuses[row.unitName] = row.status;
        return statuses;
    };
    const std::map<std::string, std::string> success = {{"hall", "S"}, {"lobby", "S"}};
    EXPECT_TRUE(waitUntil([&] { return timedStatuses() == success; }, 60000))
        << ::testing::PrintToString(timedStatuses());
    for (Unit* u : {&a, &b})
        EXPECT_TRUE(Shows(*u, "6-timed", {{"timed schedule", kWidth / 2, kHeight / 2, kCyan}}, 30000));
    *watching = false;
    EXPECT_TRUE(prompt.AskedList().empty()) << prompt.LastText();
    for (const std::string& kind : *seen)
        EXPECT_TRUE(kind == "CFTPTransferDlg" || kind == "CDlgTransferCompleted") << kind;
    app.ExitInstance();
}
