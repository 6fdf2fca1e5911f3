/*
 * Builds the set-up form and runs the registration from it. OnOk checks the entries, records how
 * many registration answers have come so far and starts the request on a worker thread through
 * std::async, then marks the dialog as waiting. The 250 ms timer polls the request's future until
 * it is ready, then polls the answer count against the recorded one until an answer comes or the
 * deadline passes. m_waiting, m_sent and m_answersBefore carry that state between OnOk and the
 * timer ticks, and SetWaiting or GiveUp ends each wait.
 */
#include "CSetupDlg.h"

#include "SchedulerSession.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>

bool IsDottedIPv4(const std::string& text)
{
    in_addr a{};
    // inet_pton returns 1 only for text that is a full dotted IPv4 address; shorthand forms such
    // as a single number give 0 and fail.
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

CSetupDlg::CSetupDlg(Prompt& prompt, SetupRegistration registration, QWidget* parent)
    : QDialog(parent), m_prompt(prompt), m_registration(std::move(registration))
{
    setWindowTitle("Quillot");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Brivane IP Address", this), 0, 0);
    m_address = new QLineEdit(this);
    m_address->setObjectName("address"); // control 1002
    m_address->setMaxLength(15);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(new QLabel("Display Unit Name", this), 1, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName("unitName"); // control 1003
    m_name->setMaxLength(255);
    grid->addWidget(m_name, 1, 1);
    m_log = new QCheckBox(QString::fromStdString(LogBoxText(kDefaultFolderName)), this); // control 1005
    m_log->setObjectName("log");
    grid->addWidget(m_log, 2, 0, 1, 2);
    m_status = new QLabel(this);
    m_status->setObjectName("status");
    grid->addWidget(m_status, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    // Neither button becomes a default that Enter would press; keyPressEvent turns Enter into a
    // move to the next field.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(m_ok, &QPushButton::clicked, this, &CSetupDlg::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CSetupDlg::OnTimer);
    // The timer runs for the dialog's whole life; OnTimer returns at once unless a request is
    // being waited on.
    m_timer->start(kTimer_ms);
}

// A request still on its way (a manager that takes its time to refuse) is waited for here.
CSetupDlg::~CSetupDlg() = default;

// Trimmed, so surrounding spaces do not fail the address check, and a name of only spaces reads as
// empty and is refused.
std::string CSetupDlg::ManagerAddress() const { return m_address->text().trimmed().toStdString(); }
std::string CSetupDlg::UnitName() const { return m_name->text().trimmed().toStdString(); }

void CSetupDlg::SetLogChoice(const std::string& schedulerFolderName, bool on)
{
    m_log->setText(QString::fromStdString(LogBoxText(schedulerFolderName)));
    m_log->setChecked(on);
}

bool CSetupDlg::LogOn() const { return m_log->isChecked(); }

std::string CSetupDlg::LogBoxText(const std::string& schedulerFolderName)
{
    // An empty folder name falls back to the default, giving "Output Log file (Quillot Single
    // Version/log folder)".
    return "Output Log file (" + (schedulerFolderName.empty() ? std::string(kDefaultFolderName) : schedulerFolderName) +
           "/log folder)";
}

std::string CSetupDlg::UnreachableText(const std::string& address, const std::string& why)
{
    return "Brivane at " + address + " cannot be reached (" + why +
           "). Please check the address and that Brivane runs there.";
}

std::string CSetupDlg::NoAnswerText(const std::string& address)
{
    return "Brivane at " + address + " did not answer the registration. Please try again.";
}

bool CSetupDlg::Validate()
{
    // The address is checked first, so when both entries are wrong only the address message is
    // shown.
    if (!IsDottedIPv4(ManagerAddress())) {
        m_prompt.Show(kBadAddress, PromptButtons::Ok, PromptIcon::Warning);
        m_address->setFocus();
        return false;
    }
    if (UnitName().empty()) {
        m_prompt.Show(kNoUnitName, PromptButtons::Ok, PromptIcon::Warning);
        m_name->setFocus();
        return false;
    }
    return true;
}

void CSetupDlg::SetWaiting(bool waiting, const QString& status)
{
    m_waiting = waiting;
    m_ok->setEnabled(!waiting);
    m_address->setEnabled(!waiting);
    m_name->setEnabled(!waiting);
    m_status->setText(status);
}

void CSetupDlg::GiveUp(const std::string& message)
{
    SetWaiting(false);
    m_prompt.Show(message, PromptButtons::Ok, PromptIcon::Warning);
}

void CSetupDlg::OnOk()
{
    // A second OK while a request is out does nothing, even if the button could still be clicked.
    if (m_waiting || !Validate())
        return;
    m_sentTo = ManagerAddress();
    if (m_registration.expectManager) {
        // Runs on the GUI thread before anything is sent; a non-empty reason ends the attempt
        // without a request.
        const std::string cannot = m_registration.expectManager(m_sentTo);
        if (!cannot.empty()) {
            GiveUp(cannot);
            return;
        }
    }
    // Without an answer counter the count stays 0, so no answer is ever seen and the wait can only
    // end at the deadline.
    m_answersBefore = m_registration.answers ? m_registration.answers() : 0;
    m_sent = false;
    SetWaiting(true, QString::fromStdString("Registering with Brivane at " + m_sentTo + " ..."));
    auto request = m_registration.request;
    // Only copies go to the worker thread: the request function, the address and the name read
    // here. The thread never touches a widget.
    m_request = std::async(std::launch::async, [request, address = m_sentTo, name = UnitName()] {
        std::string error = "no way to send the request";
        // With no request function, the result is false with the default error text.
        const bool sent = request && request(address, name, &error);
        return std::make_pair(sent, sent ? std::string() : error);
    });
}

void CSetupDlg::OnTimer()
{
    if (!m_waiting)
        return;
    if (!m_sent) {
        // wait_for with zero seconds only polls, so the GUI thread never blocks on the request.
        if (!m_request.valid() || m_request.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        // get() leaves the future invalid, and m_sent then moves later ticks straight to the
        // answer check.
        const auto [sent, error] = m_request.get();
        if (!sent) {
            GiveUp(UnreachableText(m_sentTo, error));
            return;
        }
        m_sent = true;
        // The answer timeout counts from the tick that saw the request go out, not from the click
        // on OK.
        m_answerDeadline = QDeadlineTimer(m_answerTimeout_ms);
    }
    const int answers = m_registration.answers ? m_registration.answers() : 0;
    // Any change in the count counts as the answer. For example, 2 before sending and 3 now means
    // one answer has come.
    if (answers != m_answersBefore) {
        // Without an accepted function, an answer is handled as a taken name.
        if (m_registration.accepted && m_registration.accepted()) {
            SetWaiting(false);
            accept();
            return;
        }
        // The name is taken: another name can be tried.
        SetWaiting(false);
        m_name->setFocus();
        m_name->selectAll();
        m_prompt.Show(SchedulerSession::kUnitNameExistsText, PromptButtons::Ok);
        return;
    }
    // The deadline is checked after the answer, so an answer seen on the tick the deadline passes
    // still counts.
    if (m_answerDeadline.hasExpired())
        GiveUp(NoAnswerText(m_sentTo));
}

void CSetupDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next field, as Tab does; it never ends the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Other keys, Escape among them, keep QDialog's handling; Escape rejects the dialog.
    QDialog::keyPressEvent(event);
}
