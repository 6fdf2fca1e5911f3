#pragma once
// One zone item of a schedule as the scheduler holds it: its time window, its zone and a copy of the
// content settings its record carries. Media paths are already rewritten below the scheduler's Data
// folder when the item is read.
#include "DateTime.h"
#include "ZoneItemRecord.h"

#include <string>
#include <vector>

struct ContentItem {
    std::string slotKey; // the key of its time slot
    DateTime start;      // iStartYear .. iStartSecond, as stored (an every-day schedule takes today's date)
    DateTime end;        // iEndYear .. iEndSecond
    int32_t zone = 0;    // iParitionID
    std::string strContentName;
    std::string strTypeCode; // the second type-code column
    std::string strTypeName;
    int32_t iDuration = 0;
    int32_t bSelectBgColor = 0;
    ZoneItemFields fields; // what the item's record carries; fields.strContentType selects the command

    // Read, kept and never sent: the analog clock and queue settings.
    int32_t iRoundStyle = 0;
    int32_t iHandStyle = 0;
    int32_t iNumberalStyle = 0;
    std::string strNumberalFont;
    Rgb strNumberalColor;
    int32_t bShowSecHand = 0;
    int32_t iSecHandStyle = 0;
    Rgb strHoursHandColor;
    Rgb strMintuesHandColor;
    Rgb strSecondsHandColor;
    Rgb strPreColor;
    Rgb strCurrColor;
    int32_t iLineSpace = 0;
    int32_t iNoLine = 0;
    int32_t bShowIcon = 0;
};

using ContentItemArray = std::vector<ContentItem>;

// A colour column: red from characters 1-3, green from 4-6, blue from 7-9, each the decimal value of
// its leading digits and taken modulo 256. A part the text does not reach reads as 0.
Rgb ParseColorText(const std::string& text);
