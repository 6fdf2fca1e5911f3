#pragma once
#include "CListFormView.h"

class QTimer;
class ScheduleStatusList;

// The Schedule list tab: every schedule of schedulelist.dcm with its time range and status, with New,
// Edit and Delete. Every two seconds the shown status of each schedule is recomputed from the current
// time, on the user-interface thread; the database keeps the status it was written with.
class CFormViewScheduleList : public CListFormView {
    Q_OBJECT
public:
    static constexpr int kRefreshPeriod_ms = 2000;

    CFormViewScheduleList(CHarbeckApp& app, QWidget* parent = nullptr);

    // Removes every row with its record and fills the list again (every schedule).
    void Reload() override;
    void OnInitialUpdate() override;
    bool IsCommandAvailable(int id) const override;
    bool OnCommand(int id) override;

    void OnNewSchedule();
    void OnEditSchedule();
    void OnDeleteSchedule();
    // One tick of the status refresh.
    void OnTimer();

    ScheduleStatusList* StatusList() const { return m_statusList; }
    QTimer* RefreshTimer() const { return m_timer; }

private:
    void Fill();

    ScheduleStatusList* m_statusList;
    QTimer* m_timer;
};
