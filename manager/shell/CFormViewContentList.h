#pragma once
#include "CListFormView.h"

// The Content list tab.
class CFormViewContentList : public CListFormView {
    Q_OBJECT
public:
    using CListFormView::CListFormView;
    // Fills the list, then loads the configuration row into the application object.
    void OnInitialUpdate() override;
};
