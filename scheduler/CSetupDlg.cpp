#include "CSetupDlg.h"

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
    return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

CSetupDlg::CSetupDlg(Prompt& prompt, std::function<bool()> unitAccepted, QWidget* parent)
    : QDialog(parent), m_prompt(prompt), m_unitAccepted(std::move(unitAccepted))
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
    m_log = new QCheckBox("Output Log file (Quillot Single Version\\log folder)", this); // control 1005, not read
    grid->addWidget(m_log, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton("OK", this);
    m_cancel = new QPushButton("Cancel", this);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(m_ok, &QPushButton::clicked, this, &CSetupDlg::OnOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CSetupDlg::OnTimer);
    m_timer->start(500);
}

std::string CSetupDlg::ManagerAddress() const { return m_address->text().trimmed().toStdString(); }
std::string CSetupDlg::UnitName() const { return m_name->text().trimmed().toStdString(); }

bool CSetupDlg::Validate()
{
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

void CSetupDlg::OnOk()
{
    if (Validate())
        accept();
}

void CSetupDlg::OnTimer()
{
    if (m_unitAccepted && m_unitAccepted())
        accept();
}

void CSetupDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next field, as Tab does; it never ends the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
