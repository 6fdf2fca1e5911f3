/*
 * Validates and rebuilds the records the scheduler relays to its player. Check gates a record on
 * its minimum size, the record magic and a NUL inside each named text array. The builders then
 * make a fresh record of a fixed size and copy only named fields from the input, so no other bytes
 * of the incoming record reach the player. Each builder reads fields at the size its matching
 * check proves present: the long size for show-text, the short size for the other two.
 */
#include "RelayRecords.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The size is tested first, so the magic and text reads that follow only touch bytes below `size`,
// given each listed field lies inside that size.
std::optional<std::string> Check(const CommandRecordView& in, size_t size, std::initializer_list<TextField> texts)
{
    if (in.Size() < size)
        return "a record of " + std::to_string(in.Size()) + " bytes where " + std::to_string(size) + " are needed";
    if (in.Magic() != CommandRecordMagic)
        return std::string("a record without the record magic");
    for (const TextField& f : texts) {
        const uint8_t* begin = in.Data() + f.offset;
        // std::find returns the end of the range when no 0 byte is found: a field of width w whose
        // w bytes are all non-zero fails.
        if (std::find(begin, begin + f.width, uint8_t{0}) == begin + f.width)
            return "a text at " + std::to_string(f.offset) + " without its NUL";
    }
    return std::nullopt;
}

void CopyInt(CommandRecord& out, const CommandRecordView& in, IntField f) { out.SetInt(f, in.Int(f)); }

// Carries only the magic, the command and the partition id into a record of the short size; every
// other field stays as the constructor left it.
CommandRecord ShortCopy(uint32_t code, const CommandRecordView& in)
{
    CommandRecord out(code, ShortCommandRecordSize);
    CopyInt(out, in, field::Magic);
    CopyInt(out, in, field::Command);
    CopyInt(out, in, field::PartitionId);
    return out;
}

} // namespace

std::optional<std::string> CheckRelayedShowText(const CommandRecordView& in)
{
    return Check(in, LongCommandRecordSize, {field::BgPic, field::FontName, field::Text});
}

std::optional<std::string> CheckRelayedShortRecord(const CommandRecordView& in)
{
    return Check(in, ShortCommandRecordSize, {});
}

std::optional<std::string> CheckRelayedScheduleUploaded(const CommandRecordView& in)
{
    return Check(in, ShortCommandRecordSize, {field::ScheduleName});
}

// Reads the long size and the same three texts that CheckRelayedShowText proves present and
// NUL-terminated. Fields that are not listed are never copied.
CommandRecord BuildRelayedShowText(const CommandRecordView& in)
{
    CommandRecord out(CMD_SHOW_TEXT, LongCommandRecordSize);
    for (IntField f : {field::Magic,      field::Command,       field::ZoneLeft,        field::ZoneTop,
                       field::ZoneRight,  field::ZoneBottom,    field::PartitionId,     field::BgColor,
                       field::FgColor,    field::AutoCycle,     field::OverlayDuration, field::Delay,
                       field::FontBold,   field::FontUnderline, field::FontSize,        field::FontItalic,
                       field::TextTopPos, field::TextDirection, field::TextBehavior,    field::TextScrollPixel,
                       field::OverlayFlag})
        CopyInt(out, in, f);
    for (TextField f : {field::BgPic, field::Text, field::FontName})
        out.SetText(f, in.Text(f));
    return out;
}

CommandRecord BuildRelayedEndOverlay(const CommandRecordView& in) { return ShortCopy(CMD_END_OVERLAY_TEXT, in); }

CommandRecord BuildRelayedQueueCall(const CommandRecordView& in) { return ShortCopy(CMD_QUEUE_CALL, in); }
