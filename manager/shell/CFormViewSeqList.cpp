/*
 * A sequence list tab, built on CListFormView, that lists the stored sequences and runs the
 * commands for creating, editing and deleting them. The constructor builds a striped list with one
 * icon and three columns, hands it to the base view and maps double-click to the edit command.
 * Rows come from the database through Fill. Reload clears the list, fills it again and selects row
 * 0, and it runs after every non-cancelled dialog and after every delete. Each command is gated
 * first by IsCommandAvailable.
 */
#include "CFormViewSeqList.h"

#include "CDatabaseHelper.h"
#include "CHarbeckApp.h"
#include "CommandIds.h"
#include "ResourceIcons.h"
#include "StripedListCtrl.h"

namespace {
constexpr unsigned kIdsSelectSequence = 61623;
constexpr unsigned kIdsDeleteOneSequence = 61591;
constexpr unsigned kIdsDeleteSequences = 61642;
} // namespace

CFormViewSeqList::CFormViewSeqList(CHarbeckApp& app, QWidget* parent) : CListFormView(app, parent)
{
    auto* list = new StripedListCtrl(this);
    list->setObjectName(QStringLiteral("SequenceList"));
    list->SetImageList({ResourceIcon(243, 32)});
    list->SetColumns({{QString::fromStdString(Text(61667)), 140},
                      {QString::fromStdString(Text(61658)), 314},
                      {QString::fromStdString(Text(61663)), 255}});
    SetList(list);
    EditOnDoubleClick(ID_SEQUENCE_EDIT);
}

void CFormViewSeqList::Fill()
{
    int row = 0;
    // Every row gets image index 0, and rows keep the order LoadSequenceList returns them in.
    for (const SequenceListRow& s : CDatabaseHelper().LoadSequenceList())
        m_list->InsertRow(row++, {s.name, s.desc, s.modifiedText}, 0);
}

void CFormViewSeqList::OnInitialUpdate() { Fill(); }

void CFormViewSeqList::Reload()
{
    m_list->DeleteAllRows();
    Fill();
    m_list->SelectRow(0);
}

bool CFormViewSeqList::IsCommandAvailable(int id) const
{
    switch (id) {
    case ID_SEQUENCE_NEW:
    // New and Edit stay unavailable until a sequence dialog runner has been registered, so
    // OnCommand never calls an empty runner.
    case ID_SEQUENCE_EDIT: return bool(m_app.Dialogs().sequence);
    case ID_SEQUENCE_DELETE:
    case ID_DELETE_ROWS:
    case ID_SELECT_ALL: return true;
    default: return false;
    }
}

bool CFormViewSeqList::OnCommand(int id)
{
    // An unavailable id returns false before the switch, so the caller sees the command as not
    // handled.
    if (!IsCommandAvailable(id))
        return false;
    switch (id) {
    case ID_SEQUENCE_NEW: OnNewSequence(); return true;
    case ID_SEQUENCE_EDIT: OnEditSequence(); return true;
    case ID_SEQUENCE_DELETE:
    case ID_DELETE_ROWS: OnDeleteSequence(); return true;
    case ID_SELECT_ALL: m_list->SelectAllRows(); return true;
    default: return false;
    }
}

void CFormViewSeqList::OnNewSequence()
{
    if (m_app.Dialogs().sequence(std::string(), std::string()) != DialogResult::Cancel)
        Reload();
}

void CFormViewSeqList::OnEditSequence()
{
    // A negative mark means no row holds the selection mark. The user gets a notice, and no dialog
    // opens.
    const int mark = m_list->SelectionMark();
    if (mark < 0) {
        m_app.GetPrompt().Notice(Text(kIdsSelectSequence));
        return;
    }
    // The marked row's name (column 0) and description (column 1) open the dialog on that
    // sequence. New passes two empty strings instead.
    const std::string name = m_list->ItemText(mark, 0);
    const std::string desc = m_list->ItemText(mark, 1);
    // The wait cursor lasts to the end of the method, so it covers the dialog and the reload.
    WaitCursor wait;
    if (m_app.Dialogs().sequence(name, desc) != DialogResult::Cancel)
        Reload();
}

void CFormViewSeqList::OnDeleteSequence()
{
    // If the confirmation is declined, nothing is deleted and the list is not reloaded.
    if (!AskDelete(kIdsDeleteOneSequence, kIdsDeleteSequences))
        return;
    // Each selected row is deleted by name through its own database helper. The list is reloaded
    // once, after all the rows have been handled.
    DeleteSelectedRows([](const std::string& name) { return CDatabaseHelper().DeleteSequence(name); });
    Reload();
}
