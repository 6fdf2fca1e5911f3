#pragma once
// The stop ad-hoc message wizard: page 1 chooses the zone and the display units, page 2 lists them;
// Finish sends the stop record for the zone to every chosen unit.
#include "CDlgConnectFailures.h"
#include "UnitRoad.h"
#include "UnitRows.h"
#include "UnitWizardSheet.h"

#include <vector>

class UnitSelectionPage;
class UnitSummaryPage;

class CWizardStopAdHoc : public UnitWizardSheet, public ConnectFailureSource {
    Q_OBJECT
public:
    CWizardStopAdHoc(const std::vector<UnitListItem>& units, UnitNetWorker& worker, UnitRoad road,
                     QWidget* parent = nullptr);

    UnitSelectionPage* Page1() const { return m_page1; }
    UnitSummaryPage* Page2() const { return m_page2; }
    int m_nZone = 0;
    std::vector<ConnectFailure> AdHocFailures() const override { return m_failures; }

protected:
    bool OnNext(int index) override;
    void OnFinish() override;
    void OnSetActive(int index) override;

private:
    std::vector<ConnectFailure> m_failures;
    UnitSelectionPage* m_page1;
    UnitSummaryPage* m_page2;
    UnitNetWorker& m_worker;
    UnitRoad m_road;
};

// The end of both wizards' Finish: the completion message (also when every unit failed), then the
// failure list when there is one.
void ShowSendOutcome(QWidget* sheet, const ConnectFailureSource& source, unsigned completionMessage, bool anyFailure);
