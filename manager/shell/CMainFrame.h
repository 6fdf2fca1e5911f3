#pragma once
// The manager's main window: menu bar, one toolbar reloaded for each tab, status bar, and the tab view.
// It writes the configuration row back when it closes, and takes the two display-unit records that an
// outside component hands over (register, remove).
#include <QHash>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CHarbeckApp;
class CHarbeckView;
class QAction;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CHarbeckApp& app);
    ~CMainFrame() override;

    bool Create();

    QAction* Action(int commandId) const { return m_actions.value(commandId); }
    QToolBar* ToolBar() const { return m_toolBar; }
    CHarbeckView* TabView() const { return m_view; }
    // The command identifiers now on the toolbar, 0 for a separator.
    std::vector<int> ToolbarCommands() const;
    // The text shown on a toolbar button, empty when it shows its icon alone.
    QString ButtonText(int commandId) const;

    // Routes a command: the selected tab first, then the application.
    bool RouteCommand(int commandId);
    void UpdateCommandStates();

    // The display-unit records (880 bytes each); malformed ones are dropped and logged.
    void OnUnitRegister(const std::vector<uint8_t>& record);
    void OnUnitRemove(const std::vector<uint8_t>& record);
    // Where registrations and removals go once the display-unit data exists.
    std::function<void(const std::string& name, const std::string& address)> registerUnit;
    std::function<void(const std::string& name)> removeUnit;
    void RemoveUnitHook(const std::string& name)
    {
        if (removeUnit)
            removeUnit(name);
    }

    // Sizes the whole window, frame included, to the screen's free area (panels left uncovered).
    void FitToScreen();
    // How often, and how long, a shown window looks for the frame a window manager adds to it.
    static constexpr int kFrameCheck_ms = 100;
    static constexpr int kFrameChecks = 50;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void LoadToolbar(int resource);
    void SetButtonText(int commandId, unsigned stringId);
    void SetButtonText(int commandId, const QString& text);
    void OnTabChanged(int index);
    // A window manager frames the window a moment after it shows (no frame comes on a bare X session):
    // once it has, the window is fitted again, so the frame and the status bar are on the screen too.
    void AwaitFrame(int checks);

    CHarbeckApp& m_app;
    CHarbeckView* m_view = nullptr;
    bool m_fitted = false; // sized to the screen once shown
    QToolBar* m_toolBar = nullptr;
    QHash<int, QAction*> m_actions;
    QHash<int, QString> m_buttonTexts;
    std::vector<int> m_toolbarCommands;
};
