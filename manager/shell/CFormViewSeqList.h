#pragma once
#include "CListFormView.h"

// The Sequence list tab.
class CFormViewSeqList : public CListFormView {
    Q_OBJECT
public:
    using CListFormView::CListFormView;
};
