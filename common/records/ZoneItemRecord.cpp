/*
 * Turns a schedule's zone item into the command record for the player. The item's type code picks
 * the command, and the record gets that command's size and the target zone. A switch then writes
 * that command's fields from the item. Two helpers cover the background choice and the fields that
 * text and RSS text share. The sender decides a few fields, so a preview and a regular send of one
 * item can differ.
 */
#include "ZoneItemRecord.h"

#include "TextRules.h"

namespace {

// Any nonzero value becomes 1, e.g. -1 or 2 are sent as 1.
int32_t Flag(int32_t v) { return v != 0 ? 1 : 0; }
int32_t Colour(Rgb c) { return static_cast<int32_t>(ToColorRef(c)); }

// The fields that text and RSS text records share.
void SetTextFields(CommandRecord& r, const ZoneItemFields& item)
{
    // Writes both BgPic and BgColor, where SetBackground picks one; OverlayFlag 0 marks a schedule
    // item, while the ad-hoc text record carries 1.
    r.SetInt(field::QueX, item.iQueX);
    r.SetInt(field::Lang, item.iLang);
    r.SetInt(field::BgColor, Colour(item.strBgColor));
    r.SetInt(field::FgColor, Colour(item.strFgColor));
    r.SetInt(field::AutoCycle, Flag(item.bAutoCycle));
    r.SetInt(field::Delay, item.iDelay);
    r.SetText(field::BgPic, item.strBgPic);
    r.SetText(field::FontName, item.strFontName);
    r.SetInt(field::FontBold, Flag(item.bFontBold));
    r.SetInt(field::FontUnderline, Flag(item.bFontUnderLine));
    r.SetInt(field::FontSize, LeadingDecimal(item.strFontSize));
    r.SetInt(field::FontItalic, Flag(item.bFontItalic));
    r.SetInt(field::TextTopPos, item.iTextTopPos);
    r.SetInt(field::TextDirection, item.iTextDirection);
    r.SetInt(field::TextBehavior, item.iTextBehavior);
    r.SetInt(field::TextScrollPixel, item.iTextScrollPixel);
    r.SetInt(field::OverlayFlag, 0);
}

// A background picture when one is chosen, else the background colour.
void SetBackground(CommandRecord& r, const ZoneItemFields& item)
{
    // The field not chosen stays zero, so the record carries either a picture name or a colour,
    // not both.
    if (item.bSelectBgPic != 0)
        r.SetText(field::BgPic, item.strBgPic);
    else
        r.SetInt(field::BgColor, Colour(item.strBgColor));
}

} // namespace

std::optional<CommandRecord> BuildZoneItemRecord(const ZoneItemFields& item, const ZoneTarget& zone,
                                                 RecordSender sender)
{
    const std::optional<uint32_t> code = CommandForTypeCode(item.strContentType);
    // No record is built then, so callers must handle an empty result.
    if (!code)
        return std::nullopt;
    // The size comes from RecordSizeOf, so every field set below must end inside it or
    // SetInt/SetText throws; e.g. the clock's Text (1220 + 260 = 1480) fits its 1520 bytes.
    CommandRecord r(*code);
    r.SetZone(zone.rect, zone.topMost, zone.partitionId);

    // Every code that CommandForTypeCode returns has a case here.
    switch (*code) {
    case CMD_SHOW_IMAGE:
        r.SetInt(field::RecordFlag, 1);
        SetBackground(r, item);
        r.SetInt(field::AutoCycle, Flag(item.bAutoCycle));
        r.SetInt(field::Delay, item.iDelay);
        r.SetText(field::Picture, item.strFgPic);
        r.SetInt(field::ImageEffect, item.iImageEffect);
        r.SetInt(field::ImageEffect1, item.iImageEffect1);
        r.SetInt(field::ImageEffect2, item.iImageEffect2);
        r.SetInt(field::ImageEffect3, item.iImageEffect3);
        break;
    case CMD_SHOW_TEXT:
        SetTextFields(r, item);
        r.SetText(field::Text, item.strText);
        break;
    case CMD_PLAY_VIDEO:
        r.SetInt(field::AutoCycle, Flag(item.bAutoCycle));
        // Type "99" sends the item's web address in the video path; "2" and "3" send its video
        // file.
        r.SetText(field::VideoPath, item.strContentType == "99" ? item.strWebSite : item.strVideoFile);
        r.SetInt(field::AspectRatio, Flag(item.bAspectRatio));
        r.SetInt(field::Mute, Flag(item.bMute));
        break;
    case CMD_SHOW_CLOCK:
        SetBackground(r, item);
        r.SetInt(field::FgColor, Colour(item.strFgColor));
        r.SetText(field::FontName, item.strFontName);
        r.SetInt(field::FontSize, LeadingDecimal(item.strFontSize));
        // Only a preview carries the clock's text.
        if (sender == RecordSender::Preview)
            r.SetText(field::Text, item.strText);
        r.SetInt(field::DigClockWeek, Flag(item.bDigClockWeek));
        r.SetInt(field::DigClockTime, Flag(item.bDigClockTime));
        r.SetInt(field::DigClockYMD, Flag(item.bDigClockYMD));
        r.SetInt(field::DigLeftPos, item.iDigLeftPos);
        r.SetInt(field::DigTopPos, item.iDigTopPos);
        break;
    case CMD_SHOW_WEB_PAGE:
        r.SetInt(field::AutoCycle, Flag(item.bAutoCycle));
        r.SetInt(field::Delay, item.iDelay);
        r.SetText(field::WebSite, item.strWebSite);
        r.SetInt(field::ScrollType, item.iScrollType);
        break;
    case CMD_SHOW_TV:
        r.SetInt(field::VideoInput, item.iVideoInput);
        r.SetInt(field::VideoStand, item.iVideoStand);
        r.SetInt(field::AutoCycle, Flag(item.bAutoCycle));
        r.SetInt(field::AspectRatio, Flag(item.bAspectRatio));
        r.SetInt(field::Mute, Flag(item.bMute));
        r.SetText(field::DeviceSource, item.strDeviceSource);
        r.SetInt(field::Channel, LeadingDecimal(item.strSelectChannel));
        r.SetInt(field::TvCountryCode, item.iTVCountryCode);
        break;
    case CMD_PLAY_FLASH:
        // The type code as a number, e.g. "7" gives 7.
        r.SetInt(field::FlashKind, LeadingDecimal(item.strContentType));
        r.SetInt(field::BgColor, Colour(item.strBgColor));
        r.SetInt(field::AspectRatio, Flag(item.bAspectRatio));
        r.SetText(field::FlashSite, item.strWebSite);
        break;
    case CMD_SHOW_RSS_FEED:
        r.SetInt(field::BgColor, Colour(item.strBgColor));
        r.SetInt(field::FgColor, Colour(item.strFgColor));
        if (sender == RecordSender::Preview) {
            // A preview forces cycling with a delay of 60, whatever the item says.
            r.SetInt(field::AutoCycle, 1);
            r.SetInt(field::Delay, 60);
        } else {
            r.SetInt(field::AutoCycle, Flag(item.bAutoCycle));
            r.SetInt(field::Delay, item.iDelay);
        }
        r.SetText(field::FontName, item.strFontName);
        r.SetInt(field::FontSize, LeadingDecimal(item.strFontSize));
        // The header HTML comes from strVideoFile and is written at 932.
        r.SetText(field::FeedHeader, item.strVideoFile);
        r.SetInt(field::ImageEffect, item.iImageEffect);
        r.SetText(field::WebSite, item.strWebSite);
        r.SetInt(field::ScrollType, item.iScrollType);
        break;
    case CMD_SHOW_RSS_TEXT:
        SetTextFields(r, item);
        // RSS text puts its title prefix at 100, its ticket text at 932 and the feed address at
        // 1220, all inside its 1500 bytes.
        r.SetText(field::CounterText, item.strCounterText);
        r.SetText(field::TicketText, item.strTicketText);
        r.SetInt(field::ImageEffect, item.iImageEffect);
        r.SetInt(field::RssTextMode, item.iQueY);
        r.SetText(field::RssTextFeed, item.strWebSite);
        break;
    }
    return r;
}
