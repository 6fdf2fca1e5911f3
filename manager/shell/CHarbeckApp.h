#pragma once
// The manager's application object: the base folder, the string-table loader, the configuration values
// kept between loading and saving the configuration row, the tab refreshes and the scheduler search.
// One exists per process (CHarbeckApp::Current()).
#include "DataContext.h"
#include "DialogRunners.h"
#include "Prompt.h"
#include "UnitTransferSettings.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CHarbeckView;
namespace ipc {
class WindowEndpoint;
}
class CMainFrame;
class FolderLock;
class QWidget;

class CHarbeckApp : public QObject {
    Q_OBJECT
public:
    // Starts a program with no arguments in a working folder; returns whether it started.
    using Launcher = std::function<bool(const std::string& program, const std::string& workingFolder)>;

    CHarbeckApp(std::string baseFolder, Prompt& prompt, const Clock& clock = SystemClock::Instance());
    ~CHarbeckApp() override;

    static CHarbeckApp* Current();

    // Takes the base folder (ClaimBaseFolder), then creates the main frame with its tab view and shows
    // it; false when another manager has the base folder or the frame cannot be made.
    bool InitInstance();
    int ExitInstance();

    // One manager per base folder: while a manager runs it holds the lock file kBaseFolderLockName in the
    // base folder itself (FolderLock: it holds against managers of any user, runtime folder or machine
    // that open the folder) and its base folder's window (the window class BaseFolderWindowClass, with
    // the base folder's owner tag, in the user's runtime folder). Another manager that finds either taken
    // says so through the prompt and does not start: false. A lock file that cannot be made (a read-only
    // base folder) or a window that cannot be made for another reason (no private runtime folder) is
    // logged, and the manager runs on with what it holds.
    bool ClaimBaseFolder();
    bool HoldsBaseFolder() const;
    // "Brivane.<owner tag of the folder>" (ipc::EndpointOwnerTag): the same for every manager started on
    // that folder, whatever its environment.
    static std::string BaseFolderWindowClass(const std::string& baseFolder);
    // What a second manager of the base folder says, and the caption of its message.
    static std::string BaseFolderTakenText(const std::string& baseFolder);
    static constexpr const char* kBaseFolderTakenCaption = "Brivane - Base Folder In Use";
    static constexpr const char* kBaseFolderLockName = ".Brivane.lock";

    std::string GetBaseFolder() const { return m_strBaseFolder; }
    std::string LoadResString(unsigned id) const;
    Prompt& GetPrompt() const { return m_prompt; }
    // A signal asked the manager to end: a start-up under way ends (InitInstance fails) instead of
    // showing the main window.
    void RequestEnd() { m_endRequested = true; }
    bool EndRequested() const { return m_endRequested; }
    const Clock& GetClock() const { return m_clock; }
    void SetListFont(QWidget* list) const;

    void RefreshContentTab();
    void RefreshSequenceTab();
    void RefreshLayoutTab();
    void RefreshScheduleTab();
    // Reloads the display-unit list.
    void RefreshUnitTab();
    // The Timer Upload tab reads the upload history again (after a transfer added timed rows).
    void RefreshUploadTab();
    // The name of the schedule that holds the schedule tab's selection mark; empty without one.
    std::string MarkedScheduleName() const;
    // The tabs of the display units and of the timed uploads.
    static constexpr int kUnitTab = 4;
    static constexpr int kUploadTab = 5;
    // Deletes the display unit (only the one stored with `address` when an address is given), then
    // reloads a display-unit list where one is shown.
    void RemoveUnit(const std::string& unitName, const std::string& address = {});
    // Whether the scheduler program "Quillot" is a file in the launch folder.
    bool FindSchedulerExe() const;

    // The configuration row: read when the content tab is first shown, written when the frame goes.
    // The launch folder is the copy of the scheduler folder that Run Quillot uses.
    enum class LaunchFolder { Refresh, Keep };
    // Reading the row also reads the FTP settings, and moves a password that the row still holds into
    // them (the row's column is emptied once the settings file holds it).
    void LoadConfigRow(LaunchFolder launch = LaunchFolder::Refresh);
    void SaveConfigRow();
    bool ConfigLoaded() const { return m_configLoaded; }

    // Commands of the application's map; a command whose dialog does not exist yet is unavailable.
    bool IsCommandAvailable(int id) const;
    bool OnCommand(int id);

    // ---- First start: the shipped sample data are pointed at this base folder ----
    // The folder the shipped samples name in their file paths.
    static constexpr const char* kDefaultInstallFolder = "C:\\Program Files\\Kestrane Software\\Brivane Single Version";
    // Whether the profile has no mark of a fix-up for this base folder.
    bool IsFirstStart() const;
    // The whole fix-up: the wait popup on this thread while a worker rewrites the sample paths and stores
    // the scheduler folder; marks the profile afterwards.
    void FirstRunSetup();
    // The steps; each drops its own failures and keeps what it wrote.
    void RewriteContentPaths() const;
    void RewriteEventSchedulePaths() const;
    void SetSchedulerFolderConfig() const;
    // A stored path that begins with the default folder, rebased on `base` (the rest's backslashes
    // become '/'); nothing when it does not begin with it or merely equals it.
    static std::optional<std::string> RebaseSamplePath(const std::string& path, const std::string& base);
    // The scheduler's folder beside the manager's: the base folder's parent and "Quillot Single Version".
    static std::string SchedulerFolderBeside(const std::string& base);
    // Links the installed scheduler and player programs into the scheduler folder beside the base
    // folder (created when missing); entries already there are kept. Nothing without installed programs.
    void PrepareSchedulerFolder() const;
    // A base folder without a database folder gets a copy of the shipped databases (with empty
    // "schedule" and "photo" folders); true when it did.
    bool SeedBaseFolder() const;
    // The shipped databases installed with the programs of `programFolder`; empty when there are none.
    static std::string ShippedDatabaseFolder(const std::string& programFolder);
    static constexpr const char* kSchedulerProgram = "Quillot";
    static constexpr const char* kPlayerProgram = "Sorvik";

    // InitInstance looks for a first start unless this is switched off; the pauses before and after the
    // work give the wait popup time to be seen.
    bool m_bFirstStartCheck = true;
    std::chrono::milliseconds m_fixupSettleBefore{500};
    std::chrono::milliseconds m_fixupSettleAfter{1000};

    // Runs a user command's work and shows a database error instead of letting it end the program.
    bool RunGuarded(const std::function<void()>& work) const;

    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // The dialogs of the other parts of the manager, as they register them.
    DialogRunners& Dialogs() { return m_dialogs; }
    const DialogRunners& Dialogs() const { return m_dialogs; }
    CMainFrame* MainFrame() const { return m_frame.get(); }

    // Configuration values (defaults until the row is read).
    int m_nTVCountryCode = 852;
    std::string m_strBaseFolder;
    CHarbeckView* m_pTabView = nullptr;
    std::string m_strLaunchFolder;
    QColor m_clrListBack1{128, 128, 255};
    QColor m_clrListBack2{128, 70, 255};
    QColor m_clrListText{255, 255, 255};
    std::string m_strSchedulerFolder;
    // How the display units' FTP servers are reached (read with the configuration row, saved when System
    // Configuration changes them).
    UnitTransferSettings m_transferSettings;
    // Where the suite's programs are installed (the folder of the running program unless set).
    std::string m_strProgramFolder;

private:
    void ActivateTab(int index);
    void OnRunScheduler();
    void OnHelp();
    void OnSystemConfig();
    void MoveStoredPassword(const std::string& stored);
    void OnTransferSchedule();
    void OnScheduleWizard();
    void RunContentEditor(ContentEditor editor, const std::string& typeCode);

    Prompt& m_prompt;
    bool m_endRequested = false;
    const Clock& m_clock;
    Launcher m_launcher;
    DialogRunners m_dialogs;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<ipc::WindowEndpoint> m_baseFolderWindow;
    std::unique_ptr<FolderLock> m_baseFolderLock;
    bool m_configLoaded = false;
};
