#pragma once
// "Analysis Code List": the analysis codes with Add, Edit and Delete; OK returns the code at the
// selection mark (empty without one) to the opener.
#include <QDialog>

#include <string>

class StripedListCtrl;

class CDlgAnalysisCodeList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAnalysisCodeList(QWidget* parent = nullptr);

    std::string m_strCode;
    std::string m_strDesc;

    int exec() override;
    void Fill();
    void OnOK();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    StripedListCtrl* List() const { return m_list; }

private:
    StripedListCtrl* m_list;
};
