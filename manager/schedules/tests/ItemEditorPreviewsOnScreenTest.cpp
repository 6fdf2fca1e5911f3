// The item editors' previews as a person sees them on a (virtual) X screen: each editor opened from the
// Schedule dialog shows its item in its preview at once (or on the first press of Preview where the
// preview waits for it), read back from the screen itself.
#include "CDlgSchedFlash.h"
#include "EditorFiles.h"
#include "FeedServer.h"
#include "MessageSender.h"
#include "PlayerLauncher.h"
#include "ProgramProcesses.h"
#include "RuntimeFolder.h"
#include "SchedulePreview.h"
#include "SuitePaths.h"
#include "WindowClasses.h"
#include "FreshProcess.h"
#include "TestFiles.h"
#include "ItemEditorsFixture.h"
#include "Pelodex.h"
#include "ScreenChecks.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

screentest::VirtualScreen* g_screen = nullptr;

// The widget's rectangle on the screen.
QRect OnScreen(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Where a grab named `grabName` is kept: in SUITE_GRAB_DIR when it is set, else nowhere (empty).
QString GrabPath(const std::string& grabName)
{
    const QByteArray dir = qgetenv("SUITE_GRAB_DIR");
    return dir.isEmpty() ? QString() : QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(grabName) + ".png";
}

// Waits until most of the widget's middle shows the colour on the screen (false: not within the time);
// the last grab is kept as `grabName` when SUITE_GRAB_DIR is set.
bool ShowsColour(QWidget* w, QRgb colour, int timeout_ms, const std::string& grabName)
{
    return g_screen->WaitForGrab(
        GrabPath(grabName),
        [&](const QImage& shot) {
            const QRect area = OnScreen(w).adjusted(w->width() / 4, w->height() / 4, -w->width() / 4, -w->height() / 4);
            return screentest::CountColour(shot, area, colour) > area.width() * area.height() / 2;
        },
        timeout_ms);
}

struct PreviewsOnScreen : ItemEditors {
    void TearDown() override { editorfiles::SetChooser({}); }

    std::string Picture(const std::string& name, QColor colour)
    {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(colour);
        const std::string path = base.Str() + "/" + name;
        EXPECT_TRUE(picture.save(QString::fromStdString(path)));
        return path;
    }

    // Opens row `row` of the schedule's zone and runs `check` on the editor.
    void Open(CDlgSchedule& dlg, int row, const std::function<void(QWidget*)>& check)
    {
        bool opened = false;
        modal::OnNext(
            [&](QWidget* w) {
                opened = true;
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
                check(w);
                static_cast<QDialog*>(w)->reject();
            },
            &dlg, 60000);
        DoubleClickRow(dlg.ItemList(), row);
        EXPECT_TRUE(opened);
    }
};

ScheduleEntry Item(const std::string& code, const std::string& name)
{
    ScheduleEntry e;
    e.strContentType = code;
    e.strContentName = name;
    e.iDuration = 30;
    e.strFontName = "Arial";
    e.strFontSize = "10";
    return e;
}

TEST_F(PreviewsOnScreen, EveryPreviewShowsWithoutASecondPress)
{
    const std::string page = base.Str() + "/green.html";
    std::ofstream(page) << "<html><body style=\"background:#00ff00\">A page</body></html>";
    ScheduleEntry clock = Item("4", "Clock");
    clock.bSelectBgColor = 1;
    clock.strBgColor = Rgb{0, 0, 255};
    ScheduleEntry image = Item("0", "Poster");
    image.bSelectBgColor = 1;
    image.strBgColor = Rgb{255, 0, 255};
    image.strFgPic = Picture("red.png", Qt::red);
    ScheduleEntry text = Item("1", "Welcome");
    text.strText = "Welcome";
    text.bSelectBgColor = 1;
    text.strBgColor = Rgb{255, 255, 0};
    ScheduleEntry web = Item("5", "Site");
    web.strWebSite = "file://" + page;
    SaveSchedule({clock, image, text, web});
    auto dlg = OpenSchedule();
    dlg->hide();
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));

    Open(*dlg, 0, [](QWidget* w) {
        EXPECT_TRUE(ShowsColour(modal::Child<QFrame>(w, "1061"), qRgb(0, 0, 255), 10000, "preview_clock"));
    });
    Open(*dlg, 1, [](QWidget* w) {
        QTest::mouseClick(modal::Child<QPushButton>(w, "1051"), Qt::LeftButton);
        EXPECT_TRUE(ShowsColour(modal::Child<QFrame>(w, "1061"), qRgb(255, 0, 0), 10000, "preview_image"));
    });
    Open(*dlg, 2, [](QWidget* w) {
        QTest::mouseClick(modal::Child<QPushButton>(w, "1051"), Qt::LeftButton);
        EXPECT_TRUE(ShowsColour(modal::Child<QWidget>(w, "1157"), qRgb(255, 255, 0), 10000, "preview_text"));
    });
    Open(*dlg, 3, [](QWidget* w) {
        EXPECT_TRUE(ShowsColour(modal::Child<QFrame>(w, "1083"), qRgb(0, 255, 0), 10000, "preview_web"));
    });
}

// The presentation preview of a package of large photos: black while the package loads, then its first
// slide (the stored one plays a second after the editor opens); and so again when the editor opens anew.
TEST_F(PreviewsOnScreen, ThePresentationPreviewIsBlackThenShowsItsFirstSlide)
{
    const std::string red = Picture("red.png", Qt::red);
    const std::string package = base.Str() + "/Deck.pptx";
    // A red first slide, then photos as large as a camera's.
    const std::string photo = base.Str() + "/photo.jpg";
    testfiles::WriteJpeg(photo, 1920, 1080, true);
    const auto codes = RunFresh([&](std::vector<int>& r) {
        r.push_back(AddImage(0, red.c_str()));
        r.push_back(SetBgColor(0, 255, 0, 0));
        for (int i = 1; i < 40; ++i)
            r.push_back(AddImage(i, photo.c_str()));
        r.push_back(CreatePptx(package.c_str()));
    });
    ASSERT_TRUE(codes);
    ScheduleEntry deck = Item("99", "Deck");
    deck.strWebSite = package;
    SaveSchedule({deck});
    auto dlg = OpenSchedule();
    for (int round = 0; round < 2; ++round) {
        Open(*dlg, 0, [&](QWidget* w) {
            auto* editor = qobject_cast<CDlgSchedFlash*>(w);
            ASSERT_NE(editor, nullptr);
            QWidget* area = editor->PresentationArea();
            const QRect at = OnScreen(area);
            const QImage first = g_screen->Grab();
            EXPECT_GT(screentest::CountColour(first, at, qRgb(0, 0, 0)), at.width() * at.height() * 9 / 10);
            EXPECT_TRUE(ShowsColour(area, qRgb(255, 0, 0), 20000, "preview_powerpoint"));
        });
    }
}

// Starts the suite's program as a person's session would: the program file from the build, on the
// virtual screen, with the environment of a program under test.
class ScreenLauncher : public PlayerLauncher {
public:
    ScreenLauncher(QString ipcFolder, QString privateRoot) : m_ipc(std::move(ipcFolder)), m_root(std::move(privateRoot))
    {}
    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               std::string* error) override
    {
        for (const char* sub : {"tmp", "home", "config", "data", "cache", "runtime"})
            QDir(m_root).mkpath(QString::fromLatin1(sub));
        QProcess process;
        process.setProgram(
            QString::fromStdString(suitepaths::BinDir() + "/" + std::filesystem::path(program).filename().string()));
        QStringList args;
        for (const std::string& a : arguments)
            args << QString::fromStdString(a);
        process.setArguments(args);
        process.setWorkingDirectory(QString::fromStdString(folder));
        process.setProcessEnvironment(screentest::ProgramEnvironment(g_screen->Display(), m_ipc, m_root));
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            if (error)
                *error = "not started";
            return false;
        }
        started = static_cast<pid_t>(pid);
        return true;
    }
    pid_t started = 0;

private:
    QString m_ipc;
    QString m_root;
};

// The first preview of a slot in a player started for it shows its web zone: the page is asked for and
// drawn within a few seconds.
TEST_F(PreviewsOnScreen, TheFirstSchedulePreviewShowsAWebZone)
{
    QTemporaryDir ipc, root;
    ::setenv(ipc::kRuntimeFolderVariable, ipc.path().toStdString().c_str(), 1);
    FeedServer server;
    server.Set("/page.html",
               {200, "<html><body style=\"margin:0;background:#00ff00\">Site</body></html>", false, "text/html"});
    ScheduleEntry web = Item("5", "Site");
    web.strWebSite = server.Url("/page.html");
    SaveSchedule({web});
    auto dlg = OpenSchedule();
    ScreenLauncher launcher(ipc.path(), root.path());
    PlayerSchedulePreview preview(base.Str(), prompt, launcher);
    dlg->SetPreview(&preview);
    ClickRow(dlg->ItemList(), 0);
    modal::Child<QPushButton>(dlg.get(), "1051")->click();
    ASSERT_NE(launcher.started, 0);
    // The zone is the slot's 1024 x 768 at the screen's corner, scaled to the screen.
    const bool shown = g_screen->WaitForGrab(
        GrabPath("preview_schedule_web"),
        [](const QImage& shot) { return screentest::IsColour(shot.pixel(400, 300), 0, 255, 0); }, 15000);
    EXPECT_GT(server.Requests("/page.html"), 0);
    EXPECT_TRUE(shown) << "the page's green never filled the preview's zone: "
                       << GrabPath("preview_schedule_web").toStdString();
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(screentest::waitUntil([&] { return ::kill(launcher.started, 0) != 0; }, 10000));
    ::unsetenv(ipc::kRuntimeFolderVariable);
}

} // namespace

int main(int argc, char** argv)
{
    screentest::VirtualScreen screen(1280, 900);
    if (!screentest::StartForThisProcess(screen, argc, argv))
        return 1;
    g_screen = &screen;
    // As the manager runs: the web engine draws as it does there (no switch the program does not set).
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
