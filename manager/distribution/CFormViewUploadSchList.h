#pragma once
// The Timer Upload tab: the upload history with the status of every timed upload, and once a second
// the uploads that have come due. A pass runs on the road's worker thread on a snapshot of the due rows
// and writes each result back by batch and unit name, so rows the operator deletes meanwhile are never
// confused with others; the next pass starts a second after the previous one has ended. A row says
// "Success" only when the unit received every file and the notice; a pass asks nothing (nobody may be
// there), and the reasons of a failed row and the pages read only in part for their files go to the log.
// Re-upload repeats the row at the selection mark whatever its status and names the pages read only in
// part to the operator; Delete removes the selected rows. The schedule's pages are read on the worker.
#include "CDatabaseHelper.h"
#include "ScheduleUpload.h"
#include "UnitRoad.h"
#include "UnitTransferSettings.h"

#include <QWidget>

#include <functional>
#include <string>
#include <utility>

class QTimer;
class UploadResultList;

class CFormViewUploadSchList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerPeriod_ms = 1000;

    CFormViewUploadSchList(UnitNetWorker& worker, UnitRoad road, const Clock& clock, QWidget* parent = nullptr);
    ~CFormViewUploadSchList() override;

    // The manager's FTP settings as they are now.
    std::function<UnitTransferSettings()> currentLogOn;
    // The transfer of one upload; the file-transfer dialog on the GUI thread unless a test sets another.
    ScheduleUpload::Transfer transfer;
    // Called on the worker before each of a schedule's local pages is read for an upload (tests).
    CDatabaseHelper::PageProgress pageRead;

    void OnInitialUpdate();
    void Reload();
    // One timed pass (started by the timer; tests call it): returns at once, the pass runs on the worker.
    void RunTimedUploads();
    bool PassRunning() const { return m_passRunning; }
    void ReUpload();
    void OnDelete();
    void OnSelectAll();

    UploadResultList* List() const { return m_list; }
    QTimer* Timer() const { return m_timer; }
    // The row of the list as the history holds it.
    UploadHistoryRow Row(int row) const;

signals:
    // A pass or a re-upload has written its results and repainted the list.
    void PassFinished();

private:
    void OnTimer();
    void Apply(const std::vector<std::pair<UploadHistoryRow, ScheduleUpload::UnitResult>>& results);
    void LogCutPages(const UploadHistoryRow& row, const std::vector<std::string>& cutPages);
    void AddRow(const UploadHistoryRow& row);

    UploadResultList* m_list;
    QTimer* m_timer;
    UnitNetWorker& m_worker;
    // The timed pass's report from the worker, on the GUI thread; dropped when this went first.
    QueuedCalls m_calls;
    UnitRoad m_road;
    const Clock& m_clock;
    std::string m_strBaseFolder;
    UnitTransferSettings m_logOn;
    bool m_passRunning = false;
};
