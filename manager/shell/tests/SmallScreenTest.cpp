// The manager on a 1280 x 720 screen under a window manager (openbox on a virtual screen), as a person
// sees it: System Configuration's warning reads whole, the transfer's failure list shows its rows whole,
// and a second manager started on a base folder that a running manager has open says so and ends while
// the first runs on. The grabs stay in the build's test output (manager/) for a person to look at.
#include "CDlgConnectFailures.h"
#include "CDlgSystemConfig.h"
#include "ListTexts.h"
#include "ProgramProcesses.h"
#include "RuntimeFolder.h"
#include "ShellTestSupport.h"
#include "StripedListCtrl.h"
#include "SuitePaths.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;

screentest::VirtualScreen* g_screen = nullptr;

QString Shot(const char* name)
{
    return QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath(QString::fromLatin1(name) + ".png");
}

// The widget lies whole inside `outer` (both in global coordinates).
bool Inside(const QWidget* w, const QRect& outer)
{
    return outer.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

// Waits until the window manager has framed the window and it has settled on the screen.
bool Framed(QWidget* window)
{
    return screentest::waitUntil([&] { return window->frameGeometry().size() != window->geometry().size(); }, 10000);
}

} // namespace

// The warning under "Allow plain FTP" reads whole: as high as its wrapped lines need, all of it inside
// the dialog, and the dialog inside the screen.
TEST(SmallScreen, SystemConfigurationShowsThePlainFtpWarningWhole)
{
    CDlgSystemConfig dlg;
    QLabel* warning = nullptr;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Warning: without TLS")))
            warning = label;
    ASSERT_NE(warning, nullptr);
    AnswerModal<CDlgSystemConfig>([&](CDlgSystemConfig* shown) {
        Framed(shown);
        screentest::waitForEvents(200);
        const QRect area = shown->screen()->availableGeometry();
        const int needed = warning->heightForWidth(warning->width());
        EXPECT_GE(warning->height(), needed)
            << "the warning is " << warning->width() << " x " << warning->height() << ", its lines need " << needed;
        EXPECT_TRUE(Inside(warning, QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size())));
        EXPECT_TRUE(area.contains(shown->frameGeometry()))
            << "dialog " << shown->frameGeometry().height() << " high, screen " << area.height();
        // The screen once the dialog is painted there.
        const QPoint middle = shown->mapToGlobal(QPoint(shown->width() / 2, shown->height() / 2));
        g_screen->WaitForGrab(
            Shot("system-configuration-1280x720"),
            [&](const QImage& shot) { return QColor(shot.pixel(middle)) != QColor(Qt::black); }, 10000);
        std::fprintf(stderr, "System Configuration at 1280 x 720: %s\n",
                     Shot("system-configuration-1280x720").toUtf8().constData());
        shown->reject();
    });
    dlg.exec();
}

namespace {

struct Rows : ConnectFailureSource {
    std::vector<ConnectFailure> rows;
    std::vector<ConnectFailure> UploadFailures() const override { return rows; }
};

} // namespace

// The failure list is as wide as its rows need, within the screen: a long row reads whole; one longer
// than the screen shows whole as its tooltip.
TEST(SmallScreen, TheTransfersFailureListShowsEachRowWhole)
{
    Rows source;
    source.rows = {
        {"data/Opening_of_the_lobby.png: Failure when receiving data from the peer; the temporary file "
         "Data/.Opening_of_the_lobby.png.part-Q7zv1c is left on the unit",
         "192.168.200.117", "Lobby"},
        {"Not sent, an earlier file failed: schedule/Lobby.dcm", "192.168.200.117", "Lobby"},
    };
    CDlgConnectFailures dlg(&source);
    dlg.m_strMode = "Upload";
    AnswerModal<CDlgConnectFailures>([&](CDlgConnectFailures* shown) {
        Framed(shown);
        screentest::waitForEvents(200);
        const QRect area = shown->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(shown->frameGeometry()))
            << "the dialog is " << shown->frameGeometry().width() << " wide on a screen of " << area.width();
        EXPECT_EQ(listtexts::CutTexts(*shown->List()), std::vector<std::string>{});
        // Every row whole on the screen, without a tooltip needed.
        for (int r = 0; r < shown->List()->RowCount(); ++r)
            EXPECT_TRUE(shown->List()->Fits(1, QString::fromStdString(shown->List()->ItemText(r, 1)))) << r;
        const QPoint middle = shown->mapToGlobal(QPoint(shown->width() / 2, shown->height() / 2));
        g_screen->WaitForGrab(
            Shot("transfer-failures-1280x720"),
            [&](const QImage& shot) { return QColor(shot.pixel(middle)) != QColor(Qt::black); }, 10000);
        std::fprintf(stderr, "the failure list at 1280 x 720: %s\n",
                     Shot("transfer-failures-1280x720").toUtf8().constData());
        shown->accept();
    });
    dlg.exec();

    // A row longer than any screen: cut, and whole as its tooltip.
    Rows longer;
    longer.rows = {{std::string(400, 'x') + " the end", "192.168.200.118", "Lobby"}};
    CDlgConnectFailures wide(&longer);
    wide.m_strMode = "Upload";
    AnswerModal<CDlgConnectFailures>([&](CDlgConnectFailures* shown) {
        Framed(shown);
        const QRect area = shown->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(shown->frameGeometry()));
        EXPECT_EQ(listtexts::CutTexts(*shown->List()), std::vector<std::string>{});
        const QTreeWidgetItem* row = shown->List()->topLevelItem(0);
        EXPECT_EQ(row->data(1, Qt::ToolTipRole).toString(), row->text(1));
        // The address beside it stays in view, whole.
        EXPECT_TRUE(shown->List()->Fits(2, row->text(2)));
        shown->accept();
    });
    wide.exec();
}

namespace {

// Two Brivanes, each a real process on this screen with private folders, started in one base folder.
class TwoManagers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        for (const char* dir : {"ipc", "tmp", "home", "config", "data", "cache", "runtime"}) {
            ASSERT_TRUE(QDir().mkpath(work.filePath(dir)));
            QFile::setPermissions(work.filePath(dir),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // A new base folder: the first start seeds it and sets up the scheduler folder beside it.
        base = fs::path(work.path().toStdString()) / "run" / "Brivane Single Version";
        fs::create_directories(base);
        // The managers listen for display units on a port of their own, not on the machine's 7500.
        const fs::path profile =
            fs::path(work.filePath("config").toStdString()) / "Xtreme Toolkit AppWizard-Generated Applications";
        fs::create_directories(profile);
        std::ofstream(profile / "Brivane.conf") << "[DisplayUnits]\nListenAddress=127.0.0.1\nListenPort=0\n";
        program = QString::fromStdString((fs::path(suitepaths::BinDir()) / "Brivane").string());
        ASSERT_TRUE(fs::is_regular_file(program.toStdString())) << program.toStdString();
    }

    void TearDown() override
    {
        for (QProcess* p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    // Started with the test's runtime folder, or with a session's own (`runtime`: its XDG_RUNTIME_DIR,
    // as another user, or the same one through su, cron or ssh, has one of its own).
    void Start(QProcess& manager, const QString& runtime = {})
    {
        manager.setProgram(program);
        manager.setWorkingDirectory(QString::fromStdString(base.string()));
        QProcessEnvironment env =
            screentest::ProgramEnvironment(g_screen->Display(), work.filePath("ipc"), work.path());
        if (!runtime.isEmpty()) {
            env.remove("SUITE_IPC_DIR");
            env.insert("XDG_RUNTIME_DIR", runtime);
        }
        manager.setProcessEnvironment(env);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        manager.start();
    }

    // The base folder's window of the managers, in their runtime folder (the test's unless named).
    std::string BaseFolderWindow(const QString& runtime = {}) const
    {
        const std::string tag = ipc::EndpointOwnerTag(base.string());
        return (runtime.isEmpty() ? work.filePath("ipc") : runtime).toStdString() + "/Brivane." + tag + "@" + tag;
    }

    static bool Answers(const std::string& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        const bool live = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        if (fd >= 0)
            ::close(fd);
        return live;
    }

    // Everything the process wrote so far (read as it comes, kept).
    std::string Output(QProcess& p, std::string& kept)
    {
        kept += p.readAll().toStdString();
        return kept;
    }

    QTemporaryDir work;
    fs::path base;
    QString program;
    QProcess first, second;
};

} // namespace

TEST_F(TwoManagers, ASecondManagerOnTheBaseFolderSaysSoAndEndsTheFirstRunsOn)
{
    screentest::XClient x(g_screen->Display());
    ASSERT_TRUE(x.Ok());
    std::string firstOut, secondOut;
    Start(first);
    ASSERT_TRUE(first.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "first did not start: " << first.errorString().toStdString();
    const bool firstUp =
        screentest::waitUntil([&] { return Answers(BaseFolderWindow()) && x.TopLevel("Brivane") != XCB_NONE; }, 60000);
    ASSERT_TRUE(firstUp) << "the first manager did not come up: " << Output(first, firstOut);

    Start(second);
    ASSERT_TRUE(second.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "second did not start: " << second.errorString().toStdString();
    const std::string says = CHarbeckApp::BaseFolderTakenText(base.string());
    xcb_window_t box = XCB_NONE;
    const bool told = screentest::waitUntil(
        [&] {
            box = x.TopLevel(CHarbeckApp::kBaseFolderTakenCaption);
            return box != XCB_NONE || second.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(told && box != XCB_NONE) << "no message of the second manager: " << Output(second, secondOut);
    EXPECT_NE(Output(second, secondOut).find(says), std::string::npos) << secondOut;
    g_screen->Grab(Shot("second-manager-refused"));
    std::fprintf(stderr, "the second manager's message: %s\n", Shot("second-manager-refused").toUtf8().constData());
    // It waits for the person at the screen, and ends when they have read it.
    EXPECT_EQ(second.state(), QProcess::Running);
    ASSERT_TRUE(x.PressKey(box, screentest::kReturnKey));
    ASSERT_TRUE(second.waitForFinished(suitetest::WaitBound_ms(20000))) << Output(second, secondOut);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);

    // The first runs on, still holding the folder; a SIGTERM closes it as its own Exit does.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(Answers(BaseFolderWindow()));
    EXPECT_NE(x.TopLevel("Brivane"), XCB_NONE);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(suitetest::WaitBound_ms(20000))) << Output(first, firstOut);
    EXPECT_EQ(first.exitCode(), 0) << Output(first, firstOut);
    EXPECT_FALSE(Answers(BaseFolderWindow()));

    // Once it has ended, a manager starts on the folder again.
    Start(second);
    secondOut.clear();
    ASSERT_TRUE(second.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "second did not start: " << second.errorString().toStdString();
    EXPECT_TRUE(screentest::waitUntil(
        [&] { return Answers(BaseFolderWindow()) || second.state() == QProcess::NotRunning; }, 60000))
        << Output(second, secondOut);
    EXPECT_EQ(second.state(), QProcess::Running) << Output(second, secondOut);
}

// Managers with runtime folders of their own do not see each other's windows: the base folder's own lock
// keeps the second off all the same. It says so on its screen and ends; the first works on.
TEST_F(TwoManagers, ASecondManagerWithAnotherRuntimeFolderSaysSoAndEnds)
{
    screentest::XClient x(g_screen->Display());
    ASSERT_TRUE(x.Ok());
    // Runtime folders of short names, as sessions have them: a socket's path holds at most 107 bytes.
    QTemporaryDir runtimes(QDir::tempPath() + "/rt-XXXXXX");
    ASSERT_TRUE(runtimes.isValid());
    const QString runtimeA = runtimes.filePath("a"), runtimeB = runtimes.filePath("b");
    for (const QString& dir : {runtimeA, runtimeB}) {
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::string firstOut, secondOut;
    Start(first, runtimeA);
    ASSERT_TRUE(first.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "first did not start: " << first.errorString().toStdString();
    const bool firstUp = screentest::waitUntil(
        [&] { return Answers(BaseFolderWindow(runtimeA)) && x.TopLevel("Brivane") != XCB_NONE; }, 60000);
    ASSERT_TRUE(firstUp) << "the first manager did not come up: " << Output(first, firstOut);

    Start(second, runtimeB);
    ASSERT_TRUE(second.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "second did not start: " << second.errorString().toStdString();
    xcb_window_t box = XCB_NONE;
    const bool told = screentest::waitUntil(
        [&] {
            box = x.TopLevel(CHarbeckApp::kBaseFolderTakenCaption);
            return box != XCB_NONE || second.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(told && box != XCB_NONE) << "no message of the second manager: " << Output(second, secondOut);
    EXPECT_NE(Output(second, secondOut).find(CHarbeckApp::BaseFolderTakenText(base.string())), std::string::npos)
        << secondOut;
    EXPECT_FALSE(Answers(BaseFolderWindow(runtimeB))) << "the refused manager holds a window";
    ASSERT_TRUE(x.PressKey(box, screentest::kReturnKey));
    ASSERT_TRUE(second.waitForFinished(suitetest::WaitBound_ms(20000))) << Output(second, secondOut);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);

    // The first works on: its window answers, its main window is there, and it ends as it always does.
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(Answers(BaseFolderWindow(runtimeA)));
    EXPECT_NE(x.TopLevel("Brivane"), XCB_NONE);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(suitetest::WaitBound_ms(20000))) << Output(first, firstOut);
    EXPECT_EQ(first.exitCode(), 0) << Output(first, firstOut);
}

// A manager killed leaves its lock file in the base folder; it holds nothing, and the next manager on the
// folder starts as usual, asking nothing.
TEST_F(TwoManagers, TheLockFileOfAKilledManagerDoesNotBlockTheNext)
{
    screentest::XClient x(g_screen->Display());
    ASSERT_TRUE(x.Ok());
    std::string firstOut, secondOut;
    Start(first);
    ASSERT_TRUE(first.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "first did not start: " << first.errorString().toStdString();
    // Up with its main window: past the first start's seeding of the base folder.
    ASSERT_TRUE(
        screentest::waitUntil([&] { return Answers(BaseFolderWindow()) && x.TopLevel("Brivane") != XCB_NONE; }, 60000))
        << "the first manager did not come up: " << Output(first, firstOut);
    first.kill();
    ASSERT_TRUE(first.waitForFinished(suitetest::WaitBound_ms(20000)))
        << "first did not end: " << first.errorString().toStdString();
    ASSERT_TRUE(fs::exists(base / CHarbeckApp::kBaseFolderLockName));

    Start(second);
    ASSERT_TRUE(second.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "second did not start: " << second.errorString().toStdString();
    const bool up = screentest::waitUntil(
        [&] {
            return (Answers(BaseFolderWindow()) && x.TopLevel("Brivane") != XCB_NONE) ||
                   second.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(up) << Output(second, secondOut);
    EXPECT_EQ(second.state(), QProcess::Running) << Output(second, secondOut);
    EXPECT_EQ(x.TopLevel(CHarbeckApp::kBaseFolderTakenCaption), XCB_NONE);
    EXPECT_EQ(Output(second, secondOut).find("another Brivane"), std::string::npos) << secondOut;
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(suitetest::WaitBound_ms(20000))) << Output(second, secondOut);
    EXPECT_EQ(second.exitCode(), 0) << Output(second, secondOut);
}

// A manager asked to end (SIGTERM) while its start-up shows a box ends then, as a normal end, without
// showing its main window: here a base folder whose database folder lacks its databases, which the
// start-up reports box after box (each box closed by the signal let the next one come, and the manager
// ran on).
TEST_F(TwoManagers, SigtermWhileTheStartUpShowsABoxEndsTheManager)
{
    screentest::XClient x(g_screen->Display());
    ASSERT_TRUE(x.Ok());
    fs::create_directories(base / "database");
    std::string out;
    Start(first);
    ASSERT_TRUE(first.waitForStarted(suitetest::WaitBound_ms(10000)))
        << "first did not start: " << first.errorString().toStdString();
    // The main window is shown only once the start-up is through: until then a window of the manager is
    // one of its boxes.
    ASSERT_TRUE(screentest::waitUntil(
        [&] { return x.TopLevel("Brivane") != XCB_NONE || first.state() == QProcess::NotRunning; }, 60000))
        << "no box came: " << Output(first, out);
    ASSERT_EQ(first.state(), QProcess::Running) << Output(first, out);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(suitetest::WaitBound_ms(20000)))
        << "still running after SIGTERM: " << Output(first, out);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << Output(first, out);
    EXPECT_EQ(first.exitCode(), 0) << Output(first, out);
    EXPECT_FALSE(Answers(BaseFolderWindow())) << "its window outlived it";
}

int main(int argc, char** argv)
{
    screentest::VirtualScreen screen(kScreenWidth, kScreenHeight);
    if (!screentest::StartForThisProcess(screen, argc, argv))
        return 1;
    g_screen = &screen;
    screentest::WindowManager windowManager;
    std::string error;
    if (!screentest::ListingOnly(argc, argv) && !windowManager.Start(screen.Display(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
