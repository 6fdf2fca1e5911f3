#pragma once
// The editors, dialogs and wizards that the shell's commands and tabs open but that other parts of the
// manager build. Each part registers how its dialog is run (constructed without a parent, prepared,
// run modally); a command whose dialog is not registered is disabled, never faked. Tests register
// stand-ins that answer as a dialog would.
#include <QSize>

#include <functional>
#include <map>
#include <optional>
#include <string>

// How a modal dialog ended: OK, Cancel, or any other result (which, like OK, makes the caller reload).
enum class DialogResult { Ok, Cancel, Other };

// The content editors, by the item kind they edit.
enum class EditorKind {
    Image,        // "0"
    TextMessage,  // "1"
    Video,        // "2"
    Dvd,          // "3", the video editor with the type code "3"
    DigitalClock, // "4"
    WebPage,      // "5"
    TvCapture,    // "6"
    Flash,        // "7", the Flash editor in its Flash form
    RssFeeder,    // "8"
    RssText,      // "9"
    PowerPoint,   // "99", the Flash editor in its Power Point form
    Queue,
    OnlineInfo,
};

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
    // The content editor of a kind, for a new item (empty name) or for the stored item of that name,
    // which the runner loads into the editor (clearing its new-content flag) before the editor opens.
    std::map<EditorKind, std::function<DialogResult(const std::string& name)>> contentEditors;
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
    // The display-unit dialog, filled with a unit's fields (its new-content flag cleared).
    std::function<DialogResult(const DispUnitFields& unit)> dispUnit;
    // The pickers of the zone source choice: the sequence list and the content list in picking mode.
    std::function<std::optional<std::string>()> pickSequence;
    std::function<std::optional<PickedContent>()> pickContent;

    bool HasContentEditor(EditorKind kind) const
    {
        const auto it = contentEditors.find(kind);
        return it != contentEditors.end() && it->second;
    }
};
