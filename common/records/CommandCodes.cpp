/*
 * Maps command codes to their record sizes and their log names, and maps a zone item's type-code
 * text to the command it is sent with. RecordSizeOf is the base of the size rules:
 * MinimumRecordSize defers to it for every code but the background one, CommandRecord sizes new
 * records by it, and the receiver checks incoming records against MinimumRecordSize.
 */
#include "CommandCodes.h"

#include <cstdio>

size_t RecordSizeOf(uint32_t code)
{
    // Each size is where the last field the code uses ends in the common layout: video after Mute
    // (1200 + 4 = 1204), image after ImageEffect3 (1216 + 4 = 1220), clock after DigTopPos (1516 +
    // 4 = 1520), TV after TvCountryCode (2084 + 4 = 2088), Flash after FlashSite (2088 + 260 =
    // 2348).
    switch (code) {
    case CMD_PLAY_VIDEO: return 1204;
    case CMD_SHOW_IMAGE: return 1220;
    case CMD_SHOW_TEXT: return 1500;
    case CMD_SHOW_WEB_PAGE: return 1820;
    case CMD_STOP_ZONE: return 880;
    case CMD_SHOW_CLOCK: return 1520;
    case CMD_SHOW_TV: return 2088;
    case CMD_PLAY_FLASH: return 2348;
    case CMD_SHOW_RSS_TEXT: return 1500;
    case CMD_SHOW_RSS_FEED: return 1820;
    case CMD_SCHEDULE_UPLOADED:
    case CMD_END_OVERLAY_TEXT:
    case CMD_UNIT_REGISTER:
    case CMD_UNIT_KNOWN:
    case CMD_UNIT_ADDED:
    case CMD_UNIT_UNREGISTER:
    case CMD_QUEUE_CALL:
    case CMD_QUEUE_NOTIFY:
    case CMD_QUEUE_UPDATE:
    case CMD_QUEUE_CONFIGURE:
    // These end after the 260-byte texts at 620 (620 + 260 = 880), which is where FontName begins.
    case CMD_SET_BACKGROUND: return ShortCommandRecordSize;
    default: return 0;
    }
}

size_t MinimumRecordSize(uint32_t code)
{
    // BgPic is 260 wide at 360, so 360 + 260 = 620 bytes cover it, fewer than the 880 a sender
    // gives this code.
    if (code == CMD_SET_BACKGROUND)
        return 620; // the rectangle and the picture path at 360
    return RecordSizeOf(code);
}

std::optional<uint32_t> CommandForTypeCode(const std::string& typeCode)
{
    if (typeCode == "0")
        return CMD_SHOW_IMAGE;
    if (typeCode == "1")
        return CMD_SHOW_TEXT;
    if (typeCode == "2" || typeCode == "3" || typeCode == "99")
        return CMD_PLAY_VIDEO;
    if (typeCode == "4")
        return CMD_SHOW_CLOCK;
    if (typeCode == "5")
        return CMD_SHOW_WEB_PAGE;
    if (typeCode == "6")
        return CMD_SHOW_TV;
    if (typeCode == "7")
        return CMD_PLAY_FLASH;
    if (typeCode == "8")
        return CMD_SHOW_RSS_FEED;
    if (typeCode == "9")
        return CMD_SHOW_RSS_TEXT;
    return std::nullopt;
}

std::string CommandName(uint32_t code)
{
    switch (code) {
    case CMD_PLAY_VIDEO: return "CMD_PLAY_VIDEO";
    case CMD_SHOW_IMAGE: return "CMD_SHOW_IMAGE";
    case CMD_SHOW_TEXT: return "CMD_SHOW_TEXT";
    case CMD_SHOW_WEB_PAGE: return "CMD_SHOW_WEB_PAGE";
    case CMD_STOP_ZONE: return "CMD_STOP_ZONE";
    case CMD_SHOW_CLOCK: return "CMD_SHOW_CLOCK";
    case CMD_SHOW_TV: return "CMD_SHOW_TV";
    case CMD_PLAY_FLASH: return "CMD_PLAY_FLASH";
    case CMD_SHOW_RSS_TEXT: return "CMD_SHOW_RSS_TEXT";
    case CMD_SHOW_RSS_FEED: return "CMD_SHOW_RSS_FEED";
    case CMD_SCHEDULE_UPLOADED: return "CMD_SCHEDULE_UPLOADED";
    case CMD_END_OVERLAY_TEXT: return "CMD_END_OVERLAY_TEXT";
    case CMD_SET_BACKGROUND: return "CMD_SET_BACKGROUND";
    case CMD_UNIT_REGISTER: return "CMD_UNIT_REGISTER";
    case CMD_UNIT_KNOWN: return "CMD_UNIT_KNOWN";
    case CMD_UNIT_ADDED: return "CMD_UNIT_ADDED";
    case CMD_UNIT_UNREGISTER: return "CMD_UNIT_UNREGISTER";
    case CMD_QUEUE_CALL: return "CMD_QUEUE_CALL";
    case CMD_QUEUE_NOTIFY: return "CMD_QUEUE_NOTIFY";
    case CMD_QUEUE_UPDATE: return "CMD_QUEUE_UPDATE";
    case CMD_QUEUE_CONFIGURE: return "CMD_QUEUE_CONFIGURE";
    default: {
        char buf[16];
        // Uppercase hex, e.g. 0x10099 gives "0x10099"; at most 10 characters plus the NUL, which
        // the 16-byte buffer always holds.
        std::snprintf(buf, sizeof buf, "0x%X", code);
        return buf;
    }
    }
}
