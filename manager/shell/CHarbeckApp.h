#pragma once
// The manager's application object: the base folder, the string-table loader, the configuration values
// kept between loading and saving the configuration row, the tab refreshes and the scheduler search.
// One exists per process (CHarbeckApp::Current()).
#include "DataContext.h"
#include "DialogRunners.h"
#include "Prompt.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class CHarbeckView;
class CMainFrame;
class QWidget;

class CHarbeckApp : public QObject {
    Q_OBJECT
public:
    // Starts a program with no arguments in a working folder; returns whether it started.
    using Launcher = std::function<bool(const std::string& program, const std::string& workingFolder)>;

    CHarbeckApp(std::string baseFolder, Prompt& prompt, const Clock& clock = SystemClock::Instance());
    ~CHarbeckApp() override;

    static CHarbeckApp* Current();

    // Creates the main frame with its tab view and shows it; false when that fails.
    bool InitInstance();
    int ExitInstance();

    std::string GetBaseFolder() const { return m_strBaseFolder; }
    std::string LoadResString(unsigned id) const;
    Prompt& GetPrompt() const { return m_prompt; }
    const Clock& GetClock() const { return m_clock; }
    void SetListFont(QWidget* list) const;

    void RefreshContentTab();
    void RefreshSequenceTab();
    void RefreshLayoutTab();
    void RefreshScheduleTab();
    // Reloads a display-unit list where the tab view shows one (the four tabs include none).
    void RefreshUnitTab();
    // Deletes the display unit, then reloads a display-unit list where one is shown.
    void RemoveUnit(const std::string& unitName);
    // Whether the scheduler program "Quillot" is a file in the launch folder.
    bool FindSchedulerExe() const;

    // The configuration row: read when the content tab is first shown, written when the frame goes.
    // The launch folder is the copy of the scheduler folder that Run Quillot uses.
    enum class LaunchFolder { Refresh, Keep };
    void LoadConfigRow(LaunchFolder launch = LaunchFolder::Refresh);
    void SaveConfigRow();
    bool ConfigLoaded() const { return m_configLoaded; }

    // Commands of the application's map; a command whose dialog does not exist yet is unavailable.
    bool IsCommandAvailable(int id) const;
    bool OnCommand(int id);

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
    std::string m_strConfigPassword;

private:
    void ActivateTab(int index);
    void OnRunScheduler();
    void OnHelp();
    void OnSystemConfig();
    void OnTransferSchedule();
    void OnScheduleWizard();
    void RunContentEditor(EditorKind kind);

    Prompt& m_prompt;
    const Clock& m_clock;
    Launcher m_launcher;
    DialogRunners m_dialogs;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_configLoaded = false;
};
