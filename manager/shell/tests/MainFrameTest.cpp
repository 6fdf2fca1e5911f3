/*
 * Drives a fully started manager from its main frame and checks what the user meets. It covers the
 * tab set, menus and per-tab toolbars, and which commands are enabled or disabled. It also checks
 * that the configuration row is read at start and written back on close or on SIGTERM, that a
 * missing database is only reported, and that Run Quillot finds its program. Dialogs and the
 * upload tab are swapped for counting lambdas through the app's DialogRunners before Start(), so
 * each trigger can be counted without a real dialog.
 */
#include "CFormViewContentList.h"
#include "CHarbeckApp.h"
#include "CHarbeckView.h"
#include "CMainFrame.h"
#include "CDatabaseHelper.h"
#include "CommandIds.h"
#include "DialogRunners.h"
#include "ScreenChecks.h"
#include "ShellTestSupport.h"
#include "TempBaseFolder.h"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QStatusTipEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

using Manager = ManagerFixture;

// The menu entries of the menu bar, by command.
QList<int> MenuCommands(QMenuBar* bar)
{
    // Only the entries of each top-level menu are gathered, not deeper submenus; an entry whose
    // data holds no int counts as 0.
    QList<int> ids;
    for (QAction* m : bar->actions())
        if (QMenu* menu = m->menu())
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    ids << a->data().toInt();
    return ids;
}

// The top-level titles, in menu-bar order.
QStringList MenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    return titles;
}

} // namespace

TEST_F(Manager, StartsWithTheListTabsMenusAndTheContentToolbar)
{
    // The fixture makes the app only in Make() or Start(), so it is still empty here.
    EXPECT_EQ(app, nullptr);
    // Before the content tab has loaded the configuration row, the defaults hold.
    CHarbeckApp fresh(base.Str(), prompt, clock);
    // Cleared as Make() does, so this second app object starts like the fixture's.
    fresh.m_bFirstStartCheck = false;
    EXPECT_EQ(fresh.m_clrListBack1, QColor(128, 128, 255));
    EXPECT_EQ(fresh.m_nTVCountryCode, 852);
    EXPECT_EQ(fresh.GetBaseFolder(), base.Str());

    Start();
    CMainFrame* frame = app->MainFrame();
    CHarbeckView* view = frame->TabView();
    // The whole window, status bar included, is on the screen and fills it.
    QTest::qWait(10);
    const QRect area = frame->screen()->availableGeometry();
    // On failure the frame and screen heights are streamed, showing by how much the window
    // overflows.
    EXPECT_TRUE(area.contains(frame->frameGeometry())) << frame->frameGeometry().height() << " > " << area.height();
    EXPECT_EQ(frame->frameGeometry().size(), area.size());
    EXPECT_TRUE(area.contains(QRect(frame->statusBar()->mapToGlobal(QPoint(0, 0)), frame->statusBar()->size())));
    // No Timer Upload tab without the display-unit part that makes it.
    ASSERT_EQ(view->count(), 5);
    EXPECT_EQ(view->tabText(0), "Content");
    EXPECT_EQ(view->tabText(1), "Sequence");
    EXPECT_EQ(view->tabText(2), "Layout");
    EXPECT_EQ(view->tabText(3), "Schedule");
    EXPECT_EQ(view->tabText(4), "Display Unit");
    EXPECT_EQ(MenuTitles(frame->menuBar()),
              (QStringList{"List", "Maintenance", "Daily Operation", "Display Unit", "View", "Help"}));
    // The View menu's items show their check marks and no picture of the toolkit's.
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        EXPECT_TRUE(frame->Action(id)->isChecked()) << id;
        EXPECT_TRUE(frame->Action(id)->icon().isNull()) << id;
    }

    // The content tab's toolbar has 17 commands; switching to the schedule tab swaps in its own 7.
    EXPECT_EQ(frame->ToolbarCommands().size(), 17u);
    EXPECT_EQ(frame->ButtonText(ID_CONTENT_NEW), "New Content");
    EXPECT_EQ(frame->ButtonText(ID_CONTENT_DELETE), "Delete Content");

    view->ActivateTab(3);
    EXPECT_EQ(frame->ToolbarCommands().size(), 7u);
    EXPECT_EQ(frame->ButtonText(ID_RUN_SCHEDULER_TAB), "Run Quillot");
    view->ActivateTab(0);
    EXPECT_EQ(frame->ButtonText(ID_CONTENT_EDIT), "Edit Content");

    // Commands whose dialogs are not built are disabled, never faked.
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->Action(ID_MAINT_ONLINEINFO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_MAINT_IMAGE)->isEnabled());
    // Online Information is shown, disabled, in the Maintenance menu and on the content toolbar.
    EXPECT_TRUE(MenuCommands(frame->menuBar()).contains(ID_MAINT_ONLINEINFO));
    const std::vector<int> onToolbar = frame->ToolbarCommands();
    EXPECT_NE(std::find(onToolbar.begin(), onToolbar.end(), ID_MAINT_ONLINEINFO), onToolbar.end());
    // Found by object name; it must be the toolbar holding Online Information for the widget check
    // below.
    auto* toolbar = frame->findChild<QToolBar*>(QStringLiteral("StandardToolBar"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->actions().contains(frame->Action(ID_MAINT_ONLINEINFO)));
    // The toolbar's button is checked separately, since a disabled action is not enough to show
    // that its button is disabled too.
    auto* onlineInfo = toolbar->widgetForAction(frame->Action(ID_MAINT_ONLINEINFO));
    ASSERT_NE(onlineInfo, nullptr);
    EXPECT_FALSE(onlineInfo->isEnabled());
    EXPECT_TRUE(frame->Action(ID_LIST_LAYOUT)->isEnabled());
    // List Layout switches to tab index 2, the Layout tab.
    frame->Action(ID_LIST_LAYOUT)->trigger();
    EXPECT_EQ(view->currentIndex(), 2);
}

TEST_F(Manager, TheStatusBarSaysReadyAgainAfterAMenuClearedIt)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
    // What a menu sends as the pointer moves over an entry and then leaves it.
    for (const QString& tip : {QStringLiteral("Opens the list"), QString()}) {
        QStatusTipEvent event(tip);
        QApplication::sendEvent(frame, &event);
    }
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Ready");
}

TEST_F(Manager, ConfigurationRowIsLoadedOnFirstShowAndWrittenOnClose)
{
    {
        // The helper is destroyed at the end of this block, before the manager starts on the same
        // base folder.
        CDatabaseHelper h(DataContext{base.Str(), &prompt, &clock});
        // Colours are nine-digit texts of three three-digit parts: "000255000" is read as
        // QColor(0, 255, 0), and 400 becomes the TV country code.
        h.SaveConfig(ConfigTexts{"000255000", "001002003", "010020030", "/srv/quillot", "", 400});
    }
    Start();
    // Starting shows the frame, and that first show loads the row.
    EXPECT_TRUE(app->ConfigLoaded());
    EXPECT_EQ(app->m_clrListBack1, QColor(0, 255, 0));
    EXPECT_EQ(app->m_strLaunchFolder, "/srv/quillot");
    EXPECT_EQ(app->m_nTVCountryCode, 400);

    app->m_clrListText = QColor(5, 10, 200);
    // Closing writes back the changed text colour, QColor(5, 10, 200) as "005010200", and keeps
    // bgColor1 as it was loaded.
    app->MainFrame()->close();
    ConfigTexts t;
    CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}).LoadConfig(t);
    EXPECT_EQ(t.textColor, "005010200");
    EXPECT_EQ(t.bgColor1, "000255000");
}

// SIGTERM (the session ending) closes the manager as its Exit does, also with a dialog open: the
// dialog is cancelled and the changed configuration is written.
TEST_F(Manager, SigtermClosesLikeExitAndKeepsAChangedSetting)
{
    Start();
    app->m_clrListBack2 = QColor(7, 8, 9);
    CMainFrame* frame = app->MainFrame();
    QDialog open(frame);
    bool leftOpen = false;
    // Fires once open.exec() runs its event loop, so the signal arrives while the modal dialog is
    // up.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    // Fallback that closes the dialog if the signal did not; leftOpen then marks the failure
    // instead of hanging the test.
    QTimer::singleShot(suitetest::WaitBound_ms(20000), &open, [&] {
        leftOpen = true;
        open.reject();
    });
    open.exec();
    EXPECT_FALSE(leftOpen) << "the open dialog was not cancelled";
    // The frame closes only after the dialog's loop has returned, so this polls for up to 10000
    // ms.
    ASSERT_TRUE(screentest::waitUntil([&] { return !frame->isVisible(); }, 10000)) << "the window stayed open";
    ConfigTexts t;
    CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}).LoadConfig(t);
    // QColor(7, 8, 9) was written as "007008009".
    EXPECT_EQ(t.bgColor2, "007008009");
}

TEST_F(Manager, MissingDatabaseIsReportedNotFatal)
{
    // Without this database file the configuration cannot load.
    std::filesystem::remove(base.Database("sysconfig.dcm"));
    Start();
    EXPECT_FALSE(app->ConfigLoaded());
    // The prompt must have been asked at least once, and its last text must name the missing file.
    ASSERT_FALSE(prompt.AskedList().empty());
    EXPECT_NE(prompt.LastText().find("sysconfig.dcm"), std::string::npos);
    // Must not throw or ask to save, since no configuration was loaded.
    app->MainFrame()->close(); // nothing to write back, nothing raised
}

TEST_F(Manager, RunQuillotStartsTheProgramOrSaysItIsMissing)
{
    Start();
    std::vector<std::pair<std::string, std::string>> started;
    // Recording launcher that reports success, so no real process starts and the arguments can be
    // compared.
    app->SetLauncher([&](const std::string& p, const std::string& w) {
        started.emplace_back(p, w);
        return true;
    });
    // The folder does not exist yet, so the first command finds no program.
    app->m_strLaunchFolder = (base.Path() / "sched").string();
    prompt.Clear();
    app->OnCommand(ID_RUN_SCHEDULER);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(prompt.LastText(), "Cannot found Quillot, Do you installed Quillot?");

    // An empty script at the expected path is enough for the check to find it.
    std::filesystem::create_directories(base.Path() / "sched");
    std::ofstream(base.Path() / "sched" / "Quillot") << "#!/bin/sh\n";
    // The tab's variant of the command takes the same launch path.
    app->OnCommand(ID_RUN_SCHEDULER_TAB);
    ASSERT_EQ(started.size(), 1u);
    // The program path and, as second argument, its folder as working directory.
    EXPECT_EQ(started[0].first, (base.Path() / "sched" / "Quillot").string());
    EXPECT_EQ(started[0].second, (base.Path() / "sched").string());
}

TEST_F(Manager, UnitRecordsReachTheRegistrationHooks)
{
    Start();
    std::vector<std::string> log;
    app->MainFrame()->registerUnit = [&](const std::string& n, const std::string& a) { log.push_back(n + "@" + a); };
    app->MainFrame()->removeUnit = [&](const std::string& n) { log.push_back("-" + n); };
    // An 880-byte record of zeros with four leading bytes set; the name is written at offset 360
    // and the address at offset 620.
    std::vector<uint8_t> rec(880, 0);
    rec[0] = 0xCE, rec[1] = 0xFA, rec[2] = 0xBE, rec[3] = 0xBA;
    std::memcpy(rec.data() + 360, "Hall", 4);
    std::memcpy(rec.data() + 620, "10.1.2.3", 8);
    app->MainFrame()->OnUnitRegister(rec);
    // 620 + 260 = 880, so the address field is cleared up to the record's end and only the name
    // remains.
    std::memset(rec.data() + 620, 0, 260); // a local removal by name alone
    app->MainFrame()->OnUnitRemove(rec);
    // A 100-byte record is cut off before the name's offset; the expected log shows it reaches no
    // hook.
    rec.resize(100);
    app->MainFrame()->OnUnitRegister(rec);
    EXPECT_EQ(log, (std::vector<std::string>{"Hall@10.1.2.3", "-Hall"}));
}

namespace {

class StubUploadTab : public CListFormView {
public:
    using CListFormView::CListFormView;
    void OnInitialUpdate() override { ++initialised; }
    bool IsCommandAvailable(int id) const override { return id == ID_REUPLOAD; }
    // The && short-circuits, so reuploads counts only ID_REUPLOAD; ++reuploads is never zero, so
    // the call returns true.
    bool OnCommand(int id) override { return id == ID_REUPLOAD && ++reuploads; }
    int initialised = 0;
    int reuploads = 0;
};

} // namespace

TEST_F(Manager, EveryDisplayUnitCommandHasAPlaceOnScreen)
{
    // Make() without Start(), so the runners below are in place before InitInstance() builds the
    // frame.
    Make();
    int adHoc = 0, stop = 0, codes = 0;
    std::vector<std::string> transfers;
    StubUploadTab* uploads = nullptr;
    DialogRunners& d = app->Dialogs();
    d.adHocWizard = [&] { return ++adHoc, DialogResult::Ok; };
    d.stopAdHocWizard = [&] { return ++stop, DialogResult::Ok; };
    d.analysisCodeList = [&] { return ++codes, DialogResult::Ok; };
    d.transferToUnits = [&](const std::string& name) { return transfers.push_back(name), DialogResult::Ok; };
    // The pointer is kept so the test can read the counters of the tab the frame built.
    d.uploadTab = [&](QWidget* parent) { return uploads = new StubUploadTab(*app, parent); };
    // Registering the Queue editor is what the test relies on to enable ID_MAINT_QUEUE below.
    d.contentEditors[ContentEditor::Queue] = [](const std::string&, const std::string&) { return DialogResult::Ok; };
    Start();
    CMainFrame* frame = app->MainFrame();
    CHarbeckView* view = frame->TabView();

    // The Timer Upload tab is there and its timed pass started without being shown.
    ASSERT_EQ(view->count(), 6);
    EXPECT_EQ(view->tabText(5), "Timer Upload");
    ASSERT_NE(uploads, nullptr);
    // One initial update, although the tab has not been activated.
    EXPECT_EQ(uploads->initialised, 1);

    const QList<int> inMenus = MenuCommands(frame->menuBar());
    frame->UpdateCommandStates();
    for (int id : {ID_ADHOC_WIZARD, ID_STOP_ADHOC_WIZARD, ID_ANALYSIS_CODES, ID_MAINT_QUEUE, ID_TRANSFER_TO_UNITS,
                   ID_TAB_UNITS, ID_TAB_5}) {
        EXPECT_TRUE(inMenus.contains(id)) << id;
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    }
    // Online Information stays disabled wherever it is.
    EXPECT_FALSE(frame->Action(ID_MAINT_ONLINEINFO)->isEnabled());

    frame->Action(ID_ADHOC_WIZARD)->trigger();
    frame->Action(ID_STOP_ADHOC_WIZARD)->trigger();
    frame->Action(ID_ANALYSIS_CODES)->trigger();
    // Each trigger ran its runner exactly once.
    EXPECT_EQ(std::make_tuple(adHoc, stop, codes), std::make_tuple(1, 1, 1));

    // The schedule tab carries the transfer to display units, for the schedule at the selection mark.
    view->ActivateTab(3);
    EXPECT_TRUE(frame->ToolbarCommands() ==
                std::vector<int>({ID_SCHEDULE_WIZARD_TAB, ID_SCHEDULE_NEW, ID_SCHEDULE_EDIT, ID_SCHEDULE_DELETE,
                                  ID_TRANSFER_SCHEDULE_TAB, ID_TRANSFER_TO_UNITS, ID_RUN_SCHEDULER_TAB}));
    frame->Action(ID_TRANSFER_TO_UNITS)->trigger();
    ASSERT_EQ(transfers.size(), 1u);
    // The transfer runner gets the marked schedule's name from the app.
    EXPECT_EQ(transfers[0], app->MarkedScheduleName());

    // The display-unit tab and the Timer Upload tab, from the menu, each with its own toolbar.
    frame->Action(ID_TAB_UNITS)->trigger();
    EXPECT_EQ(view->currentIndex(), 4);
    EXPECT_EQ(frame->ButtonText(ID_UNIT_EDIT), "Edit");
    EXPECT_EQ(frame->ButtonText(ID_UNIT_DELETE), "Delete");
    frame->Action(ID_TAB_5)->trigger();
    EXPECT_EQ(view->currentIndex(), 5);
    EXPECT_EQ(frame->ButtonText(ID_REUPLOAD), "Upload Again");
    frame->UpdateCommandStates();
    ASSERT_TRUE(frame->Action(ID_REUPLOAD)->isEnabled());
    frame->Action(ID_REUPLOAD)->trigger();
    // The trigger reached the stub's OnCommand once.
    EXPECT_EQ(uploads->reuploads, 1);
    // Upload Again belongs to its tab alone.
    view->ActivateTab(0);
    frame->UpdateCommandStates();
    // With the content tab current, the stub no longer decides, and the command is disabled.
    EXPECT_FALSE(frame->Action(ID_REUPLOAD)->isEnabled());
}
