/*
 * Builds the system configuration dialog for the list view colours, the folder, the TV country
 * code and the display units' FTP settings. The caller sets the public fields, exec copies them
 * into the controls, and accept copies the controls back before closing, so a cancelled dialog
 * leaves the fields as they were. The three colours are not copied back but are read from the
 * pickers through Back1, Back2 and TextColour. The stored password is never put into its field.
 * The two browse buttons run replaceable chooser functions, which are set here to a folder dialog
 * and a certificate file dialog.
 */
#include "CDlgSystemConfig.h"

#include "CDialogHelper.h"
#include "CFolderDialog.h"
#include "ColorPickerButton.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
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

    auto* ftpBox = new QGroupBox(QStringLiteral("Display Units (FTP)"), this);
    auto* ftpForm = new QFormLayout(ftpBox);
    m_ftpUser = new QLineEdit(ftpBox);
    m_ftpPassword = new QLineEdit(ftpBox);
    m_ftpPassword->setEchoMode(QLineEdit::Password);
    m_plainFtp = new QCheckBox(QStringLiteral("Allow plain FTP (no encryption)"), ftpBox);
    m_plainWarning = new QLabel(QStringLiteral("Warning: without TLS the password and the schedules cross the "
                                               "network readable by anyone on it. Allow this only for display "
                                               "units whose FTP server cannot offer FTPS."),
                                ftpBox);
    m_plainWarning->setWordWrap(true);
    // A dialog's layout sizes a wrapped label by one line of it; the label asks for all its lines.
    m_plainWarning->installEventFilter(this);
    m_plainWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The row is made without a parent; addRow takes it into the form layout.
    auto* certificateRow = new QHBoxLayout;
    m_certificates = new QLineEdit(ftpBox);
    m_certificates->setPlaceholderText(QStringLiteral("the system's certificates"));
    m_certificates->setToolTip(
        QStringLiteral("A PEM file with the certificate authority of the display units, or their own (self-signed) "
                       "certificates. A unit's certificate must name its IP address."));
    m_browseCertificates = new QPushButton(ftpBox);
    certificateRow->addWidget(m_certificates);
    certificateRow->addWidget(m_browseCertificates);
    ftpForm->addRow(QStringLiteral("User Name"), m_ftpUser);
    ftpForm->addRow(QStringLiteral("Password"), m_ftpPassword);
    ftpForm->addRow(QStringLiteral("Trusted Certificates"), certificateRow);
    // Rows without a label span the form's whole width, so the check box and the wrapped warning
    // use both columns.
    ftpForm->addRow(m_plainFtp);
    ftpForm->addRow(m_plainWarning);

    auto* buttons = new QDialogButtonBox(this);
    // Buttons added with the accept and reject roles still raise accepted and rejected, and as
    // plain push buttons they can take the icons set below.
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &CDlgSystemConfig::OnBrowse);
    connect(m_browseCertificates, &QPushButton::clicked, this, &CDlgSystemConfig::OnBrowseCertificates);

    CDialogHelper helper;
    helper.SetupIconButton(m_browse, 146, 16);
    helper.SetupIconButton(m_browseCertificates, 146, 16);
    // A value set outside 1 to 9999 is clamped, so a stored code of 0 shows as 1 and is saved back
    // as 1.
    m_country->setRange(1, 9999);
    helper.SetupIconButton(ok, 147, 16);
    helper.SetupIconButton(cancel, 155, 16);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colours);
    layout->addWidget(folderBox);
    layout->addWidget(tvBox);
    layout->addWidget(ftpBox);
    layout->addWidget(buttons);

    // When DoModal reports false the chooser gives no value, which leaves the folder field as it
    // is.
    m_chooser = [](QWidget* owner, const std::string& start) -> std::optional<std::string> {
        std::string chosen;
        if (!CFolderDialog(&chosen, start).DoModal(owner))
            return std::nullopt;
        return chosen;
    };
    m_certificateChooser = [](QWidget* owner, const std::string& start) -> std::optional<std::string> {
        const QString chosen =
            QFileDialog::getOpenFileName(owner, QStringLiteral("Trusted Certificates"), QString::fromStdString(start),
                                         QStringLiteral("Certificates (*.pem *.crt *.cer);;All files (*)"));
        // The file dialog returns an empty name when it is cancelled.
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.toStdString();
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
    m_ftpUser->setText(QString::fromStdString(m_transfer.user));
    // The field starts empty on every opening; the placeholder "unchanged" shows that a password
    // is stored and will be kept unless one is typed.
    m_ftpPassword->clear();
    m_ftpPassword->setPlaceholderText(m_transfer.password.empty() ? QString() : QStringLiteral("unchanged"));
    m_plainFtp->setChecked(m_transfer.allowPlainFtp);
    m_certificates->setText(QString::fromStdString(m_transfer.caFile));
    return QDialog::exec();
}

void CDlgSystemConfig::accept()
{
    // This runs before QDialog::accept, so the fields are current when exec returns.
    m_strFolder = m_folder->text().toStdString();
    m_nTVCountryCode = m_country->value();
    m_transfer.user = m_ftpUser->text().toStdString();
    // An empty field keeps the stored password; a typed one replaces it.
    if (!m_ftpPassword->text().isEmpty())
        m_transfer.password = m_ftpPassword->text().toStdString();
    // The field is cleared after reading so the typed password does not stay in the control.
    m_ftpPassword->clear();
    m_transfer.allowPlainFtp = m_plainFtp->isChecked();
    m_transfer.caFile = m_certificates->text().toStdString();
    QDialog::accept();
}

bool CDlgSystemConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plainWarning && event->type() == QEvent::Resize) {
        // heightForWidth gives the height of all wrapped lines at the label's current width; a
        // label that wraps to three lines gets three lines' height as its minimum.
        const int needed = m_plainWarning->heightForWidth(m_plainWarning->width());
        // Only a changed height is set, so a resize that keeps the line count requests no new
        // layout.
        if (needed > 0 && m_plainWarning->minimumHeight() != needed)
            m_plainWarning->setMinimumHeight(needed);
    }
    return QDialog::eventFilter(watched, event);
}

// These give whatever the pickers show, after OK or Cancel alike; exec resets the pickers from the
// initial colours on each opening.
QColor CDlgSystemConfig::Back1() const { return m_picker1->Color(); }
QColor CDlgSystemConfig::Back2() const { return m_picker2->Color(); }
QColor CDlgSystemConfig::TextColour() const { return m_pickerText->Color(); }

void CDlgSystemConfig::OnBrowse()
{
    // With no chooser set the button does nothing. The chooser starts from the field's current
    // text, and an empty optional leaves the field unchanged.
    if (!m_chooser)
        return;
    if (const auto chosen = m_chooser(this, m_folder->text().toStdString()))
        m_folder->setText(QString::fromStdString(*chosen));
}

void CDlgSystemConfig::OnBrowseCertificates()
{
    if (!m_certificateChooser)
        return;
    if (const auto chosen = m_certificateChooser(this, m_certificates->text().toStdString()))
        m_certificates->setText(QString::fromStdString(*chosen));
}
