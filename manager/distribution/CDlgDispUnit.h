#pragma once
// "Display Unit": edits a registered unit's name, description, IP and FTP addresses and its three
// analysis codes (picked from the Analysis Code List). OK saves through the unit's old name.
#include "CDlgContentBase.h"

#include <string>

class IpAddressCtrl;
class QLabel;
class QLineEdit;

class CDlgDispUnit : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgDispUnit(QWidget* parent = nullptr);

    std::string m_strName;
    std::string m_strDesc;
    std::string m_strIPAddress;
    std::string m_strFTPAddress;
    std::string m_strCode[3];
    std::string m_strCodeDesc[3];
    std::string m_strOldName;

    int exec() override;
    void OnInitDialog();
    // Pick button n (0 to 2): the chosen code, or an empty row when the pick is cancelled.
    void OnPick(int n);
    void OnOK();

    IpAddressCtrl* IpAddress() const { return m_ip; }
    IpAddressCtrl* FtpAddress() const { return m_ftp; }
    QLineEdit* NameEdit() const { return m_name; }
    QLabel* CodeLabel(int n) const { return m_code[n]; }
    QLabel* CodeDescLabel(int n) const { return m_codeDesc[n]; }

private:
    QLineEdit* m_name;
    QLineEdit* m_desc;
    IpAddressCtrl* m_ip;
    IpAddressCtrl* m_ftp;
    QLabel* m_code[3];
    QLabel* m_codeDesc[3];
};
