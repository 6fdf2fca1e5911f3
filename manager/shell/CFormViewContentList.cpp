#include "CFormViewContentList.h"

#include "CDialogHelper.h"
#include "CHarbeckApp.h"
#include "StripedListCtrl.h"

CFormViewContentList::CFormViewContentList(CHarbeckApp& app, QWidget* parent) : CListFormView(app, parent)
{
    auto* list = new StripedListCtrl(this);
    list->setObjectName(QStringLiteral("ContentList"));
    list->SetImageList(CDialogHelper().CreateContentTypeIcons());
    const auto t = [this](unsigned id) { return QString::fromStdString(Text(id)); };
    list->SetColumns({{t(61664), 180}, {t(61658), 310}, {t(61665), 100}, {t(61666), 100}, {t(61663), 154}, {QString(), 0}});
    SetList(list);
}

void CFormViewContentList::Reload() { m_list->DeleteAllRows(); }

void CFormViewContentList::OnInitialUpdate()
{
    Reload();
    m_app.LoadConfigRow();
}
