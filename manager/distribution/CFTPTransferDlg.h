#pragma once
// The file-transfer dialog: uploads a list of files to a display unit's FTP server one after the
// other, each on a worker thread of its own, showing the current file, a progress bar, the rate and
// the time left of the whole transfer (in their labels, carried from one file to the next, so that a
// transfer of many small files shows them too). Every file's step reports its end (success, or
// failure with a reason) and every file's outcome is kept. The files go in their order and a file goes only when every file before it
// has arrived (a schedule's database comes after its media, so a unit never gets a schedule whose
// media are missing): the first failed file ends the transfer with a failure row naming it and the
// error, and a row names the files that were not sent. The dialog ends with OK only when every file
// arrived; a cancel's row names the file it stopped, and a row the files that were not sent. It asks nothing: a file is replaced on the unit only once all of it has arrived (FtpUpload),
// so replacing is safe, and an unattended timed upload must not wait for a person. Cancel stops the
// current file quickly; the dialog ends when that file has reported. The password is never shown or
// put into a failure row.
#include "CDlgConnectFailures.h"
#include "FtpUpload.h"
#include "QueuedCalls.h"
#include "UnitTransferSettings.h"

#include <QDialog>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

class CFTPTransferDlg : public QDialog {
    Q_OBJECT
public:
    // One file's transfer as the step gets it.
    struct Request {
        FtpServer server;
        std::string remoteName;
        std::string localPath;
        std::FILE* file = nullptr; // opened by the dialog, read from its start
    };
    // What became of each file.
    enum class FileOutcome { NotSent, Done, Failed, Aborted };

    // The step runs on the file's worker thread; `events` carries progress and the abort flag. It must
    // return (it is the file's report).
    using TransferStep = std::function<FtpUploadResult(const Request& request, const FtpUploadEvents& events)>;

    CFTPTransferDlg(QWidget* parent, int completionNotice);
    ~CFTPTransferDlg() override;

    int m_nCompletionNotice = 0;
    int m_nDirection = 1; // 0 upload (every caller)
    std::string m_strServer;
    std::string m_strUserName;
    std::string m_strPassword;
    bool m_bAllowPlainFtp = false;
    std::string m_strCaFile;
    uint16_t m_nPort = 21;
    int m_nOption1 = 1; // passive mode
    int m_nOption2 = 1; // binary transfer
    std::string m_strScheduleName;
    // The completion notice closes itself after this long.
    int m_completionNotice_ms = 5000;

    // The log-on, plain-FTP and trust settings of the units.
    void SetLogOn(const UnitTransferSettings& settings);
    void AddFile(const std::string& remoteName, const std::string& localPath);
    const std::vector<std::pair<std::string, std::string>>& Files() const { return m_files; }
    const std::vector<ConnectFailure>& Failures() const { return m_failures; }
    // One outcome per file, in the order of the files (NotSent until the file has been sent).
    const std::vector<FileOutcome>& Outcomes() const { return m_outcomes; }
    bool AllFilesArrived() const;
    // The step used for each file; FTP upload with libcurl unless a test sets another.
    void SetTransferStep(TransferStep step) { m_step = std::move(step); }
    // How many workers were started (tests).
    int StartedFiles() const { return m_started; }

    int exec() override;

    void StartNextFile();
    void OnFileDone(const FtpUploadResult& result);
    // Cancel, Escape and closing the window: abort the current file; the dialog ends on its report.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnProgress(uint64_t sent, uint64_t total);
    void JoinWorker();
    void CloseFile();
    void Finish(int result);
    // Ends the transfer after the current file failed or was cancelled: a row for the files that were not
    // sent, `why` before their names.
    void StopAfter(const std::string& why);

    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<ConnectFailure> m_failures;
    std::vector<FileOutcome> m_outcomes;
    size_t m_index = 0;
    size_t m_count = 0;
    bool m_fileEnded = false;
    std::atomic<bool> m_abort{false};
    std::FILE* m_file = nullptr;
    std::thread m_worker;
    // The file worker's reports to this, on the GUI thread.
    QueuedCalls m_calls;
    TransferStep m_step;
    int m_started = 0;
    bool m_finished = false;
    // The figures of the whole transfer: since its first file started, the bytes of the files that
    // arrived, of the current file so far, of the current file, and of every file.
    QElapsedTimer m_transferClock;
    uint64_t m_arrivedBytes = 0;
    uint64_t m_sentOfFile = 0;
    uint64_t m_fileBytes = 0;
    uint64_t m_totalBytes = 0;

    QLabel* m_status;
    QLabel* m_rate;
    QLabel* m_timeLeft;
    QProgressBar* m_progress;
    QLabel* m_currentFile;
    QPushButton* m_cancel;
};

// Rate and time-left texts of the dialog ("%1 KB/Sec", "%1 min %2 sec", ...).
std::string TransferRateText(double bytesPerSecond);
std::string TimeLeftText(int64_t seconds);
