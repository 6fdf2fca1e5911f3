#pragma once
// The schedule transfer sheet: page 1 picks the schedule, page 2 the display units, page 3 says when.
// Finish with "Upload Now" sends the schedule to every chosen unit at once (ping, its media and then its
// database through the file-transfer dialog into the unit's Data and Schedule folders, and the
// "schedule uploaded" notice only to a unit that received every file), shows a completion box per
// unit so served and the failure list (a row per failed file, naming it), then the pages read only in
// part for their files (each with the reason), and sets the schedule's status (Uploaded only when every
// unit got every file); with a start time it adds one waiting upload-history row per unit and sends
// nothing. The schedule's pages are read on the road's worker while a progress box names each.
#include "CDatabaseHelper.h"
#include "CDlgConnectFailures.h"
#include "UnitRoad.h"
#include "UnitRows.h"
#include "UnitTransferSettings.h"
#include "UnitWizardSheet.h"

#include <functional>
#include <string>
#include <vector>

class CDlgWizUpload1;
class QCheckBox;
class QDateTimeEdit;
class UnitSelectionPage;
class UnitSummaryPage;

class CDlgWizUpload3 : public QWidget {
    Q_OBJECT
public:
    explicit CDlgWizUpload3(QWidget* parent = nullptr);
    QCheckBox* m_chkUploadNow;
    QDateTimeEdit* m_picker;
    UnitSummaryPage* m_summary;
};

class CWizardPropertySheet : public UnitWizardSheet, public ConnectFailureSource {
    Q_OBJECT
public:
    CWizardPropertySheet(const std::string& scheduleName, UnitNetWorker& worker, UnitRoad road, const Clock& clock,
                         QWidget* parent = nullptr);

    // How the units' FTP servers are reached (the manager's FTP settings unless set).
    UnitTransferSettings m_logOn;
    // Called after the history rows of a timed upload were added (the Timer Upload tab reloads).
    std::function<void()> refreshUploadTab;
    // Called on the worker before each of the schedule's local pages is read for "Upload Now" (tests).
    CDatabaseHelper::PageProgress pageRead;

    CDlgWizUpload1* Page1() const { return m_page1; }
    UnitSelectionPage* Page2() const { return m_page2; }
    CDlgWizUpload3* Page3() const { return m_page3; }
    const std::vector<UnitListItem>& AllUnits() const { return m_allUnits; }
    std::vector<ConnectFailure> UploadFailures() const override { return m_failures; }

protected:
    bool OnNext(int index) override;
    void OnFinish() override;
    void OnSetActive(int index) override;

private:
    void UploadNow(const std::string& schedule, const std::vector<UnitListItem>& units);
    void UploadLater(const std::string& schedule, const std::vector<UnitListItem>& units);

    std::vector<UnitListItem> m_allUnits;
    std::vector<ConnectFailure> m_failures;
    std::string m_strScheduleName;
    bool m_unitsLoaded = false;
    CDlgWizUpload1* m_page1;
    UnitSelectionPage* m_page2;
    CDlgWizUpload3* m_page3;
    UnitNetWorker& m_worker;
    UnitRoad m_road;
    const Clock& m_clock;
};
