#pragma once
#include "CListFormView.h"

// The Layout list tab.
class CFormViewLayoutList : public CListFormView {
    Q_OBJECT
public:
    using CListFormView::CListFormView;
};
