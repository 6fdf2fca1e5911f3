#pragma once
#include "CListFormView.h"

// The display-unit list: the units of computer.dcm with their addresses and analysis codes, with Edit
// and Delete. The tab view shows no such tab; a tab view that adds one gets this behaviour.
class CFormViewDisplayComputerList : public CListFormView {
    Q_OBJECT
public:
    CFormViewDisplayComputerList(CHarbeckApp& app, QWidget* parent = nullptr);

    // Fills the list again and selects, focuses and marks its first row.
    void Reload() override;
    void OnInitialUpdate() override;
    bool IsCommandAvailable(int id) const override;
    bool OnCommand(int id) override;

    void OnEditUnit();
    void OnDeleteUnit();

private:
    void Fill();
};
