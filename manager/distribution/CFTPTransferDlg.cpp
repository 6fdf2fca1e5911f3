/*
 * Uploads the queued files one at a time. exec posts StartNextFile onto the event loop.
 * StartNextFile opens the next local file, builds a Request from the dialog's server fields and
 * runs m_step on a new worker thread. The worker's progress and result reach OnProgress and
 * OnFileDone on the GUI thread through m_calls. OnFileDone joins the worker, closes the file and
 * records the outcome, then starts the next file or stops. Finish lets the dialog end only once,
 * and m_finished turns later reports into no-ops apart from their cleanup.
 */
#include "CFTPTransferDlg.h"

#include "CDlgTransferCompleted.h"
#include "CHarbeckApp.h"
#include "StringTable.h"
#include "TextRules.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr unsigned kIdsUpload = 61587;
constexpr unsigned kIdsFileToServer = 61565;
constexpr unsigned kIdsOpenFailed = 61586;
constexpr unsigned kIdsAbort = 61585;
// The row of the files a stopped transfer did not send: one of these, then their names.
constexpr const char* kNotSentAfterFailure = "Not sent, an earlier file failed: ";
constexpr const char* kNotSentAfterCancel = "Not sent, the transfer was cancelled: ";
// Takes the percent, then the size text, in that order (see StatusText).
constexpr unsigned kIdsPercentOf = 61569;

QString Res(unsigned id) { return QString::fromStdString(LoadResString(id)); }

const QString kTimeLeftLabel = QStringLiteral("Estimated time left:");
const QString kRateLabel = QStringLiteral("Transfer rate:");

// A label with its figure behind it; the label alone until there is one.
QString Labelled(const QString& label, const std::string& figure)
{
    // An empty figure yields the bare label; "X" otherwise yields the label, a space and "X".
    return figure.empty() ? label : label + QLatin1Char(' ') + QString::fromStdString(figure);
}

// Three bands by size: under 1024 the whole byte count; under 1024*1024 kilobytes to one decimal
// (1536 gives 1.5); otherwise megabytes (3145728 gives 3.0).
std::string SizeText(uint64_t bytes)
{
    if (bytes < 1024)
        return Res(61575).arg(bytes).toStdString();
    if (bytes < 1024 * 1024)
        return Res(61577).arg(QString::number(bytes / 1024.0, 'f', 1)).toStdString();
    return Res(61579).arg(QString::number(bytes / (1024.0 * 1024.0), 'f', 1)).toStdString();
}

// The status line: the file being sent now and how much of it has gone.
QString StatusText(const std::string& remote, uint64_t percent, uint64_t total)
{
    return QString::fromStdString(FtpShownName(remote)) + QStringLiteral(": ") +
           Res(kIdsPercentOf).arg(percent).arg(QString::fromStdString(SizeText(total)));
}

} // namespace

std::string TransferRateText(double bytesPerSecond)
{
    if (bytesPerSecond < 1024)
        return Res(61581).arg(static_cast<qint64>(bytesPerSecond)).toStdString();
    return Res(61582).arg(QString::number(bytesPerSecond / 1024.0, 'f', 1)).toStdString();
}

// Three forms: under a minute; whole minutes (120 gives 2); minutes and seconds (125 gives 2 and
// 5).
std::string TimeLeftText(int64_t seconds)
{
    if (seconds < 60)
        return Res(61572).arg(seconds).toStdString();
    if (seconds % 60 == 0)
        return Res(61573).arg(seconds / 60).toStdString();
    return Res(61574).arg(seconds / 60).arg(seconds % 60).toStdString();
}

CFTPTransferDlg::CFTPTransferDlg(QWidget* parent, int completionNotice)
    : QDialog(parent), m_nCompletionNotice(completionNotice), m_calls(this)
{
    setObjectName(QStringLiteral("CFTPTransferDlg"));
    setWindowTitle(QString());
    m_currentFile = new QLabel(this);
    m_currentFile->setObjectName(QStringLiteral("1108"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("1105"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_timeLeft = new QLabel(kTimeLeftLabel, this);
    m_timeLeft->setObjectName(QStringLiteral("1103"));
    m_rate = new QLabel(kRateLabel, this);
    m_rate->setObjectName(QStringLiteral("1104"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("1107"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    // Cancel goes to the overridden reject, which aborts the running file instead of closing at
    // once.
    connect(m_cancel, &QPushButton::clicked, this, &CFTPTransferDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_currentFile, 0, 0, 1, 2);
    grid->addWidget(m_progress, 1, 0, 1, 2);
    grid->addWidget(m_timeLeft, 2, 0, 1, 2);
    grid->addWidget(m_rate, 3, 0, 1, 2);
    grid->addWidget(m_status, 4, 0, 1, 2);
    grid->addWidget(m_cancel, 5, 1, Qt::AlignRight);
    setMinimumWidth(420);

    // The step gets the FILE the dialog opened, read from its start, along with the names.
    m_step = [](const Request& r, const FtpUploadEvents& events) {
        return FtpUploadFile(r.server, r.remoteName, r.file, events);
    };
}

// The abort flag is set before the join so a running step stops early. The join comes before the
// close because the worker reads from m_file.
CFTPTransferDlg::~CFTPTransferDlg()
{
    m_abort = true;
    JoinWorker();
    CloseFile();
}

void CFTPTransferDlg::SetLogOn(const UnitTransferSettings& settings)
{
    m_strUserName = settings.user;
    m_strPassword = settings.password;
    m_bAllowPlainFtp = settings.allowPlainFtp;
    m_strCaFile = settings.caFile;
}

void CFTPTransferDlg::AddFile(const std::string& remoteName, const std::string& localPath)
{
    // Keeps m_outcomes parallel to m_files, one NotSent per file.
    m_files.emplace_back(remoteName, localPath);
    m_outcomes.push_back(FileOutcome::NotSent);
}

bool CFTPTransferDlg::AllFilesArrived() const
{
    // An empty list counts as not arrived.
    return !m_outcomes.empty() &&
           std::all_of(m_outcomes.begin(), m_outcomes.end(), [](FileOutcome o) { return o == FileOutcome::Done; });
}

int CFTPTransferDlg::exec()
{
    // Posting the start lets the modal loop run first, so a done() from StartNextFile (no files,
    // an open failure) ends a running exec.
    QTimer::singleShot(0, this, [this] { StartNextFile(); });
    return QDialog::exec();
}

void CFTPTransferDlg::Finish(int result)
{
    if (m_finished)
        return;
    m_finished = true;
    done(result);
}

void CFTPTransferDlg::StartNextFile()
{
    if (m_finished)
        return;
    if (m_nDirection == 0)
        setWindowTitle(Res(kIdsUpload));
    m_count = m_files.size();
    // Past the last file, or with no files at all, the dialog ends Rejected.
    if (m_index >= m_count) {
        Finish(QDialog::Rejected);
        return;
    }
    const auto& [remote, local] = m_files[m_index];
    m_progress->setValue(0);
    // The clock and m_totalBytes are set only on the first file. Files whose size cannot be read
    // add 0.
    if (!m_transferClock.isValid()) {
        // The figures are the whole transfer's: they carry on from one file to the next.
        m_transferClock.start();
        for (const auto& file : m_files) {
            std::error_code error;
            const uintmax_t bytes = std::filesystem::file_size(file.second, error);
            m_totalBytes += error ? 0 : bytes;
        }
    }
    // An empty path is not opened and counts as an open failure.
    m_file = local.empty() ? nullptr : std::fopen(local.c_str(), "rb");
    if (!m_file) {
        m_outcomes[m_index] = FileOutcome::Failed;
        m_failures.push_back({Res(kIdsOpenFailed).arg(QString::fromStdString(PrintableText(local))).toStdString(),
                              m_strServer, m_strScheduleName});
        // Moving past the failed file means StopAfter lists only the files after it as not sent.
        ++m_index;
        StopAfter(kNotSentAfterFailure);
        return;
    }
    m_currentFile->setText(
        Res(kIdsFileToServer).arg(QString::fromStdString(FtpShownName(remote)), QString::fromStdString(m_strServer)));
    // From its start the status line speaks of this file, not of the one before it.
    std::error_code sizeError;
    const uintmax_t size = std::filesystem::file_size(local, sizeError);
    // An unreadable size counts as 0 bytes for this file.
    m_fileBytes = sizeError ? 0 : size;
    m_status->setText(StatusText(remote, 0, m_fileBytes));

    Request request;
    request.server.host = m_strServer;
    request.server.port = m_nPort;
    request.server.user = m_strUserName;
    request.server.password = m_strPassword;
    request.server.passive = m_nOption1 != 0;
    request.server.binary = m_nOption2 != 0;
    request.server.allowPlain = m_bAllowPlainFtp;
    request.server.caFile = m_strCaFile;
    request.remoteName = remote;
    request.localPath = local;
    request.file = m_file;
    ++m_started;
    // The request and the step are captured by value, so a later SetTransferStep leaves the
    // running file unchanged.
    m_worker = std::thread([this, calls = m_calls, request, step = m_step] {
        FtpUploadEvents events;
        events.abort = &m_abort;
        // calls is the worker lambda's own capture, alive for the whole step.
        events.progress = [this, &calls](uint64_t sent, uint64_t total) {
            calls.Queue([this, sent, total] { OnProgress(sent, total); });
        };
        FtpUploadResult result;
        // An exception escaping a thread function would call std::terminate; catching it here
        // turns it into an error result, so every file still reports.
        try {
            result = step(request, events);
        } catch (const std::exception& e) {
            result.error = e.what();
        }
        calls.Queue([this, result] { OnFileDone(result); });
    });
}

void CFTPTransferDlg::OnProgress(uint64_t sent, uint64_t total)
{
    if (m_finished)
        return;
    // Guards the division by total and the lookup of the current file's name.
    if (total > 0 && m_index < m_files.size()) {
        // Example: 512 of 2048 bytes gives 25.
        m_progress->setValue(static_cast<int>(sent * 100 / total));
        m_status->setText(StatusText(m_files[m_index].first, sent * 100 / total, total));
    }
    m_sentOfFile = sent;
    // The rate of the whole transfer so far, log-ons included, and the time the rest takes at it.
    const uint64_t transferred = m_arrivedBytes + sent;
    // Elapsed milliseconds are at least 1, so the rate never divides by zero.
    const double seconds = std::max<qint64>(m_transferClock.elapsed(), 1) / 1000.0;
    // Example: 1,000,000 arrived bytes plus 24,000 sent over 2000 ms gives 512,000 bytes per
    // second.
    const double rate = transferred / seconds;
    m_rate->setText(Labelled(kRateLabel, TransferRateText(rate)));
    // The summed sizes may be too small (unreadable sizes count 0). Example: m_totalBytes 0,
    // transferred 100, total 500, sent 100 gives all = 500.
    const uint64_t all = std::max(m_totalBytes, transferred + (total > sent ? total - sent : 0));
    // With a zero rate the label keeps its previous text.
    if (rate > 0)
        m_timeLeft->setText(
            Labelled(kTimeLeftLabel, TimeLeftText(static_cast<int64_t>(std::ceil((all - transferred) / rate)))));
}

void CFTPTransferDlg::OnFileDone(const FtpUploadResult& result)
{
    // Runs even after Finish, so a report that comes late still joins the thread and closes the
    // file.
    JoinWorker();
    CloseFile();
    if (m_finished)
        return;
    // index is the file just reported; m_index now points at the next one.
    const size_t index = m_index++;
    m_fileEnded = true;
    const std::string& remote = m_files[index].first;
    const bool last = m_index >= m_count;
    // A cancel that came after the last file had arrived is too late to stop anything.
    if ((m_abort || result.outcome == FtpUploadResult::Outcome::Aborted) && !(result.Ok() && last)) {
        m_outcomes[index] = result.Ok() ? FileOutcome::Done : FileOutcome::Aborted;
        // The row names the file the cancel stopped (none when it had arrived), and what the step could
        // not clean up after it (a partial file left on the unit).
        std::string row = LoadResString(kIdsAbort);
        if (!result.Ok()) {
            row = FtpShownName(remote) + ": " + row;
            // The step's error is added only when it says more than the abort text itself.
            if (!result.error.empty() && result.error != LoadResString(kIdsAbort))
                row += " (" + result.error + ")";
        }
        m_failures.push_back({row, m_strServer, m_strScheduleName});
        StopAfter(kNotSentAfterCancel);
        return;
    }
    if (!result.Ok()) {
        m_outcomes[index] = FileOutcome::Failed;
        m_failures.push_back(
            {FtpShownName(remote) + ": " + (result.error.empty() ? std::string("failed") : result.error), m_strServer,
             m_strScheduleName});
        StopAfter(kNotSentAfterFailure);
        return;
    }
    m_outcomes[index] = FileOutcome::Done;
    // The larger of the measured size and the bytes reported, so a file whose size was unreadable
    // still counts what it sent.
    m_arrivedBytes += std::max(m_fileBytes, m_sentOfFile);
    m_sentOfFile = 0;
    if (last) {
        // The notice's nested exec blocks here until the timer or the user closes it; a cancel
        // suppresses it.
        if (m_nCompletionNotice && !m_abort) {
            CDlgTransferCompleted notice(this);
            QTimer::singleShot(m_completionNotice_ms, &notice, &QDialog::accept);
            notice.exec();
        }
        Finish(QDialog::Accepted);
        return;
    }
    // The worker was joined above, so m_worker can take a new thread; assigning to a joinable
    // std::thread would terminate.
    StartNextFile();
}

void CFTPTransferDlg::StopAfter(const std::string& why)
{
    // Callers have already advanced m_index past the failed file. Example: files a, b, c with b
    // failing lists only c; with none left no row is added.
    std::string unsent;
    for (size_t i = m_index; i < m_files.size(); ++i)
        unsent += (unsent.empty() ? "" : ", ") + FtpShownName(m_files[i].first);
    if (!unsent.empty())
        m_failures.push_back({why + unsent, m_strServer, m_strScheduleName});
    Finish(QDialog::Rejected);
}

void CFTPTransferDlg::reject()
{
    if (m_finished)
        return;
    // The step sees the flag through events.abort. The dialog stays open until OnFileDone reports.
    m_abort = true;
    m_cancel->setEnabled(false);
    m_status->setText(Res(kIdsAbort));
    // No file running (the dialog never started one): nothing will report.
    if (!m_worker.joinable())
        Finish(QDialog::Rejected);
}

void CFTPTransferDlg::closeEvent(QCloseEvent* event)
{
    // The window stays open; closing is treated as a cancel, which ends on the file's report.
    event->ignore();
    reject();
}

void CFTPTransferDlg::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CFTPTransferDlg::CloseFile()
{
    // The null check makes a second call (destructor after OnFileDone) harmless.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}
