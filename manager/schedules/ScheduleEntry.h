#pragma once
// One zone item of a schedule: a full copy of one content item's settings with the item's own start,
// end and duration, its zone and the key of its time slot. Members are named after their scheduledtl
// columns. Entries are values: zone lists hold copies, and are ordered by the end time alone.
#include "ColorText.h"
#include "DateTime.h"
#include "SortedArray.h"
#include "ZoneItemRecord.h"

#include <cstdint>
#include <string>

struct ContentRecord;

class ScheduleEntry {
public:
    ScheduleEntry();
    ScheduleEntry(const ScheduleEntry&) = default;
    ScheduleEntry& operator=(const ScheduleEntry&) = default;
    virtual ~ScheduleEntry() = default;
    ScheduleEntry& Assign(const ScheduleEntry& other) { return *this = other; }

    // Entries compare by dtEndTime only: equal ends are equal entries, an earlier end is less.
    bool operator==(const ScheduleEntry& other) const { return dtEndTime == other.dtEndTime; }
    bool operator<(const ScheduleEntry& other) const { return dtEndTime < other.dtEndTime; }
    // Every member equal (what a copy gives).
    bool IsIdentical(const ScheduleEntry& other) const;

    // The start and end as the six parts give them (the wizard leaves the date members at zero).
    DateTime StartFromParts() const;
    DateTime EndFromParts() const;
    void SetStart(const DateTime& t);
    void SetEnd(const DateTime& t);
    // Sets the six parts and the date member of each end.
    void SetRange(const DateTime& start, const DateTime& end);
    // Copies the settings of a content row (not its name, description or duration).
    void CopyContent(const ContentRecord& content);

    int32_t bPreviewItem = 0;
    std::string strKey;
    int32_t iStartYear = 0, iStartMonth = 0, iStartDay = 0, iStartHour = 0, iStartMin = 0, iStartSecond = 0;
    int32_t iEndYear = 0, iEndMonth = 0, iEndDay = 0, iEndHour = 0, iEndMin = 0, iEndSecond = 0;
    DateTime dtStartTime;
    DateTime dtEndTime;
    int32_t iParitionID = 0;
    std::string strContentType;
    std::string strContentName;
    std::string strContentDesc;
    std::string strWebSite;
    int32_t iScrollType = 0;
    std::string strVideoFile;
    int32_t bMute = 0;
    int32_t bAspectRatio = 0;
    std::string strTypeCode;
    std::string strTypeName;
    std::string strFgPic;
    std::string strBgPic;
    int32_t bSelectBgColor = 0;
    int32_t bSelectBgPic = 0;
    Rgb strBgColor;
    Rgb strFgColor;
    int32_t iImageEffect = 0, iImageEffect1 = 0, iImageEffect2 = 0, iImageEffect3 = 0;
    int32_t iLang = 0;
    int32_t iDelay = 0;
    int32_t iDuration = 0; // seconds
    int32_t bAutoCycle = 0;
    std::string strText;
    std::string strFontName;
    std::string strFontSize;
    int32_t bFontBold = 0, bFontItalic = 0, bFontUnderLine = 0;
    int32_t iTextTopPos = 0, iTextDirection = 0, iTextBehavior = 0, iTextScrollPixel = 0;
    int32_t iQueX = 0;
    int32_t iRoundStyle = 0, iHandStyle = 0, iNumberalStyle = 0;
    std::string strNumberalFont;
    Rgb strNumberalColor;
    int32_t bShowSecHand = 0;
    int32_t iSecHandStyle = 0;
    Rgb strHoursHandColor, strMintuesHandColor, strSecondsHandColor;
    int32_t iDigLeftPos = 0, iDigTopPos = 0;
    int32_t bDigClockTime = 0, bDigClockWeek = 0, bDigClockYMD = 0;
    std::string strSelectChannel;
    int32_t iTVCountryCode = 0;
    std::string strDeviceSource;
    Rgb strPreColor{0, 255, 0};  // green
    Rgb strCurrColor{255, 0, 0}; // red
    std::string strTicketText, strCounterText;
    int32_t iLineSpace = 0, iNoLine = 0;
    int32_t iQueY = 0;
    int32_t bShowIcon = 0;
    int32_t iVideoInput = 0, iVideoStand = 0;
    // Cells the model may attach to an item; carried by copies.
    SortedTimeCellArray timeCells;
};

using SortedScheduleEntryArray = SortedArray<ScheduleEntry>;

// The settings of an entry that its command record carries.
ZoneItemFields ZoneItemFieldsOf(const ScheduleEntry& entry);
