#include "CMyPropertySheet.h"

#include "CDlgWizUpload1.h"
#include "CListFormView.h"
#include "HandoverProgress.h"
#include "ScheduleHandoverCommand.h"

#include "TextRules.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimerEvent>

#include <thread>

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
    if (m_handingOver)
        return; // Finish pressed again while the hand-over runs
    m_strScheduleName = m_page->ScheduleName();
    if (HandOver(m_strScheduleName))
        accept();
}

bool CMyPropertySheet::HandOver(const std::string& name)
{
    Prompt* prompt = m_context.prompt;
    ScheduleHandoverCommand command(m_context, m_strSchedulerFolder);
    ScheduleHandoverCommand::Report report;
    std::string error;
    {
        // The hand-over reads the schedule's pages and copies its files on a thread of its own: the
        // window stays live and the progress shows what is being read or copied.
        QProgressDialog progress(this);
        handoverprogress::SetUp(progress);
        const QueuedCalls toProgress(&progress);
        command.SetProgress([&progress, toProgress](size_t index, size_t count, const std::string& source) {
            handoverprogress::Post(toProgress, progress, index, count,
                                   QString::fromStdString(PrintableText(source)));
        });
        WaitCursor wait;
        m_handingOver = true;
        QEventLoop loop;
        const QueuedCalls toLoop(&loop);
        std::thread worker([&] {
            try {
                report = command.Run(name);
            } catch (const ado::Error& e) {
                error = e.Message();
            } catch (const std::exception& e) {
                error = e.what();
            }
            toLoop.Queue([&loop] { loop.quit(); });
        });
        loop.exec();
        worker.join();
        m_handingOver = false;
    }
    // The pages that were read only in part, each with the reason: after whatever else the operator is
    // told, whether the hand-over went through or stopped half-way.
    const auto tellCutPages = [&] {
        if (const std::string text = ScheduleHandoverCommand::CutPagesText(report.cutPages); !text.empty() && prompt)
            prompt->Show(text, PromptButtons::Ok, PromptIcon::Warning);
    };
    if (!error.empty()) {
        if (prompt)
            prompt->Show(error, PromptButtons::Ok, PromptIcon::Error);
        tellCutPages();
        return false;
    }

    if (report.result != ScheduleHandoverCommand::Result::Done) {
        const bool notice = report.result == ScheduleHandoverCommand::Result::NoScheduler ||
                            report.result == ScheduleHandoverCommand::Result::NoScheduleChosen;
        if (prompt)
            prompt->Show(report.message, PromptButtons::Ok, notice ? PromptIcon::None : PromptIcon::Error);
        tellCutPages();
        return false;
    }
    // Media files that could not be copied and a list row that could not be written do not stop the
    // hand-over, but the operator learns what was done and what was not.
    if (const std::string text = ScheduleHandoverCommand::OutcomeText(name, report); !text.empty() && prompt)
        prompt->Show(text, PromptButtons::Ok, PromptIcon::Warning);
    tellCutPages();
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
