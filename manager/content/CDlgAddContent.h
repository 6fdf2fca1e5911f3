#pragma once
// "Add Content": the first step of a new content item. The operator types a name and a description and
// picks a type; OK opens that type's editor with both filled in, and the dialog closes when the editor
// has closed. Types whose editor this build lacks are listed disabled and open nothing.
#include <QDialog>

class QComboBox;
class QLineEdit;

class CDlgAddContent : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAddContent(QWidget* parent = nullptr);

    // Fills the type list (sorted by name, the first type with an editor selected); exec() calls it.
    void Initialise();
    int exec() override;
    void OnOK();

    QComboBox* TypeList() const { return m_cboType; }

private:
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QComboBox* m_cboType = nullptr;
    bool m_initialised = false;
};
