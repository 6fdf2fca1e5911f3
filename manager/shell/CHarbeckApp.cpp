#include "CHarbeckApp.h"

#include "CDatabaseHelper.h"
#include "CHarbeckView.h"
#include "CMainFrame.h"
#include "CommandIds.h"
#include "MediaPath.h"
#include "StringTable.h"
#include "CAboutDlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace {
CHarbeckApp* g_app = nullptr;

constexpr unsigned kIdsNoScheduler = 61692;

QColor ToQColor(const Rgb& c) { return QColor(c.red, c.green, c.blue); }
std::string ColorText(const QColor& c) { return ColorToString({c.red(), c.green(), c.blue()}); }
} // namespace

CHarbeckApp::CHarbeckApp(std::string baseFolder, Prompt& prompt, const Clock& clock)
    : m_strBaseFolder(std::move(baseFolder)), m_prompt(prompt), m_clock(clock)
{
    g_app = this;
    DataContext::SetCurrent(DataContext{m_strBaseFolder, &m_prompt, &m_clock});
    m_launcher = [](const std::string& program, const std::string& folder) {
        return QProcess::startDetached(QString::fromStdString(program), {}, QString::fromStdString(folder));
    };
}

CHarbeckApp::~CHarbeckApp()
{
    m_frame.reset();
    if (g_app == this)
        g_app = nullptr;
}

CHarbeckApp* CHarbeckApp::Current() { return g_app; }

bool CHarbeckApp::InitInstance()
{
    m_frame = std::make_unique<CMainFrame>(*this);
    if (!m_frame->Create())
        return false;
    m_frame->show();
    return true;
}

int CHarbeckApp::ExitInstance()
{
    m_frame.reset();
    return 0;
}

std::string CHarbeckApp::LoadResString(unsigned id) const { return ::LoadResString(id); }

void CHarbeckApp::SetListFont(QWidget* list) const
{
    if (!list)
        return;
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(12);
    list->setFont(f);
}

void CHarbeckApp::RefreshContentTab()
{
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

void CHarbeckApp::RefreshUnitTab()
{
    // The tab view carries no display-unit tab, so nothing is reloaded.
}

void CHarbeckApp::RemoveUnit(const std::string& unitName)
{
    if (m_frame)
        m_frame->RemoveUnitHook(unitName);
    RefreshUnitTab();
}

bool CHarbeckApp::FindSchedulerExe() const
{
    const QFileInfo fi(QString::fromStdString(mediapath::Join(m_strLaunchFolder, "Quillot")));
    return fi.isFile();
}

void CHarbeckApp::LoadConfigRow()
{
    ConfigTexts t;
    t.tvCountryCode = m_nTVCountryCode;
    CDatabaseHelper().LoadConfig(t);
    m_clrListBack1 = ToQColor(ConfigStringToColor(t.bgColor1));
    m_clrListBack2 = ToQColor(ConfigStringToColor(t.bgColor2));
    m_clrListText = ToQColor(ConfigStringToColor(t.textColor));
    m_nTVCountryCode = t.tvCountryCode;
    m_strSchedulerFolder = t.schedulerFolder;
    m_strLaunchFolder = m_strSchedulerFolder;
    m_strConfigPassword = t.password;
    m_configLoaded = true;
}

void CHarbeckApp::SaveConfigRow()
{
    // Only a row that was read is written back: after a failed load the defaults would overwrite it.
    if (!m_configLoaded)
        return;
    ConfigTexts t{ColorText(m_clrListBack1), ColorText(m_clrListBack2), ColorText(m_clrListText),
                  m_strSchedulerFolder,      m_strConfigPassword,       m_nTVCountryCode};
    CDatabaseHelper().SaveConfig(t);
}

bool CHarbeckApp::RunGuarded(const std::function<void()>& work) const
{
    try {
        work();
        return true;
    } catch (const ado::Error& e) {
        m_prompt.Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
}

bool CHarbeckApp::IsCommandAvailable(int id) const
{
    switch (id) {
    case ID_APP_ABOUT:
    case ID_LIST_LAYOUT:
    case ID_LIST_CONTENT:
    case ID_LIST_SCHEDULE:
    case ID_TAB_CONTENT:
    case ID_LIST_SEQUENCE:
    case ID_RUN_SCHEDULER_TAB:
    case ID_RUN_SCHEDULER:
    case ID_APP_EXIT:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
        return true;
    case ID_HELP_CONTENT:
        return QFileInfo(QString::fromStdString(mediapath::Join(m_strBaseFolder, "brivane.chm"))).isFile();
    default:
        // The editors, wizards and dialogs of the other commands are not part of this build yet.
        return false;
    }
}

bool CHarbeckApp::OnCommand(int id)
{
    if (!IsCommandAvailable(id))
        return false;
    switch (id) {
    case ID_APP_ABOUT: {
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
    case ID_APP_EXIT:
        if (m_frame)
            m_frame->close();
        return true;
    default:
        return false;
    }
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
        m_launcher(mediapath::Join(m_strLaunchFolder, "Quillot"), m_strLaunchFolder);
        return;
    }
    m_prompt.Notice(LoadResString(kIdsNoScheduler));
}

void CHarbeckApp::OnHelp()
{
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(mediapath::Join(m_strBaseFolder, "brivane.chm"))));
}
