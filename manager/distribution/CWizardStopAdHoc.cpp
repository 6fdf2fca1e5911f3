/*
 * Runs the two-page stop wizard: page 1 holds the units passed in with a zone choice, page 2
 * summarises the chosen units. Finish builds a stop record for the chosen zone, sends it to each
 * chosen unit's address on the worker through UnitSendLoop, collects the failures and reports them
 * through ShowSendOutcome, defined here and shared with the ad-hoc wizard.
 */
#include "CWizardStopAdHoc.h"

#include "CHarbeckApp.h"
#include "UnitPrompt.h"
#include "ShortRecords.h"
#include "StringTable.h"
#include "UnitSelectionPage.h"
#include "UnitSendLoop.h"

#include <QApplication>
#include <QCursor>

namespace {
constexpr unsigned kIdsSelectUnit = 61557;
constexpr unsigned kIdsStopCompleted = 61614;

std::vector<std::string> Addresses(const std::vector<UnitListItem>& units)
{
    std::vector<std::string> a;
    for (const UnitListItem& u : units)
        a.push_back(u.Address());
    return a;
}
} // namespace

void ShowSendOutcome(QWidget* sheet, const ConnectFailureSource& source, unsigned completionMessage, bool anyFailure)
{
    UnitPrompt().Show(LoadResString(completionMessage), PromptButtons::Ok);
    if (anyFailure) {
        // The failure dialog reads the failure rows from source, not from a list passed here.
        CDlgConnectFailures failures(&source, sheet);
        failures.m_strMode = "AdHoc";
        failures.exec();
    }
}

CWizardStopAdHoc::CWizardStopAdHoc(const std::vector<UnitListItem>& units, UnitNetWorker& worker, UnitRoad road,
                                   QWidget* parent)
    : UnitWizardSheet(parent), m_worker(worker), m_road(std::move(road))
{
    setObjectName(QStringLiteral("CWizardStopAdHoc"));
    setWindowTitle(QStringLiteral("Stop Ad-Hoc Message"));
    m_page1 = new UnitSelectionPage(QStringLiteral("Stop Ad-Hoc Message in which zone"),
                                    UnitSelectionPage::Zone::Choice, this);
    m_page2 = new UnitSummaryPage(QStringLiteral("You will stop ad-hoc message to following location"), this);
    m_page1->FillUnits(units);
    AddPage(m_page1);
    AddPage(m_page2);
}

void CWizardStopAdHoc::OnSetActive(int index)
{
    if (index == 1)
        m_page2->Rebuild(m_page1->ChosenUnits());
}

bool CWizardStopAdHoc::OnNext(int index)
{
    if (index == 0) {
        // The zone is stored before the empty-selection check, so even a refused Next updates
        // m_nZone.
        m_nZone = m_page1->ZoneIndex();
        if (m_page1->ChosenUnits().empty()) {
            UnitPrompt().Show(LoadResString(kIdsSelectUnit), PromptButtons::Ok);
            return false;
        }
    }
    return true;
}

void CWizardStopAdHoc::OnFinish()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    const std::vector<std::string> addresses = Addresses(m_page1->ChosenUnits());
    // The record is built from the page's current zone, read again here rather than taken from
    // m_nZone.
    const CommandRecord record = BuildStopZone(m_page1->ZoneIndex());
    std::vector<ConnectFailure> failures;
    // RunAndWait blocks until the send loop returns; the failures it collects are assigned inside
    // the lambda and read only afterwards.
    m_worker.RunAndWait([&] { failures = UnitSendLoop::Run(addresses, record, m_road); });
    m_failures.insert(m_failures.end(), failures.begin(), failures.end());
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    // The completion message appears even when every unit failed; the failure list follows only
    // when failures were collected.
    ShowSendOutcome(this, *this, kIdsStopCompleted, !m_failures.empty());
    accept();
}
