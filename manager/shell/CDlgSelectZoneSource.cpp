/*
 * Builds the zone source picker: two radio buttons in an exclusive group (sequence with id 0,
 * content with id 1), a framed label for the picked name, a "..." button and the repeat box. The
 * "..." button is enabled only when the application's dialog runners hold a picker for the current
 * choice. OnChoose runs that picker and stores what it returns in the public fields.
 */
#include "CDlgSelectZoneSource.h"

#include "CHarbeckApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CDlgSelectZoneSource::CDlgSelectZoneSource(CHarbeckApp& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    auto* type = new QGroupBox(QStringLiteral("Type"), this);
    m_sequence = new QRadioButton(QStringLiteral("Sequence"), type);
    m_content = new QRadioButton(QStringLiteral("Content"), type);
    auto* group = new QButtonGroup(this);
    group->addButton(m_sequence, 0);
    group->addButton(m_content, 1);
    m_sequence->setChecked(true);
    auto* typeRow = new QHBoxLayout(type);
    typeRow->addWidget(m_sequence);
    typeRow->addWidget(m_content);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setFrameShape(QFrame::StyledPanel);
    m_nameLabel->setFrameShadow(QFrame::Sunken);
    m_nameLabel->setMinimumWidth(180);
    m_choose = new QPushButton(QStringLiteral("..."), this);
    m_choose->setFixedWidth(32);
    m_repeat = new QCheckBox(QStringLiteral("Repeat this sequence"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(type, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Please select sequence"), this), 1, 0, 1, 2);
    grid->addWidget(m_nameLabel, 2, 0);
    grid->addWidget(m_choose, 2, 1);
    grid->addWidget(m_repeat, 3, 0, 1, 2);

    connect(m_choose, &QPushButton::clicked, this, &CDlgSelectZoneSource::OnChoose);
    // idToggled fires for the button turned off and for the one turned on, so each switch
    // re-checks the "..." button twice with the same result.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateChooseButton(); });
    m_repeat->setChecked(true);
    // The sequence button was checked before the group was connected, so no toggle signal set the
    // initial enabled state; it is set here.
    UpdateChooseButton();
}

int CDlgSelectZoneSource::Choice() const { return m_content->isChecked() ? 1 : 0; }

// Any value other than 1 selects the sequence button.
void CDlgSelectZoneSource::SetChoice(int choice) { (choice == 1 ? m_content : m_sequence)->setChecked(true); }

void CDlgSelectZoneSource::UpdateChooseButton()
{
    // The picker of a choice exists once its list dialog is part of the manager.
    const DialogRunners& d = m_app.Dialogs();
    m_choose->setEnabled(Choice() == 0 ? bool(d.pickSequence) : bool(d.pickContent));
}

void CDlgSelectZoneSource::OnChoose()
{
    const DialogRunners& d = m_app.Dialogs();
    if (Choice() == 0) {
        if (!d.pickSequence)
            return;
        if (const auto name = d.pickSequence()) {
            m_strName = *name;
            m_nameLabel->setText(QString::fromStdString(m_strName));
        }
        // A sequence pick leaves the type code, description and duration from any earlier content
        // pick in place.
        return;
    }
    if (!d.pickContent)
        return;
    if (const auto picked = d.pickContent()) {
        m_strName = picked->name;
        m_strTypeCode = picked->typeCode;
        m_strDesc = picked->desc;
        m_nDuration = picked->duration_s;
        m_nameLabel->setText(QString::fromStdString(m_strName));
    }
}
