/*
 * Shows the upload history in a list and uploads the rows that have come due, driven by a
 * single-shot one-second timer. OnTimer repaints the list and calls RunTimedUploads, which
 * snapshots the rows through Row and posts the uploads to the worker. The worker's report returns
 * through m_calls to the GUI thread, where Apply writes the results, m_passRunning is cleared and
 * the timer is restarted. ReUpload runs one row synchronously on the worker, and OnDelete removes
 * rows from the database and the list. The timer starts only in OnInitialUpdate, which also
 * captures the base folder and the log-on that ReUpload uses.
 */
#include "CFormViewUploadSchList.h"

#include "CDatabaseHelper.h"
#include "ResourceIcons.h"
#include "ScheduleHandoverCommand.h"
#include "StringTable.h"
#include "TextRules.h"
#include "TransferRunner.h"
#include "UnitPrompt.h"
#include "UploadResultList.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Warnings from Apply and LogCutPages go to this category, so they can be filtered on their own.
Q_LOGGING_CATEGORY(lcUpload, "brivane.upload")

constexpr unsigned kIdsSelectSchedule = 61497;
// OnDelete uses this question when fewer than two rows are selected, and the next one otherwise.
constexpr unsigned kIdsDeleteOne = 61619;
constexpr unsigned kIdsDeleteMany = 61641;

// The list's record fields: 0 schedule, 1 unit, 2 address, 6 due time text, 7 status, 8 batch, 9 modified.
enum Field { kSchedule = 0, kUnit = 1, kAddress = 2, kDue = 6, kStatus = 7, kBatch = 8, kModified = 9 };

// Looks up a string resource by id and converts it for the Qt widgets.
QString Res(unsigned id) { return QString::fromStdString(LoadResString(id)); }

} // namespace

// Builds the list and wires the timer and double-clicks, but does not start the timer.
CFormViewUploadSchList::CFormViewUploadSchList(UnitNetWorker& worker, UnitRoad road, const Clock& clock,
                                               QWidget* parent)
    : QWidget(parent), m_worker(worker), m_calls(this), m_road(std::move(road)), m_clock(clock)
{
    setObjectName(QStringLiteral("CFormViewUploadSchList"));
    m_list = new UploadResultList(this);
    m_list->setObjectName(QStringLiteral("1069"));
    // Six titled columns plus a seventh with an empty title and zero width.
    m_list->SetColumns({{Res(61657), 166},
                        {Res(61659), 215},
                        {Res(61668), 160},
                        {Res(61672), 160},
                        {Res(61673), 120, Qt::AlignHCenter},
                        {Res(61663), 145},
                        {QString(), 0}});
    m_list->SetImageList({ResourceIcon(241)});
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    m_timer = new QTimer(this);
    // Single-shot: each pass restarts it only when it ends, so passes never overlap and the next
    // one begins a full period after the previous one finished.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CFormViewUploadSchList::OnTimer);
    // A double-click runs ReUpload, which acts on the selection mark.
    connect(m_list, &StripedListCtrl::RowDoubleClicked, this, &CFormViewUploadSchList::ReUpload);
    // A public function, so a test can replace it before OnInitialUpdate and each timed pass read
    // it.
    currentLogOn = CurrentTransferSettings;
    transfer = TransferOnGuiThread(this, m_road.ftpPort);
}

CFormViewUploadSchList::~CFormViewUploadSchList()
{
    // Stopping the timer first keeps a new pass from starting; a pass already running is waited
    // out below.
    m_timer->stop();
    // A pass on the worker calls back into this view: let it end first.
    if (m_passRunning) {
        // A local event loop spins until the pending report has run and emitted PassFinished, so
        // the worker's callback never reaches a destroyed view.
        QEventLoop wait;
        connect(this, &CFormViewUploadSchList::PassFinished, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

void CFormViewUploadSchList::OnInitialUpdate()
{
    Reload();
    m_list->SortRows(3, false); // the newest due time first
    m_strBaseFolder = DataContext::Current().baseFolder;
    // Read once here: ReUpload keeps this log-on, while each timed pass calls currentLogOn afresh.
    m_logOn = currentLogOn();
    m_timer->start(kTimerPeriod_ms);
}

void CFormViewUploadSchList::AddRow(const UploadHistoryRow& row)
{
    // The due time is stored only as text and is parsed again in Row.
    auto record = std::make_unique<UploadHistoryRecord>();
    record->fields[kSchedule] = row.scheduleName;
    record->fields[kUnit] = row.unitName;
    record->fields[kAddress] = row.ipAddress;
    record->fields[kDue] = row.dueText;
    record->fields[kStatus] = row.status;
    record->fields[kBatch] = row.batch;
    record->fields[kModified] = row.modifiedText;
    m_list->AddRecord(std::move(record));
}

void CFormViewUploadSchList::Reload()
{
    // Cleared before loading, so repeated Reload calls never duplicate rows.
    m_list->DeleteAllRows();
    UnitGuarded([this] {
        for (const UploadHistoryRow& row : CDatabaseHelper().LoadUploadHistory())
            AddRow(row);
    });
}

UploadHistoryRow CFormViewUploadSchList::Row(int row) const
{
    UploadHistoryRow r;
    const UploadHistoryRecord* record = m_list->Record(row);
    // An index without a record yields a default row.
    if (!record)
        return r;
    r.scheduleName = record->fields[kSchedule];
    r.unitName = record->fields[kUnit];
    r.ipAddress = record->fields[kAddress];
    r.dueText = record->fields[kDue];
    // Due text that does not parse gives a default DateTime.
    r.due = DateTime::FromDateText(r.dueText).value_or(DateTime{});
    r.status = record->fields[kStatus];
    r.batch = record->fields[kBatch];
    r.modifiedText = record->fields[kModified];
    return r;
}

void CFormViewUploadSchList::OnTimer()
{
    m_list->viewport()->update();
    RunTimedUploads();
}

void CFormViewUploadSchList::RunTimedUploads()
{
    // A call while a pass runs returns at once and emits nothing.
    if (m_passRunning)
        return;
    std::vector<UploadHistoryRow> rows;
    for (int r = 0; r < m_list->RowCount(); ++r)
        rows.push_back(Row(r));
    const std::vector<UploadHistoryRow> due = ScheduleUpload::DueRows(rows, m_clock.Now());
    // With nothing due, the timer is rearmed and PassFinished is still emitted, so a waiter sees
    // every pass end.
    if (due.empty()) {
        m_timer->start(kTimerPeriod_ms);
        emit PassFinished();
        return;
    }
    // Set before posting, so the timer, the destructor and any further call all see the pass as
    // running.
    m_passRunning = true;
    m_timer->stop();
    // The timed pass takes the configuration as it is now.
    const UnitTransferSettings logOn = currentLogOn();
    // Falls back to the context's folder when OnInitialUpdate has not yet set one.
    const std::string base = m_strBaseFolder.empty() ? DataContext::Current().baseFolder : m_strBaseFolder;
    const DataContext context = DataContext::Current();
    // The due rows, settings and road are copied into the task, so later edits to the list cannot
    // change what this pass uploads; only the clock and this are shared.
    m_worker.Post([this, calls = m_calls, due, logOn, base, context, road = m_road, transfer = transfer, pageRead = pageRead,
                   &clock = m_clock] {
        std::vector<std::pair<UploadHistoryRow, ScheduleUpload::UnitResult>> results;
        std::vector<std::pair<UploadHistoryRow, std::vector<std::string>>> cuts;
        for (const UploadHistoryRow& row : due) {
            // The schedule's pages are read here, on the worker: the window stays live meanwhile.
            UploadFiles read = CollectUploadFiles(this, context, row.scheduleName, base, pageRead);
            results.emplace_back(row, ScheduleUpload::UploadUnit(row.ipAddress, row.scheduleName, read.files, logOn,
                                                                 road, transfer, clock));
            cuts.emplace_back(row, std::move(read.cutPages));
        }
        // The results are applied on the GUI thread, where the list and the timer may be touched.
        calls.Queue([this, results, cuts] {
            // Nobody may be there: the cut pages go to the log, as the reasons of a failed row do.
            for (const auto& [row, pages] : cuts)
                LogCutPages(row, pages);
            Apply(results);
            m_passRunning = false;
            m_timer->start(kTimerPeriod_ms);
            emit PassFinished();
        });
    });
}

// For each result, logs every failure, stores the status in the database, then updates the first
// list row with the same batch and unit; a row deleted meanwhile is simply not found.
void CFormViewUploadSchList::Apply(const std::vector<std::pair<UploadHistoryRow, ScheduleUpload::UnitResult>>& results)
{
    for (const auto& [row, result] : results) {
        const std::string status = ScheduleUpload::RowStatus(result);
        for (const ConnectFailure& f : result.failures)
            qCWarning(lcUpload).noquote()
                << "upload of" << PrintableText(row.scheduleName).c_str() << "to" << PrintableText(row.unitName).c_str()
                << PrintableText(row.ipAddress).c_str() << "failed:" << PrintableText(f.message).c_str();
        UnitGuarded([&] { CDatabaseHelper().SetUploadResult(row.batch, status, row.unitName); });
        // The rows as the list holds them now: found again by batch and unit name.
        for (int r = 0; r < m_list->RowCount(); ++r) {
            // Record gives only const access; the status is changed in place and shown by the
            // repaint at the end.
            auto* record = const_cast<UploadHistoryRecord*>(m_list->Record(r));
            if (record && record->fields[kBatch] == row.batch && record->fields[kUnit] == row.unitName) {
                record->fields[kStatus] = status;
                break;
            }
        }
    }
    m_list->viewport()->update();
}

void CFormViewUploadSchList::ReUpload()
{
    const int mark = m_list->SelectionMark();
    // With no selection mark, the operator is asked to choose a row and nothing is uploaded.
    if (mark < 0) {
        UnitPrompt().Show(LoadResString(kIdsSelectSchedule), PromptButtons::Ok);
        return;
    }
    const UploadHistoryRow row = Row(mark);
    // The schedule's pages are read on the worker: the window stays live and a progress box names each.
    const UploadFiles read = ReadUploadFiles(this, m_worker, row.scheduleName, m_strBaseFolder, pageRead);
    // The re-upload uses the log-on taken when the view started.
    ScheduleUpload::UnitResult result;
    // result is captured by reference and read only after RunAndWait returns.
    m_worker.RunAndWait([&] {
        result =
            ScheduleUpload::UploadUnit(row.ipAddress, row.scheduleName, read.files, m_logOn, m_road, transfer, m_clock);
    });
    Apply({{row, result}});
    // The operator asked for it and is there: the pages read only in part are named to them.
    LogCutPages(row, read.cutPages);
    if (const std::string text = ScheduleHandoverCommand::CutPagesText(read.cutPages); !text.empty())
        UnitPrompt().Show(text, PromptButtons::Ok, PromptIcon::Warning);
    // Emitted after a re-upload too, so anyone waiting on PassFinished also sees it.
    emit PassFinished();
}

void CFormViewUploadSchList::LogCutPages(const UploadHistoryRow& row, const std::vector<std::string>& cutPages)
{
    for (const std::string& cut : cutPages)
        qCWarning(lcUpload).noquote() << "upload of" << PrintableText(row.scheduleName).c_str() << "to"
                                      << PrintableText(row.unitName).c_str() << PrintableText(row.ipAddress).c_str()
                                      << "carries a page only in part:" << PrintableText(cut).c_str();
}

void CFormViewUploadSchList::OnDelete()
{
    const std::vector<int> selected = m_list->SelectedRows();
    // Zero or one selected row gets the singular question.
    const unsigned question = selected.size() < 2 ? kIdsDeleteOne : kIdsDeleteMany;
    if (UnitPrompt().Show(LoadResString(question), PromptButtons::YesNoCancel, PromptIcon::Question) !=
        PromptAnswer::Yes)
        return;
    // The selection is read again after the prompt, so the indices used are those current after
    // the answer.
    std::vector<int> rows = m_list->SelectedRows();
    // Deleting from the highest index down keeps lower indices valid; for example, rows {1, 3}
    // delete 3 and then 1.
    std::sort(rows.rbegin(), rows.rend());
    for (int r : rows) {
        const UploadHistoryRow row = Row(r);
        // A row stays in the list unless UnitGuarded reports the database delete as done.
        if (UnitGuarded([&] { CDatabaseHelper().DeleteUploadHistory(row.batch, row.unitName); }))
            m_list->DeleteRow(r);
    }
}

void CFormViewUploadSchList::OnSelectAll() { m_list->SelectAllRows(); }
