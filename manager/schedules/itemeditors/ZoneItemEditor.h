#pragma once
// Editing one zone item of the Schedule dialog: the editor of the item's kind is chosen by its content
// type code, receives the item's times, duration and the settings of its kind, runs modally, and gives
// them back after OK. The table of kinds, the exchange of values and the time check live here, apart from
// the widgets, so that they are tested with fake editors.
#include "DateTime.h"
#include "ScheduleEntry.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

class ScheduleTimeSlot;

// The editors of zone items, one per content kind.
enum class ZoneItemEditorKind { Text, Image, Video, Clock, WebPage, TvCapture, Flash, RssFeeder, RssText };

// One line of the dispatch table.
struct ZoneItemDispatch {
    ZoneItemEditorKind kind;
    int templateId;       // the editor's dialog template (its form)
    std::string typeCode; // what the editor's type code becomes ("" keeps its own)
    int powerPoint = 0;   // the Flash editor in presentation mode
};

// The editor for a type code, tested in the table's order; none for a code without an editor.
std::optional<ZoneItemDispatch> DispatchZoneItem(const std::string& typeCode);

// What an item editor receives and gives back: the common frame and the settings of its kind.
struct ZoneItemEditorValues {
    int newContent = 1; // 0 for the editors that preview at once
    std::string name;   // the content name, carried unchanged where the kind keeps it
    std::string typeCode;
    int times[12] = {}; // start year, month, day, minute, hour, second; then the same for the end
    int duration = 0;   // seconds
    // The background choice: for Text, Clock and RSS Text 0 colour, 1 picture; for Image the index
    // 0 picture, 1 colour (-1 none).
    int bgChoice = -1;
    int powerPoint = 0;
    // The item's settings; only the members of the editor's kind are loaded, the others stay default.
    ScheduleEntry item;

    DateTime Start() const;
    void SetStart(const DateTime& t);
    void SetEnd(const DateTime& t);
};

// Fills the values from the entry for the editor of the type code.
void LoadZoneItemEditor(const std::string& typeCode, const ScheduleEntry& entry, ZoneItemEditorValues& values);
// After OK: the start and duration go back, the end follows as start + duration, and the settings of the
// kind are stored; every other member of the entry keeps its value.
void StoreZoneItemEditor(const std::string& typeCode, const ZoneItemEditorValues& values, ScheduleEntry& entry);

// An item editor: runs modally over the values and returns true after OK (the values then hold the edit).
class ZoneItemEditor {
public:
    virtual ~ZoneItemEditor() = default;
    virtual bool Run(ZoneItemEditorValues& values) = 0;
};

// Makes the editors by kind; a kind without a maker opens nothing.
class ZoneItemEditorFactory {
public:
    using Maker = std::function<std::unique_ptr<ZoneItemEditor>(const ZoneItemDispatch&)>;
    void Register(ZoneItemEditorKind kind, Maker maker) { m_makers[kind] = std::move(maker); }
    bool Has(ZoneItemEditorKind kind) const { return m_makers.count(kind) != 0; }
    std::unique_ptr<ZoneItemEditor> Create(const ZoneItemDispatch& dispatch) const;

private:
    std::map<ZoneItemEditorKind, Maker> m_makers;
};

// The string-table messages of the time check.
inline constexpr unsigned kIdsEditOverlap = 61597;     // "Input time overlap existing schedule!"
inline constexpr unsigned kIdsEditTimeInvalid = 61598; // "Input Time invalid!"

// The check of an edited range: 61598 when it starts before the slot or ends after it, 61597 when it
// does not lie at least one second apart from every other item of the zone, else 0. The slot's limits are
// the later of the two starts and the earlier of the two ends of the slot pickers and the stored slot,
// so no item leaves its slot even when the pickers were moved after the slot was shown. The edited item
// itself is the entry whose start equals the old start or whose end equals the old end.
unsigned CheckEditedRange(const DateTime& newStart, const DateTime& newEnd, const ScheduleTimeSlot& slot,
                          const DateTime& oldStart, const DateTime& oldEnd, const std::string& zoneId,
                          const DateTime& pickerStart, const DateTime& pickerEnd);

// A Text item's text is stored in at most 255 bytes, cut at a character boundary; true when it was cut.
inline constexpr size_t kItemTextBytes = 255;
bool CutItemText(std::string& text);
