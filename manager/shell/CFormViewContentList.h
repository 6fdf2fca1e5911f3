#pragma once
#include "CListFormView.h"
#include "DialogRunners.h"

#include <optional>
#include <string>

// The Content list tab: every content item of the library, with New, Edit and Delete. Its first
// showing also loads the configuration row into the application object.
class CFormViewContentList : public CListFormView {
    Q_OBJECT
public:
    CFormViewContentList(CHarbeckApp& app, QWidget* parent = nullptr);

    // Empties the list and fills it from content.dcm.
    void Reload() override;
    // Fills the list, then loads the configuration row into the application object.
    void OnInitialUpdate() override;
    bool IsCommandAvailable(int id) const override;
    bool OnCommand(int id) override;

    void OnNewContent();
    void OnEditContent();
    void OnDeleteContent();

    // The editor that opens a row by the number its type code reads as (a text without a number counts
    // as 0, the picture editor); nothing for a number outside the table.

private:
    void Fill();
};
