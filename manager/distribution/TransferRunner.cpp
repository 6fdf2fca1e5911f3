/*
 * Bridges the upload worker thread and the GUI thread. The transfer dialog, the prompts and a
 * database error all run on the GUI thread through UnitNetWorker::CallOnGuiThread, while the
 * reading of an upload's files stays on the worker. ReadUploadFiles is the entry point on the GUI
 * thread: it sets up a progress box, runs CollectUploadFiles on the worker and waits. Page
 * progress is posted back to the box through a QueuedCalls handle made on the GUI thread.
 */
#include "TransferRunner.h"

#include "CFTPTransferDlg.h"
#include "CHarbeckApp.h"
#include "HandoverProgress.h"
#include "ScheduleHandoverCommand.h"
#include "TextRules.h"
#include "UnitPrompt.h"

#include <QProgressDialog>

#include <exception>

ScheduleUpload::TransferOutcome RunTransferDialog(QWidget* parent, const ScheduleUpload::TransferJob& job,
                                                  uint16_t ftpPort, int completionNotice_ms)
{
    CFTPTransferDlg dlg(parent, job.completionNotice ? 1 : 0);
    dlg.m_completionNotice_ms = completionNotice_ms;
    dlg.m_nDirection = 0;
    dlg.m_strServer = job.address;
    dlg.m_nPort = ftpPort;
    dlg.SetLogOn(job.logOn);
    dlg.m_strScheduleName = job.scheduleName;
    dlg.m_nOption1 = 1;
    dlg.m_nOption2 = 1;
    for (const auto& [remote, local] : job.files)
        dlg.AddFile(remote, local);
    dlg.exec();
    // The outcome is read from the dialog after exec returns.
    return {dlg.AllFilesArrived(), dlg.Failures()};
}

ScheduleUpload::Transfer TransferOnGuiThread(QWidget* parent, uint16_t ftpPort, int completionNotice_ms)
{
    return [parent, ftpPort, completionNotice_ms](const ScheduleUpload::TransferJob& job) {
        ScheduleUpload::TransferOutcome outcome;
        // outcome and job are captured by reference. This relies on CallOnGuiThread returning only
        // after the call has run.
        UnitNetWorker::CallOnGuiThread(parent,
                                       [&] { outcome = RunTransferDialog(parent, job, ftpPort, completionNotice_ms); });
        return outcome;
    };
}

UnitTransferSettings CurrentTransferSettings()
{
    // Without a running app, the default settings are returned.
    if (CHarbeckApp* app = CHarbeckApp::Current())
        return app->m_transferSettings;
    return {};
}

namespace {

// A prompt for a worker thread: each question is asked on the GUI thread `gui` lives on, and the worker
// waits for the answer.
class GuiThreadPrompt : public Prompt {
public:
    GuiThreadPrompt(QObject* gui, Prompt* inner) : m_gui(gui), m_inner(inner) {}
    PromptAnswer Show(const std::string& text, PromptButtons buttons, PromptIcon icon,
                      const std::string& caption) override
    {
        PromptAnswer answer{};
        // The answer is captured by reference, relying on the same wait as the transfer step.
        UnitNetWorker::CallOnGuiThread(m_gui, [&] { answer = m_inner->Show(text, buttons, icon, caption); });
        return answer;
    }

private:
    QObject* m_gui;
    Prompt* m_inner;
};

} // namespace

UploadFiles CollectUploadFiles(QObject* gui, const DataContext& context, const std::string& scheduleName,
                               const std::string& baseFolder, const CDatabaseHelper::PageProgress& pageRead)
{
    // The copied context gets the wrapping prompt only when the given one is set, so a context
    // without a prompt stays without one. The wrapper lives in this frame, so `here` must not
    // outlive the call.
    DataContext here = context;
    GuiThreadPrompt prompt(gui, context.prompt);
    if (context.prompt)
        here.prompt = &prompt;
    UploadFiles out;
    std::exception_ptr error;
    try {
        CDatabaseHelper data(here);
        data.SetPageProgress(pageRead);
        out.files = ScheduleUpload::FilesOfUpload(data, scheduleName, baseFolder, &out.cutPages);
    } catch (const ado::Error&) {
        error = std::current_exception();
    }
    if (error)
        UnitNetWorker::CallOnGuiThread(gui, [&] { UnitGuarded([&] { std::rethrow_exception(error); }); });
    return out;
}

UploadFiles ReadUploadFiles(QWidget* parent, UnitNetWorker& worker, const std::string& scheduleName,
                            const std::string& baseFolder, const CDatabaseHelper::PageProgress& pageRead)
{
    QProgressDialog progress(parent);
    handoverprogress::SetUp(progress);
    // Made here because the progress box lives on this thread. The box and `files` are on this
    // stack, which relies on RunAndWait returning only after the worker's call ends.
    const QueuedCalls toProgress(&progress);
    // The context is taken on the GUI thread and copied into the worker's call.
    const DataContext context = DataContext::Current();
    UploadFiles files;
    worker.RunAndWait([&] {
        // parent also serves as the GUI object that shows the prompts and the database error.
        files = CollectUploadFiles(parent, context, scheduleName, baseFolder,
                                   [&](size_t index, size_t count, const std::string& page) {
                                       handoverprogress::Post(
                                           toProgress, progress, index, count,
                                           QString::fromStdString("Reading " + PrintableText(page)));
                                       if (pageRead)
                                           pageRead(index, count, page);
                                   });
    });
    return files;
}
