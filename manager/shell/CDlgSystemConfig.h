#pragma once
// "System Configuration": the three list colours, the scheduler's folder, the TV country code and how
// the manager logs on to the display units' FTP servers (user name, password, plain FTP, trusted
// certificates). The password never goes into a control: its field stays empty ("unchanged" while one
// is stored), and only a typed password replaces the stored one.
#include "UnitTransferSettings.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class ColorPickerButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDlgSystemConfig : public QDialog {
    Q_OBJECT
public:
    // Chooses a folder starting from the given one; nothing when cancelled.
    using FolderChooser = std::function<std::optional<std::string>(QWidget* parent, const std::string& start)>;
    // Chooses a file starting from the given one; nothing when cancelled.
    using FileChooser = FolderChooser;

    explicit CDlgSystemConfig(QWidget* parent = nullptr);

    // Before the dialog runs: the values it shows (the fields are moved into the controls when it opens).
    QColor m_clrInitBack1{128, 128, 255};
    QColor m_clrInitBack2{128, 70, 255};
    QColor m_clrInitText{255, 255, 255};
    std::string m_strFolder;
    int m_nTVCountryCode = 0;
    // The display units' FTP settings; after OK, with the typed password when one was typed.
    UnitTransferSettings m_transfer;

    // After OK: the pickers' colours, the folder and the country code.
    QColor Back1() const;
    QColor Back2() const;
    QColor TextColour() const;

    // The folder picker behind the browse button (CFolderDialog unless replaced).
    void SetFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    // The file picker behind the trusted certificates' browse button.
    void SetCertificateChooser(FileChooser chooser) { m_certificateChooser = std::move(chooser); }

    ColorPickerButton* Picker1() const { return m_picker1; }
    ColorPickerButton* Picker2() const { return m_picker2; }
    ColorPickerButton* PickerText() const { return m_pickerText; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QSpinBox* CountrySpin() const { return m_country; }
    QPushButton* BrowseButton() const { return m_browse; }
    QLineEdit* FtpUserEdit() const { return m_ftpUser; }
    QLineEdit* FtpPasswordEdit() const { return m_ftpPassword; }
    QCheckBox* PlainFtpCheck() const { return m_plainFtp; }
    QLabel* PlainFtpWarning() const { return m_plainWarning; }
    QLineEdit* CertificatesEdit() const { return m_certificates; }
    QPushButton* CertificatesButton() const { return m_browseCertificates; }

    int exec() override;
    void accept() override;

protected:
    // The warning's wrapped lines keep the height they need at the width the dialog gives them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnBrowse();
    void OnBrowseCertificates();

    ColorPickerButton* m_picker1;
    ColorPickerButton* m_picker2;
    ColorPickerButton* m_pickerText;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QSpinBox* m_country;
    QLineEdit* m_ftpUser;
    QLineEdit* m_ftpPassword;
    QCheckBox* m_plainFtp;
    QLabel* m_plainWarning;
    QLineEdit* m_certificates;
    QPushButton* m_browseCertificates;
    FolderChooser m_chooser;
    FileChooser m_certificateChooser;
};
