/*
 * Builds the schedule wizard's time slot from a layout and one source per zone, and counts the
 * passes its progress bar shows. ItemsOf turns a zone source into items; ExpandPass lays one pass
 * of them end to end, with MakeItem making each entry. BuildSlot repeats passes per zone until the
 * range ends, looking each item's content row up only once per zone. EstimatePasses times only the
 * first pass with PassEnd and takes every later one as equally long. FirstItemWithoutPlayTime is
 * the check the wizard runs before building.
 */
#include "WizardSlot.h"

#include "ScheduleRules.h"
#include "TextRules.h"

namespace wizardslot {

unsigned CheckTimes(const DateTime& start, const DateTime& end)
{
    // Equal times fail as well, and this test comes first, so an inverted range on different days
    // still reports 61551.
    if (start >= end)
        return 61551;
    if (start.day != end.day)
        return 61596;
    return 0;
}

std::vector<SequenceItemEntry> ItemsOf(const ZoneSource& source, const SequenceLookup& sequences)
{
    if (source.name.empty())
        return {};
    if (source.kind == ZoneSource::Kind::Content)
        return {{source.name, source.desc, source.typeCode, source.duration_s}};
    // A sequence zone with no lookup gives no items, so BuildSlot skips it rather than failing it.
    return sequences ? sequences(source.name) : std::vector<SequenceItemEntry>{};
}

std::string ItemWithoutPlayTime::Message() const
{
    std::string place = "zone " + std::to_string(zone);
    if (!sequence.empty())
        place += ", sequence \"" + PrintableText(sequence) + "\"";
    return schedulerules::NoPlayTimeMessage(name, duration_s, place);
}

std::optional<ItemWithoutPlayTime> FirstItemWithoutPlayTime(const std::vector<ZoneSource>& zones,
                                                            const SequenceLookup& sequences)
{
    for (size_t z = 0; z < zones.size(); ++z) {
        const ZoneSource& source = zones[z];
        for (const SequenceItemEntry& item : ItemsOf(source, sequences)) {
            if (schedulerules::HasPlayTime(item.duration_s))
                continue;
            ItemWithoutPlayTime found;
            found.zone = static_cast<int>(z) + 1;
            if (source.kind == ZoneSource::Kind::Sequence)
                found.sequence = source.name;
            found.name = item.contentName;
            found.duration_s = item.duration_s;
            return found;
        }
    }
    return std::nullopt;
}

ScheduleEntry MakeItem(const ContentRecord& content, const DateTime& start, const DateTime& end, int32_t duration_s,
                       const std::string& typeCode, const std::string& name)
{
    ScheduleEntry e;
    e.SetStart(start);
    e.SetEnd(end);
    e.strContentType = typeCode;
    e.strContentName = name;
    e.iDuration = duration_s;
    e.CopyContent(content);
    // This is checked after CopyContent so that it sees the copied effect; a type "0" item with
    // effect 3 ends with delay 1 whatever the content row held.
    if (e.strContentType == "0" && e.iImageEffect == 3)
        e.iDelay = 1;
    return e;
}

PassResult ExpandPass(const std::vector<SequenceItemEntry>& items,
                      const std::function<std::optional<ContentRecord>(size_t, const SequenceItemEntry&)>& content,
                      const DateTime& passStart, const DateTime& rangeEnd, const std::string& slotKey, int zone,
                      SortedScheduleEntryArray* list)
{
    PassResult result;
    DateTime cursor = passStart;
    for (size_t i = 0; i < items.size(); ++i) {
        // Once the cursor reaches the range end it no longer moves, so every later item is skipped
        // as well and result.last keeps the last placed end.
        if (cursor >= rangeEnd)
            continue;
        const SequenceItemEntry& item = items[i];
        const DateTime end = schedulerules::ItemEnd(cursor, item.duration_s, rangeEnd);
        // This is set before the lookup, so a pass that fails still reports where the missing item
        // would have ended.
        result.last = end;
        const std::optional<ContentRecord> row = content(i, item);
        if (!row) {
            result.ok = false;
            return result;
        }
        ScheduleEntry e = MakeItem(*row, cursor, end, item.duration_s, item.typeCode, item.contentName);
        if (list) {
            e.strKey = slotKey;
            e.iParitionID = zone;
            list->Add(e);
        }
        ++result.made;
        cursor = schedulerules::NextItemStart(end);
    }
    return result;
}

DateTime PassEnd(const std::vector<SequenceItemEntry>& items, const DateTime& cursor, const DateTime& rangeEnd)
{
    DateTime at = cursor;
    // This stays the default zero date when no item starts before the range end; EstimatePasses
    // relies on that to see an empty pass.
    DateTime last;
    for (const SequenceItemEntry& item : items) {
        if (at >= rangeEnd)
            continue;
        last = schedulerules::ItemEnd(at, item.duration_s, rangeEnd);
        at = schedulerules::NextItemStart(last);
    }
    return last;
}

Outcome BuildSlot(const Inputs& inputs, const SequenceLookup& sequences, const ContentLookup& content,
                  const std::function<void()>& onPass)
{
    Outcome outcome;
    outcome.slot = std::make_unique<ScheduleTimeSlot>();
    ScheduleTimeSlot& slot = *outcome.slot;
    slot.SetRange(inputs.start, inputs.end);
    slot.bEveryday = inputs.daily ? 1 : 0;
    slot.strLayoutName = inputs.layoutName;
    slot.strLayoutPicture = inputs.layoutPicture;
    slot.iNoOfParition = inputs.layout.iNoOfParition;
    for (int z = 1; z <= ScheduleTimeSlot::kZoneCount; ++z) {
        const LayoutZoneEdges& edges = inputs.layout.zones[static_cast<size_t>(z - 1)];
        slot.SetZoneRect(z, {edges.left, edges.top, edges.right, edges.bottom});
        slot.bTopMost[static_cast<size_t>(z - 1)] = inputs.layout.bTopMost[static_cast<size_t>(z - 1)];
    }
    // The key is taken once, after the range is set, and is stamped on every item placed in any
    // zone.
    const std::string key = slot.Key();
    // A zone count above twelve is capped, and the loop also stops at the number of sources given,
    // so zones without a source stay empty.
    const int zoneCount = std::min<int>(slot.iNoOfParition, ScheduleTimeSlot::kZoneCount);

    for (int z = 1; z <= zoneCount && static_cast<size_t>(z) <= inputs.zones.size(); ++z) {
        const ZoneSource& source = inputs.zones[static_cast<size_t>(z - 1)];
        const std::vector<SequenceItemEntry> items = ItemsOf(source, sequences);
        if (items.empty())
            continue;
        // The rows of the first pass serve every later one.
        std::vector<std::optional<ContentRecord>> rows(items.size());
        std::vector<bool> looked(items.size(), false);
        // `looked` tells "not yet asked" apart from a lookup that returned nothing, so a missing
        // row is not looked up again in later passes.
        auto row = [&](size_t i, const SequenceItemEntry& item) {
            if (!looked[i]) {
                rows[i] = content ? content(item.contentName, item.typeCode) : std::nullopt;
                looked[i] = true;
            }
            return rows[i];
        };
        SortedScheduleEntryArray& list = slot.zoneItems[static_cast<size_t>(z - 1)];
        DateTime cursor = inputs.start;
        while (cursor < inputs.end) {
            const PassResult pass = ExpandPass(items, row, cursor, inputs.end, key, z, &list);
            if (!pass.ok) {
                outcome.failedZones.push_back(z);
                break;
            }
            if (onPass)
                onPass();
            // Example: with repeat on, a pass whose last item ends at 10:00:20 starts the next at
            // 10:00:21; with repeat off the zone keeps only its first pass.
            const DateTime next = schedulerules::NextItemStart(pass.last);
            // A pass that placed nothing, or one that would not move on, ends the zone.
            if (!source.repeat || pass.made == 0 || next <= cursor)
                break;
            cursor = next;
        }
    }
    return outcome;
}

int EstimatePasses(const Inputs& inputs, const SequenceLookup& sequences)
{
    int passes = 0;
    const int zoneCount = std::min<int>(inputs.layout.iNoOfParition, ScheduleTimeSlot::kZoneCount);
    for (int z = 1; z <= zoneCount && static_cast<size_t>(z) <= inputs.zones.size(); ++z) {
        const std::vector<SequenceItemEntry> items = ItemsOf(inputs.zones[static_cast<size_t>(z - 1)], sequences);
        DateTime cursor = inputs.start;
        // A value of -1 marks that the first pass has not been timed yet; only that pass is timed
        // item by item, and later passes reuse its length even where a real pass would be cut at
        // the range end.
        int64_t length_s = -1;
        while (cursor < inputs.end) {
            DateTime passEnd;
            if (length_s < 0) {
                passEnd = PassEnd(items, cursor, inputs.end);
                // An empty sequence's pass ends at the zero date: it has no length, and the zone no passes.
                if (passEnd < cursor)
                    break;
                length_s = cursor.SecondsTo(passEnd);
            } else {
                passEnd = cursor.AddSeconds(length_s);
            }
            ++passes;
            // Example: a first pass from 09:00:00 to 09:00:59 gives length_s 59; the next pass
            // starts at 09:01:00 and is taken to end at 09:01:59.
            cursor = schedulerules::NextItemStart(passEnd);
        }
    }
    return passes;
}

} // namespace wizardslot
