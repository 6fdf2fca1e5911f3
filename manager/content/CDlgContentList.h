#pragma once
// "Content List": every content item of the library, newest save first, with Add, Edit and Delete. It
// is also the content picker: in picker mode OK and Cancel show, and OK hands back the selected rows.
#include "ContentRecord.h"

#include <QDialog>

#include <string>
#include <vector>

class StripedListCtrl;
class QPushButton;

class CDlgContentList : public QDialog {
    Q_OBJECT
public:
    explicit CDlgContentList(QWidget* parent = nullptr);

    int m_bPickMode = 0;
    // The marked row when the dialog closed through OK, Exit or Enter.
    std::string m_strSelTypeCode;
    std::string m_strSelName;
    std::string m_strSelDesc;
    int m_iSelDuration = 0;
    // The rows the OK button took, in list order (name, description, type code and duration).
    ContentRecordArray m_arrPicked;
    // The sort the list shows: a picker hands its remembered sort in and takes it back afterwards.
    int m_bSortAscending = 0;
    int m_nSortColumn = -1;

    void Initialise();
    int exec() override;
    StripedListCtrl* List() const { return m_list; }

    void OnAdd();
    // The edit dispatch: the editor of the marked row's type code, loaded with the row.
    void OnEdit();
    void OnDelete();
    void OnSelectAll();
    void OnOkButton();
    // OK, Exit and Enter: the marked row into the single-row fields, then close.
    void OnOK();
    void ReloadList();
    void SelectRowByName(const std::string& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SortRows();

    StripedListCtrl* m_list = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    bool m_initialised = false;
};
