/*
 * Lists the display units in a striped list of ten columns: seven visible and three zero-width
 * ones holding the analysis codes. Each cell shows the printable form of its text, while the exact
 * stored text is kept on the item under kStoredTextRole. Edit builds the unit's fields from those
 * stored texts, not from what is shown. Edit and Delete end in Reload, which refills the list and
 * selects its first row.
 */
#include "CFormViewDisplayComputerList.h"

#include "CDatabaseHelper.h"
#include "CHarbeckApp.h"
#include "CommandIds.h"
#include "ResourceIcons.h"
#include "StripedListCtrl.h"
#include "TextRules.h"

namespace {
constexpr unsigned kIdsSelectUnit = 61557;
constexpr unsigned kIdsDeleteOneUnit = 61493;
constexpr unsigned kIdsDeleteUnits = 61644;
} // namespace

CFormViewDisplayComputerList::CFormViewDisplayComputerList(CHarbeckApp& app, QWidget* parent)
    : CListFormView(app, parent)
{
    auto* list = new StripedListCtrl(this);
    list->setObjectName(QStringLiteral("DisplayUnitList"));
    list->SetImageList({ResourceIcon(241, 16)});
    const auto t = [this](unsigned id) { return QString::fromStdString(Text(id)); };
    // These widths must stay in the order Fill builds its rows, because OnEditUnit reads columns
    // by number.
    list->SetColumns({{t(61657), 140},
                      {t(61658), 200},
                      {t(61659), 100},
                      {t(61660), 130},
                      {t(61661), 130},
                      {t(61662), 130},
                      {t(61663), 150},
                      {QString(), 0},
                      {QString(), 0},
                      {QString(), 0}});
    SetList(list);
    EditOnDoubleClick(ID_UNIT_EDIT);
}

void CFormViewDisplayComputerList::Fill()
{
    // A unit names itself when it registers: what it sent shows with its control characters escaped, one
    // row a line; the texts as stored stay with the row for the commands.
    for (const DispUnitListRow& u : CDatabaseHelper().LoadDispUnitList()) {
        // Column numbers follow this order: 0 name, 1 description, 2 IP address, 3 to 5 analysis
        // descriptions, 6 modified text, 7 to 9 analysis codes.
        const std::vector<std::string> stored = {u.name,      u.desc,         u.ipAddress, u.anDesc[0], u.anDesc[1],
                                                 u.anDesc[2], u.modifiedText, u.anCode[0], u.anCode[1], u.anCode[2]};
        std::vector<std::string> shown;
        for (const std::string& text : stored)
            shown.push_back(PrintableText(text));
        const int row = m_list->InsertRow(-1, shown);
        // The index InsertRow returns finds the new item, and every column gets its unescaped text
        // as item data; with no item at that index, no stored texts are attached.
        if (QTreeWidgetItem* item = m_list->topLevelItem(row))
            for (size_t column = 0; column < stored.size(); ++column)
                item->setData(int(column), kStoredTextRole, QString::fromStdString(stored[column]));
    }
}

void CFormViewDisplayComputerList::OnInitialUpdate()
{
    // The configuration row, as the content tab loads it, but the scheduler's launch folder keeps its copy.
    m_app.LoadConfigRow(CHarbeckApp::LaunchFolder::Keep);
    Fill();
}

void CFormViewDisplayComputerList::Reload()
{
    m_list->DeleteAllRows();
    Fill();
    // Selecting row 0 after each refill leaves a mark, so Edit can be used again at once on the
    // first unit.
    m_list->SelectRow(0);
}

bool CFormViewDisplayComputerList::IsCommandAvailable(int id) const
{
    switch (id) {
    case ID_UNIT_EDIT: return bool(m_app.Dialogs().dispUnit);
    case ID_UNIT_DELETE:
    case ID_DELETE_ROWS:
    case ID_SELECT_ALL: return true;
    default: return false;
    }
}

bool CFormViewDisplayComputerList::OnCommand(int id)
{
    if (!IsCommandAvailable(id))
        return false;
    switch (id) {
    case ID_UNIT_EDIT: OnEditUnit(); return true;
    case ID_UNIT_DELETE:
    case ID_DELETE_ROWS: OnDeleteUnit(); return true;
    case ID_SELECT_ALL: m_list->SelectAllRows(); return true;
    default: return false;
    }
}

void CFormViewDisplayComputerList::OnEditUnit()
{
    WaitCursor wait;
    const int mark = m_list->SelectionMark();
    if (mark < 0) {
        m_app.GetPrompt().Notice(Text(kIdsSelectUnit));
        return;
    }
    // Reads the text kept under kStoredTextRole, so the dialog gets the texts as stored, with
    // control characters unescaped.
    const auto stored = [this, mark](int column) { return StoredText(m_list->topLevelItem(mark), column); };
    DispUnitFields unit;
    unit.name = stored(0);
    unit.desc = stored(1);
    unit.ipAddress = stored(2);
    unit.ftpAddress = stored(2); // the list has no FTP column
    // Analysis slot i takes its code from column 7+i and its description from 3+i; for example,
    // slot 1 takes its code from column 8 and its description from column 4.
    for (int i = 0; i < 3; ++i) {
        unit.anCode[i] = stored(7 + i);
        unit.anDesc[i] = stored(3 + i);
    }
    if (m_app.Dialogs().dispUnit(unit) != DialogResult::Cancel)
        Reload();
}

void CFormViewDisplayComputerList::OnDeleteUnit()
{
    // Declining ends here: nothing is deleted and the list is not refilled.
    if (!AskDelete(kIdsDeleteOneUnit, kIdsDeleteUnits))
        return;
    // The callback deletes one unit's record by its name; Reload then shows what is left.
    DeleteSelectedRows([](const std::string& name) { return CDatabaseHelper().DeleteDispUnit(name); });
    Reload();
}
