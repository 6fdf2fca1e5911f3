#pragma once
// The first-run set-up: the manager's IPv4 address and this display unit's name. OK checks both (a
// dotted IPv4 address, a name that is not empty) and ends the dialog; Enter moves to the next field.
// While it is open, the main window's "unit accepted" answer ends it with OK too.
#include "Prompt.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

class CSetupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kBadAddress = "Please input the IP address of Brivane (four numbers 0-255 with dots)";
    static constexpr const char* kNoUnitName = "Please input the display unit name";

    // `unitAccepted` is asked on the dialog's timer; it may be empty.
    CSetupDlg(Prompt& prompt, std::function<bool()> unitAccepted, QWidget* parent = nullptr);

    std::string ManagerAddress() const;
    std::string UnitName() const;

    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Checks the entries; shows why when they do not pass.
    bool Validate();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOk();
    void OnTimer();

    Prompt& m_prompt;
    std::function<bool()> m_unitAccepted;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_log = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
};

// A dotted IPv4 address: four decimal numbers 0-255.
bool IsDottedIPv4(const std::string& text);
