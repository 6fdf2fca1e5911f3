// The manager's window as a person sees it under a window manager (openbox on a virtual screen): the
// frame the window manager adds comes a moment after the window shows, and the whole window, frame and
// status bar included, is then on the screen.
#include "SuitePaths.h"
#include "CMainFrame.h"
#include "CommandIds.h"
#include "ProgramProcesses.h"
#include "ShellTestSupport.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using ManagerOnScreen = ManagerFixture;

TEST_F(ManagerOnScreen, UnderAWindowManagerTheWholeWindowIsOnTheScreen)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    const QRect area = frame->screen()->availableGeometry();
    const auto statusBar = [&] {
        return QRect(frame->statusBar()->mapToGlobal(QPoint(0, 0)), frame->statusBar()->size());
    };
    const bool fitted = screentest::waitUntil(
        [&] {
            return frame->frameGeometry().size() != frame->geometry().size() && area.contains(frame->frameGeometry()) &&
                   area.contains(statusBar());
        },
        CMainFrame::kFrameCheck_ms * CMainFrame::kFrameChecks + 5000);
    EXPECT_TRUE(fitted) << "frame " << frame->frameGeometry().y() << "+" << frame->frameGeometry().height()
                        << ", status bar at " << statusBar().y() << ", screen " << area.height();
    EXPECT_EQ(frame->frameGeometry().size(), area.size());
}

// Online Information stands on the content toolbar, as in the Maintenance menu, and is shown disabled.
TEST_F(ManagerOnScreen, OnlineInformationIsShownDisabledOnTheContentToolbar)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    auto* toolbar = frame->findChild<QToolBar*>(QStringLiteral("StandardToolBar"));
    ASSERT_NE(toolbar, nullptr);
    QWidget* button = toolbar->widgetForAction(frame->Action(ID_MAINT_ONLINEINFO));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(screentest::waitUntil([&] { return button->isVisible(); }, 10000)) << "no Online Information button";
    frame->UpdateCommandStates();
    EXPECT_FALSE(button->isEnabled());
    const QString shot =
        QDir(QString::fromStdString(suitepaths::OutputDir("manager"))).filePath("manager-content-toolbar.png");
    toolbar->grab().save(shot);
    std::fprintf(stderr, "the content toolbar: %s\n", shot.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    screentest::VirtualScreen screen(1280, 800);
    if (!screentest::StartForThisProcess(screen, argc, argv))
        return 1;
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
