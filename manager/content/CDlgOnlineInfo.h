#pragma once
// The Online Information editor: a content item naming a network video encoder by its IPv4 address,
// stored with the RSS feed code "8". No preview.
#include "CDlgContentBase.h"
#include "EditorControls.h"
#include "ContentRecords.h"

#include <array>

class QLineEdit;
class QSpinBox;

class CDlgOnlineInfo : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgOnlineInfo(QWidget* parent = nullptr);
    ~CDlgOnlineInfo() override;

    // The stored address text of an existing item, put into the address fields at opening.
    std::string m_strAddress;

    void Initialise();
    int exec() override;

    void OnOkButton();
    void OnApply();

    // The four fields of the address control (a blank field counts as 0).
    std::array<int, 4> AddressFields() const;
    void SetAddressFields(const std::array<int, 4>& fields);
    OnlineInfoContent Item() const;

private:
    bool SaveContent();

    editorcontrols::NameFields m_names;
    QSpinBox* m_spinDuration = nullptr;
    QLineEdit* m_field[4] = {};
    bool m_initialised = false;
};
