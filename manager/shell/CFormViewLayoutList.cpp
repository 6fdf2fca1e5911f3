/*
 * Shows the layouts as thumbnails in a preview grid inside a sunken frame rather than in a list,
 * so selection and deletion go through the grid's pressed index and its own delete. The frame and
 * grid start at fixed sizes, and PlaceGrid resizes them on every resize and on first showing. A
 * double click in the grid asks for Edit through the same availability check the commands use, run
 * through RunGuarded.
 */
#include "CFormViewLayoutList.h"

#include "CDatabaseHelper.h"
#include "CHarbeckApp.h"
#include "CPreviewGrid.h"
#include "CommandIds.h"

#include <QFrame>
#include <QLayout>

namespace {
constexpr unsigned kIdsSelectLayout = 61446;
constexpr unsigned kIdsDeleteOneLayout = 61447;
constexpr unsigned kIdsDeleteLayouts = 61645;
} // namespace

CFormViewLayoutList::CFormViewLayoutList(CHarbeckApp& app, QWidget* parent) : CListFormView(app, parent)
{
    // The form: a framed static at the top left, the grid inside it.
    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setFrameShadow(QFrame::Sunken);
    m_frame->setLineWidth(1);
    m_frame->setMidLineWidth(1);
    // Starting geometry only: PlaceGrid later keeps the frame's top-left corner and moves just its
    // right and bottom edges.
    m_frame->setGeometry(7, 7, 400, 300);
    m_grid = new CPreviewGrid(this);
    m_grid->SetAcceptFiles(false);
    m_grid->setGeometry(15, 30, 384, 233);
    // Raising keeps the grid above the frame, so the frame's box never covers the thumbnails.
    m_grid->raise();
    // This path doesn't go through OnCommand, so it checks availability itself before it opens the
    // editor.
    connect(m_grid, &CPreviewGrid::LayoutEditRequested, this, [this] {
        if (IsCommandAvailable(ID_LAYOUT_EDIT))
            m_app.RunGuarded([this] { OnLayoutEdit(); });
    });
}

void CFormViewLayoutList::PlaceGrid()
{
    // The frame reaches 4 pixels short of the right and bottom edges; the grid sits inside it with the
    // form's margins (8 left and right, 23 at the top, 44 at the bottom).
    const QRect client = rect();
    QRect frame = m_frame->geometry();
    frame.setRight(client.right() - 4);
    // The bottom stays at least 80 pixels below the frame's top; for example, with top 7 and a
    // client area 60 pixels high, the bottom is 87 rather than 55.
    frame.setBottom(std::max(frame.top() + 80, client.bottom() - 4));
    m_frame->setGeometry(frame);
    // For example, a frame from (7,7) to (795,595) gives a grid from (15,30) to (787,551).
    m_grid->setGeometry(frame.adjusted(8, 23, -8, -44));
    m_grid->raise();
}

void CFormViewLayoutList::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first, then the frame and grid follow the new client size.
    CListFormView::resizeEvent(event);
    PlaceGrid();
}

void CFormViewLayoutList::OnInitialUpdate()
{
    PlaceGrid();
    setFocus();
    // The grid is placed before the first load, since no resize event may have come yet.
    CDatabaseHelper().LoadLayoutList(*m_grid);
}

void CFormViewLayoutList::Reload()
{
    // Emptying the grid first means it ends up holding only the layouts that LoadLayoutList finds.
    m_grid->RemoveAllItems();
    CDatabaseHelper().LoadLayoutList(*m_grid);
}

bool CFormViewLayoutList::IsCommandAvailable(int id) const
{
    const DialogRunners& d = m_app.Dialogs();
    switch (id) {
    // New needs both runners, because screenArea supplies the size the new layout is edited at.
    case ID_LAYOUT_NEW: return d.screenArea && d.layoutEditor;
    case ID_LAYOUT_EDIT: return bool(d.layoutEditor);
    case ID_LAYOUT_DELETE:
    case ID_DELETE_ROWS:
    case ID_SELECT_ALL: return true;
    default: return false;
    }
}

bool CFormViewLayoutList::OnCommand(int id)
{
    if (!IsCommandAvailable(id))
        return false;
    switch (id) {
    case ID_LAYOUT_NEW: OnNewLayout(); return true;
    case ID_LAYOUT_EDIT: OnLayoutEdit(); return true;
    case ID_LAYOUT_DELETE:
    case ID_DELETE_ROWS: OnDeleteLayout(); return true;
    case ID_SELECT_ALL: m_grid->SelectAll(); return true;
    default: return false;
    }
}

void CFormViewLayoutList::OnNewLayout()
{
    const DialogRunners& d = m_app.Dialogs();
    // An empty optional means the size choice was cancelled, and then no editor opens.
    const std::optional<QSize> screen = d.screenArea();
    if (!screen)
        return;
    if (d.layoutEditor(std::string(), *screen) == DialogResult::Ok)
        CDatabaseHelper().LoadLayoutList(*m_grid); // existing thumbnails are refreshed, not doubled
}

void CFormViewLayoutList::OnLayoutEdit()
{
    // Edit works on the pressed thumbnail; a negative index means none, and the user gets the
    // notice instead.
    if (m_grid->PressedIndex() < 0) {
        m_app.GetPrompt().Notice(Text(kIdsSelectLayout));
        return;
    }
    const std::string name = m_grid->GetItemCaption(m_grid->PressedIndex());
    // Existing layouts always open at 1024x768, not at a chosen screen size.
    if (m_app.Dialogs().layoutEditor(name, QSize(1024, 768)) == DialogResult::Ok)
        Reload();
}

void CFormViewLayoutList::OnDeleteLayout()
{
    if (m_grid->PressedIndex() < 0) {
        m_app.GetPrompt().Notice(Text(kIdsSelectLayout));
        return;
    }
    // More than one selected thumbnail picks the plural question; the pressed index alone decided
    // whether to ask at all.
    const std::string question = Text(m_grid->GetSelectedCount() > 1 ? kIdsDeleteLayouts : kIdsDeleteOneLayout);
    // Only Yes deletes; No and Cancel leave the grid as it is, and no Reload follows.
    if (m_app.GetPrompt().Show(question, PromptButtons::YesNoCancel, PromptIcon::None) == PromptAnswer::Yes)
        m_grid->DeleteSelectedLayouts();
}
