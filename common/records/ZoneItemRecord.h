#pragma once
// Building the record that tells the player what one zone shows. The manager's preview and the
// scheduler both build from the settings of a zone item (named after their schedule columns); they
// differ only where RecordSender says.
#include "ColorText.h"
#include "CommandRecord.h"

#include <cstdint>
#include <optional>
#include <string>

// The settings of a zone item that its record carries. Colours are colours; flags are 0 or not.
struct ZoneItemFields {
    std::string strContentType; // type code "0" .. "9", "99": selects the command
    std::string strWebSite;
    int32_t iScrollType = 0;
    std::string strVideoFile;
    int32_t bMute = 0;
    int32_t bAspectRatio = 0;
    std::string strFgPic;
    std::string strBgPic;
    int32_t bSelectBgPic = 0;
    Rgb strBgColor;
    Rgb strFgColor;
    int32_t iImageEffect = 0;
    int32_t iImageEffect1 = 0;
    int32_t iImageEffect2 = 0;
    int32_t iImageEffect3 = 0;
    int32_t iLang = 0;
    int32_t iDelay = 0;
    int32_t bAutoCycle = 0;
    std::string strText;
    std::string strFontName;
    std::string strFontSize;
    int32_t bFontBold = 0;
    int32_t bFontItalic = 0;
    int32_t bFontUnderLine = 0;
    int32_t iTextTopPos = 0;
    int32_t iTextDirection = 0;
    int32_t iTextBehavior = 0;
    int32_t iTextScrollPixel = 0;
    int32_t iQueX = 0;
    int32_t iQueY = 0;
    int32_t iDigLeftPos = 0;
    int32_t iDigTopPos = 0;
    int32_t bDigClockTime = 0;
    int32_t bDigClockWeek = 0;
    int32_t bDigClockYMD = 0;
    std::string strSelectChannel;
    int32_t iTVCountryCode = 0;
    std::string strDeviceSource;
    std::string strTicketText;
    std::string strCounterText;
    int32_t iVideoInput = 0;
    int32_t iVideoStand = 0;
};

// Where the item is shown: the zone rectangle in layout pixels, its topmost flag and its number.
struct ZoneTarget {
    ZoneRect rect;
    int32_t topMost = 0;
    int32_t partitionId = 0;
};

enum class RecordSender {
    // The manager's schedule preview: an RSS feed record always repeats with a delay of 60, and a clock
    // record carries the item's text.
    Preview,
    // The scheduler: an RSS feed record carries the item's repeat flag and delay; a clock record no text.
    Scheduler,
};

// The record for the item, or nothing when its type code has no command (the empty code included).
std::optional<CommandRecord> BuildZoneItemRecord(const ZoneItemFields& item, const ZoneTarget& zone,
                                                 RecordSender sender);
