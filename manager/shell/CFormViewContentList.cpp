/*
 * Shows the content library in a striped list and routes New, Edit and Delete to the application's
 * dialog runners and the database helper. Whether each command is available depends on which
 * dialog runners are set, and OnCommand checks that before it dispatches. Commands that change
 * data end in Reload, which empties the list and fills it again.
 */
#include "CFormViewContentList.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CHarbeckApp.h"
#include "CommandIds.h"
#include "StripedListCtrl.h"
#include "TextRules.h"

namespace {
constexpr unsigned kIdsSelectContent = 61553;
constexpr unsigned kIdsDeleteOneContent = 61618;
constexpr unsigned kIdsDeleteContents = 61643;
// Fill puts the type code in this zero-width sixth column, and Edit reads it back to choose the
// editor.
constexpr int kTypeCodeColumn = 5;
} // namespace

CFormViewContentList::CFormViewContentList(CHarbeckApp& app, QWidget* parent) : CListFormView(app, parent)
{
    auto* list = new StripedListCtrl(this);
    list->setObjectName(QStringLiteral("ContentList"));
    list->SetImageList(CDialogHelper().CreateContentTypeIcons());
    const auto t = [this](unsigned id) { return QString::fromStdString(Text(id)); };
    list->SetColumns(
        {{t(61664), 180}, {t(61658), 310}, {t(61665), 100}, {t(61666), 100}, {t(61663), 154}, {QString(), 0}});
    SetList(list);
    EditOnDoubleClick(ID_CONTENT_EDIT);
}

void CFormViewContentList::Fill()
{
    // Rows are appended (index -1) in the order LoadContentList returns them; the image index
    // picks each row's icon from the content-type icons.
    for (const ContentListRow& c : CDatabaseHelper().LoadContentList())
        m_list->InsertRow(-1, {c.name, c.desc, std::to_string(c.duration_s), c.typeName, c.modifiedText, c.typeCode},
                          c.imageIndex);
}

void CFormViewContentList::Reload()
{
    m_list->DeleteAllRows();
    Fill();
}

void CFormViewContentList::OnInitialUpdate()
{
    Fill();
    m_app.LoadConfigRow();
}

bool CFormViewContentList::IsCommandAvailable(int id) const
{
    const DialogRunners& d = m_app.Dialogs();
    switch (id) {
    case ID_CONTENT_NEW: return bool(d.addContent);
    case ID_CONTENT_EDIT:
        // Edit opens the editor of the marked row's type; available once any editor is part of the manager.
        for (const auto& [kind, run] : d.contentEditors)
            if (run && kind != ContentEditor::Queue && kind != ContentEditor::OnlineInfo)
                return true;
        return false;
    case ID_CONTENT_DELETE:
    case ID_DELETE_ROWS:
    case ID_SELECT_ALL: return true;
    default: return false;
    }
}

bool CFormViewContentList::OnCommand(int id)
{
    // A command from any source (menu or double click) returns false without acting when its
    // dialog runner is missing.
    if (!IsCommandAvailable(id))
        return false;
    switch (id) {
    case ID_CONTENT_NEW: OnNewContent(); return true;
    case ID_CONTENT_EDIT: OnEditContent(); return true;
    case ID_CONTENT_DELETE:
    case ID_DELETE_ROWS: OnDeleteContent(); return true;
    case ID_SELECT_ALL: m_list->SelectAllRows(); return true;
    default: return false;
    }
}

void CFormViewContentList::OnNewContent()
{
    // Only Ok reloads, whereas Edit reloads on any result except Cancel.
    if (m_app.Dialogs().addContent() == DialogResult::Ok)
        Reload();
}

void CFormViewContentList::OnEditContent()
{
    // Edit works on the selection mark, not on every selected row; with no mark the user gets a
    // notice and no editor opens.
    const int mark = m_list->SelectionMark();
    if (mark < 0) {
        m_app.GetPrompt().Notice(Text(kIdsSelectContent));
        return;
    }
    const std::string code = m_list->ItemText(mark, kTypeCodeColumn);
    const ContentEditor editor = ContentTypeCode::EditorOf(code);
    const std::string name = m_list->ItemText(mark, 0);
    if (!m_app.Dialogs().HasContentEditor(editor))
        return; // no editor for this code: nothing opens and nothing is reloaded
    WaitCursor wait;
    if (m_app.Dialogs().contentEditors.at(editor)(name, code) != DialogResult::Cancel)
        Reload();
}

void CFormViewContentList::OnDeleteContent()
{
    // Reload runs even when the user declines, so the list is refilled either way.
    if (AskDelete(kIdsDeleteOneContent, kIdsDeleteContents))
        DeleteSelectedRows([](const std::string& name) { return CDatabaseHelper().DeleteContent(name); });
    Reload();
}
