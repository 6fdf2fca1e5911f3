#pragma once
// The schedule wizard's rules without widgets or databases: the one time slot it builds from its pages
// (a layout and, per zone, a sequence or a single content item laid end to end over the range) and the
// number of passes its progress bar counts. The rows come in through lookups, so tests drive them alone;
// CDatabaseHelper::ExpandTimeRange lays its passes with the same ExpandPass.
#include "ContentRecord.h"
#include "DateTime.h"
#include "LayoutRecord.h"
#include "ScheduleTimeSlot.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wizardslot {

// The content row of one item: found once per item and zone, then reused by the later passes.
using ContentLookup = std::function<std::optional<ContentRecord>(const std::string& name, const std::string& typeCode)>;
// The stored items of a sequence in their order; none for an unknown sequence.
using SequenceLookup = std::function<std::vector<SequenceItemEntry>(const std::string& sequenceName)>;

// What fills one zone: a sequence by name, or one content item (which the wizard lays out as a
// sequence of one item). An empty name leaves the zone empty.
struct ZoneSource {
    enum class Kind { Sequence, Content };
    Kind kind = Kind::Sequence;
    std::string name;
    // Of a content item: as the content picker returned it.
    std::string typeCode;
    std::string desc;
    int32_t duration_s = 0;
    // Passes follow each other to the end of the range; otherwise the zone gets one pass.
    bool repeat = true;

    static ZoneSource Sequence(std::string sequenceName, bool repeat = true)
    {
        ZoneSource s;
        s.name = std::move(sequenceName);
        s.repeat = repeat;
        return s;
    }
    static ZoneSource Content(std::string contentName, std::string code, int32_t seconds, bool repeat = true)
    {
        ZoneSource s;
        s.kind = Kind::Content;
        s.name = std::move(contentName);
        s.typeCode = std::move(code);
        s.duration_s = seconds;
        s.repeat = repeat;
        return s;
    }
};

struct Inputs {
    DateTime start;
    DateTime end;
    bool daily = false;
    std::string layoutName;
    std::string layoutPicture;
    LayoutZonesForSchedule layout;
    // Zone n is zones[n-1]; only the layout's zones are read.
    std::vector<ZoneSource> zones;
};

struct Outcome {
    std::unique_ptr<ScheduleTimeSlot> slot;
    // The zones (1..12) that stopped at an item whose content row is missing.
    std::vector<int> failedZones;
    bool Ok() const { return failedZones.empty(); }
};

// The first page's check of the range: 61551 "Start Time and End Time not valid" when the start is
// not before the end, 61596 when the two lie on different day numbers of their months (only the day
// numbers are compared, so a range may span months), 0 when the range is valid.
unsigned CheckTimes(const DateTime& start, const DateTime& end);

// The items of a zone source: the sequence's rows, or the content item as a list of one.
std::vector<SequenceItemEntry> ItemsOf(const ZoneSource& source, const SequenceLookup& sequences);

// An item of a zone that cannot be scheduled, as it lasts less than a second (schedulerules::HasPlayTime).
struct ItemWithoutPlayTime {
    int zone = 0;         // 1..
    std::string sequence; // the sequence it stands in; empty for a zone's single content item
    std::string name;
    int32_t duration_s = 0;
    // The refusal that names the item, its zone and sequence, and its duration.
    std::string Message() const;
};

// The first item of the zones (zone n is zones[n-1]; pass only the layout's zones) that lasts less than a
// second; none when every item has play time. The wizard refuses such a zone before anything is built.
std::optional<ItemWithoutPlayTime> FirstItemWithoutPlayTime(const std::vector<ZoneSource>& zones,
                                                            const SequenceLookup& sequences);

// One item of a zone as the wizard makes it from its content row: the six parts of start and end (the
// date members stay zero), the duration as given, the content's settings; a picture with effect 3
// always has the delay 1.
ScheduleEntry MakeItem(const ContentRecord& content, const DateTime& start, const DateTime& end, int32_t duration_s,
                       const std::string& typeCode, const std::string& name);

struct PassResult {
    DateTime last; // the end of the last item placed; the zero date when none was
    int made = 0;
    bool ok = true; // false: the content of item `made` is missing, and the pass stopped there
};

// One pass of `items` from `passStart`: each item starts at the cursor and lasts its duration, cut at
// `rangeEnd`; the next starts one second after. Items whose start is at or past the range end are passed
// over. `content(i, item)` gives the row of item i (nothing: missing); each item made is appended to
// `list` (when given) with the slot key and the zone number.
PassResult ExpandPass(const std::vector<SequenceItemEntry>& items,
                      const std::function<std::optional<ContentRecord>(size_t, const SequenceItemEntry&)>& content,
                      const DateTime& passStart, const DateTime& rangeEnd, const std::string& slotKey, int zone,
                      SortedScheduleEntryArray* list);

// Where a pass of items from `cursor` ends (timed as ExpandPass); the zero date when it places nothing.
DateTime PassEnd(const std::vector<SequenceItemEntry>& items, const DateTime& cursor, const DateTime& rangeEnd);

// The wizard's slot: the range, the daily flag, the layout with its zones, and every zone's items. A
// zone whose content is missing stops there (what it made stays) and is listed as failed; the other
// zones are still filled. `onPass` is called after each pass that succeeded.
Outcome BuildSlot(const Inputs& inputs, const SequenceLookup& sequences, const ContentLookup& content,
                  const std::function<void()>& onPass = {});

// The passes the progress bar counts: for each zone, passes from the start to the end of the range,
// the first timed from its items and each later one as long as the first (the "repeat" choice does not
// enter). A zone whose pass has no length (no items) counts none.
int EstimatePasses(const Inputs& inputs, const SequenceLookup& sequences);

} // namespace wizardslot
