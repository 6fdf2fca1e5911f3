/*
 * Shows the schedules in a status list whose entries take over their row data, and keeps each
 * row's shown status current with a two-second timer. OnInitialUpdate and Reload both refresh the
 * statuses right after filling, but only OnInitialUpdate starts the timer. New and Edit reload
 * after any result except Cancel. Delete removes rows and records without reloading.
 */
#include "CFormViewScheduleList.h"

#include "CDatabaseHelper.h"
#include "CHarbeckApp.h"
#include "CommandIds.h"
#include "ResourceIcons.h"
#include "ScheduleStatusList.h"

#include <QTimer>

namespace {
constexpr unsigned kIdsSelectSchedule = 61497;
constexpr unsigned kIdsDeleteOneSchedule = 61619;
constexpr unsigned kIdsDeleteSchedules = 61641;
} // namespace

CFormViewScheduleList::CFormViewScheduleList(CHarbeckApp& app, QWidget* parent) : CListFormView(app, parent)
{
    m_statusList = new ScheduleStatusList(this);
    m_statusList->setObjectName(QStringLiteral("ScheduleList"));
    m_statusList->SetImageList({ResourceIcon(235, 16)});
    const auto t = [this](unsigned id) { return QString::fromStdString(Text(id)); };
    m_statusList->SetColumns({{t(61668), 166},
                              {t(61658), 215},
                              {t(61669), 160},
                              {t(61670), 160},
                              {t(61663), 160},
                              {t(61673), 100, Qt::AlignHCenter},
                              {QString(), 0}});
    SetList(m_statusList);
    EditOnDoubleClick(ID_SCHEDULE_EDIT);

    m_timer = new QTimer(this);
    // The timer is created stopped; OnInitialUpdate first starts it, so no tick comes before the
    // list is filled.
    m_timer->setInterval(kRefreshPeriod_ms);
    connect(m_timer, &QTimer::timeout, this, &CFormViewScheduleList::OnTimer);
}

void CFormViewScheduleList::Fill()
{
    // Each row is moved into an entry, and the list takes ownership of that entry through the
    // unique_ptr.
    for (ScheduleListRowData& row : CDatabaseHelper().LoadScheduleList(std::string()))
        m_statusList->AddEntry(std::make_unique<ScheduleListEntry>(std::move(row)));
}

void CFormViewScheduleList::OnInitialUpdate()
{
    Fill();
    OnTimer(); // the first statuses at once, not two seconds later
    m_timer->start();
}

void CFormViewScheduleList::Reload()
{
    m_statusList->DeleteAllRows();
    Fill();
    // Refreshing at once means refilled rows don't show their stored status until the next tick.
    OnTimer();
}

void CFormViewScheduleList::OnTimer()
{
    // Runs on the user-interface thread, so no reload, sort, delete or paint meets it half-way.
    const DateTime now = m_app.GetClock().Now();
    // The refresh call comes before the ||, so every entry is refreshed even after an earlier one
    // has already changed.
    bool changed = false;
    for (int row = 0; row < m_statusList->RowCount(); ++row)
        if (ScheduleListEntry* entry = m_statusList->Entry(row))
            changed = RefreshScheduleStatus(*entry, now) || changed;
    // The viewport repaints only on ticks where some status changed.
    if (changed)
        m_statusList->viewport()->update();
}

bool CFormViewScheduleList::IsCommandAvailable(int id) const
{
    switch (id) {
    case ID_SCHEDULE_NEW:
    case ID_SCHEDULE_EDIT: return bool(m_app.Dialogs().schedule);
    case ID_SCHEDULE_DELETE:
    case ID_DELETE_ROWS:
    case ID_SELECT_ALL: return true;
    default: return false;
    }
}

bool CFormViewScheduleList::OnCommand(int id)
{
    if (!IsCommandAvailable(id))
        return false;
    switch (id) {
    case ID_SCHEDULE_NEW: OnNewSchedule(); return true;
    case ID_SCHEDULE_EDIT: OnEditSchedule(); return true;
    case ID_SCHEDULE_DELETE:
    case ID_DELETE_ROWS: OnDeleteSchedule(); return true;
    case ID_SELECT_ALL: m_statusList->SelectAllRows(); return true;
    default: return false;
    }
}

void CFormViewScheduleList::OnNewSchedule()
{
    // Any result except Cancel reloads, so the list shows whatever the dialog saved.
    if (m_app.Dialogs().schedule(std::string(), std::string()) != DialogResult::Cancel)
        Reload();
}

void CFormViewScheduleList::OnEditSchedule()
{
    WaitCursor wait;
    // Edit works on the selection mark and hands the dialog the name and description from columns
    // 0 and 1.
    const int mark = m_statusList->SelectionMark();
    if (mark < 0) {
        m_app.GetPrompt().Notice(Text(kIdsSelectSchedule));
        return;
    }
    const std::string name = m_statusList->ItemText(mark, 0);
    const std::string desc = m_statusList->ItemText(mark, 1);
    if (m_app.Dialogs().schedule(name, desc) != DialogResult::Cancel)
        Reload();
}

void CFormViewScheduleList::OnDeleteSchedule()
{
    // Declining returns before anything is deleted.
    if (!AskDelete(kIdsDeleteOneSchedule, kIdsDeleteSchedules))
        return;
    // The list is not reloaded: the remaining rows keep their order and sort.
    DeleteSelectedRows([](const std::string& name) { return CDatabaseHelper().DeleteSchedule(name); });
}
