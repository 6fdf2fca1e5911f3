/*
 * Builds the Display Unit edit dialog: name, description, IP and FTP address controls, three
 * analysis-code rows with pick buttons, and OK, Cancel and Apply. The opener sets the m_str
 * members and m_bNewContent before exec, and OnInitDialog copies them into the controls. OnPick
 * fills one code row from the Analysis Code List. OnOK checks both addresses and copies the
 * controls back into the members and a DispUnitValues. It saves through CDatabaseHelper inside
 * UnitGuarded and accepts only when the save returned true.
 */
#include "CDlgDispUnit.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "CDlgAnalysisCodeList.h"
#include "IpAddressCtrl.h"
#include "StringTable.h"
#include "UnitPrompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Message shown when either address has a first number of 0.
constexpr unsigned kIdsIpInvalid = 61593;
}

CDlgDispUnit::CDlgDispUnit(QWidget* parent) : CDlgContentBase(parent)
{
    setObjectName(QStringLiteral("CDlgDispUnit"));
    setWindowTitle(QStringLiteral("Display Unit"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("1028"));
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("1029"));
    m_ip = new IpAddressCtrl(this);
    m_ip->setObjectName(QStringLiteral("1092"));
    m_ftp = new IpAddressCtrl(this);
    m_ftp->setObjectName(QStringLiteral("1093"));
    auto* grid = new QGridLayout(this);
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Display Unit Name"), this), r, 0);
    grid->addWidget(m_name, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), r, 0);
    grid->addWidget(m_desc, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("IP Address"), this), r, 0);
    grid->addWidget(m_ip, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("FTP Address"), this), r, 0);
    grid->addWidget(m_ftp, r++, 1, 1, 3);
    CDialogHelper helper;
    // The three arrays run in parallel: index i gives row i's code label, description label and
    // pick button.
    const char* codeIds[3] = {"1145", "1146", "1147"};
    const char* descIds[3] = {"1148", "1149", "1150"};
    const char* pickIds[3] = {"1142", "1006", "1007"};
    for (int i = 0; i < 3; ++i) {
        m_code[i] = new QLabel(this);
        m_code[i]->setObjectName(QString::fromLatin1(codeIds[i]));
        m_codeDesc[i] = new QLabel(this);
        m_codeDesc[i]->setObjectName(QString::fromLatin1(descIds[i]));
        auto* pick = new QPushButton(this);
        pick->setObjectName(QString::fromLatin1(pickIds[i]));
        helper.SetupIconButton(pick, 146);
        pick->setAutoDefault(false);
        // i is captured by value, so each button opens the picker for its own row.
        connect(pick, &QPushButton::clicked, this, [this, i] { OnPick(i); });
        // The labels read 1 to 3, while i and OnPick's n run from 0 to 2.
        grid->addWidget(new QLabel(QStringLiteral("Analysis Code %1").arg(i + 1), this), r, 0);
        grid->addWidget(m_code[i], r, 1);
        grid->addWidget(m_codeDesc[i], r, 2);
        grid->addWidget(pick, r++, 3);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1112"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("1027"));
    helper.SetupIconButton(ok, 147);
    helper.SetupIconButton(cancel, 155);
    helper.SetupIconButton(apply, 151);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, apply}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, r, 0, 1, 4);
    connect(ok, &QPushButton::clicked, this, &CDlgDispUnit::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Apply has no action.
}

// OnInitDialog runs at every exec, so members set after construction are the ones shown.
int CDlgDispUnit::exec()
{
    OnInitDialog();
    return CDlgContentBase::exec();
}

void CDlgDispUnit::OnInitDialog()
{
    // Each exec records the name the unit had when opened; OnOK saves through it, so a renamed
    // unit updates its old row.
    m_strOldName = m_strName;
    // The addresses are loaded only when editing (m_bNewContent 0); a new unit starts with empty
    // address controls whatever the members hold.
    if (m_bNewContent == 0) {
        m_ip->SetText(m_strIPAddress);
        m_ftp->SetText(m_strFTPAddress);
    }
    for (int i = 0; i < 3; ++i) {
        m_code[i]->setText(QString::fromStdString(m_strCode[i]));
        m_codeDesc[i]->setText(QString::fromStdString(m_strCodeDesc[i]));
    }
    m_name->setText(QString::fromStdString(m_strName));
    m_desc->setText(QString::fromStdString(m_strDesc));
}

void CDlgDispUnit::OnPick(int n)
{
    CDlgAnalysisCodeList list;
    if (list.exec() == QDialog::Accepted) {
        m_code[n]->setText(QString::fromStdString(list.m_strCode));
        m_codeDesc[n]->setText(QString::fromStdString(list.m_strDesc));
    } else {
        m_code[n]->clear();
        m_codeDesc[n]->clear();
    }
}

void CDlgDispUnit::OnOK()
{
    // The name and description reach the members before the address check, so a refused OK still
    // changes them. The addresses and codes are copied only after the check passes.
    m_strName = m_name->text().toStdString();
    m_strDesc = m_desc->text().toStdString();
    // A first number of 0 (an empty control too) is no address.
    if (m_ip->Numbers()[0] == 0 || m_ftp->Numbers()[0] == 0) {
        UnitPrompt().Show(LoadResString(kIdsIpInvalid), PromptButtons::Ok);
        return;
    }
    m_strIPAddress = m_ip->Text();
    m_strFTPAddress = m_ftp->Text();
    DispUnitValues v;
    v.oldName = m_strOldName;
    v.name = m_strName;
    v.desc = m_strDesc;
    v.ipAddress = m_strIPAddress;
    v.ftpAddress = m_strFTPAddress;
    for (int i = 0; i < 3; ++i) {
        m_strCode[i] = m_code[i]->text().toStdString();
        m_strCodeDesc[i] = m_codeDesc[i]->text().toStdString();
        // The codes saved are read from the labels, so a row cleared by a cancelled pick is saved
        // empty.
        v.anCode[i] = m_strCode[i];
        v.anDesc[i] = m_strCodeDesc[i];
    }
    bool saved = false;
    // If the call inside UnitGuarded throws, saved stays false and the dialog stays open.
    UnitGuarded([&] { saved = CDatabaseHelper().SaveDispUnit(v); });
    if (saved)
        accept();
}
