#pragma once
// The four pages of the schedule wizard: name, description, daily flag and range; the layout; the
// source of every zone, one tab per zone; the summary.
#include <QWizardPage>

#include <array>
#include <string>
#include <vector>

class CDlgSelectZoneSource;
class CHarbeckApp;
class CThumbnailStatic;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class CWizardSchedule;
struct DateTime;
namespace wizardslot {
struct ZoneSource;
}

// Page 1: edit 1028 (name), edit 1029 (description), check box 1047 "Daily Schedule", pickers 1071
// (start) and 1072 (end), both today at 00:00:01 to begin with.
class CDlgWizSchedule1 : public QWizardPage {
    Q_OBJECT
public:
    explicit CDlgWizSchedule1(CWizardSchedule& sheet);
    // Next: the range (61551, 61596), the name (61482, or not a file name), then the overwrite question.
    bool validatePage() override;

    QLineEdit* m_editName;
    QLineEdit* m_editDesc;
    QCheckBox* m_chkDaily;
    QDateTimeEdit* m_start;
    QDateTimeEdit* m_end;

private:
    CWizardSchedule& m_sheet;
};

// Page 2: button 1005 "..." opens the Layout List as a picker; static 1081 shows the chosen layout,
// beside its picture.
class CDlgWizSchedule2 : public QWizardPage {
    Q_OBJECT
public:
    explicit CDlgWizSchedule2(CWizardSchedule& sheet);
    bool validatePage() override; // 61446 without a layout
    void OnChooseLayout();

    QLabel* m_layoutName;
    CThumbnailStatic* m_thumbnail;
    int m_nZoneCount = 0;

private:
    CWizardSchedule& m_sheet;
};

// Page 3: tab control 1129 with one tab per zone of the layout ("Zone1", "Zone2", ...), each the zone's
// source choice.
class CDlgWizSchedule3 : public QWizardPage {
    Q_OBJECT
public:
    CDlgWizSchedule3(CWizardSchedule& sheet, CHarbeckApp& app);
    void initializePage() override;
    // Next: an item that lasts less than a second is refused, naming it, its zone and its duration.
    bool validatePage() override;
    // What fills each zone of the chosen layout, as chosen on its tab.
    std::vector<wizardslot::ZoneSource> ZoneSources() const;

    QTabWidget* m_tabs;
    CThumbnailStatic* m_thumbnail;
    std::array<CDlgSelectZoneSource*, 12> m_zones{};

private:
    CWizardSchedule& m_sheet;
};

// Page 4 "You will create following schedule": name, layout, range and daily flag as chosen.
class CDlgWizSchedule4 : public QWizardPage {
    Q_OBJECT
public:
    explicit CDlgWizSchedule4(CWizardSchedule& sheet);
    void initializePage() override;

    QLabel* m_name;
    QLabel* m_layout;
    QCheckBox* m_chkDaily;
    QDateTimeEdit* m_start;
    QDateTimeEdit* m_end;
    CThumbnailStatic* m_thumbnail;

private:
    CWizardSchedule& m_sheet;
};
