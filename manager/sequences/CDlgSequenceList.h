#pragma once
// "Sequence List": every sequence with its description and modification time, newest first, with Add,
// Edit and Delete and sorting by a header click. It is also the sequence picker: OK hands back the
// marked row's name, refusing an empty sequence when the opener asks for that; Enter hands it back
// without that test.
#include <QDialog>

#include <string>

class StripedListCtrl;

class CDlgSequenceList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSequenceList(QWidget* parent = nullptr);

    // 1: the OK button refuses a sequence without items.
    int m_bRefuseEmpty = 0;
    // The chosen name, after the dialog ended with OK.
    std::string m_strSelName;

    void Initialise();
    int exec() override;
    StripedListCtrl* List() const { return m_listSeq; }

    void OnOkButton();
    // Enter and the hidden Exit button: the marked row's name, no emptiness test.
    void OnOK();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void Reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();
    std::string MarkedName() const;

    StripedListCtrl* m_listSeq = nullptr;
    bool m_initialised = false;
};
