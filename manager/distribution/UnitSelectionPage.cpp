/*
 * Builds the wizards' unit pages: a selection page with an optional zone list and two six-column
 * unit lists, and a summary page. Rows hold an empty icon column followed by the unit's texts.
 * AppendUnit and RowUnit convert between a UnitListItem and a row, so units move between lists
 * with their texts unchanged. The names in column 1 identify units when MoveOne and MoveAll look
 * for duplicates.
 */
#include "UnitSelectionPage.h"

#include "CDialogHelper.h"
#include "UnitPrompt.h"
#include "ResourceIcons.h"
#include "StringTable.h"
#include "StripedListCtrl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kIdsItemExists = 61555;

QString Res(unsigned id) { return QString::fromStdString(LoadResString(id)); }

// Compares the name column exactly and returns the first matching row, or -1 when there is none.
int FindName(const StripedListCtrl* list, const std::string& name)
{
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->ItemText(r, 1) == name)
            return r;
    return -1;
}

} // namespace

void UnitSelectionPage::SetupUnitColumns(StripedListCtrl* list, unsigned nameTitle)
{
    // Column 0 holds only the icon, so the unit's texts start at column 1.
    list->SetColumns({{QString(), 20},
                      {Res(nameTitle), 120},
                      {Res(61659), 100},
                      {Res(61660), 100},
                      {Res(61661), 100},
                      {Res(61662), 100}});
    list->SetImageList({ResourceIcon(241)});
}

void UnitSelectionPage::AppendUnit(StripedListCtrl* list, const UnitListItem& unit, int at)
{
    // The empty first text fills the icon column, so unit.texts[0] lands in column 1; RowUnit
    // undoes this by reading columns 1 to 5.
    std::vector<std::string> texts{std::string()};
    texts.insert(texts.end(), unit.texts.begin(), unit.texts.end());
    // Image 0 is the one icon set in SetupUnitColumns.
    list->InsertRow(at, texts, 0);
}

UnitListItem UnitSelectionPage::RowUnit(const StripedListCtrl* list, int row)
{
    UnitListItem unit;
    for (int i = 0; i < 5; ++i)
        unit.texts[static_cast<size_t>(i)] = list->ItemText(row, i + 1);
    return unit;
}

UnitSelectionPage::UnitSelectionPage(const QString& label, Zone zone, QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // With Zone::None the combo box is never made: m_zone stays null, ZoneIndex returns 0, and
    // `row` stays 0, so the lists sit on grid row 1 instead of 2.
    if (zone == Zone::Choice) {
        grid->addWidget(new QLabel(label, this), row, 0);
        m_zone = new QComboBox(this);
        m_zone->setObjectName(QStringLiteral("1031"));
        m_zone->addItem(Res(61601));
        // 1 + 12 + 1 entries give indices 0 to 13, the range ZoneIndex reports.
        for (unsigned id = 61602; id <= 61613; ++id)
            m_zone->addItem(Res(id));
        m_zone->addItem(Res(61624));
        m_zone->setCurrentIndex(0);
        grid->addWidget(m_zone, row++, 1);
    }
    m_available = new StripedListCtrl(this);
    m_available->setObjectName(QStringLiteral("1070"));
    m_chosen = new StripedListCtrl(this);
    m_chosen->setObjectName(QStringLiteral("1069"));
    for (StripedListCtrl* list : {m_available, m_chosen}) {
        SetupUnitColumns(list);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    auto* buttons = new QVBoxLayout;
    // Icon-only buttons with 32-pixel arrows.
    QPushButton* one = CDialogHelper::IconButton(QString(), 354, "1033", this, 32);
    QPushButton* back = CDialogHelper::IconButton(QString(), 355, "1034", this, 32);
    QPushButton* all = CDialogHelper::IconButton(QString(), 353, "1035", this, 32);
    QPushButton* allBack = CDialogHelper::IconButton(QString(), 352, "1036", this, 32);
    for (QPushButton* b : {one, back, all, allBack})
        buttons->addWidget(b);
    connect(one, &QPushButton::clicked, this, [this] { MoveOne(true); });
    connect(back, &QPushButton::clicked, this, [this] { MoveOne(false); });
    connect(all, &QPushButton::clicked, this, [this] { MoveAll(true); });
    connect(allBack, &QPushButton::clicked, this, [this] { MoveAll(false); });
    grid->addWidget(m_available, row + 1, 0);
    grid->addLayout(buttons, row + 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Send to the following display unit(s)"), this), row, 2);
    grid->addWidget(m_chosen, row + 1, 2);
}

void UnitSelectionPage::FillUnits(const std::vector<UnitListItem>& units)
{
    for (const UnitListItem& u : units)
        AppendUnit(m_available, u);
}

int UnitSelectionPage::ZoneIndex() const { return m_zone ? m_zone->currentIndex() : 0; }

std::vector<UnitListItem> UnitSelectionPage::ChosenUnits() const
{
    std::vector<UnitListItem> units;
    for (int r = 0; r < m_chosen->RowCount(); ++r)
        units.push_back(RowUnit(m_chosen, r));
    return units;
}

std::vector<UnitListItem> UnitSelectionPage::AvailableUnits() const
{
    std::vector<UnitListItem> units;
    for (int r = 0; r < m_available->RowCount(); ++r)
        units.push_back(RowUnit(m_available, r));
    return units;
}

void UnitSelectionPage::MoveOne(bool toChosen)
{
    StripedListCtrl* source = toChosen ? m_available : m_chosen;
    StripedListCtrl* target = toChosen ? m_chosen : m_available;
    const int row = source->SelectionMark();
    // Nothing happens when nothing is marked or the mark lies past the last row.
    if (row < 0 || row >= source->RowCount())
        return;
    const UnitListItem unit = RowUnit(source, row);
    // The name is checked before the row leaves its list: a duplicate stays where it was.
    if (FindName(target, unit.Name()) >= 0) {
        UnitPrompt().Show(LoadResString(kIdsItemExists), PromptButtons::Ok);
        return;
    }
    source->DeleteRow(row);
    AppendUnit(target, unit);
    source->setFocus();
    // After the move the source's first row is selected again, so repeated clicks keep moving
    // units without a new selection.
    if (source->RowCount() > 0) {
        source->SelectRow(0);
        source->SetSelectionMark(0);
    }
}

void UnitSelectionPage::MoveAll(bool toChosen)
{
    StripedListCtrl* source = toChosen ? m_available : m_chosen;
    StripedListCtrl* target = toChosen ? m_chosen : m_available;
    const int count = source->RowCount();
    // Each pass takes row 0, because deleting it moves the next unit up. A unit whose name the
    // target already has is still deleted from the source but is not added, unlike in MoveOne.
    for (int i = 0; i < count; ++i) {
        const UnitListItem unit = RowUnit(source, 0);
        source->DeleteRow(0);
        if (FindName(target, unit.Name()) < 0)
            AppendUnit(target, unit);
    }
}

UnitSummaryPage::UnitSummaryPage(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    m_list = new StripedListCtrl(this);
    m_list->setObjectName(QStringLiteral("1109"));
    UnitSelectionPage::SetupUnitColumns(m_list);
    layout->addWidget(m_list);
}

void UnitSummaryPage::Rebuild(const std::vector<UnitListItem>& chosen)
{
    m_list->DeleteAllRows();
    // Each unit goes in at row 0, so chosen A, B, C shows as C, B, A.
    for (const UnitListItem& unit : chosen)
        UnitSelectionPage::AppendUnit(m_list, unit, 0);
}
