#pragma once
// The Schedule dialog: a schedule's name, description and daily flag; its time slots, each a range with
// a layout; per zone of the shown slot, the content items laid end to end; saving to the schedule's own
// database and the schedule list; and the preview of the marked slot through the player. The rules live
// in ScheduleDialogModel; this window mirrors them into its controls.
#include "ScheduleDialogModel.h"
#include "ZoneItemEditor.h"

#include <QDialog>

#include <memory>

class CThumbnailStatic;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SchedulePreview;
class PlayerLauncher;
class StripedListCtrl;

class CDlgSchedule : public QDialog {
    Q_OBJECT
public:
    // The data source defaults to the databases under the base folder.
    explicit CDlgSchedule(QWidget* parent = nullptr, ScheduleDialogData* data = nullptr);
    ~CDlgSchedule() override;

    // Set by the editing caller before the dialog runs.
    int m_bNewSchedule = 1;
    std::string m_strScheduleName;
    std::string m_strDescription;
    // Hands a loaded schedule's slots to the dialog (which owns them from then on).
    void SetSlots(ScheduleSlotMap slotMap) { m_pendingSlots = std::move(slotMap); }

    // The content picker's sort, handed to it and taken back.
    int m_nPickerSortColumn = 0;
    int m_bPickerSortAscending = 1;

    // The preview used by the Preview button (the player through its launcher by default).
    void SetPreview(SchedulePreview* preview) { m_preview = preview; }

    void Initialise();
    int exec() override;
    ScheduleDialogModel& Model() { return m_model; }

    // ---- Handlers ----
    // Runs the layout picker: 1 after a choice, 2 after a cancel.
    int ChooseLayout();
    void OnAddSlot();
    void OnDeleteSlot();
    void OnEditSlot();
    // Runs the content or sequence picker: 1 after a choice, 2 after a cancel.
    int ChooseItemSource();
    void OnAddItem();
    void OnDeleteItem();
    void OnEditItem();
    // Edits the zone item of a row in the editor of its kind (-1: nothing).
    void EditItem(int row);
    // The item editors by kind (the manager's own by default; tests give fakes).
    void SetItemEditors(ZoneItemEditorFactory editors) { m_editors = std::move(editors); }
    void OnPreview();
    void OnApply();
    void OnOK();
    void OnDeleteKey();
    void OnSelectAll();

    // The slot pickers as date-times; setting them as the operator would (raising the change rule).
    DateTime GetSlotStart() const;
    DateTime GetSlotEnd() const;
    void SetSlotRangeByOperator(const DateTime& start, const DateTime& end);

    StripedListCtrl* SlotList() const { return m_slotList; }
    StripedListCtrl* ItemList() const { return m_itemList; }
    QComboBox* ZoneCombo() const { return m_cboZone; }
    CThumbnailStatic* LayoutPicture() const { return m_layoutPicture; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Save();
    void ShowMessage(unsigned id);
    void ShowSlotRow(int row);
    void RefreshSlotList();
    void RefreshZoneCombo();
    void RefreshItemList();
    void RefreshLayout();
    void UpdateItemIcons();
    void SetPickers(const DateTime& start, const DateTime& end);

    std::unique_ptr<ScheduleDialogData> m_ownData;
    ScheduleDialogModel m_model;
    std::unique_ptr<PlayerLauncher> m_launcher;
    std::unique_ptr<SchedulePreview> m_ownPreview;
    SchedulePreview* m_preview = nullptr;
    ScheduleSlotMap m_pendingSlots;
    ZoneItemEditorFactory m_editors;
    bool m_initialised = false;
    bool m_syncing = false;

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    StripedListCtrl* m_slotList = nullptr;
    QDateTimeEdit* m_pickStart = nullptr;
    QDateTimeEdit* m_pickEnd = nullptr;
    QCheckBox* m_chkDaily = nullptr;
    QLabel* m_layoutName = nullptr;
    QPushButton* m_btnEditSlot = nullptr;
    StripedListCtrl* m_itemList = nullptr;
    QComboBox* m_cboZone = nullptr;
    QRadioButton* m_radioSequence = nullptr;
    QRadioButton* m_radioContent = nullptr;
    QLabel* m_pickedName = nullptr;
    CThumbnailStatic* m_layoutPicture = nullptr;
};
