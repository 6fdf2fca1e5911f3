/*
 * Edits an online-information item made of name fields, a duration limited to 0 to 9999 and an
 * address split over four numeric fields each held to 0 to 255 by a validator. Initialise runs
 * once from exec: it copies the stored name fields into the controls and, for an existing item,
 * splits m_strAddress into the four fields. SaveContent copies the controls back, refuses an empty
 * name with a notice, and passes the record built by Item to the database helper. OK closes the
 * dialog only when that save returns true, while Apply leaves it open.
 */
#include "CDlgOnlineInfo.h"

#include "CDatabaseHelper.h"
#include "CDialogHelper.h"
#include "ContentEditorRules.h"
#include "EditorControls.h"
#include "Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace editorrules;
using namespace editorcontrols;

CDlgOnlineInfo::CDlgOnlineInfo(QWidget* parent) : CDlgContentBase(parent)
{
    m_strTypeCode = std::string(ContentTypeCode::OnlineInfo);
    // The default duration is 9999, the top of the duration spin box's range.
    m_iDuration = 9999;

    SetupEditor(this, "Online Information", "CDlgOnlineInfo");

    auto* top = new QGridLayout(this);
    int r = 0;
    m_names = AddNameRows(top, this, "1034", r);
    m_spinDuration = Spin(this, "1033", 0, 9999);
    // The address control: four fields of 0 to 255.
    auto* address = new QWidget(this);
    address->setObjectName(QStringLiteral("1092"));
    auto* al = new QHBoxLayout(address);
    al->setContentsMargins(0, 0, 0, 0);
    // Each field's object name is "1092." plus its index, from "1092.0" to "1092.3", under the
    // address widget named "1092".
    for (int i = 0; i < 4; ++i) {
        m_field[i] = new QLineEdit(address);
        m_field[i]->setObjectName(QStringLiteral("1092.%1").arg(i));
        m_field[i]->setValidator(new QIntValidator(0, 255, m_field[i]));
        m_field[i]->setMaxLength(3);
        m_field[i]->setFixedWidth(40);
        m_field[i]->setAlignment(Qt::AlignCenter);
        al->addWidget(m_field[i]);
        // Dots go only between fields, so four fields get three dots.
        if (i < 3)
            al->addWidget(new QLabel(QStringLiteral("."), address));
    }
    al->addStretch();

    const DialogButtons buttons = MakeDialogButtons(this, "1112", "2", "1027");

    top->addWidget(new QLabel(QStringLiteral("Duration"), this), r, 0);
    top->addWidget(m_spinDuration, r++, 1, Qt::AlignLeft);
    top->addWidget(new QLabel(QStringLiteral("Encoder IP Address"), this), r, 0);
    top->addWidget(address, r++, 1);
    top->addLayout(buttons.row, r, 0, 1, 2);

    ConnectSave(buttons.ok, this, [this] { OnOkButton(); });
    ConnectSave(buttons.apply, this, [this] { OnApply(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { EditorOnCancel(); });
}

CDlgOnlineInfo::~CDlgOnlineInfo() = default;

void CDlgOnlineInfo::Initialise()
{
    // Without this guard a second exec would overwrite the user's edits with the stored values.
    if (m_initialised)
        return;
    m_initialised = true;
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::ToControls);
    // New content leaves the four fields blank, and AddressFields then reads each of them as 0.
    if (m_bNewContent == 0)
        SetAddressFields(ParseEncoderAddress(m_strAddress));
}

int CDlgOnlineInfo::exec()
{
    Initialise();
    return CDlgContentBase::exec();
}

std::array<int, 4> CDlgOnlineInfo::AddressFields() const
{
    // toInt gives 0 for any text it cannot parse, and the validator and three-character limit keep
    // typed entries to 0 to 255.
    std::array<int, 4> fields{};
    for (int i = 0; i < 4; ++i)
        fields[i] = m_field[i]->text().toInt(); // blank is 0
    return fields;
}

void CDlgOnlineInfo::SetAddressFields(const std::array<int, 4>& fields)
{
    for (int i = 0; i < 4; ++i)
        m_field[i]->setText(QString::number(fields[i]));
}

OnlineInfoContent CDlgOnlineInfo::Item() const
{
    OnlineInfoContent item;
    item.name = m_strContentName;
    item.desc = m_strDesc;
    // The address comes straight from the controls, while name, description and duration come from
    // members, which are current only after ExchangeNameFields has run FromControls.
    item.encoderAddress = FormatEncoderAddress(AddressFields());
    item.duration_s = m_iDuration;
    return item;
}

bool CDlgOnlineInfo::SaveContent()
{
    ExchangeNameFields(*this, m_names, m_spinDuration, Exchange::FromControls);
    // The name is checked before any database call, so an unnamed item is never written.
    if (m_strContentName.empty()) {
        Ask().Notice(Res(kIdsNoContentName));
        return false;
    }
    // The save asks before overwriting an existing name.
    return Guarded([this] { CDatabaseHelper().SaveOnlineInfoContent(Item()); });
}

void CDlgOnlineInfo::OnOkButton()
{
    // The dialog stays open with its entries when the save fails or is refused.
    if (SaveContent())
        accept();
}

void CDlgOnlineInfo::OnApply() { SaveContent(); }
