#pragma once
// "System Configuration": the three list colours, the scheduler's folder and the TV country code.
#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class ColorPickerButton;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CDlgSystemConfig : public QDialog {
    Q_OBJECT
public:
    // Chooses a folder starting from the given one; nothing when cancelled.
    using FolderChooser = std::function<std::optional<std::string>(QWidget* parent, const std::string& start)>;

    explicit CDlgSystemConfig(QWidget* parent = nullptr);

    // Before the dialog runs: the values it shows (the fields are moved into the controls when it opens).
    QColor m_clrInitBack1{128, 128, 255};
    QColor m_clrInitBack2{128, 70, 255};
    QColor m_clrInitText{255, 255, 255};
    std::string m_strFolder;
    int m_nTVCountryCode = 0;

    // After OK: the pickers' colours, the folder and the country code.
    QColor Back1() const;
    QColor Back2() const;
    QColor TextColour() const;

    // The folder picker behind the browse button (CFolderDialog unless replaced).
    void SetFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

    ColorPickerButton* Picker1() const { return m_picker1; }
    ColorPickerButton* Picker2() const { return m_picker2; }
    ColorPickerButton* PickerText() const { return m_pickerText; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QSpinBox* CountrySpin() const { return m_country; }
    QPushButton* BrowseButton() const { return m_browse; }

    int exec() override;
    void accept() override;

private:
    void OnBrowse();

    ColorPickerButton* m_picker1;
    ColorPickerButton* m_picker2;
    ColorPickerButton* m_pickerText;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QSpinBox* m_country;
    FolderChooser m_chooser;
};
