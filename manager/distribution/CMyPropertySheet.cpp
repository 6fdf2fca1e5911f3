#include "CMyPropertySheet.h"

#include "CDlgWizUpload1.h"
#include "CListFormView.h"
#include "ScheduleHandoverCommand.h"

#include <QProgressDialog>
#include <QTimerEvent>

CMyPropertySheet::CMyPropertySheet(const DataContext& context, std::string schedulerFolder,
                                   const std::string& scheduleName, QWidget* parent)
    : UnitWizardSheet(parent), m_dlgCompleted(this), m_strScheduleName(scheduleName), m_context(context),
      m_strSchedulerFolder(std::move(schedulerFolder))
{
    setObjectName(QStringLiteral("CMyPropertySheet"));
    setWindowTitle(QStringLiteral("Transfer Schedule"));
    m_page = new CDlgWizUpload1(this);
    m_page->m_strScheduleName = scheduleName;
    AddPage(m_page);
    m_page->OnInitDialog(m_context);
    SetWizardButtons(kFinish);
    resize(920, 420);
}

void CMyPropertySheet::OnFinish()
{
    m_strScheduleName = m_page->ScheduleName();
    if (HandOver(m_strScheduleName))
        accept();
}

bool CMyPropertySheet::HandOver(const std::string& name)
{
    Prompt* prompt = m_context.prompt;
    ScheduleHandoverCommand command(m_context, m_strSchedulerFolder);
    ScheduleHandoverCommand::Report report;
    {
        QProgressDialog progress(this);
        progress.setWindowTitle(QString::fromLatin1(ScheduleHandoverCommand::kProgressTitle));
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(500);
        command.SetProgress([&progress](size_t index, size_t count, const std::string& source) {
            progress.setMaximum(int(count));
            progress.setValue(int(index));
            progress.setLabelText(QString::fromStdString(source));
        });
        WaitCursor wait;
        if (!RunGuarded([&] { report = command.Run(name); }, prompt))
            return false;
    }

    if (report.result != ScheduleHandoverCommand::Result::Done) {
        const bool notice = report.result == ScheduleHandoverCommand::Result::NoScheduler ||
                            report.result == ScheduleHandoverCommand::Result::NoScheduleChosen;
        if (prompt)
            prompt->Show(report.message, PromptButtons::Ok, notice ? PromptIcon::None : PromptIcon::Error);
        return false;
    }
    // Media files that could not be copied and a list row that could not be written do not stop the
    // hand-over, but the operator learns what was done and what was not.
    if (const std::string text = ScheduleHandoverCommand::OutcomeText(name, report); !text.empty() && prompt)
        prompt->Show(text, PromptButtons::Ok, PromptIcon::Warning);
    m_nTimer = startTimer(m_nCompletedShown_ms);
    m_dlgCompleted.exec();
    killTimer(m_nTimer);
    m_nTimer = 0;
    return true;
}

void CMyPropertySheet::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimer && m_dlgCompleted.isVisible())
        m_dlgCompleted.accept();
    UnitWizardSheet::timerEvent(event);
}
