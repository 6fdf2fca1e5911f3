/*
 * Maps a zone item's content type code to its editor kind and moves the item's fields between a
 * ScheduleEntry and the editor's values. LoadZoneItemEditor fills the values: the times and
 * duration always, then the type code, the presentation flag, the kind's settings, the name and
 * the background choice. StoreZoneItemEditor writes them back the same way. CopyKindSettings
 * serves both directions, so exactly the members an editor receives are the ones it returns. The
 * factory turns a dispatch line into an editor, and CheckEditedRange decides whether an edited
 * range may replace the stored item.
 */
#include "ZoneItemEditor.h"

#include "ScheduleRules.h"
#include "ScheduleTimeSlot.h"
#include "TextRules.h"

namespace {

// The settings each kind edits, copied in the exchange order (the same members go in and come back).
void CopyKindSettings(const std::string& code, const ScheduleEntry& from, ScheduleEntry& to)
{
    // Each branch copies only that code's members. A code with no branch copies nothing, so `to`
    // keeps its own values.
    if (code == "1") {
        to.iLang = from.iLang;
        to.iTextDirection = from.iTextDirection;
        to.strText = from.strText;
        to.strFgColor = from.strFgColor;
        to.strBgColor = from.strBgColor;
        to.strBgPic = from.strBgPic;
        to.iTextBehavior = from.iTextBehavior;
        to.iTextScrollPixel = from.iTextScrollPixel;
        to.iQueX = from.iQueX;
        to.iTextTopPos = from.iTextTopPos;
        to.bAutoCycle = from.bAutoCycle;
        to.bFontBold = from.bFontBold;
        to.bFontItalic = from.bFontItalic;
        to.bFontUnderLine = from.bFontUnderLine;
        to.iDelay = from.iDelay;
        to.strFontName = from.strFontName;
        to.strFontSize = from.strFontSize;
    } else if (code == "0") {
        to.strFgPic = from.strFgPic;
        to.strBgPic = from.strBgPic;
        to.iImageEffect = from.iImageEffect;
        to.iImageEffect1 = from.iImageEffect1;
        to.iImageEffect2 = from.iImageEffect2;
        to.iImageEffect3 = from.iImageEffect3;
        to.strBgColor = from.strBgColor;
        to.iDelay = from.iDelay; // the CheckerBoard's delay list shows it
    } else if (code == "2" || code == "3") {
        to.strVideoFile = from.strVideoFile;
        to.bAutoCycle = from.bAutoCycle;
        to.bMute = from.bMute;
        to.bAspectRatio = from.bAspectRatio;
    } else if (code == "4") {
        to.bDigClockYMD = from.bDigClockYMD;
        to.bDigClockTime = from.bDigClockTime;
        to.bDigClockWeek = from.bDigClockWeek;
        to.strFontName = from.strFontName;
        to.strFontSize = from.strFontSize;
        to.strBgColor = from.strBgColor;
        to.strFgColor = from.strFgColor;
        to.strBgPic = from.strBgPic;
        to.iDigLeftPos = from.iDigLeftPos;
        to.iDigTopPos = from.iDigTopPos;
    } else if (code == "5") {
        to.strWebSite = from.strWebSite;
        to.iScrollType = from.iScrollType;
        to.iDelay = from.iDelay;
        to.bAutoCycle = from.bAutoCycle;
    } else if (code == "6") {
        to.strDeviceSource = from.strDeviceSource;
        to.strSelectChannel = from.strSelectChannel;
        to.strContentName = from.strContentName;
        to.bMute = from.bMute;
        to.bAspectRatio = from.bAspectRatio;
        to.iVideoInput = from.iVideoInput;
        to.iVideoStand = from.iVideoStand;
    } else if (code == "7" || code == "99") {
        to.strWebSite = from.strWebSite;
        to.bAspectRatio = from.bAspectRatio;
        to.strBgColor = from.strBgColor;
        to.strContentName = from.strContentName;
    } else if (code == "8") {
        to.strWebSite = from.strWebSite;
        to.iScrollType = from.iScrollType;
        to.iDelay = from.iDelay;
        to.bAutoCycle = from.bAutoCycle;
        to.iImageEffect = from.iImageEffect;
        to.strVideoFile = from.strVideoFile;
        to.strFontName = from.strFontName;
        to.strFontSize = from.strFontSize;
        to.strFgColor = from.strFgColor;
        to.strBgColor = from.strBgColor;
    } else if (code == "9") {
        to.strWebSite = from.strWebSite;
        to.iImageEffect = from.iImageEffect;
        to.iQueY = from.iQueY;
        to.strTicketText = from.strTicketText;
        to.strCounterText = from.strCounterText;
        to.iLang = from.iLang;
        to.iTextDirection = from.iTextDirection;
        to.strFgColor = from.strFgColor;
        to.strBgColor = from.strBgColor;
        to.strBgPic = from.strBgPic;
        to.iTextBehavior = from.iTextBehavior;
        to.iTextScrollPixel = from.iTextScrollPixel;
        to.iQueX = from.iQueX;
        to.iTextTopPos = from.iTextTopPos;
        to.iDelay = from.iDelay;
        to.bAutoCycle = from.bAutoCycle;
        to.bFontBold = from.bFontBold;
        to.bFontItalic = from.bFontItalic;
        to.bFontUnderLine = from.bFontUnderLine;
        to.strFontName = from.strFontName;
        to.strFontSize = from.strFontSize;
    }
}

// These codes treat background choice 0 as colour; Image ("0") uses the opposite numbering.
bool ChoiceIsColourFirst(const std::string& code) { return code == "1" || code == "4" || code == "9"; }

} // namespace

// An unknown code returns nullopt, and EditZoneItem then opens no editor.
std::optional<ZoneItemDispatch> DispatchZoneItem(const std::string& code)
{
    using K = ZoneItemEditorKind;
    if (code == "1")
        return ZoneItemDispatch{K::Text, 254, "", 0};
    if (code == "0")
        return ZoneItemDispatch{K::Image, 262, "", 0};
    // The code itself is passed on, so the video editor can tell a video ("2") from a DVD ("3").
    if (code == "2" || code == "3")
        return ZoneItemDispatch{K::Video, 256, code, 0};
    if (code == "4")
        return ZoneItemDispatch{K::Clock, 288, "", 0};
    if (code == "5")
        return ZoneItemDispatch{K::WebPage, 258, "", 0};
    if (code == "6")
        return ZoneItemDispatch{K::TvCapture, 365, "6", 0};
    // For example, "99" gives Flash, type code "99" and powerPoint 1, while "7" gives Flash, "7"
    // and 0.
    if (code == "7" || code == "99")
        return ZoneItemDispatch{K::Flash, 369, code, code == "99" ? 1 : 0};
    if (code == "8")
        return ZoneItemDispatch{K::RssFeeder, 390, "8", 0};
    if (code == "9")
        return ZoneItemDispatch{K::RssText, 394, "9", 0};
    return std::nullopt;
}

DateTime ZoneItemEditorValues::Start() const
{
    // The array stores the minute before the hour, so times[4] is read as the hour and times[3] as
    // the minute.
    return DateTime::FromParts(times[0], times[1], times[2], times[4], times[3], times[5]);
}

void ZoneItemEditorValues::SetStart(const DateTime& t)
{
    // A start of 14:05:30 sets times[3] = 5, times[4] = 14 and times[5] = 30.
    times[0] = t.year;
    times[1] = t.month;
    times[2] = t.day;
    times[3] = t.minute;
    times[4] = t.hour;
    times[5] = t.second;
}

void ZoneItemEditorValues::SetEnd(const DateTime& t)
{
    times[6] = t.year;
    times[7] = t.month;
    times[8] = t.day;
    times[9] = t.minute;
    times[10] = t.hour;
    times[11] = t.second;
}

void LoadZoneItemEditor(const std::string& code, const ScheduleEntry& entry, ZoneItemEditorValues& values)
{
    const std::optional<ZoneItemDispatch> dispatch = DispatchZoneItem(code);
    // The times and duration are loaded even for a code without an editor.
    values.SetStart(entry.StartFromParts());
    values.SetEnd(entry.EndFromParts());
    values.duration = entry.iDuration;
    if (!dispatch)
        return;
    // An empty dispatch type code leaves values.typeCode as it was.
    if (!dispatch->typeCode.empty())
        values.typeCode = dispatch->typeCode;
    values.powerPoint = dispatch->powerPoint;
    // The editors that show their preview at once are told the item is a stored one.
    values.newContent = (code == "1" || code == "0" || code == "9") ? values.newContent : 0;
    CopyKindSettings(code, entry, values.item);
    if (code == "8")
        values.name = entry.strContentName;
    if (code == "6" || code == "7" || code == "99")
        values.name = entry.strContentName;
    // For Text, Clock and RSS Text a stored colour flag gives choice 0 and a clear flag gives 1.
    // For Image the flag gives 1 and its absence 0. Other codes keep -1.
    if (ChoiceIsColourFirst(code))
        values.bgChoice = entry.bSelectBgColor ? 0 : 1;
    else if (code == "0")
        values.bgChoice = entry.bSelectBgColor ? 1 : 0;
}

void StoreZoneItemEditor(const std::string& code, const ZoneItemEditorValues& values, ScheduleEntry& entry)
{
    const DateTime start = values.Start();
    entry.iDuration = values.duration;
    // Any end the values carry is ignored: a start of 10:00:00 with duration 90 stores an end of
    // 10:01:30.
    entry.SetRange(start, start.AddSeconds(values.duration));
    CopyKindSettings(code, values.item, entry);
    if (ChoiceIsColourFirst(code)) {
        // Choice 0 stores colour 1 and picture 0, choice 1 stores colour 0 and picture 1, and -1
        // clears both.
        entry.bSelectBgColor = values.bgChoice == 0 ? 1 : 0;
        entry.bSelectBgPic = values.bgChoice == 1 ? 1 : 0;
    } else if (code == "0") {
        // For Image, choice 1 stores colour 1 and picture 0, and choice 0 stores colour 0 and
        // picture 1.
        entry.bSelectBgColor = values.bgChoice;
        entry.bSelectBgPic = values.bgChoice == 0 ? 1 : 0;
    }
}

std::unique_ptr<ZoneItemEditor> ZoneItemEditorFactory::Create(const ZoneItemDispatch& dispatch) const
{
    // A kind with no registered maker gives nullptr, and EditZoneItem then returns without opening
    // anything.
    const auto it = m_makers.find(dispatch.kind);
    return it == m_makers.end() ? nullptr : it->second(dispatch);
}

unsigned CheckEditedRange(const DateTime& newStart, const DateTime& newEnd, const ScheduleTimeSlot& slot,
                          const DateTime& oldStart, const DateTime& oldEnd, const std::string& zoneId,
                          const DateTime& pickerStart, const DateTime& pickerEnd)
{
    // With a slot of 08:00 to 18:00 and pickers at 09:00 to 17:00, the limits become 09:00 to
    // 17:00, so a new start of 08:30 returns 61598.
    const DateTime slotStart = std::max(pickerStart, slot.StartFromParts());
    const DateTime slotEnd = std::min(pickerEnd, slot.EndFromParts());
    if (newStart < slotStart || newEnd > slotEnd)
        return kIdsEditTimeInvalid;
    const SortedScheduleEntryArray* list = slot.ZoneList(zoneId);
    // A zone with no list has no other items, so any range inside the limits passes.
    if (!list)
        return 0;
    for (const ScheduleEntry& other : *list) {
        const DateTime start = other.StartFromParts();
        const DateTime end = other.EndFromParts();
        // Any item sharing the old start or the old end is skipped as the edited one.
        if (start == oldStart || end == oldEnd)
            continue; // the edited item itself
        if (!schedulerules::RangesApart(start, end, newStart, newEnd))
            return kIdsEditOverlap;
    }
    return 0;
}

bool CutItemText(std::string& text)
{
    // Text of 255 bytes or fewer is left unchanged.
    if (text.size() <= kItemTextBytes)
        return false;
    text = CutAtCharBoundary(text, kItemTextBytes);
    return true;
}
