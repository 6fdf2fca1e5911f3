/*
 * Application object of the manager. The constructor makes itself the process-wide current
 * instance, sets the data context and installs a launcher that starts programs detached.
 * InitInstance first claims the base folder through a lock file and then a named window. Only
 * after that does it seed and fix up the folder, sweep leftovers of cut-short saves, and create
 * and show the main frame. Commands pass through IsCommandAvailable before OnCommand: content
 * editors are found in a table, and the other commands open registered dialogs, switch tabs by
 * index (0 content, 1 sequence, 2 layout, 3 schedule) or refresh a tab afterwards. Configuration
 * values live in members between LoadConfigRow, System Configuration and SaveConfigRow.
 */
#include "CHarbeckApp.h"
#include "SessionBus.h"

#include "CDatabaseHelper.h"
#include "CHarbeckView.h"
#include "CMainFrame.h"
#include "CommandIds.h"
#include "MediaPath.h"
#include "StringTable.h"
#include "CAboutDlg.h"
#include "FolderLock.h"
#include "CDlgSystemConfig.h"
#include "CListFormView.h"
#include "StripedListCtrl.h"
#include "TextRules.h"
#include "PlayerLauncher.h"
#include "MessageSender.h"
#include "RuntimeFolder.h"
#include "WindowEndpoint.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace {

// Category used for the messages about moving the stored password.
Q_LOGGING_CATEGORY(lcConfig, "brivane.config")
CHarbeckApp* g_app = nullptr;

constexpr unsigned kIdsNoScheduler = 61692;
constexpr unsigned kIdsSelectSchedule = 61497;

// The content editors that the Maintenance commands open for a new item.
struct EditorCommand {
    int id;
    ContentEditor editor;
    const char* typeCode; // what the editor is opened with ("" for those that never take one)
};
// The image, video and DVD commands differ only in the type code given to the editor:
// ID_MAINT_VIDEO and ID_MAINT_DVD open the same Video editor with "2" and "3".
const EditorCommand kEditorCommands[] = {
    {ID_MAINT_CLOCK, ContentEditor::DigitalClock, "4"},  {ID_MAINT_IMAGE, ContentEditor::Image, "0"},
    {ID_MAINT_TEXT, ContentEditor::TextMessage, "1"},    {ID_MAINT_VIDEO, ContentEditor::Video, "2"},
    {ID_MAINT_WEBPAGE, ContentEditor::WebPage, "5"},     {ID_MAINT_DVD, ContentEditor::Video, "3"},
    {ID_MAINT_TVCAPTURE, ContentEditor::TvCapture, "6"}, {ID_MAINT_POWERPOINT, ContentEditor::PowerPoint, "99"},
    {ID_MAINT_QUEUE, ContentEditor::Queue, ""},          {ID_MAINT_FLASH, ContentEditor::Flash, "7"},
    {ID_MAINT_RSSFEEDER, ContentEditor::RssFeeder, "8"}, {ID_MAINT_RSSTEXT, ContentEditor::RssText, "9"},
};

// A linear search that returns the first entry with that id. Null means the id is not an editor
// command, and the caller falls through to its switch.
const EditorCommand* FindEditorCommand(int id)
{
    for (const auto& c : kEditorCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Conversions between the stored Rgb and QColor carry only the red, green and blue parts.
QColor ToQColor(const Rgb& c) { return QColor(c.red, c.green, c.blue); }
std::string ColorText(const QColor& c) { return ColorToString({c.red(), c.green(), c.blue()}); }
} // namespace

CHarbeckApp::CHarbeckApp(std::string baseFolder, Prompt& prompt, const Clock& clock)
    : m_strBaseFolder(std::move(baseFolder)), m_strProgramFolder(suiteprograms::InstalledFolder()), m_prompt(prompt),
      m_clock(clock)
{
    // The most recently constructed instance becomes current. The destructor clears it only if it
    // still points here.
    g_app = this;
    // Default-constructed helpers in this file rely on this context. InitInstance and the
    // first-run steps pass DataContext{m_strBaseFolder} explicitly instead.
    DataContext::SetCurrent(DataContext{m_strBaseFolder, &m_prompt, &m_clock});
    // This is the default launcher, and SetLauncher replaces it. startDetached returns whether the
    // program started, and the started process does not end with the local QProcess.
    m_launcher = [](const std::string& program, const std::string& folder) {
        // The scheduler outlives the manager: it gets no message bus that ends with the manager.
        QProcess process;
        process.setProgram(QString::fromStdString(program));
        process.setWorkingDirectory(QString::fromStdString(folder));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        sessionbus::LeaveOwnBus(environment);
        process.setProcessEnvironment(environment);
        return process.startDetached();
    };
}

// Members would otherwise be destroyed in reverse declaration order: lock, then window, then
// frame. These resets destroy the frame first, while the window and the lock still exist.
CHarbeckApp::~CHarbeckApp()
{
    m_frame.reset();
    m_baseFolderWindow.reset();
    m_baseFolderLock.reset();
    if (g_app == this)
        g_app = nullptr;
}

// This is null before any instance exists and after the current one has been destroyed.
CHarbeckApp* CHarbeckApp::Current() { return g_app; }

std::string CHarbeckApp::BaseFolderWindowClass(const std::string& baseFolder)
{
    return "Brivane." + ipc::EndpointOwnerTag(baseFolder);
}

std::string CHarbeckApp::BaseFolderTakenText(const std::string& baseFolder)
{
    return "Brivane does not start: another Brivane has the base folder " + PrintableText(baseFolder) +
           " open. Two Brivanes on one base folder would overwrite each other's changes; work in the one "
           "that runs, or start this one in a base folder of its own.";
}

bool CHarbeckApp::HoldsBaseFolder() const
{
    // Holding either the window or the lock counts as holding the folder.
    return (m_baseFolderWindow && m_baseFolderWindow->IsOpen()) || (m_baseFolderLock && m_baseFolderLock->IsHeld());
}

bool CHarbeckApp::ClaimBaseFolder()
{
    // A second call while the folder is held succeeds without taking anything again.
    if (HoldsBaseFolder())
        return true;
    // The folder's own lock first: it holds whatever runtime folder the other manager has, and two
    // managers started at once do not both get past it.
    auto lock = std::make_unique<FolderLock>();
    std::string lockError;
    const FolderLock::Result locked = lock->Take(m_strBaseFolder, kBaseFolderLockName, &lockError);
    // Here "taken" means another manager has the folder. A Taken result from the lock decides that
    // at once, and the window is not tried.
    bool taken = locked == FolderLock::Result::Taken;
    if (locked == FolderLock::Result::Unavailable)
        qWarning("the base folder's lock cannot be taken (%s): only the window keeps a second Brivane off %s",
                 PrintableText(lockError).c_str(), PrintableText(m_strBaseFolder).c_str());
    // There are three cases. The window opens, and it is kept. Opening fails but a window of that
    // class exists, so another manager runs. Anything else is logged and not treated as another
    // manager.
    if (!taken) {
        const std::string windowClass = BaseFolderWindowClass(m_strBaseFolder);
        auto window = std::make_unique<ipc::WindowEndpoint>(windowClass);
        std::string error;
        if (window->Open(&error)) {
            m_baseFolderWindow = std::move(window);
        } else if (ipc::FindWindow(windowClass)) {
            taken = true;
        } else {
            // Not another manager: the manager runs on as it did before it could hold the window.
            qWarning("the base folder's window cannot be made (%s): a second Brivane on %s would not be stopped "
                     "by it",
                     PrintableText(error).c_str(), PrintableText(m_strBaseFolder).c_str());
        }
    }
    if (!taken) {
        // A lock that was Unavailable is not held and is not kept. In that case only the window,
        // if it opened, guards the folder.
        if (lock->IsHeld())
            m_baseFolderLock = std::move(lock);
        return true;
    }
    // Before anything of the folder is touched (no seeding, no sweep of another manager's drafts).
    m_baseFolderWindow.reset();
    const std::string text = BaseFolderTakenText(m_strBaseFolder);
    qWarning("%s", text.c_str());
    // The claim returns false before InitInstance seeds, fixes up or sweeps anything.
    m_prompt.Show(text, PromptButtons::Ok, PromptIcon::Error, kBaseFolderTakenCaption);
    return false;
}

bool CHarbeckApp::InitInstance()
{
    // Claiming first means a second manager on this folder returns before it changes anything in
    // the folder.
    if (!ClaimBaseFolder())
        return false;
    // Seeding does not depend on IsFirstStart. Because it runs before the fix-up, a freshly seeded
    // folder also gets its sample paths rewritten on its first start.
    if (m_bFirstStartCheck)
        SeedBaseFolder();
    if (m_bFirstStartCheck && IsFirstStart())
        FirstRunSetup();
    // What a save cut short by a kill left in the schedule folder goes now.
    if (const int swept = CDatabaseHelper(DataContext{m_strBaseFolder}).RemoveDeadScheduleDrafts())
        qInfo("%d leftover(s) of interrupted schedule saves removed", swept);
    // The temporary copies of transfer-settings saves cut short hold the password: they go too.
    if (const int swept = unittransfer::RemoveLeftovers(m_strBaseFolder))
        qInfo("%d leftover(s) of interrupted transfer-settings saves removed", swept);
    m_frame = std::make_unique<CMainFrame>(*this);
    // The end request is checked after Create, so a signal that arrives during start-up (for
    // example during the first-run wait) keeps the window from being shown.
    if (!m_frame->Create() || m_endRequested)
        return false;
    m_frame->show();
    return true;
}

int CHarbeckApp::ExitInstance()
{
    // Same teardown order as the destructor, which then resets nothing twice. The exit code is
    // always 0.
    m_frame.reset();
    m_baseFolderWindow.reset();
    m_baseFolderLock.reset();
    return 0;
}

// The global scope operator is needed because this member has the same name as the global loader.
std::string CHarbeckApp::LoadResString(unsigned id) const { return ::LoadResString(id); }

void CHarbeckApp::SetListFont(QWidget* list) const
{
    if (!list)
        return;
    // Arial 12 pt is fixed, whatever the configuration holds.
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    list->setFont(f);
}

void CHarbeckApp::RefreshContentTab()
{
    // The tab refreshes do nothing while no tab view is set.
    if (m_pTabView)
        m_pTabView->ReloadTab(0);
}

void CHarbeckApp::RefreshSequenceTab()
{
    if (m_pTabView)
        m_pTabView->ReloadTab(1);
}

void CHarbeckApp::RefreshLayoutTab()
{
    if (m_pTabView)
        m_pTabView->ReloadTab(2);
}

void CHarbeckApp::RefreshScheduleTab()
{
    if (m_pTabView)
        m_pTabView->ReloadTab(3);
}

void CHarbeckApp::RefreshUnitTab()
{
    if (m_pTabView)
        m_pTabView->ReloadTab(kUnitTab);
}

void CHarbeckApp::RemoveUnit(const std::string& unitName, const std::string& address)
{
    bool refused = false;
    // If the delete throws, RunGuarded reports it and refused stays false, so the hook and the
    // refresh below still run.
    RunGuarded([&] {
        if (address.empty())
            CDatabaseHelper().DeleteDispUnit(unitName);
        else
            refused = !CDatabaseHelper().DeleteDispUnitAt(unitName, address);
    });
    // A refusal comes only from the address-bound delete. The main frame's hook and the refresh
    // are skipped.
    if (refused) {
        qWarning("removal of display unit \"%s\" from %s refused: no unit of that name is stored with that address",
                 PrintableText(unitName).c_str(), PrintableText(address).c_str());
        return;
    }
    if (m_frame)
        m_frame->RemoveUnitHook(unitName);
    RefreshUnitTab();
}

bool CHarbeckApp::FindSchedulerExe() const
{
    // The search uses the launch folder, not the scheduler folder, so it matches the folder
    // OnRunScheduler starts the program in. A directory of that name does not count.
    const QFileInfo fi(QString::fromStdString(mediapath::Join(m_strLaunchFolder, kSchedulerProgram)));
    return fi.isFile();
}

void CHarbeckApp::LoadConfigRow(LaunchFolder launch)
{
    ConfigTexts t;
    // The current code is the starting value, and whatever LoadConfig leaves in the field becomes
    // the member.
    t.tvCountryCode = m_nTVCountryCode;
    CDatabaseHelper().LoadConfig(t);
    m_clrListBack1 = ToQColor(ConfigStringToColor(t.bgColor1));
    m_clrListBack2 = ToQColor(ConfigStringToColor(t.bgColor2));
    m_clrListText = ToQColor(ConfigStringToColor(t.textColor));
    m_nTVCountryCode = t.tvCountryCode;
    m_strSchedulerFolder = t.schedulerFolder;
    // Keep leaves the launch folder as it was until a Refresh load or System Configuration changes
    // it.
    if (launch == LaunchFolder::Refresh)
        m_strLaunchFolder = m_strSchedulerFolder;
    // The FTP settings are read before the password move, because the move depends on whether they
    // already hold a password.
    m_transferSettings = unittransfer::Load(m_strBaseFolder);
    MoveStoredPassword(t.storedPassword);
    // SaveConfigRow writes only after this flag is set.
    m_configLoaded = true;
}

void CHarbeckApp::MoveStoredPassword(const std::string& stored)
{
    if (stored.empty())
        return;
    // When the settings file already has a password, the row's copy is discarded. For example,
    // file "" and row "x" saves "x" to the file, while file "y" and row "x" keeps "y". In both
    // cases the row's column is emptied.
    if (m_transferSettings.password.empty()) {
        UnitTransferSettings moved = m_transferSettings;
        moved.password = stored;
        std::string error;
        if (!unittransfer::Save(m_strBaseFolder, moved, &error)) {
            // It stays where it was until the settings file can be written; this session uses it.
            qCWarning(lcConfig) << "the FTP password could not move out of sysconfig.dcm:" << error.c_str();
            // The row is not cleared on this path, so the password stays in the row for the next
            // load to try again.
            m_transferSettings.password = stored;
            return;
        }
        m_transferSettings = moved;
        qCInfo(lcConfig) << "the FTP password moved from sysconfig.dcm to" << unittransfer::kFileName;
    }
    CDatabaseHelper().ClearStoredPassword();
}

void CHarbeckApp::SaveConfigRow()
{
    // Only a row that was read is written back: after a failed load the defaults would overwrite it.
    if (!m_configLoaded)
        return;
    ConfigTexts t{ColorText(m_clrListBack1),
                  ColorText(m_clrListBack2),
                  ColorText(m_clrListText),
                  m_strSchedulerFolder,
                  std::string(),
                  m_nTVCountryCode};
    CDatabaseHelper().SaveConfig(t);
}

// Returns whatever the global RunGuarded returns for the work.
bool CHarbeckApp::RunGuarded(const std::function<void()>& work) const { return ::RunGuarded(work, &m_prompt); }

bool CHarbeckApp::IsCommandAvailable(int id) const
{
    // Editor commands are checked before the switch and are available only once their editor is
    // registered.
    if (const EditorCommand* editor = FindEditorCommand(id))
        return m_dialogs.HasContentEditor(editor->editor);
    switch (id) {
    case ID_APP_ABOUT:
    case ID_LIST_LAYOUT:
    case ID_LIST_CONTENT:
    case ID_LIST_SCHEDULE:
    case ID_TAB_CONTENT:
    case ID_LIST_SEQUENCE:
    case ID_RUN_SCHEDULER_TAB:
    case ID_RUN_SCHEDULER:
    case ID_SYSTEM_CONFIG:
    case ID_APP_EXIT:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR: return true;
    case ID_MAINT_ONLINEINFO: return false; // always disabled
    case ID_MAINT_SEQUENCE: return bool(m_dialogs.sequence);
    case ID_TRANSFER_SCHEDULE:
    case ID_TRANSFER_SCHEDULE_TAB: return bool(m_dialogs.transferSchedule);
    case ID_TRANSFER_TO_UNITS: return bool(m_dialogs.transferToUnits);
    case ID_TAB_UNITS: return true;
    case ID_TAB_5: return bool(m_dialogs.uploadTab);
    case ID_SCHEDULE_WIZARD:
    case ID_SCHEDULE_WIZARD_TAB: return bool(m_dialogs.scheduleWizard);
    case ID_ADHOC_WIZARD: return bool(m_dialogs.adHocWizard);
    case ID_STOP_ADHOC_WIZARD: return bool(m_dialogs.stopAdHocWizard);
    case ID_ANALYSIS_CODES: return bool(m_dialogs.analysisCodeList);
    case ID_CREATE_POWERPOINT: return bool(m_dialogs.createPowerPoint);
    case ID_HELP_CONTENT:
        // Help is offered only when the help file exists in the base folder, which is the same
        // path OnHelp opens.
        return QFileInfo(QString::fromStdString(mediapath::Join(m_strBaseFolder, "brivane.chm"))).isFile();
    default:
        // The schedule dialog of the hidden toolbar (its command goes to the document's empty handler
        // while the tab view is active, as it always is), the empty handlers and the standard document
        // commands: no visible element carries them.
        return false;
    }
}

bool CHarbeckApp::OnCommand(int id)
{
    if (!IsCommandAvailable(id))
        return false;
    // The table entry supplies both the editor and the type code it opens with.
    if (const EditorCommand* editor = FindEditorCommand(id)) {
        RunContentEditor(editor->editor, editor->typeCode);
        return true;
    }
    switch (id) {
    case ID_APP_ABOUT: {
        // Modal, with the main frame as parent (null before the frame exists).
        CAboutDlg dlg(m_frame.get());
        dlg.exec();
        return true;
    }
    case ID_LIST_LAYOUT: ActivateTab(2); return true;
    case ID_LIST_CONTENT:
    case ID_TAB_CONTENT: ActivateTab(0); return true;
    case ID_LIST_SCHEDULE: ActivateTab(3); return true;
    case ID_LIST_SEQUENCE: ActivateTab(1); return true;
    case ID_RUN_SCHEDULER_TAB:
    case ID_RUN_SCHEDULER: OnRunScheduler(); return true;
    case ID_HELP_CONTENT: OnHelp(); return true;
    case ID_SYSTEM_CONFIG: OnSystemConfig(); return true;
    case ID_MAINT_SEQUENCE:
        // Any result other than Cancel refreshes the sequence tab.
        if (m_dialogs.sequence(std::string(), std::string()) != DialogResult::Cancel)
            RefreshSequenceTab();
        return true;
    case ID_TRANSFER_SCHEDULE:
    case ID_TRANSFER_SCHEDULE_TAB: OnTransferSchedule(); return true;
    // Without a marked schedule, the dialog gets an empty name.
    case ID_TRANSFER_TO_UNITS: m_dialogs.transferToUnits(MarkedScheduleName()); return true;
    case ID_TAB_UNITS: ActivateTab(kUnitTab); return true;
    case ID_TAB_5: ActivateTab(kUploadTab); return true;
    case ID_SCHEDULE_WIZARD:
    case ID_SCHEDULE_WIZARD_TAB: OnScheduleWizard(); return true;
    case ID_ADHOC_WIZARD: m_dialogs.adHocWizard(); return true;
    case ID_STOP_ADHOC_WIZARD: m_dialogs.stopAdHocWizard(); return true;
    case ID_ANALYSIS_CODES: m_dialogs.analysisCodeList(); return true;
    case ID_CREATE_POWERPOINT: m_dialogs.createPowerPoint(); return true;
    case ID_APP_EXIT:
        // Exit goes through closing the frame, not by ending the application here.
        if (m_frame)
            m_frame->close();
        return true;
    default: return false;
    }
}

void CHarbeckApp::RunContentEditor(ContentEditor editor, const std::string& typeCode)
{
    // This is reached only through OnCommand after HasContentEditor approved the editor, so the
    // lookup finds a runner.
    if (m_dialogs.contentEditors.at(editor)(std::string(), typeCode) != DialogResult::Cancel)
        RefreshContentTab();
}

void CHarbeckApp::OnSystemConfig()
{
    CDlgSystemConfig dlg(m_frame.get());
    dlg.m_clrInitBack1 = m_clrListBack1;
    dlg.m_clrInitBack2 = m_clrListBack2;
    dlg.m_clrInitText = m_clrListText;
    dlg.m_strFolder = m_strSchedulerFolder;
    dlg.m_nTVCountryCode = m_nTVCountryCode;
    dlg.m_transfer = m_transferSettings;
    // Cancel leaves every setting as it was.
    if (dlg.exec() != QDialog::Accepted)
        return;
    // FTP settings are written only when they changed. If the write fails, the old ones stay in
    // effect, but the values below are still applied.
    if (dlg.m_transfer != m_transferSettings) {
        std::string error;
        if (unittransfer::Save(m_strBaseFolder, dlg.m_transfer, &error))
            m_transferSettings = dlg.m_transfer;
        else
            m_prompt.Show("The FTP settings could not be saved: " + error, PromptButtons::Ok, PromptIcon::Error);
    }
    // These values change in memory only. The configuration row gets them when SaveConfigRow runs.
    m_strSchedulerFolder = dlg.m_strFolder;
    m_clrListBack1 = dlg.Back1();
    m_clrListBack2 = dlg.Back2();
    m_clrListText = dlg.TextColour();
    m_nTVCountryCode = dlg.m_nTVCountryCode;
    // Every view repaints in the new colours.
    if (m_pTabView) {
        // The tab pages and all their child widgets are asked to repaint, so the lists take up the
        // new colours.
        for (int i = 0; i < m_pTabView->count(); ++i)
            if (QWidget* v = m_pTabView->widget(i))
                v->update();
        for (QWidget* w : m_pTabView->findChildren<QWidget*>())
            w->update();
    }
    // After this, Run Quillot looks in the folder just set.
    m_strLaunchFolder = m_strSchedulerFolder;
}

std::string CHarbeckApp::MarkedScheduleName() const
{
    // Index 3 is the schedule tab. A missing tab view, view or list yields an empty name.
    CListFormView* schedules = m_pTabView ? m_pTabView->View(3) : nullptr;
    StripedListCtrl* list = schedules ? schedules->List() : nullptr;
    if (!list)
        return {};
    const int mark = list->SelectionMark();
    return mark >= 0 ? list->ItemText(mark, 0) : std::string();
}

void CHarbeckApp::OnTransferSchedule()
{
    // Without a schedule tab, the dialog is not opened.
    if (!m_pTabView || !m_pTabView->View(3))
        return;
    // The marked schedule is the sheet's preselection; without one the operator picks it there (the
    // sheet refuses Finish until a schedule is picked).
    m_dialogs.transferSchedule(MarkedScheduleName());
}

void CHarbeckApp::RefreshUploadTab()
{
    if (m_pTabView)
        m_pTabView->ReloadTab(kUploadTab);
}

void CHarbeckApp::OnScheduleWizard()
{
    if (m_dialogs.scheduleWizard() == DialogResult::Cancel)
        return;
    RefreshScheduleTab();
    // After a non-cancelled wizard, the reloaded schedule list gets its first row selected.
    if (CListFormView* schedules = m_pTabView ? m_pTabView->View(3) : nullptr)
        schedules->SelectFirstRow();
}

void CHarbeckApp::ActivateTab(int index)
{
    if (m_pTabView)
        m_pTabView->ActivateTab(index);
}

void CHarbeckApp::OnRunScheduler()
{
    // The search and the start use the same folder; the program is started directly, never through a
    // shell, with no arguments and the scheduler folder as its working folder.
    if (FindSchedulerExe()) {
        // The launcher gets the program's full path and the launch folder as its working folder.
        m_launcher(mediapath::Join(m_strLaunchFolder, kSchedulerProgram), m_strLaunchFolder);
        return;
    }
    // Shown when the scheduler program is not a file in the launch folder.
    m_prompt.Notice(LoadResString(kIdsNoScheduler));
}

void CHarbeckApp::OnHelp()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(mediapath::Join(m_strBaseFolder, "brivane.chm"))));
}
