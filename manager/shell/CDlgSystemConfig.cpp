#include "CDlgSystemConfig.h"

#include "CDialogHelper.h"
#include "CFolderDialog.h"
#include "ColorPickerButton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CDlgSystemConfig::CDlgSystemConfig(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("System Configuration"));
    setObjectName(QStringLiteral("CDlgSystemConfig"));

    auto* colours = new QGroupBox(QStringLiteral("List View"), this);
    auto* colourForm = new QFormLayout(colours);
    m_picker1 = new ColorPickerButton(colours);
    m_picker2 = new ColorPickerButton(colours);
    m_pickerText = new ColorPickerButton(colours);
    colourForm->addRow(QStringLiteral("Background Color 1"), m_picker1);
    colourForm->addRow(QStringLiteral("Background Color 2"), m_picker2);
    colourForm->addRow(QStringLiteral("Text Color"), m_pickerText);

    auto* folderBox = new QGroupBox(QStringLiteral("Quillot Folder"), this);
    auto* folderRow = new QHBoxLayout(folderBox);
    m_folder = new QLineEdit(folderBox);
    m_folder->setMinimumWidth(280);
    m_browse = new QPushButton(folderBox);
    folderRow->addWidget(m_folder);
    folderRow->addWidget(m_browse);

    auto* tvBox = new QGroupBox(QStringLiteral("TV"), this);
    auto* tvForm = new QFormLayout(tvBox);
    m_country = new QSpinBox(tvBox);
    tvForm->addRow(QStringLiteral("Country Code"), m_country);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &CDlgSystemConfig::OnBrowse);

    CDialogHelper helper;
    helper.SetupIconButton(m_browse, 146, 16);
    m_country->setRange(1, 9999);
    helper.SetupIconButton(ok, 147, 16);
    helper.SetupIconButton(cancel, 155, 16);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colours);
    layout->addWidget(folderBox);
    layout->addWidget(tvBox);
    layout->addWidget(buttons);

    m_chooser = [](QWidget* owner, const std::string& start) -> std::optional<std::string> {
        std::string chosen;
        if (!CFolderDialog(&chosen, start).DoModal(owner))
            return std::nullopt;
        return chosen;
    };
}

int CDlgSystemConfig::exec()
{
    // The fields go into the controls when the dialog opens.
    m_country->setValue(m_nTVCountryCode);
    m_pickerText->SetColor(m_clrInitText);
    m_picker1->SetColor(m_clrInitBack1);
    m_picker2->SetColor(m_clrInitBack2);
    m_folder->setText(QString::fromStdString(m_strFolder));
    return QDialog::exec();
}

void CDlgSystemConfig::accept()
{
    m_strFolder = m_folder->text().toStdString();
    m_nTVCountryCode = m_country->value();
    QDialog::accept();
}

QColor CDlgSystemConfig::Back1() const { return m_picker1->Color(); }
QColor CDlgSystemConfig::Back2() const { return m_picker2->Color(); }
QColor CDlgSystemConfig::TextColour() const { return m_pickerText->Color(); }

void CDlgSystemConfig::OnBrowse()
{
    if (!m_chooser)
        return;
    if (const auto chosen = m_chooser(this, m_folder->text().toStdString()))
        m_folder->setText(QString::fromStdString(*chosen));
}
