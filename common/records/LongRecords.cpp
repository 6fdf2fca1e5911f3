/*
 * Fills a 1500-byte text record from the ad-hoc wizard's fields, turning each style value into 0
 * or 1 and reading the font size as a number.
 */
#include "LongRecords.h"

#include "TextRules.h"

CommandRecord BuildAdHocShowText(const AdHocTextFields& f)
{
    CommandRecord r(CMD_SHOW_TEXT, LongCommandRecordSize);
    r.SetInt(field::PartitionId, f.zone);
    if (f.backgroundPicture.empty())
        r.SetUInt(field::BgColor, ToColorRef(f.backgroundColour));
    r.SetUInt(field::FgColor, ToColorRef(f.textColour));
    r.SetInt(field::OverlayDuration, f.duration_s);
    r.SetInt(field::Delay, f.delay);
    r.SetText(field::BgPic, f.backgroundPicture);
    r.SetText(field::FontName, f.fontName);
    r.SetInt(field::FontBold, f.bold != 0 ? 1 : 0);
    r.SetInt(field::FontUnderline, f.underline != 0 ? 1 : 0);
    r.SetInt(field::FontSize, LeadingDecimal(f.fontSize));
    r.SetInt(field::FontItalic, f.italic != 0 ? 1 : 0);
    r.SetText(field::Text, f.text);
    r.SetInt(field::TextTopPos, f.topPosition);
    r.SetInt(field::TextDirection, f.direction);
    r.SetInt(field::TextBehavior, f.behavior);
    r.SetInt(field::TextScrollPixel, f.scrollSpeed);
    // 1 here, where a schedule's text item writes 0.
    r.SetInt(field::OverlayFlag, 1);
    return r;
}
