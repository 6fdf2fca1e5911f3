#pragma once
// What every zone-item editor window shares: the item's start picker (1071, editable) and end picker
// (1072, shown disabled), the Time group with the duration, and the adapter that runs an editor window
// as a ZoneItemEditor.
#include "ZoneItemEditor.h"

#include <QDialog>

class QDateTimeEdit;
class QGroupBox;
class QSpinBox;
class QWidget;

class ItemTimePickers {
public:
    explicit ItemTimePickers(QWidget* parent);
    QDateTimeEdit* Start() const { return m_start; }
    QDateTimeEdit* End() const { return m_end; }
    // The pickers show the item's start and end.
    void Show(const ZoneItemEditorValues& values);
    // The start picker's six parts into the values.
    void ReadStart(ZoneItemEditorValues& values) const;

private:
    QDateTimeEdit* m_start = nullptr;
    QDateTimeEdit* m_end = nullptr;
};

// The "Time" group of an editor: Start Time and End Time (the pickers) and the duration edit with its
// label, one under the other. The end picker follows the start and a duration spin as they change.
QGroupBox* ItemTimeGroup(QWidget* parent, const ItemTimePickers& times, QWidget* duration,
                         const char* durationLabel = "Duration");

// What every item editor window is on top of its window base `Dialog`: the values it edits, its time
// pickers, and an exec() that builds the window from the values first.
template <class Dialog>
class ItemEditorDialog : public Dialog {
public:
    explicit ItemEditorDialog(QWidget* parent = nullptr) : Dialog(parent), m_times(this) {}

    void SetValues(const ZoneItemEditorValues& values) { m_values = values; }
    ZoneItemEditorValues Values() const { return m_values; }
    // Builds the window's controls from the values (once).
    virtual void Initialise() = 0;
    int exec() override
    {
        Initialise();
        return Dialog::exec();
    }

protected:
    ZoneItemEditorValues m_values;
    ItemTimePickers m_times;
};

// Runs an editor window of class `Dialog` (with SetValues, Values and exec) as a zone-item editor.
template <typename Dialog>
class DialogZoneItemEditor : public ZoneItemEditor {
public:
    explicit DialogZoneItemEditor(const ZoneItemDispatch& dispatch) : m_dispatch(dispatch) {}
    bool Run(ZoneItemEditorValues& values) override
    {
        Dialog dialog;
        dialog.SetValues(values);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        values = dialog.Values();
        return true;
    }

private:
    ZoneItemDispatch m_dispatch;
};
