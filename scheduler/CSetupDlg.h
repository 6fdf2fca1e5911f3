#pragma once
// The first-run set-up: the manager's IPv4 address and this display unit's name. OK checks both (a
// dotted IPv4 address, a name that is not empty) and sends the unit's registration request to the
// manager; the dialog then waits for the manager's answer, which reaches the main window. "Accepted"
// ends the dialog with OK (the caller then stores the entries); "name already exists" (its message is
// shown by the main window) leaves it open for another name, as do a manager that cannot be reached and
// one that does not answer in time, each with a message of its own. Enter moves to the next field. The
// check box "Output Log file" is the play log's switch, which the caller stores with the entries.
#include "Prompt.h"

#include <QDeadlineTimer>
#include <QDialog>

#include <functional>
#include <future>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// What the dialog's OK sets going.
struct SetupRegistration {
    // On the dialog's thread, before the request goes: the manager whose answer is awaited. A reason
    // when no answer can come (the unit does not listen), else empty.
    std::function<std::string(const std::string& managerAddress)> expectManager;
    // Sends the registration request; false with the reason when the manager cannot be reached. Runs
    // on a thread of its own: it must not touch the GUI or what the GUI thread changes.
    std::function<bool(const std::string& managerAddress, const std::string& unitName, std::string* error)> request;
    // How many registration answers have come, and whether the last one accepted the unit.
    std::function<int()> answers;
    std::function<bool()> accepted;
};

class CSetupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kBadAddress = "Please input the IP address of Brivane (four numbers 0-255 with dots)";
    static constexpr const char* kNoUnitName = "Please input the display unit name";
    static constexpr int kAnswerTimeout_ms = 15000;
    static constexpr int kTimer_ms = 250;
    static constexpr const char* kDefaultFolderName = "Quillot Single Version";

    CSetupDlg(Prompt& prompt, SetupRegistration registration, QWidget* parent = nullptr);
    ~CSetupDlg() override;

    std::string ManagerAddress() const;
    std::string UnitName() const;
    // The play log's switch: its state at the start and the name of the scheduler folder whose log
    // folder the check box names.
    void SetLogChoice(const std::string& schedulerFolderName, bool on);
    bool LogOn() const;

    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QCheckBox* LogBox() const { return m_log; }
    QLabel* StatusLabel() const { return m_status; }
    // Between a sent request and its answer (or the end of waiting).
    bool IsWaiting() const { return m_waiting; }
    void SetAnswerTimeout(int ms) { m_answerTimeout_ms = ms; }

    // Checks the entries; shows why when they do not pass.
    bool Validate();

    // The messages of a request that got no answer.
    static std::string UnreachableText(const std::string& address, const std::string& why);
    static std::string NoAnswerText(const std::string& address);
    // The check box's text for a scheduler folder of that name.
    static std::string LogBoxText(const std::string& schedulerFolderName);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOk();
    void OnTimer();
    void SetWaiting(bool waiting, const QString& status = {});
    void GiveUp(const std::string& message);

    Prompt& m_prompt;
    SetupRegistration m_registration;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_log = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    bool m_waiting = false;
    int m_answersBefore = 0;
    int m_answerTimeout_ms = kAnswerTimeout_ms;
    std::string m_sentTo;
    // The request on its way out, and when the answer is given up on once it went.
    std::future<std::pair<bool, std::string>> m_request;
    bool m_sent = false;
    QDeadlineTimer m_answerDeadline;
};

// A dotted IPv4 address: four decimal numbers 0-255.
bool IsDottedIPv4(const std::string& text);
