#pragma once
// The Digital Clock editor ("4"): date, time and weekday over a background colour or picture, in a
// chosen font, size and colour, at a position in percent of the zone. The preview is the clock page the
// player shows, written to temp.htm in the base folder and shown scaled down in a web view.
#include "CDlgContentBase.h"
#include "ContentRecords.h"
#include "EditorControls.h"

class CInternetView;
class ColorPickerButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDlgDigitalClock : public CDlgContentBase {
    Q_OBJECT
public:
    explicit CDlgDigitalClock(QWidget* parent = nullptr);
    ~CDlgDigitalClock() override;

    int m_iLeftPos = 0;
    int m_iTopPos = 0;
    std::string m_strPicture;
    int m_bShowDate = 1;
    int m_bShowTime = 1;
    int m_bShowWeekday = 1;
    int m_nBgMode = 0; // 0 colour, 1 picture
    std::string m_strFontName = "Arial";
    std::string m_strFontSize = "72";
    std::string m_strPagePath;

    void SetItem(const ClockContent& item);
    ClockContent Item() const;

    void Initialise();
    int exec() override;
    void done(int result) override;

    void OnPreview();
    void OnOkButton();
    void OnApply();
    void OnBrowse();
    void OnColorChoice();
    void OnPictureChoice();

    CInternetView* PreviewView() const { return m_view; }
    int PageWrites() const { return m_pageWrites; }

private:
    void UpdateData(bool save);
    bool WritePage();
    bool SaveContent();

    editorcontrols::NameFields m_names;
    editorcontrols::BackgroundGroup m_bg;
    editorcontrols::ClockGroups m_clock;
    QSpinBox* m_spinDuration = nullptr;
    CInternetView* m_view = nullptr;
    bool m_initialised = false;
    int m_pageWrites = 0;
};
