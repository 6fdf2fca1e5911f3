#include "CListFormView.h"

#include "CHarbeckApp.h"

#include <QTreeWidget>
#include <QVBoxLayout>

CListFormView::CListFormView(CHarbeckApp& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderHidden(true); // shown by a tab once it has columns
    m_app.SetListFont(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void CListFormView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        m_app.RunGuarded([this] { OnInitialUpdate(); });
    }
}
