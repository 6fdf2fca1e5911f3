/*
 * Runs the three-page schedule transfer sheet: page 1 names the schedule, page 2 moves display
 * units between an available and a chosen list, and page 3 shows the chosen units with the choice
 * of now or a start time. OnSetActive loads the units from the database on the first visit to page
 * 2 and rebuilds page 3's summary on every visit, so it follows changes made after going Back.
 * OnNext refuses to leave page 1 without a schedule name or page 2 without a chosen unit. OnFinish
 * sends through UploadNow or records rows through UploadLater, then closes the sheet whatever
 * either did.
 */
#include "CWizardPropertySheet.h"

#include "CDatabaseHelper.h"
#include "CDTPicker.h"
#include "CDlgTransferCompleted.h"
#include "CDlgWizUpload1.h"
#include "ScheduleHandoverCommand.h"
#include "ScheduleUpload.h"
#include "StringTable.h"
#include "StripedListCtrl.h"
#include "TransferRunner.h"
#include "UnitPrompt.h"
#include "UnitSelectionPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr unsigned kIdsSelectSchedule = 61497;
constexpr unsigned kIdsSelectUnit = 61557;

} // namespace

CDlgWizUpload3::CDlgWizUpload3(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_chkUploadNow = new QCheckBox(QStringLiteral("Upload Now"), this);
    m_chkUploadNow->setObjectName(QStringLiteral("1047"));
    // The box starts checked and the picker starts disabled to match; the toggled handler below
    // keeps the picker enabled only while Upload Now is unchecked.
    m_chkUploadNow->setChecked(true);
    m_picker = new CDTPicker(this);
    m_picker->setDateTime(QDateTime::currentDateTime());
    m_picker->setObjectName(QStringLiteral("1159"));
    m_picker->setCalendarPopup(false);
    m_picker->setEnabled(false);
    m_summary = new UnitSummaryPage(
        QStringLiteral("The selected schedule will be uploaded to the following display unit(s)"), this);
    UnitSelectionPage::SetupUnitColumns(m_summary->List(), 61651);
    layout->addWidget(m_summary);
    layout->addWidget(m_chkUploadNow);
    layout->addWidget(new QLabel(QStringLiteral("Upload Schedule Start From"), this));
    layout->addWidget(m_picker);
    connect(m_chkUploadNow, &QCheckBox::toggled, this, [this](bool now) { m_picker->setEnabled(!now); });
}

// m_logOn starts from the current transfer settings, so a caller changes it after construction and
// before Finish to reach the units differently.
CWizardPropertySheet::CWizardPropertySheet(const std::string& scheduleName, UnitNetWorker& worker, UnitRoad road,
                                           const Clock& clock, QWidget* parent)
    : UnitWizardSheet(parent), m_logOn(CurrentTransferSettings()), m_strScheduleName(scheduleName), m_worker(worker),
      m_road(std::move(road)), m_clock(clock)
{
    setObjectName(QStringLiteral("CWizardPropertySheet"));
    setWindowTitle(QStringLiteral("Transfer Schedule"));
    m_page1 = new CDlgWizUpload1(this);
    m_page1->m_strScheduleName = scheduleName;
    m_page2 = new UnitSelectionPage(QString(), UnitSelectionPage::Zone::None, this);
    UnitSelectionPage::SetupUnitColumns(m_page2->Available(), 61651);
    UnitSelectionPage::SetupUnitColumns(m_page2->Chosen(), 61651);
    // A double click on a row calls MoveOne, with true for a row of the available list and false
    // for a row of the chosen list.
    connect(m_page2->Available(), &StripedListCtrl::RowDoubleClicked, m_page2, [this] { m_page2->MoveOne(true); });
    connect(m_page2->Chosen(), &StripedListCtrl::RowDoubleClicked, m_page2, [this] { m_page2->MoveOne(false); });
    m_page3 = new CDlgWizUpload3(this);
    m_page1->OnInitDialog(DataContext::Current());
    AddPage(m_page1);
    AddPage(m_page2);
    AddPage(m_page3);
}

void CWizardPropertySheet::OnSetActive(int index)
{
    // The flag is set before the load, so the database is read only on the first visit to page 2
    // and later visits keep whatever the lists hold.
    if (index == 1 && !m_unitsLoaded) {
        m_unitsLoaded = true;
        std::vector<UnitListItem> units;
        UnitGuarded([&] { units = CDatabaseHelper().LoadUnitsForTransfer(m_allUnits); });
        m_page2->FillUnits(units);
    }
    if (index == 2)
        m_page3->m_summary->Rebuild(m_page2->ChosenUnits());
}

bool CWizardPropertySheet::OnNext(int index)
{
    // Returning false keeps the sheet on the current page after the prompt.
    if (index == 0 && m_page1->ScheduleName().empty()) {
        UnitPrompt().Show(LoadResString(kIdsSelectSchedule), PromptButtons::Ok);
        return false;
    }
    if (index == 1 && m_page2->ChosenUnits().empty()) {
        UnitPrompt().Show(LoadResString(kIdsSelectUnit), PromptButtons::Ok);
        return false;
    }
    return true;
}

void CWizardPropertySheet::OnFinish()
{
    const std::string schedule = m_page1->ScheduleName();
    const std::vector<UnitListItem> units = m_page2->ChosenUnits();
    if (m_page3->m_chkUploadNow->isChecked())
        UploadNow(schedule, units);
    else
        UploadLater(schedule, units);
    // The sheet closes after either branch, also when units failed; the failures were shown inside
    // UploadNow before this.
    accept();
}

void CWizardPropertySheet::UploadNow(const std::string& schedule, const std::vector<UnitListItem>& units)
{
    // The wait cursor and the disabled sheet cover the whole blocking send and are undone before
    // any result dialog opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    std::vector<std::string> addresses;
    for (const UnitListItem& u : units)
        addresses.push_back(u.Address());
    // The schedule's pages are read on the worker: the window stays live and a progress box names each.
    const UploadFiles read = ReadUploadFiles(this, m_worker, schedule, CDatabaseHelper().GetBaseFolder(), pageRead);
    const ScheduleUpload::FileList& files = read.files;
    const ScheduleUpload::Transfer transfer = TransferOnGuiThread(this, m_road.ftpPort);
    // The completion callback goes through CallOnGuiThread, so the dialog is always built on the
    // GUI thread; each one closes itself after 3000 ms.
    auto completed = [this] {
        UnitNetWorker::CallOnGuiThread(this, [this] {
            CDlgTransferCompleted done(this);
            QTimer::singleShot(3000, &done, &QDialog::accept);
            done.exec();
        });
    };
    ScheduleUpload::SendResult sent;
    // RunAndWait returns only after the send finishes, so sent, captured by reference, is read
    // only once it is filled.
    m_worker.RunAndWait([&] {
        sent = ScheduleUpload::SendNow(addresses, schedule, files, m_logOn, m_road, transfer, completed, m_clock);
    });
    // The failures are kept in the member because the failure dialog reads them back through
    // UploadFailures on this sheet.
    m_failures.insert(m_failures.end(), sent.failures.begin(), sent.failures.end());
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!m_failures.empty()) {
        CDlgConnectFailures list(this, this);
        list.m_strMode = "Upload";
        list.exec();
    }
    // The pages read only in part went with the files they named before the cut: the operator learns
    // which and why, as after a hand-over.
    if (const std::string text = ScheduleHandoverCommand::CutPagesText(read.cutPages); !text.empty())
        UnitPrompt().Show(text, PromptButtons::Ok, PromptIcon::Warning);
    // The status depends on how many units were chosen and how many were served; the header's rule
    // is that Uploaded needs every unit to have got every file.
    UnitGuarded([&] {
        CDatabaseHelper().SetScheduleStatus(schedule, ScheduleUpload::StatusAfterUpload(units.size(), sent.served));
    });
}

void CWizardPropertySheet::UploadLater(const std::string& schedule, const std::vector<UnitListItem>& units)
{
    // The chosen start is split into date and time parts, which each history row stores as
    // separate fields.
    const QDateTime when = m_page3->m_picker->dateTime();
    const QDate d = when.date();
    const QTime t = when.time();
    UnitGuarded([&] {
        CDatabaseHelper data;
        for (const UnitListItem& u : units)
            data.AddUploadHistory(schedule, u.Address(), d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                                  u.Name());
    });
    // The refresh is optional; when unset the rows are still added and nothing is reloaded.
    if (refreshUploadTab)
        refreshUploadTab();
}
