#pragma once
// "Analysis Code": edits one code and its description; OK saves it (a changed code is saved as a
// second entry, the code being the key).
#include <QDialog>

#include <string>

class QLineEdit;

class CDlgAnalysisCode : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAnalysisCode(QWidget* parent = nullptr);

    std::string m_strCode;
    std::string m_strDesc;
    int m_bNew = 1; // 0 when opened to edit an existing code

    int exec() override;
    void OnOK();

    QLineEdit* CodeEdit() const { return m_code; }
    QLineEdit* DescEdit() const { return m_desc; }

private:
    QLineEdit* m_desc;
    QLineEdit* m_code;
};
