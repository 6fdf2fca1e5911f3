/*
 * Registers the Transfer Schedule runner, which hands a named schedule to ScheduleHandoverCommand
 * rooted at the application's launch folder while a progress dialog follows the command's steps. A
 * result other than Done shows the command's message and returns Cancel; otherwise any copy
 * failures are listed in a warning, then a completion dialog closes itself after three seconds and
 * Ok is returned.
 */
#include "HandoverDialogs.h"

#include "CDlgTransferCompleted.h"
#include "CHarbeckApp.h"
#include "CMainFrame.h"
#include "DialogRunners.h"
#include "ScheduleHandoverCommand.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

namespace {

constexpr int kCompletedShown_ms = 3000;

DialogResult TransferSchedule(const std::string& name)
{
    CHarbeckApp* app = CHarbeckApp::Current();
    // Without an application there is no parent or prompt, so the command is not run and Cancel is
    // returned silently.
    if (!app)
        return DialogResult::Cancel;
    QWidget* parent = app->MainFrame();
    ScheduleHandoverCommand command(DataContext::Current(), app->m_strLaunchFolder);

    QProgressDialog progress(parent);
    progress.setWindowTitle(QString::fromLatin1(ScheduleHandoverCommand::kProgressTitle));
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(500);
    // Each step sets the maximum as well as the value, so the total may come with the first step
    // instead of being known beforehand.
    command.SetProgress([&progress](size_t index, size_t count, const std::string& source) {
        progress.setMaximum(int(count));
        progress.setValue(int(index));
        progress.setLabelText(QString::fromStdString(source));
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ScheduleHandoverCommand::Report report = command.Run(name);
    QApplication::restoreOverrideCursor();
    progress.reset();

    Prompt& prompt = app->GetPrompt();
    if (report.result != ScheduleHandoverCommand::Result::Done) {
        // The two refusals NoScheduler and NoScheduleChosen are shown without an icon; any other
        // result other than Done is shown as an error.
        prompt.Show(report.message, PromptButtons::Ok,
                    report.result == ScheduleHandoverCommand::Result::NoScheduler ||
                            report.result == ScheduleHandoverCommand::Result::NoScheduleChosen
                        ? PromptIcon::None
                        : PromptIcon::Error);
        return DialogResult::Cancel;
    }
    // Copy failures do not turn the result into a refusal: after the warning the completion dialog
    // still shows and Ok is returned.
    if (!report.failures.empty()) {
        std::string text = "Some files of the schedule could not be copied to the scheduler:";
        for (const std::string& failure : report.failures)
            text += "\n" + failure;
        prompt.Show(text, PromptButtons::Ok, PromptIcon::Warning);
    }
    CDlgTransferCompleted completed(parent);
    QTimer::singleShot(kCompletedShown_ms, &completed, &QDialog::accept);
    completed.exec();
    return DialogResult::Ok;
}

} // namespace

void RegisterHandoverDialogs(DialogRunners& runners) { runners.transferSchedule = TransferSchedule; }
