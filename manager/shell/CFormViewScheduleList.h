#pragma once
#include "CListFormView.h"

// The Schedule list tab.
class CFormViewScheduleList : public CListFormView {
    Q_OBJECT
public:
    using CListFormView::CListFormView;
};
