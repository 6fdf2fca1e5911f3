/*
 * Gives a schedule item its value behaviour: a full member-by-member comparison beside the
 * end-only ordering, conversion between the six date parts and the two date members, copying a
 * content row's settings in, and extracting what a player command record carries. The parts and
 * the date members are separate state that only SetRange brings into line, and zone lists sort by
 * dtEndTime.
 */
#include "ScheduleEntry.h"

#include "ContentRecord.h"

#include <tuple>

namespace {

// Ties references to every member except timeCells into one tuple, in four groups joined by
// tuple_cat. Comparing two such tuples compares members pairwise in this order, so a member left
// out here is ignored by IsIdentical.
auto Members(const ScheduleEntry& e)
{
    auto times = std::tie(e.bPreviewItem, e.strKey, e.iStartYear, e.iStartMonth, e.iStartDay, e.iStartHour, e.iStartMin,
                          e.iStartSecond, e.iEndYear, e.iEndMonth, e.iEndDay, e.iEndHour, e.iEndMin, e.iEndSecond,
                          e.dtStartTime, e.dtEndTime, e.iParitionID);
    auto texts = std::tie(e.strContentType, e.strContentName, e.strContentDesc, e.strWebSite, e.strVideoFile,
                          e.strTypeCode, e.strTypeName, e.strFgPic, e.strBgPic, e.strText, e.strFontName, e.strFontSize,
                          e.strNumberalFont, e.strSelectChannel, e.strDeviceSource, e.strTicketText, e.strCounterText);
    auto numbers =
        std::tie(e.iScrollType, e.bMute, e.bAspectRatio, e.bSelectBgColor, e.bSelectBgPic, e.iImageEffect,
                 e.iImageEffect1, e.iImageEffect2, e.iImageEffect3, e.iLang, e.iDelay, e.iDuration, e.bAutoCycle,
                 e.bFontBold, e.bFontItalic, e.bFontUnderLine, e.iTextTopPos, e.iTextDirection, e.iTextBehavior,
                 e.iTextScrollPixel, e.iQueX, e.iRoundStyle, e.iHandStyle, e.iNumberalStyle, e.bShowSecHand,
                 e.iSecHandStyle, e.iDigLeftPos, e.iDigTopPos, e.bDigClockTime, e.bDigClockWeek, e.bDigClockYMD,
                 e.iTVCountryCode, e.iLineSpace, e.iNoLine, e.iQueY, e.bShowIcon, e.iVideoInput, e.iVideoStand);
    auto colours = std::tie(e.strBgColor, e.strFgColor, e.strNumberalColor, e.strHoursHandColor, e.strMintuesHandColor,
                            e.strSecondsHandColor, e.strPreColor, e.strCurrColor);
    return std::tuple_cat(times, texts, numbers, colours);
}

// Arrays match when sizes and thresholds match and each index holds the same first, second and
// date; the comparison is by position.
bool SameCells(const SortedTimeCellArray& a, const SortedTimeCellArray& b)
{
    if (a.GetSize() != b.GetSize() || a.threshold != b.threshold)
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a[i].first != b[i].first || a[i].second != b[i].second || a[i].date != b[i].date)
            return false;
    return true;
}

} // namespace

// Every entry starts with the cell threshold at 64, which SameCells compares too.
ScheduleEntry::ScheduleEntry() { timeCells.threshold = 64; }

// Unlike operator==, which sees dtEndTime alone, this needs every tied member and the cells to
// match: two items ending together are equal in a zone list yet not identical here.
bool ScheduleEntry::IsIdentical(const ScheduleEntry& other) const
{
    return Members(*this) == Members(other) && SameCells(timeCells, other.timeCells);
}

// Rebuilt from the parts on each call, so it can differ from dtStartTime when the parts were set
// by SetStart alone.
DateTime ScheduleEntry::StartFromParts() const
{
    return DateTime::FromParts(iStartYear, iStartMonth, iStartDay, iStartHour, iStartMin, iStartSecond);
}

DateTime ScheduleEntry::EndFromParts() const
{
    return DateTime::FromParts(iEndYear, iEndMonth, iEndDay, iEndHour, iEndMin, iEndSecond);
}

// Writes only the six parts; dtStartTime keeps its old value, as dtEndTime, the sort key, does in
// SetEnd.
void ScheduleEntry::SetStart(const DateTime& t)
{
    iStartYear = t.year;
    iStartMonth = t.month;
    iStartDay = t.day;
    iStartHour = t.hour;
    iStartMin = t.minute;
    iStartSecond = t.second;
}

void ScheduleEntry::SetEnd(const DateTime& t)
{
    iEndYear = t.year;
    iEndMonth = t.month;
    iEndDay = t.day;
    iEndHour = t.hour;
    iEndMin = t.minute;
    iEndSecond = t.second;
}

// Sets the parts first and then derives both date members from them, so the two agree; dtEndTime,
// the sort key, may change here.
void ScheduleEntry::SetRange(const DateTime& start, const DateTime& end)
{
    SetStart(start);
    SetEnd(end);
    dtStartTime = StartFromParts();
    dtEndTime = EndFromParts();
}

// Leaves the item's own state alone: preview mark, slot key, times, zone, content type, name,
// description, duration and cells are untouched. The device source comes from the record's
// lower-case strdevicesource.
void ScheduleEntry::CopyContent(const ContentRecord& c)
{
    strWebSite = c.strWebSite;
    iScrollType = c.iScrollType;
    strVideoFile = c.strVideoFile;
    bMute = c.bMute;
    bAspectRatio = c.bAspectRatio;
    strTypeCode = c.strTypeCode;
    strTypeName = c.strTypeName;
    strFgPic = c.strFgPic;
    strBgPic = c.strBgPic;
    bSelectBgColor = c.bSelectBgColor;
    bSelectBgPic = c.bSelectBgPic;
    strBgColor = c.strBgColor;
    strFgColor = c.strFgColor;
    iImageEffect = c.iImageEffect;
    iImageEffect1 = c.iImageEffect1;
    iImageEffect2 = c.iImageEffect2;
    iImageEffect3 = c.iImageEffect3;
    iLang = c.iLang;
    iDelay = c.iDelay;
    bAutoCycle = c.bAutoCycle;
    strText = c.strText;
    strFontName = c.strFontName;
    strFontSize = c.strFontSize;
    bFontBold = c.bFontBold;
    bFontItalic = c.bFontItalic;
    bFontUnderLine = c.bFontUnderLine;
    iTextBehavior = c.iTextBehavior;
    iTextDirection = c.iTextDirection;
    iTextTopPos = c.iTextTopPos;
    iQueX = c.iQueX;
    iTextScrollPixel = c.iTextScrollPixel;
    iRoundStyle = c.iRoundStyle;
    iHandStyle = c.iHandStyle;
    iNumberalStyle = c.iNumberalStyle;
    strNumberalFont = c.strNumberalFont;
    strNumberalColor = c.strNumberalColor;
    bShowSecHand = c.bShowSecHand;
    iSecHandStyle = c.iSecHandStyle;
    strHoursHandColor = c.strHoursHandColor;
    strMintuesHandColor = c.strMintuesHandColor;
    strSecondsHandColor = c.strSecondsHandColor;
    iDigLeftPos = c.iDigLeftPos;
    iDigTopPos = c.iDigTopPos;
    bDigClockTime = c.bDigClockTime;
    bDigClockWeek = c.bDigClockWeek;
    bDigClockYMD = c.bDigClockYMD;
    strSelectChannel = c.strSelectChannel;
    iTVCountryCode = c.iTVCountryCode;
    strDeviceSource = c.strdevicesource;
    strPreColor = c.strPreColor;
    strCurrColor = c.strCurrColor;
    strCounterText = c.strCounterText;
    strTicketText = c.strTicketText;
    iQueY = c.iQueY;
    iLineSpace = c.iLineSpace;
    iNoLine = c.iNoLine;
    bShowIcon = c.bShowIcon;
    iVideoInput = c.iVideoInput;
    iVideoStand = c.iVideoStand;
}

// Copies the content type and the display settings one by one; names, times, duration, zone and
// preview mark stay behind, the zone's place going in separately, as the preview's ZoneTarget
// shows.
ZoneItemFields ZoneItemFieldsOf(const ScheduleEntry& e)
{
    ZoneItemFields f;
    f.strContentType = e.strContentType;
    f.strWebSite = e.strWebSite;
    f.iScrollType = e.iScrollType;
    f.strVideoFile = e.strVideoFile;
    f.bMute = e.bMute;
    f.bAspectRatio = e.bAspectRatio;
    f.strFgPic = e.strFgPic;
    f.strBgPic = e.strBgPic;
    f.bSelectBgPic = e.bSelectBgPic;
    f.strBgColor = e.strBgColor;
    f.strFgColor = e.strFgColor;
    f.iImageEffect = e.iImageEffect;
    f.iImageEffect1 = e.iImageEffect1;
    f.iImageEffect2 = e.iImageEffect2;
    f.iImageEffect3 = e.iImageEffect3;
    f.iLang = e.iLang;
    f.iDelay = e.iDelay;
    f.bAutoCycle = e.bAutoCycle;
    f.strText = e.strText;
    f.strFontName = e.strFontName;
    f.strFontSize = e.strFontSize;
    f.bFontBold = e.bFontBold;
    f.bFontItalic = e.bFontItalic;
    f.bFontUnderLine = e.bFontUnderLine;
    f.iTextTopPos = e.iTextTopPos;
    f.iTextDirection = e.iTextDirection;
    f.iTextBehavior = e.iTextBehavior;
    f.iTextScrollPixel = e.iTextScrollPixel;
    f.iQueX = e.iQueX;
    f.iQueY = e.iQueY;
    f.iDigLeftPos = e.iDigLeftPos;
    f.iDigTopPos = e.iDigTopPos;
    f.bDigClockTime = e.bDigClockTime;
    f.bDigClockWeek = e.bDigClockWeek;
    f.bDigClockYMD = e.bDigClockYMD;
    f.strSelectChannel = e.strSelectChannel;
    f.iTVCountryCode = e.iTVCountryCode;
    f.strDeviceSource = e.strDeviceSource;
    f.strTicketText = e.strTicketText;
    f.strCounterText = e.strCounterText;
    f.iVideoInput = e.iVideoInput;
    f.iVideoStand = e.iVideoStand;
    return f;
}
