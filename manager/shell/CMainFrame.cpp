/*
 * Builds the main window from static tables. kCommands gives one QAction per command, kMenus
 * places those actions in the menu bar, and ToolbarResources with kTabToolbars say which buttons
 * and texts the single toolbar shows for each tab. Every table action except the two View toggles
 * goes to RouteCommand, which offers the command to the selected tab's view first and then to the
 * application. Create must follow the constructor; within it, the actions are built before the
 * menus and the toolbar, which look them up. On the first requested show, the window is refitted
 * to the screen, and it keeps checking for the window manager's frame.
 */
#include "CMainFrame.h"

#include "CHarbeckApp.h"
#include "CHarbeckView.h"
#include "CListFormView.h"
#include "CommandIds.h"
#include "TerminationSignal.h"
#include "UnitRecord.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row per command: its identifier, the text used both as the menu item and as the tooltip, and
// the style pixmap; kNoIcon gives an empty icon in CreateActions.
struct CommandInfo {
    int id;
    const char* text;
    QStyle::StandardPixmap icon;
};

// Items that show only their check mark: no picture of the style's (whose title-bar menu button is the
// toolkit's logo).
constexpr QStyle::StandardPixmap kNoIcon = QStyle::SP_CustomBase;

// Every command of the menus and toolbars with the text its menu item or tooltip shows.
const CommandInfo kCommands[] = {
    {ID_CONTENT_NEW, "New Content", QStyle::SP_FileIcon},
    {ID_CONTENT_EDIT, "Edit Content", QStyle::SP_FileDialogDetailedView},
    {ID_CONTENT_DELETE, "Delete Content", QStyle::SP_TrashIcon},
    {ID_SCHEDULE_NEW, "New Schedule", QStyle::SP_FileIcon},
    {ID_SCHEDULE_DELETE, "Delete Schedule", QStyle::SP_TrashIcon},
    {ID_SCHEDULE_EDIT, "Edit Schedule", QStyle::SP_FileDialogDetailedView},
    {ID_LIST_CONTENT, "Content List", QStyle::SP_FileDialogListView},
    {ID_LIST_SEQUENCE, "Sequence List", QStyle::SP_FileDialogListView},
    {ID_LIST_LAYOUT, "Layout List", QStyle::SP_FileDialogListView},
    {ID_LIST_SCHEDULE, "Schedule List", QStyle::SP_FileDialogListView},
    {ID_TAB_CONTENT, "Content", QStyle::SP_DirHomeIcon},
    {ID_MAINT_CLOCK, "Clock", QStyle::SP_BrowserReload},
    {ID_MAINT_WEBPAGE, "Web Page", QStyle::SP_DriveNetIcon},
    {ID_MAINT_TEXT, "Text", QStyle::SP_FileDialogContentsView},
    {ID_MAINT_IMAGE, "Image", QStyle::SP_DesktopIcon},
    {ID_MAINT_VIDEO, "Video", QStyle::SP_MediaPlay},
    {ID_MAINT_SEQUENCE, "Sequence", QStyle::SP_ArrowRight},
    {ID_TRANSFER_SCHEDULE, "Transfer Schedule", QStyle::SP_DialogSaveButton},
    {ID_SCHEDULE_DIALOG, "Schedule", QStyle::SP_FileDialogInfoView},
    {ID_ADHOC_WIZARD, "Ad-hoc Message", QStyle::SP_MessageBoxInformation},
    {ID_LAYOUT_NEW, "New Layout", QStyle::SP_FileIcon},
    {ID_LAYOUT_EDIT, "Edit Layout", QStyle::SP_FileDialogDetailedView},
    {ID_LAYOUT_DELETE, "Delete Layout", QStyle::SP_TrashIcon},
    {ID_SEQUENCE_NEW, "New Sequence", QStyle::SP_FileIcon},
    {ID_SEQUENCE_EDIT, "Edit Sequence", QStyle::SP_FileDialogDetailedView},
    {ID_SEQUENCE_DELETE, "Delete Sequence", QStyle::SP_TrashIcon},
    {ID_TRANSFER_SCHEDULE_TAB, "Transfer Schedule", QStyle::SP_DialogSaveButton},
    {ID_SYSTEM_CONFIG, "System Configuration", QStyle::SP_ComputerIcon},
    {ID_SCHEDULE_WIZARD_TAB, "Schedule Wizard", QStyle::SP_FileDialogStart},
    {ID_STOP_ADHOC_WIZARD, "Stop Ad-hoc Message", QStyle::SP_MediaStop},
    {ID_MAINT_DVD, "DVD", QStyle::SP_DriveDVDIcon},
    {ID_ANALYSIS_CODES, "Analysis Codes", QStyle::SP_FileDialogInfoView},
    {ID_MAINT_TVCAPTURE, "TV Capture", QStyle::SP_ComputerIcon},
    {ID_MAINT_POWERPOINT, "Power Point", QStyle::SP_FileDialogContentsView},
    {ID_MAINT_QUEUE, "Queue", QStyle::SP_FileDialogListView},
    {ID_MAINT_ONLINEINFO, "Online Information", QStyle::SP_DriveNetIcon},
    {ID_MAINT_FLASH, "Flash", QStyle::SP_MediaSeekForward},
    {ID_TAB_5, "Timer Upload", QStyle::SP_BrowserReload},
    {ID_RUN_SCHEDULER_TAB, "Run Quillot", QStyle::SP_MediaPlay},
    {ID_SCHEDULE_WIZARD, "Schedule Wizard", QStyle::SP_FileDialogStart},
    {ID_RUN_SCHEDULER, "Run Quillot", QStyle::SP_MediaPlay},
    {ID_HELP_CONTENT, "Content", QStyle::SP_DialogHelpButton},
    {ID_MAINT_RSSFEEDER, "RSS Feeder", QStyle::SP_DriveNetIcon},
    {ID_MAINT_RSSTEXT, "RSS Text", QStyle::SP_FileDialogContentsView},
    {ID_CREATE_POWERPOINT, "Create Power Point", QStyle::SP_FileDialogNewFolder},
    {ID_TRANSFER_TO_UNITS, "Transfer to Display Units", QStyle::SP_ArrowUp},
    {ID_TAB_UNITS, "Display Unit List", QStyle::SP_ComputerIcon},
    {ID_UNIT_EDIT, "Edit Display Unit", QStyle::SP_FileDialogDetailedView},
    {ID_UNIT_DELETE, "Delete Display Unit", QStyle::SP_TrashIcon},
    {ID_REUPLOAD, "Upload Again", QStyle::SP_BrowserReload},
    {ID_APP_ABOUT, "About Brivane", QStyle::SP_MessageBoxQuestion},
    {ID_APP_EXIT, "Exit", QStyle::SP_DialogCloseButton},
    {ID_VIEW_TOOLBAR, "Toolbar", kNoIcon},
    {ID_VIEW_STATUS_BAR, "Status Bar", kNoIcon},
};

// The menu bar: menus and their items (0 is a separator).
struct MenuInfo {
    const char* title;
    // Command identifiers in menu order. CreateMenus turns each 0 into a separator, so no command
    // may use 0 as its identifier.
    std::vector<int> items;
};
// Each item is looked up in m_actions, which holds only the rows of kCommands.
const MenuInfo kMenus[] = {
    {"List", {ID_LIST_CONTENT, ID_LIST_SEQUENCE, ID_LIST_LAYOUT, ID_LIST_SCHEDULE, 0, ID_APP_EXIT}},
    {"Maintenance",
     {ID_MAINT_CLOCK, ID_MAINT_DVD, ID_MAINT_IMAGE, ID_MAINT_FLASH, ID_MAINT_TEXT, ID_MAINT_TVCAPTURE,
      ID_MAINT_RSSFEEDER, ID_MAINT_RSSTEXT, ID_MAINT_POWERPOINT, ID_MAINT_VIDEO, ID_MAINT_WEBPAGE, ID_MAINT_QUEUE,
      ID_MAINT_ONLINEINFO, 0, ID_MAINT_SEQUENCE, 0, ID_SYSTEM_CONFIG, 0, ID_CREATE_POWERPOINT}},
    {"Daily Operation", {ID_SCHEDULE_WIZARD, ID_TRANSFER_SCHEDULE, ID_TRANSFER_TO_UNITS, ID_RUN_SCHEDULER}},
    {"Display Unit", {ID_ADHOC_WIZARD, ID_STOP_ADHOC_WIZARD, 0, ID_TAB_UNITS, ID_TAB_5, 0, ID_ANALYSIS_CODES}},
    {"View", {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}},
    {"Help", {ID_HELP_CONTENT, ID_APP_ABOUT}},
};

// The toolbar resources: the content tab's (192), the sequence tab's (247), the layout tab's (221), the
// schedule tab's (215), the display-unit tab's (239) and the Timer Upload tab's (189). The content tab's
// toolbar stands where the program's first toolbar (128) stood and carries its editor commands, Online
// Information among them (always disabled), as the Maintenance menu does.
const QHash<int, std::vector<int>>& ToolbarResources()
{
    // Built once, on the first call. The keys are the resource numbers that kTabToolbars names;
    // LoadToolbar ignores any other number.
    static const QHash<int, std::vector<int>> r = {
        {192,
         {ID_CONTENT_NEW, ID_CONTENT_EDIT, ID_CONTENT_DELETE, 0, ID_MAINT_CLOCK, ID_MAINT_DVD, ID_MAINT_IMAGE,
          ID_MAINT_FLASH, ID_MAINT_TEXT, ID_MAINT_TVCAPTURE, ID_MAINT_RSSFEEDER, ID_MAINT_RSSTEXT, ID_MAINT_POWERPOINT,
          ID_MAINT_VIDEO, ID_MAINT_WEBPAGE, ID_MAINT_QUEUE, ID_MAINT_ONLINEINFO}},
        {247, {ID_SEQUENCE_NEW, ID_SEQUENCE_EDIT, ID_SEQUENCE_DELETE}},
        {221, {ID_LAYOUT_NEW, ID_LAYOUT_EDIT, ID_LAYOUT_DELETE}},
        {215,
         {ID_SCHEDULE_WIZARD_TAB, ID_SCHEDULE_NEW, ID_SCHEDULE_EDIT, ID_SCHEDULE_DELETE, ID_TRANSFER_SCHEDULE_TAB,
          ID_TRANSFER_TO_UNITS, ID_RUN_SCHEDULER_TAB}},
        {239, {ID_UNIT_EDIT, ID_UNIT_DELETE, 0, ID_ADHOC_WIZARD, ID_STOP_ADHOC_WIZARD, ID_ANALYSIS_CODES}},
        {189, {ID_REUPLOAD, 0, ID_TRANSFER_TO_UNITS}},
    };
    return r;
}

// The entry at position i applies to tab i of CHarbeckView, so the entries follow the tab order.
// The last entry is reached only when the Timer Upload tab exists.
struct TabToolbar {
    int resource;
    // Resolved through LoadResString each time the tab is selected.
    std::vector<std::pair<int, unsigned>> texts;            // command, string-table identifier
    // Defaults to empty, so entries whose texts all come from the string table leave it out.
    std::vector<std::pair<int, const char*>> ownTexts = {}; // command, text of buttons the table has none for
};
// Example: selecting tab 3 loads resource 215, which has seven buttons. Six of them get a
// string-table text, and ID_TRANSFER_TO_UNITS stays icon-only.
const TabToolbar kTabToolbars[] = {
    {192, {{ID_CONTENT_NEW, 61448}, {ID_CONTENT_EDIT, 61449}, {ID_CONTENT_DELETE, 61450}}},
    {247, {{ID_SEQUENCE_NEW, 61494}, {ID_SEQUENCE_EDIT, 61496}, {ID_SEQUENCE_DELETE, 61495}}},
    {221, {{ID_LAYOUT_NEW, 61487}, {ID_LAYOUT_DELETE, 61488}, {ID_LAYOUT_EDIT, 61489}}},
    {215,
     {{ID_SCHEDULE_NEW, 61484},
      {ID_SCHEDULE_EDIT, 61486},
      {ID_SCHEDULE_DELETE, 61485},
      {ID_TRANSFER_SCHEDULE_TAB, 61554},
      {ID_SCHEDULE_WIZARD_TAB, 61595},
      {ID_RUN_SCHEDULER_TAB, 61691}}},
    {239, {}, {{ID_UNIT_EDIT, "Edit"}, {ID_UNIT_DELETE, "Delete"}}},
    {189, {}, {{ID_REUPLOAD, "Upload Again"}, {ID_TRANSFER_TO_UNITS, "Transfer to Display Units"}}},
};

} // namespace

// Only installs the termination watcher; the window's contents come from Create.
CMainFrame::CMainFrame(CHarbeckApp& app) : m_app(app)
{
    // SIGTERM and SIGINT (the session ending, a stop from outside) close the manager as its own Exit
    // does, during its start-up too: an open dialog is cancelled, the configuration row is written when
    // this window goes, and the program ends through its normal close (its endpoint removed).
    termination::Watch(this, [this] {
        // Nothing more is asked (a start-up still under way would show its next box), and a start-up
        // under way ends instead of showing this window.
        m_app.GetPrompt().EndQuestions();
        // Closes modal widgets from the top down. It stops at this window, or at a modal widget
        // that stays visible after close(), because activeModalWidget would return that same
        // widget again.
        m_app.RequestEnd();
        for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this;
             modal = QApplication::activeModalWidget()) {
            modal->close();
            if (modal->isVisible())
                break;
        }
        // Goes through closeEvent, so the configuration row is saved as it is on a normal Exit.
        close();
    });
}

void CMainFrame::FitToScreen()
{
    // screen() can be null before the window is placed, so the primary screen is used instead;
    // with no screen at all, nothing changes.
    const QScreen* where = screen() ? screen() : QApplication::primaryScreen();
    if (!where)
        return;
    // The window is as wide and as high as the screen. The frame a window manager adds is known only
    // once the window is shown; until then it counts as none.
    const QRect area = where->availableGeometry();
    const QRect outer = frameGeometry(), inner = geometry();
    // Example: free area 1920x1040, and a shown frame that adds 16 pixels across and 38 down. The
    // window is resized to 1904x1002, so its outer frame fills 1920x1040.
    const int frameWidth = isVisible() ? outer.width() - inner.width() : 0;
    const int frameHeight = isVisible() ? outer.height() - inner.height() : 0;
    resize(area.width() - frameWidth, area.height() - frameHeight);
    // If the framed window still reaches past the free area, for example because it was placed at
    // an offset, it moves to the area's corner.
    if (isVisible() && !area.contains(frameGeometry()))
        move(area.topLeft());
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system (restoring a minimised window, for instance).
    // Only the first show requested by the program fits the window; m_fitted prevents repeats.
    if (!event->spontaneous() && !m_fitted) {
        m_fitted = true;
        // Queued so that it runs after the show has been processed, when frameGeometry can already
        // include a frame.
        QTimer::singleShot(0, this, &CMainFrame::FitToScreen);
        AwaitFrame(0);
    }
}

void CMainFrame::AwaitFrame(int checks)
{
    // Checks every 100 ms, at most 50 times (about five seconds). The first difference between the
    // outer and inner size refits the window and ends the checks; if no frame ever appears, the
    // checks simply run out.
    QTimer::singleShot(kFrameCheck_ms, this, [this, checks] {
        if (frameGeometry().size() != geometry().size())
            FitToScreen();
        else if (checks + 1 < kFrameChecks)
            AwaitFrame(checks + 1);
    });
}

CMainFrame::~CMainFrame()
{
    // CHarbeckView's constructor set this pointer. It is cleared only if it still points at this
    // window's view.
    if (m_app.m_pTabView == m_view)
        m_app.m_pTabView = nullptr;
}

bool CMainFrame::Create()
{
    setWindowTitle(QString::fromStdString(m_app.LoadResString(57344)));
    // The window is not visible yet, so the frame counts as none here; showEvent fits it again
    // later.
    FitToScreen();

    CreateActions();
    CreateMenus();

    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));

    // The idle prompt comes back whenever a menu or a button has cleared the message it showed.
    const QString idlePrompt = QString::fromStdString(m_app.LoadResString(57345));
    statusBar()->showMessage(idlePrompt);
    // messageChanged reports an empty text when a temporary message is cleared; the idle prompt is
    // then shown again.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this, idlePrompt](const QString& message) {
        if (message.isEmpty())
            statusBar()->showMessage(idlePrompt);
    });
    // Three permanent labels on the right of the status bar, with their texts taken from the
    // string table.
    for (unsigned id : {59137u, 59138u, 59139u})
        statusBar()->addPermanentWidget(new QLabel(QString::fromStdString(m_app.LoadResString(id)), this));

    // The view's constructor registers itself with the application and, when present, starts the
    // upload tab's pass.
    m_view = new CHarbeckView(m_app, this);
    setCentralWidget(m_view);
    connect(m_view, &CHarbeckView::TabChanged, this, &CMainFrame::OnTabChanged);

    // The tab view's currentChanged signal was connected after its tabs were added, so tab 0's
    // toolbar is loaded by hand here.
    OnTabChanged(0);
    return true;
}

void CMainFrame::CreateActions()
{
    const QStyle* style = QApplication::style();
    for (const auto& c : kCommands) {
        auto* a =
            new QAction(c.icon == kNoIcon ? QIcon() : style->standardIcon(c.icon), QString::fromUtf8(c.text), this);
        a->setData(c.id);
        a->setToolTip(QString::fromUtf8(c.text));
        connect(a, &QAction::triggered, this, [this, id = c.id] { RouteCommand(id); });
        m_actions.insert(c.id, a);
    }
    // The View toggles are checkable and start checked. Their triggered link to RouteCommand is
    // removed, and toggled drives visibility instead, so the application never receives these
    // commands.
    m_actions[ID_VIEW_TOOLBAR]->setCheckable(true);
    m_actions[ID_VIEW_STATUS_BAR]->setCheckable(true);
    m_actions[ID_VIEW_TOOLBAR]->setChecked(true);
    m_actions[ID_VIEW_STATUS_BAR]->setChecked(true);
    disconnect(m_actions[ID_VIEW_TOOLBAR], &QAction::triggered, this, nullptr);
    disconnect(m_actions[ID_VIEW_STATUS_BAR], &QAction::triggered, this, nullptr);
    connect(m_actions[ID_VIEW_TOOLBAR], &QAction::toggled, this, [this](bool on) { m_toolBar->setVisible(on); });
    connect(m_actions[ID_VIEW_STATUS_BAR], &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

    // Ctrl+A and Delete act on the selected list.
    auto* selectAll = new QAction(this);
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] { RouteCommand(ID_SELECT_ALL); });
    addAction(selectAll);
    auto* del = new QAction(this);
    del->setShortcut(QKeySequence::Delete);
    connect(del, &QAction::triggered, this, [this] { RouteCommand(ID_DELETE_ROWS); });
    addAction(del);
}

void CMainFrame::CreateMenus()
{
    for (const auto& m : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.title));
        for (int id : m.items) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(id));
        }
        // Enabled states are refreshed each time a menu opens. Toolbar buttons are refreshed only
        // when a toolbar loads.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

void CMainFrame::LoadToolbar(int resource)
{
    const auto& res = ToolbarResources();
    // An unknown resource leaves the current toolbar as it is.
    if (!res.contains(resource))
        return;
    m_toolBar->clear();
    // Cleared so that ButtonText reports empty for buttons of the new toolbar that show only their
    // icon.
    m_buttonTexts.clear();
    m_toolbarCommands = res.value(resource);
    for (int id : m_toolbarCommands) {
        if (id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = m_actions.value(id);
        m_toolBar->addAction(a);
        // Icon-only by default, despite the toolbar's text-beside-icon style; SetButtonText
        // switches chosen buttons back.
        if (auto* b = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    UpdateCommandStates();
}

void CMainFrame::SetButtonText(int commandId, unsigned stringId)
{
    SetButtonText(commandId, QString::fromStdString(m_app.LoadResString(stringId)));
}

void CMainFrame::SetButtonText(int commandId, const QString& text)
{
    QAction* a = m_actions.value(commandId);
    // widgetForAction is null for an action that is not on the current toolbar. The text is then
    // neither shown nor recorded, which is why OnTabChanged loads the toolbar first.
    auto* b = a ? qobject_cast<QToolButton*>(m_toolBar->widgetForAction(a)) : nullptr;
    if (!b)
        return;
    m_buttonTexts.insert(commandId, text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setText(text);
}

void CMainFrame::OnTabChanged(int index)
{
    // An index of -1 (no tab) or one beyond the table leaves the toolbar untouched.
    if (index < 0 || index >= static_cast<int>(std::size(kTabToolbars)))
        return;
    const auto& t = kTabToolbars[index];
    LoadToolbar(t.resource);
    for (const auto& [cmd, str] : t.texts)
        SetButtonText(cmd, str);
    for (const auto& [cmd, text] : t.ownTexts)
        SetButtonText(cmd, QString::fromUtf8(text));
}

// Returns a copy of the current layout, with 0 for each separator.
std::vector<int> CMainFrame::ToolbarCommands() const { return m_toolbarCommands; }

QString CMainFrame::ButtonText(int commandId) const { return m_buttonTexts.value(commandId); }

bool CMainFrame::RouteCommand(int commandId)
{
    // The tab takes the command only when it reports it available. Its result is then final, and
    // the application is not asked.
    if (CListFormView* v = m_view ? m_view->ActiveView() : nullptr) {
        if (v->IsCommandAvailable(commandId)) {
            bool handled = false;
            m_app.RunGuarded([&] { handled = v->OnCommand(commandId); });
            return handled;
        }
    }
    bool handled = false;
    m_app.RunGuarded([&] { handled = m_app.OnCommand(commandId); });
    return handled;
}

void CMainFrame::UpdateCommandStates()
{
    CListFormView* v = m_view ? m_view->ActiveView() : nullptr;
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const int id = it.key();
        // An action is enabled when either the selected tab or the application accepts it.
        it.value()->setEnabled((v && v->IsCommandAvailable(id)) || m_app.IsCommandAvailable(id));
    }
}

void CMainFrame::OnUnitRegister(const std::vector<uint8_t>& record)
{
    // An empty result means a malformed record, which is dropped here.
    const auto unit = ParseUnitRecord(record, UnitRecordKind::Register);
    if (!unit)
        return;
    // The registration reloads the unit lists once it is written.
    if (registerUnit)
        registerUnit(unit->name, unit->address);
}

void CMainFrame::OnUnitRemove(const std::vector<uint8_t>& record)
{
    const auto unit = ParseUnitRecord(record, UnitRecordKind::Remove);
    if (!unit)
        return;
    // Removals go straight to the application, not through removeUnit.
    m_app.RemoveUnit(unit->name, unit->address);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The configuration row goes back to its database when the main window goes.
    m_app.RunGuarded([this] { m_app.SaveConfigRow(); });
    QMainWindow::closeEvent(event);
}
