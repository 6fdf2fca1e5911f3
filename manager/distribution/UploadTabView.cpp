/*
 * Wraps the upload list in a list-form tab. The list fills the tab's own layout, and Reload and
 * the first update pass straight to it. Three command ids are offered and routed to the list's
 * re-upload, delete and select-all.
 */
#include "UploadTabView.h"

#include "CFormViewUploadSchList.h"
#include "CommandIds.h"

#include <QLayout>

UploadTabView::UploadTabView(CHarbeckApp& app, UnitNetWorker& worker, UnitRoad road, const Clock& clock,
                             QWidget* parent)
    : CListFormView(app, parent), m_uploads(new CFormViewUploadSchList(worker, std::move(road), clock, this))
{
    // The list tabs' own layout holds the upload list in place of a list of its own.
    m_uploads->layout()->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_uploads);
}

void UploadTabView::Reload() { m_uploads->Reload(); }

void UploadTabView::OnInitialUpdate() { m_uploads->OnInitialUpdate(); }

bool UploadTabView::IsCommandAvailable(int id) const
{
    // Only these three ids; OnCommand answers false for any other.
    return id == ID_REUPLOAD || id == ID_DELETE_ROWS || id == ID_SELECT_ALL;
}

bool UploadTabView::OnCommand(int id)
{
    switch (id) {
    case ID_REUPLOAD: m_uploads->ReUpload(); return true;
    case ID_DELETE_ROWS: m_uploads->OnDelete(); return true;
    case ID_SELECT_ALL: m_uploads->OnSelectAll(); return true;
    default: return false;
    }
}
