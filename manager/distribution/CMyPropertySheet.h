#pragma once
// The Transfer Schedule sheet: one page (CDlgWizUpload1) on which the operator picks a schedule, with
// Finish and Cancel (Back disabled). Finish hands the schedule over to the scheduler folder
// (ScheduleHandoverCommand) and closes the sheet only after a complete hand-over, after the
// "Transfer Schedule Completed" box, which the sheet's timer closes after three seconds unless the
// operator does first. A hand-over that is refused or stops half-way says why and keeps the sheet open,
// so the operator can pick again or mend the cause and press Finish again. Cancel hands nothing over.
#include "CDlgTransferCompleted.h"
#include "DataContext.h"
#include "UnitWizardSheet.h"

#include <string>

class CDlgWizUpload1;

class CMyPropertySheet : public UnitWizardSheet {
    Q_OBJECT
public:
    static constexpr int kCompletedTimer_ms = 3000;

    // `scheduleName` is preselected on the page; `schedulerFolder` receives the hand-over.
    CMyPropertySheet(const DataContext& context, std::string schedulerFolder, const std::string& scheduleName,
                     QWidget* parent = nullptr);

    void SetScheduleName(const std::string& name) { m_strScheduleName = name; }
    // The schedule handed over by the last Finish (or the preselection before one).
    const std::string& ScheduleName() const { return m_strScheduleName; }

    CDlgWizUpload1* Page() const { return m_page; }
    CDlgTransferCompleted& CompletedDialog() { return m_dlgCompleted; }

    // How long the completion box stays before the sheet's timer closes it.
    int m_nCompletedShown_ms = kCompletedTimer_ms;

protected:
    // The sheet shows no Next button.
    bool OnNext(int) override { return false; }
    void OnFinish() override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Hands the schedule over; true when it was complete.
    bool HandOver(const std::string& name);

    CDlgTransferCompleted m_dlgCompleted;
    std::string m_strScheduleName;
    DataContext m_context;
    std::string m_strSchedulerFolder;
    CDlgWizUpload1* m_page;
    int m_nTimer = 0;
    bool m_handingOver = false;
};
