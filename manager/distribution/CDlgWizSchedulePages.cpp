/*
 * Defines the four pages of the schedule wizard, all sharing one CWizardSchedule sheet that
 * carries values from page to page. Page 1 writes the start and end times, the daily flag and the
 * schedule name into the sheet. It refuses bad times, an empty or invalid name and a name the
 * database lookup declines. Page 2 picks a layout and keeps that layout's zone count. Page 3 shows
 * one CDlgSelectZoneSource tab per zone, using page 2's count through m_sheet.Page2(), and refuses
 * any item with no play time. Page 4 shows the sheet's values read-only, so each validatePage must
 * have run before the next page's initializePage reads what it wrote.
 */
#include "CDlgWizSchedulePages.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDTPicker.h"
#include "CDlgLayoutList.h"
#include "CDlgSelectZoneSource.h"
#include "CHarbeckApp.h"
#include "CPictureStatic.h"
#include "CWizardSchedule.h"
#include "DataContext.h"
#include "ScheduleWizardFinish.h"
#include "StringTable.h"
#include "WizardSlot.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
constexpr unsigned kIdsNoName = 61482;   // "Please input schedule name!"
constexpr unsigned kIdsNoLayout = 61446; // "Please select Layout!"
constexpr unsigned kIdsZone = 61679;     // "Zone"

// Dereferences the current context's prompt without a check, so every page needs a DataContext
// with a prompt set before it validates.
Prompt& Ask() { return *DataContext::Current().prompt; }

QDateTimeEdit* Picker(const char* id, QWidget* parent)
{
    auto* p = new CDTPicker(parent);
    p->setObjectName(QString::fromLatin1(id));
    return p;
}

// Copies the picker's fields one by one into a DateTime; any milliseconds in the QDateTime are
// dropped.
DateTime FromPicker(const QDateTimeEdit* p)
{
    const QDateTime t = p->dateTime();
    return DateTime::FromParts(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                               t.time().second());
}

// The reverse of FromPicker, used to show sheet times on page 1's defaults and on page 4.
QDateTime ToPicker(const DateTime& t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// Pages 2, 3 and 4 build the same thumbnail: a fixed 200 by 200 widget drawing a 170 by 160 box
// with no frame or caption.
CThumbnailStatic* Thumbnail(QWidget* parent)
{
    auto* t = new CThumbnailStatic(parent);
    t->setObjectName(QStringLiteral("thumbnail"));
    t->setFixedSize(200, 200);
    t->SetBoxSize(170, 160);
    t->SetFramed(false);
    t->SetShowCaption(false);
    return t;
}

// An empty layout name loads nothing, so the thumbnail keeps whatever image it already shows.
void LoadThumbnail(CThumbnailStatic* thumbnail, const std::string& layout)
{
    if (!layout.empty())
        thumbnail->LoadImage(CDatabaseHelper().LayoutPicturePath(layout));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

// ---- Page 1 ----

CDlgWizSchedule1::CDlgWizSchedule1(CWizardSchedule& sheet) : m_sheet(sheet)
{
    setTitle(QStringLiteral("Schedule Wizard"));
    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("1028"));
    m_editDesc = new QLineEdit(this);
    m_editDesc->setObjectName(QStringLiteral("1029"));
    m_chkDaily = new QCheckBox(QStringLiteral("Daily Schedule"), this);
    m_chkDaily->setObjectName(QStringLiteral("1047"));
    m_start = Picker("1071", this);
    m_end = Picker("1072", this);
    // Both begin today at 00:00:01.
    const DateTime now = DataContext::Current().clock->Now();
    const QDateTime morning = ToPicker(DateTime::FromParts(now.year, now.month, now.day, 0, 0, 1));
    m_start->setDateTime(morning);
    m_end->setDateTime(morning);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Schedule Name"), this), 0, 0);
    grid->addWidget(m_editName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    grid->addWidget(m_editDesc, 1, 1, 1, 2);
    grid->addWidget(m_chkDaily, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start Time"), this), 3, 0);
    grid->addWidget(m_start, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("yyyy/mm/dd  hh:mm:ss"), this), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("End Time"), this), 4, 0);
    grid->addWidget(m_end, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("yyyy/mm/dd  hh:mm:ss"), this), 4, 2);
    grid->setRowStretch(5, 1);
}

bool CDlgWizSchedule1::validatePage()
{
    // The times and the daily flag reach the sheet before any check, so a refused page still
    // leaves them changed there. Checks run in order: times, empty name, valid name, then the
    // database lookup.
    m_sheet.m_dtStart = FromPicker(m_start);
    m_sheet.m_dtEnd = FromPicker(m_end);
    m_sheet.m_bDaily = m_chkDaily->isChecked() ? 1 : 0;
    if (const unsigned refused = wizardslot::CheckTimes(m_sheet.m_dtStart, m_sheet.m_dtEnd)) {
        Ask().Notice(LoadResString(refused));
        return false;
    }
    m_sheet.m_strScheduleName = m_editName->text().toStdString();
    if (m_sheet.m_strScheduleName.empty()) {
        Ask().Notice(LoadResString(kIdsNoName));
        return false;
    }
    // The name becomes the schedule's file name: refused here rather than at Finish.
    if (!ScheduleWizardFinish::IsValidName(m_sheet.m_strScheduleName)) {
        Ask().Show("A schedule name cannot contain \"/\", \"\\\" or control characters, nor be \".\" or \"..\": \"" +
                       ScheduleWizardFinish::StoredName(m_sheet.m_strScheduleName) + "\".",
                   PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    int declined = 0;
    try {
        // The lookup uses the stored form of the name, the same form page 4 shows. The page
        // advances only when the result is 0.
        declined = CDatabaseHelper().ScheduleNameExists(ScheduleWizardFinish::StoredName(m_sheet.m_strScheduleName));
    } catch (const ado::Error& e) {
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    return declined == 0;
}

// ---- Page 2 ----

CDlgWizSchedule2::CDlgWizSchedule2(CWizardSchedule& sheet) : m_sheet(sheet)
{
    setTitle(QStringLiteral("Layout"));
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    choose->setObjectName(QStringLiteral("1005"));
    CDialogHelper().SetupIconButton(choose, 146);
    m_layoutName = new QLabel(this);
    m_layoutName->setObjectName(QStringLiteral("1081"));
    m_layoutName->setFrameShape(QFrame::StyledPanel);
    m_layoutName->setMinimumWidth(200);
    m_thumbnail = Thumbnail(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Please select layout"), this), 0, 0, 1, 2);
    grid->addWidget(m_layoutName, 1, 0);
    grid->addWidget(choose, 1, 1);
    grid->addWidget(m_thumbnail, 0, 2, 3, 1);
    grid->setRowStretch(2, 1);
    connect(choose, &QPushButton::clicked, this, [this] { OnChooseLayout(); });
}

// Opens the layout list in pick mode; on cancel the label, thumbnail and zone count all stay as
// they were. The zone count is set only here, so it always belongs to the layout named in the
// label.
void CDlgWizSchedule2::OnChooseLayout()
{
    CDlgLayoutList picker;
    picker.m_bPickMode = 1;
    if (picker.exec() != QDialog::Accepted)
        return;
    m_layoutName->setText(Q(picker.m_strLayoutName));
    LoadThumbnail(m_thumbnail, picker.m_strLayoutName);
    m_nZoneCount = picker.m_nZoneCount;
}

bool CDlgWizSchedule2::validatePage()
{
    // The label's text is what goes to the sheet; only emptiness is checked here.
    m_sheet.m_strLayoutName = m_layoutName->text().toStdString();
    if (m_sheet.m_strLayoutName.empty()) {
        Ask().Notice(LoadResString(kIdsNoLayout));
        return false;
    }
    return true;
}

// ---- Page 3 ----

CDlgWizSchedule3::CDlgWizSchedule3(CWizardSchedule& sheet, CHarbeckApp& app) : m_sheet(sheet)
{
    setTitle(QStringLiteral("Zones"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("1129"));
    // Every zone editor is made once and kept hidden until a tab shows it, so each one keeps its
    // choice across visits to this page and across layout changes.
    for (size_t i = 0; i < m_zones.size(); ++i) {
        m_zones[i] = new CDlgSelectZoneSource(app, this);
        m_zones[i]->setObjectName(QStringLiteral("zone%1").arg(i + 1));
        m_zones[i]->hide();
    }
    m_thumbnail = Thumbnail(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_thumbnail, 0, 0, Qt::AlignTop);
    grid->addWidget(m_tabs, 0, 1);
}

void CDlgWizSchedule3::initializePage()
{
    // One tab per zone of the chosen layout; the zones keep their choices when the tabs are made anew.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    // The count is capped at the number of editors, so a layout reporting more zones than there
    // are editors gets one tab per editor.
    const int zones = std::min<int>(m_sheet.Page2()->m_nZoneCount, static_cast<int>(m_zones.size()));
    for (int z = 0; z < zones; ++z)
        m_tabs->addTab(m_zones[static_cast<size_t>(z)], Q(LoadResString(kIdsZone)) + QString::number(z + 1));
    // removeTab takes a widget out of the tab bar without deleting it; editors past the count stay
    // children of the page and are hidden here.
    for (int z = zones; z < static_cast<int>(m_zones.size()); ++z)
        m_zones[static_cast<size_t>(z)]->hide();
    LoadThumbnail(m_thumbnail, m_sheet.m_strLayoutName);
}

// Uses the same cap as initializePage, so zone z + 1 is tab z. A Choice() of 1 means content; any
// other value is read as a sequence.
std::vector<wizardslot::ZoneSource> CDlgWizSchedule3::ZoneSources() const
{
    std::vector<wizardslot::ZoneSource> zones;
    const int count = std::min(m_sheet.Page2()->m_nZoneCount, static_cast<int>(m_zones.size()));
    for (int z = 0; z < count; ++z) {
        const CDlgSelectZoneSource* source = m_zones[static_cast<size_t>(z)];
        wizardslot::ZoneSource s;
        s.kind = source->Choice() == 1 ? wizardslot::ZoneSource::Kind::Content : wizardslot::ZoneSource::Kind::Sequence;
        s.name = source->m_strName;
        s.typeCode = source->m_strTypeCode;
        s.desc = source->m_strDesc;
        s.duration_s = source->m_nDuration;
        s.repeat = source->RepeatCheck()->isChecked();
        zones.push_back(s);
    }
    return zones;
}

bool CDlgWizSchedule3::validatePage()
{
    std::optional<wizardslot::ItemWithoutPlayTime> refused;
    try {
        // Each sequence lookup opens its own CDatabaseHelper. A database error is shown and keeps
        // the page.
        refused = wizardslot::FirstItemWithoutPlayTime(
            ZoneSources(), [](const std::string& sequence) { return CDatabaseHelper().LoadSequenceItems(sequence); });
    } catch (const ado::Error& e) {
        Ask().Show(e.Message(), PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    if (!refused)
        return true;
    // The zone of the item comes to the front, so the operator sees what to change.
    m_tabs->setCurrentIndex(refused->zone - 1);
    Ask().Show(refused->Message(), PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

// ---- Page 4 ----

CDlgWizSchedule4::CDlgWizSchedule4(CWizardSchedule& sheet) : m_sheet(sheet)
{
    setTitle(QStringLiteral("You will create following schedule"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("1100"));
    m_layout = new QLabel(this);
    m_layout->setObjectName(QStringLiteral("1130"));
    m_chkDaily = new QCheckBox(QStringLiteral("Daily Schedule"), this);
    m_chkDaily->setObjectName(QStringLiteral("1047"));
    // What Finish uses is what page 1 took: the box only shows it.
    m_chkDaily->setEnabled(false);
    // The pickers are disabled too; they only display the times page 1 stored.
    m_start = Picker("1071", this);
    m_end = Picker("1072", this);
    m_start->setEnabled(false);
    m_end->setEnabled(false);
    m_thumbnail = Thumbnail(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Schedule Name"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Layout"), this), 1, 0);
    grid->addWidget(m_layout, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Start Time"), this), 2, 0);
    grid->addWidget(m_start, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Time"), this), 3, 0);
    grid->addWidget(m_end, 3, 1);
    grid->addWidget(m_chkDaily, 4, 1);
    grid->addWidget(m_thumbnail, 0, 2, 6, 1);
    grid->setRowStretch(5, 1);
}

void CDlgWizSchedule4::initializePage()
{
    // Shows the stored form of the name, the one page 1 checked for uniqueness.
    m_name->setText(Q(ScheduleWizardFinish::StoredName(m_sheet.m_strScheduleName)));
    m_layout->setText(Q(m_sheet.m_strLayoutName));
    m_start->setDateTime(ToPicker(m_sheet.m_dtStart));
    m_end->setDateTime(ToPicker(m_sheet.m_dtEnd));
    // Runs each time the page is shown, so it always reflects the sheet values from page 1's last
    // validatePage.
    m_chkDaily->setChecked(m_sheet.m_bDaily != 0);
    LoadThumbnail(m_thumbnail, m_sheet.m_strLayoutName);
}
