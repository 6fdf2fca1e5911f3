#pragma once
// The ad-hoc message wizard: page 1 formats the message and previews it, page 2 chooses the zone and
// the display units, page 3 lists them; Finish sends the text as an overlay to every chosen unit,
// uploading the background picture to each unit first.
#include "CDlgConnectFailures.h"
#include "LongRecords.h"
#include "UnitRoad.h"
#include "UnitTransferSettings.h"
#include "UnitRows.h"
#include "UnitWizardSheet.h"

#include <string>
#include <vector>

class CInternetView;
class ColorPickerButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class UnitSelectionPage;
class UnitSummaryPage;

class CDlgWizAdHoc1 : public QWidget {
    Q_OBJECT
public:
    explicit CDlgWizAdHoc1(const std::string& baseFolder, QWidget* parent = nullptr);

    // The 49 sizes of the size list: 8 to 12, the even sizes 14 to 98, then 99.
    static std::vector<std::string> FontSizes();

    // The message as the record carries it (the zone is set by the sheet).
    AdHocTextFields Fields() const;
    std::string PicturePath() const;
    bool ColorMode() const;
    void OnPreview();
    void OnBrowse();
    const std::string& PreviewFile() const { return m_previewFile; }
    CInternetView* PreviewView() const { return m_view; }

    QLineEdit* m_editText;
    QRadioButton* m_radioColor;
    QRadioButton* m_radioPicture;
    ColorPickerButton* m_bgPicker;
    QLabel* m_picturePath;
    QPushButton* m_btnBrowse;
    ColorPickerButton* m_fgPicker;
    QComboBox* m_cboFont;
    QComboBox* m_cboSize;
    QPushButton* m_btnBold;
    QPushButton* m_btnItalic;
    QPushButton* m_btnUnderline;
    QComboBox* m_cboBehavior;
    QComboBox* m_cboDirection;
    QSpinBox* m_spinTop;
    QSpinBox* m_spinSpeed;
    QSpinBox* m_spinDuration;
    QSpinBox* m_spinDelay;

private:
    std::string m_previewFile;
    CInternetView* m_view = nullptr;
};

class CWizardAdHoc : public UnitWizardSheet, public ConnectFailureSource {
    Q_OBJECT
public:
    CWizardAdHoc(const std::string& baseFolder, const std::vector<UnitListItem>& units, UnitNetWorker& worker,
                 UnitRoad road, QWidget* parent = nullptr);

    // How the units' FTP servers are reached (the manager's FTP settings unless set).
    UnitTransferSettings m_logOn;

    CDlgWizAdHoc1* Page1() const { return m_page1; }
    UnitSelectionPage* Page2() const { return m_page2; }
    UnitSummaryPage* Page3() const { return m_page3; }
    int m_nZone = 0;
    std::string m_strPicturePath;

    // The record every chosen unit receives.
    CommandRecord BuildRecord() const;
    std::vector<ConnectFailure> AdHocFailures() const override { return m_failures; }

protected:
    bool OnNext(int index) override;
    void OnFinish() override;
    void OnSetActive(int index) override;

private:
    void RunTransfer(const std::string& address, bool lastUnit);

    std::vector<ConnectFailure> m_failures;
    CDlgWizAdHoc1* m_page1;
    UnitSelectionPage* m_page2;
    UnitSummaryPage* m_page3;
    UnitNetWorker& m_worker;
    UnitRoad m_road;
};
