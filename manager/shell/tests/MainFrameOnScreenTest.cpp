// The manager's window as a person sees it under a window manager (openbox on a virtual screen): the
// frame the window manager adds comes a moment after the window shows, and the whole window, frame and
// status bar included, is then on the screen. A date and a time typed on the X server's keyboard into
// the date and time picker are the ones typed.
#include "SuitePaths.h"
#include "CDTPicker.h"
#include "CMainFrame.h"
#include "CommandIds.h"
#include "ProgramProcesses.h"
#include "ShellTestSupport.h"
#include "VirtualScreen.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStatusBar>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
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

// Through the X server's keyboard, as a person types: ":" is the shifted key of ";" with Shift a key
// event of its own before and after it, the key pad's digits and "/" come with Num Lock on, and on a
// German layout "/" and ":" both take Shift.
TEST(PickerOnScreen, ADateAndTimeTypedOnTheKeyboardAreTheOnesTyped)
{
    screentest::XClient x(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(x.Ok());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Typing a time"));
    auto* picker = new CDTPicker(&window);
    picker->resize(240, picker->sizeHint().height());
    window.resize(260, picker->height() + 20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto setLayout = [&](const char* layout) {
        QProcess set;
        set.start(QStringLiteral("setxkbmap"),
                  {QStringLiteral("-display"), qEnvironmentVariable("DISPLAY"), QString::fromLatin1(layout)});
        return set.waitForFinished(suitetest::Patience_ms()) && set.exitStatus() == QProcess::NormalExit &&
               set.exitCode() == 0;
    };
    const QDateTime stored(QDate(2026, 3, 2), QTime(8, 1, 7));
    const struct {
        const char* layout;
        int at; // a character inside the part clicked
        const char* typed;
        bool keyPad;
        QDateTime expected;
    } cases[] = {
        {"us", 2, "2026/12/28 19:42:27", false, QDateTime(QDate(2026, 12, 28), QTime(19, 42, 27))},
        {"us", 12, "22:45:30", false, QDateTime(QDate(2026, 3, 2), QTime(22, 45, 30))},
        {"us", 2, "2026/12/28 19:42:27", true, QDateTime(QDate(2026, 12, 28), QTime(19, 42, 27))},
        {"de", 2, "2026/12/28 19:42:27", false, QDateTime(QDate(2026, 12, 28), QTime(19, 42, 27))},
        {"de", 12, "9:5:3", false, QDateTime(QDate(2026, 3, 2), QTime(9, 5, 3))},
    };
    std::string layout = "us";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.keyPad ? " key pad: " : ": ") + c.typed);
        if (layout != c.layout) {
            ASSERT_TRUE(setLayout(c.layout)) << "setxkbmap " << c.layout << " failed";
            layout = c.layout;
        }
        picker->setDateTime(stored);
        QLineEdit* edit = picker->findChild<QLineEdit*>();
        edit->setCursorPosition(c.at);
        const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(2, 0);
        edit->setCursorPosition(0);
        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
        std::vector<xcb_keysym_t> keys;
        for (const char ch : std::string(c.typed)) {
            if (c.keyPad && ch >= '0' && ch <= '9')
                keys.push_back(0xffb0 + xcb_keysym_t(ch - '0')); // KP_0 ...
            else if (c.keyPad && ch == '/')
                keys.push_back(0xffaf); // KP_Divide
            else
                keys.push_back(xcb_keysym_t(static_cast<unsigned char>(ch)));
        }
        keys.push_back(0xff0d); // Return: the operator is done
        ASSERT_TRUE(x.TypeKeys(window.winId(), keys, c.keyPad ? XCB_MOD_MASK_2 : 0)) << "no key for a character";
        const bool typed =
            screentest::waitUntil([&] { return picker->dateTime() == c.expected; }, suitetest::Patience_ms());
        EXPECT_TRUE(typed) << "the picker shows " << picker->text().toStdString();
    }
    if (layout != "us") {
        EXPECT_TRUE(setLayout("us"));
    }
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
