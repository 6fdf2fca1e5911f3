#pragma once
#include "CListFormView.h"

// The Content list tab: every content item of the library, with New, Edit and Delete. Its first
// showing also loads the configuration row into the application object.
class CFormViewContentList : public CListFormView {
    Q_OBJECT
public:
    CFormViewContentList(CHarbeckApp& app, QWidget* parent = nullptr);

    void Reload() override;
    // Fills the list, then loads the configuration row into the application object.
    void OnInitialUpdate() override;
};
