#pragma once
// "Sequence": names and describes a sequence and builds its ordered list of content items. Items are
// picked from the Content List, removed, moved up and down, and a double click opens the item's content
// editor. Apply saves and stays, OK saves and closes (also after No to the overwrite question), Cancel
// closes. Nothing reaches the database before Apply or OK; a save replaces all stored items of the name.
// Enter neither saves nor closes; Ctrl+A and Delete act on the list unless an edit has the focus.
#include <QDialog>

#include <string>
#include <vector>

#include "LayoutRecord.h"

class QLineEdit;
class QPushButton;
class StripedListCtrl;

class CDlgSequence : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSequence(QWidget* parent = nullptr);

    // 1: a new sequence; 0: the stored items of m_strSeqName are loaded when the dialog opens.
    int m_bNewContent = 1;
    std::string m_strSeqName;
    std::string m_strSeqDesc;
    // The sort of the content picker, kept from one Select Content to the next.
    int m_bPickerSortAscending = 1;
    int m_nPickerSortColumn = 0;

    // Fills the edits and, for a stored sequence, the list; exec() calls it.
    void Initialise();
    int exec() override;

    StripedListCtrl* ItemList() const { return m_listItems; }
    // The rows of the list as sequence items.
    std::vector<SequenceItemEntry> Items() const;
    // Appends one row (content name with its type's icon, description, duration, type code).
    void AppendItem(const SequenceItemEntry& item);

    // Saved; Declined: No to the overwrite question; Refused: no name, or an error was shown.
    enum class SaveOutcome { Saved, Declined, Refused };
    SaveOutcome Save();
    void OnOkButton();
    void OnApply();
    void OnSelectContent();
    void OnRemove();
    void OnUp();
    void OnDown();
    // Double click: the content editor of the marked row's type.
    void OnEditItem();

private:
    void MarkRow(int row);

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    StripedListCtrl* m_listItems = nullptr;
    bool m_initialised = false;
};
