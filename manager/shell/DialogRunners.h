#pragma once
// The editors, dialogs and wizards that the shell's commands and tabs open but that other parts of the
// manager build. Each part registers how its dialog is run (constructed without a parent, prepared,
// run modally); a command whose dialog is not registered is disabled, never faked. Tests register
// stand-ins that answer as a dialog would.
#include "ContentTypeCode.h"

#include <QSize>

class CListFormView;
class QWidget;

#include <functional>
#include <map>
#include <optional>
#include <string>

// How a modal dialog ended: OK, Cancel, or any other result (which, like OK, makes the caller reload).
enum class DialogResult { Ok, Cancel, Other };

// The content row that a picker returns.
struct PickedContent {
    std::string name;
    std::string typeCode;
    std::string desc;
    int duration_s = 0;
};

// The display-unit dialog's fields as the display-unit list fills them.
struct DispUnitFields {
    std::string name;
    std::string desc;
    std::string ipAddress;
    std::string ftpAddress;
    std::string anCode[3];
    std::string anDesc[3];
};

struct DialogRunners {
    // "Add Content": the chosen type's editor saves the item itself.
    std::function<DialogResult()> addContent;
    // The content editors (ContentTypeCode::EditorOf chooses one for a type code), each for a new item
    // (empty name) or for the stored item of that name, which the runner loads into the editor (clearing
    // its new-content flag) before the editor opens. The type code tells the video editor video ("2")
    // from DVD ("3"); the other editors know their own.
    std::map<ContentEditor, std::function<DialogResult(const std::string& name, const std::string& typeCode)>>
        contentEditors;
    // The sequence dialog, for a new sequence (empty name) or the stored one of that name.
    std::function<DialogResult(const std::string& name, const std::string& desc)> sequence;
    // The screen-area dialog: the chosen width and height after OK, nothing otherwise.
    std::function<std::optional<QSize>()> screenArea;
    // The zone editor: a new layout for a screen of the given size (empty name), or the stored layout
    // of that name, loaded into the editor first.
    std::function<DialogResult(const std::string& name, QSize screen)> layoutEditor;
    // The schedule dialog, for a new schedule (empty name) or the stored one, loaded into it first.
    std::function<DialogResult(const std::string& name, const std::string& desc)> schedule;
    std::function<DialogResult()> scheduleWizard;
    std::function<DialogResult()> adHocWizard;
    std::function<DialogResult()> stopAdHocWizard;
    std::function<DialogResult()> analysisCodeList;
    std::function<DialogResult()> createPowerPoint;
    // The transfer sheet for one schedule.
    std::function<DialogResult(const std::string& scheduleName)> transferSchedule;
    // The sheet that transfers a schedule (the one given, if any) to display units, at once or timed.
    std::function<DialogResult(const std::string& scheduleName)> transferToUnits;
    // The Timer Upload tab, made by the display-unit part for the tab view (null: no such tab).
    std::function<CListFormView*(QWidget* parent)> uploadTab;
    // The display-unit dialog, filled with a unit's fields (its new-content flag cleared).
    std::function<DialogResult(const DispUnitFields& unit)> dispUnit;
    // The pickers of the zone source choice: the sequence list and the content list in picking mode.
    std::function<std::optional<std::string>()> pickSequence;
    std::function<std::optional<PickedContent>()> pickContent;

    bool HasContentEditor(ContentEditor kind) const
    {
        const auto it = contentEditors.find(kind);
        return it != contentEditors.end() && it->second;
    }
};
