#include "CFormViewContentList.h"

#include "CHarbeckApp.h"

void CFormViewContentList::OnInitialUpdate()
{
    Reload();
    m_app.LoadConfigRow();
}
