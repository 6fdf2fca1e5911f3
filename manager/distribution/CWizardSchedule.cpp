/*
 * Drives the four-page schedule wizard: the pages fill the public fields as the operator moves on,
 * and accept runs OnFinish and closes the wizard only when it returns true. OnFinish packs those
 * fields and page 3's zone sources into a request for ScheduleWizardFinish, whose range, step and
 * done callbacks drive a progress window.
 */
#include "CWizardSchedule.h"

#include "CDlgSelectZoneSource.h"
#include "CDlgWizSchedulePages.h"
#include "CHarbeckApp.h"
#include "DataContext.h"
#include "ProgressWnd.h"
#include "ScheduleWizardFinish.h"
#include "StringTable.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace {
constexpr unsigned kIdsCreating = 61680; // "Create Schedule..."
constexpr unsigned kIdsWait = 61681;     // "Please wait"
} // namespace

CWizardSchedule::CWizardSchedule(CHarbeckApp& app, QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("CWizardSchedule"));
    setWindowTitle(QStringLiteral("Schedule Wizard"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    m_page1 = new CDlgWizSchedule1(*this);
    m_page2 = new CDlgWizSchedule2(*this);
    m_page3 = new CDlgWizSchedule3(*this, app);
    m_page4 = new CDlgWizSchedule4(*this);
    addPage(m_page1);
    addPage(m_page2);
    addPage(m_page3);
    addPage(m_page4);
    resize(720, 460);
}

CWizardSchedule::~CWizardSchedule() = default;

void CWizardSchedule::accept()
{
    // On a failed finish QWizard::accept is skipped, so the wizard stays open on its last page
    // with its entries intact.
    if (OnFinish())
        QWizard::accept();
}

bool CWizardSchedule::OnFinish()
{
    Prompt& prompt = *DataContext::Current().prompt;
    ScheduleWizardFinish::Request request;
    request.name = m_strScheduleName;
    request.desc = m_page1->m_editDesc->text().toStdString();
    request.start = m_dtStart;
    request.end = m_dtEnd;
    // m_bDaily is an int, so any nonzero value counts as daily.
    request.daily = m_bDaily != 0;
    request.layoutName = m_strLayoutName;
    request.zones = m_page3->ZoneSources();

    auto progress = std::make_unique<ProgressWnd>(this, "Progress");
    progress->SetText(LoadResString(kIdsCreating) + "\n\n" + LoadResString(kIdsWait));
    ScheduleWizardFinish finish(DataContext::Current());
    // The range given in onRange is kept so that onDone can fill the bar completely even if fewer
    // steps were reported.
    int upper = 0;
    finish.onRange = [&](int u) {
        upper = u;
        progress->SetRange(0, u, 1);
    };
    finish.onStep = [&] { progress->StepIt(); };
    finish.onDone = [&] {
        progress->SetPos(upper);
        // A moment with the full bar before the window goes.
        QEventLoop shown;
        QTimer::singleShot(1000, &shown, &QEventLoop::quit);
        shown.exec();
    };
    try {
        // Missing content still counts as success: the notice is shown, true is returned and the
        // wizard closes.
        if (finish.Run(request) == ScheduleWizardFinish::Result::ContentMissing)
            prompt.Notice(ScheduleWizardFinish::kContentMissing);
    } catch (const ado::Error& e) {
        // The progress window is destroyed before the error prompt, so it does not stay over it.
        progress.reset();
        prompt.Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return true;
}
