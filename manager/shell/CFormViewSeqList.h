#pragma once
#include "CListFormView.h"

// The Sequence list tab: the sequences of sequence.dcm, newest first, with New, Edit and Delete.
class CFormViewSeqList : public CListFormView {
    Q_OBJECT
public:
    CFormViewSeqList(CHarbeckApp& app, QWidget* parent = nullptr);

    // Fills the list again and selects, focuses and marks its first row.
    void Reload() override;
    void OnInitialUpdate() override;
    bool IsCommandAvailable(int id) const override;
    bool OnCommand(int id) override;

    void OnNewSequence();
    void OnEditSequence();
    void OnDeleteSequence();

private:
    void Fill();
};
