#include "CHarbeckView.h"

#include "CFormViewContentList.h"
#include "CFormViewDisplayComputerList.h"
#include "CFormViewLayoutList.h"
#include "CFormViewScheduleList.h"
#include "CFormViewSeqList.h"
#include "CHarbeckApp.h"

CHarbeckView::CHarbeckView(CHarbeckApp& app, QWidget* parent) : QTabWidget(parent), m_app(app)
{
    const auto label = [&](unsigned id) { return QString::fromStdString(m_app.LoadResString(id)); };
    addTab(new CFormViewContentList(app, this), label(61652));
    addTab(new CFormViewSeqList(app, this), label(61653));
    addTab(new CFormViewLayoutList(app, this), label(61654));
    addTab(new CFormViewScheduleList(app, this), label(61655));
    // The display units and, where the display-unit part of the manager provides it, the timed uploads.
    // The upload tab starts its once-a-second pass at once: timed uploads run whichever tab is shown.
    addTab(new CFormViewDisplayComputerList(app, this), label(61651));
    if (m_app.Dialogs().uploadTab) {
        CListFormView* uploads = m_app.Dialogs().uploadTab(this);
        addTab(uploads, QStringLiteral("Timer Upload"));
        m_app.RunGuarded([uploads] { uploads->EnsureInitialised(); });
    }
    connect(this, &QTabWidget::currentChanged, this, &CHarbeckView::TabChanged);
    m_app.m_pTabView = this;
}

CListFormView* CHarbeckView::View(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<CListFormView*>(widget(index));
}

void CHarbeckView::ActivateTab(int index)
{
    if (View(index))
        setCurrentIndex(index);
}

void CHarbeckView::ReloadTab(int index)
{
    // A tab that was never shown gets its initial update instead, which fills it the first time.
    if (auto* v = View(index))
        m_app.RunGuarded([v] {
            if (v->Initialised())
                v->Reload();
            else
                v->EnsureInitialised();
        });
}
