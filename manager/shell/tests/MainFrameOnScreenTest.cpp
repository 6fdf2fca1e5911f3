// The manager's window as a person sees it under a window manager (openbox on a virtual screen): the
// frame the window manager adds comes a moment after the window shows, and the whole window, frame and
// status bar included, is then on the screen.
#include "CMainFrame.h"
#include "ProgramProcesses.h"
#include "ShellTestSupport.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

using ManagerOnScreen = ManagerFixture;

TEST_F(ManagerOnScreen, UnderAWindowManagerTheWholeWindowIsOnTheScreen)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    const QRect area = frame->screen()->availableGeometry();
    const auto statusBar = [&] { return QRect(frame->statusBar()->mapToGlobal(QPoint(0, 0)), frame->statusBar()->size()); };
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

} // namespace

int main(int argc, char** argv)
{
    screentest::VirtualScreen screen(1280, 800);
    if (!screentest::StartForThisProcess(screen, argc, argv))
        return 1;
    screentest::WindowManager windowManager;
    std::string error;
    if (!windowManager.Start(screen.Display(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
