/*
 * Holds the editors' rules that need no widget: suffix tests, save checks and value mappings. It
 * also builds the HTML writers for the clock and RSS pages. Each save check returns a Refusal that
 * names the first failing input, by string-table id or by fixed text, and an empty one when all
 * pass. The RSS functions make a fresh writer from the item for each call. The page or text
 * functions feed it a fetched document and report failure as false.
 */
#include "ContentEditorRules.h"

#include "CHtmlPageBuilder.h"
#include "CPlayerRssPages.h"
#include "CRssHtmlWriter.h"
#include "FlashContentServer.h"

#include <cctype>
#include <cstdlib>

namespace editorrules {

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    // A suffix longer than the text cannot match, and this also keeps the subtraction below from
    // wrapping.
    if (text.size() < suffix.size())
        return false;
    const size_t at = text.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

std::vector<std::string> FontSizes(bool large)
{
    std::vector<std::string> sizes;
    // The list gets 5 sizes from 8 to 12, 43 even sizes from 14 to 98, then 99: 49 entries. The
    // large list adds 110, 120, 130, 140 and 150, making 54.
    for (int s = 8; s <= 12; ++s)
        sizes.push_back(std::to_string(s));
    for (int s = 14; s <= 98; s += 2)
        sizes.push_back(std::to_string(s));
    sizes.push_back("99");
    if (large)
        for (int s = 110; s <= 150; s += 10)
            sizes.push_back(std::to_string(s));
    return sizes;
}

int BannerFontStyle(bool bold, bool italic, bool underline)
{
    // Underline decides alone: bold+italic+underline gives 4, not 3.
    if (underline)
        return 4; // underline wins
    if (bold && italic)
        return 3;
    return italic ? 2 : bold ? 1 : 0;
}

FlashPreview PreviewOfFile(const std::string& path, bool powerPointMode)
{
    // The ".pptx" test comes first, so such a file previews as a presentation even in Flash mode.
    if (EndsWithNoCase(path, "pptx"))
        return FlashPreview::Presentation;
    return powerPointMode ? FlashPreview::None : FlashPreview::Movie;
}

uint32_t FlashBackground(const Rgb& colour) { return flashruntime::FlashColorOf(ToColorRef(colour)); }

int FlashScaleMode(bool keepAspect)
{
    return int(keepAspect ? flashruntime::ScaleMode::ShowAll : flashruntime::ScaleMode::ExactFit);
}

Refusal FlashSaveCheck(const std::string& name, const std::string& file, bool okButton)
{
    // The name comes first: with both empty, the name message is shown.
    if (name.empty())
        return {kIdsNoContentName, {}};
    if (okButton && file.empty())
        return {kIdsNoFileName, {}};
    return {};
}

// "swf" alone counts, because it has three characters; "sw" does not.
bool IsFlashAddress(const std::string& address) { return address.size() > 2 && EndsWithNoCase(address, "swf"); }

Refusal WebPageSaveCheck(const std::string& name, const std::string& address, int duration_s)
{
    // The Flash test precedes the name test, so a nameless ".swf" address gets the format message.
    // A duration of 59 s on a "ppt" address is refused and 60 s passes. A ".pptx" address does not
    // end in "ppt" and is not checked for duration.
    if (IsFlashAddress(address))
        return {0, kFormatNotSupported};
    if (name.empty())
        return {kIdsNoContentName, {}};
    if (address.size() > 2 && EndsWithNoCase(address, "ppt") && duration_s < 60)
        return {0, kShortPowerPoint};
    return {};
}

std::string FormatEncoderAddress(const std::array<int, 4>& f)
{
    // No field is range-checked here; the numbers are written as they are.
    return std::to_string(f[0]) + "." + std::to_string(f[1]) + "." + std::to_string(f[2]) + "." + std::to_string(f[3]);
}

std::array<int, 4> ParseEncoderAddress(const std::string& text)
{
    std::array<int, 4> fields{0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // Only the first three parts end at a dot; the fourth runs to the end of the text.
        // "1.2.3.4.5" gives a fourth part of "4.5", which atoi reads as 4.
        const size_t dot = i < 3 ? text.find('.', start) : std::string::npos;
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // The low 8 bits are kept: "10.300.7" gives 10, 300 & 0xFF = 44, 7, and then 0 for the
        // missing fourth part. A non-number part gives 0.
        fields[i] = std::atoi(part.c_str()) & 0xFF;
        if (dot == std::string::npos)
            break; // the parts the text does not give stay 0
        start = dot + 1;
    }
    return fields;
}

bool WriteClockPage(const std::string& path, const ClockContent& item, bool preview)
{
    CHtmlPageBuilder page;
    // If the page file can't be opened, nothing is set or written and the result is false.
    if (!page.OpenPage(path, "iso-8859-1"))
        return false;
    // A size text that is not a number gives 0.
    page.m_clockFontSize = std::atoi(item.fontSize.c_str());
    page.m_clockLeft_percent = item.leftPercent;
    page.m_clockTop_percent = item.topPercent;
    if (item.selectBgColor)
        page.SetClockBackColor(ToColorRef(item.bgColor));
    else
        page.SetClockBackPicture(item.bgPic);
    page.SetClockColor(ToColorRef(item.fgColor));
    page.m_showDate = item.showDate;
    page.m_showTime = item.showTime;
    page.m_showWeekday = item.showWeekday;
    page.SetClockFont(item.fontName);
    page.WriteClockPage(preview ? 1 : 0);
    // The result is whether the page closed, so a failed close reports false even after the page
    // was written.
    return page.ClosePage();
}

Refusal ClockSaveCheck(const std::string& name) { return name.empty() ? Refusal{kIdsNoContentName, {}} : Refusal{}; }

Refusal QueueSaveCheck(const std::string& name) { return name.empty() ? Refusal{kIdsNoContentName, {}} : Refusal{}; }

std::shared_ptr<CRssHtmlWriter> RssFeederWriter(const RssFeederContent& item)
{
    auto writer = std::make_shared<CRssHtmlWriter>();
    writer->SetStyleBlock(CPlayerRssPages::RssStyleBlock(item.fontName, std::atoi(item.fontSize.c_str()),
                                                         ToColorRef(item.textColor), ToColorRef(item.headerColor)));
    writer->m_maxItems = item.itemCount;
    writer->SetBodyHeader(item.channelHeader);
    writer->SetUrl(item.address);
    return writer;
}

bool WriteRssFeederPage(const std::string& path, const QByteArray& document, const RssFeederContent& item)
{
    const std::shared_ptr<CRssHtmlWriter> writer = RssFeederWriter(item);
    // The file is written only when the document built into HTML.
    return writer->BuildHtml(document) && writer->WriteFile(path);
}

std::shared_ptr<CRssHtmlWriter> RssTextWriter(const RssTextContent& item)
{
    auto writer = std::make_shared<CRssHtmlWriter>();
    writer->m_maxItems = item.itemCount;
    writer->SetTitleAffixes(item.titlePrefix, item.titleSuffix);
    writer->m_showMode = item.showMode;
    writer->SetUrl(item.feedAddress);
    return writer;
}

bool BuildRssText(const QByteArray& document, const RssTextContent& item, std::string& text)
{
    const std::shared_ptr<CRssHtmlWriter> writer = RssTextWriter(item);
    // On failure the caller's text is left as it was.
    if (!writer->BuildText(document))
        return false;
    text = writer->GetText();
    return true;
}

Refusal RssTextSaveCheck(const std::string& name, const std::string& address, bool colourMode,
                         const std::string& picture)
{
    if (name.empty())
        return {kIdsNoContentName, {}};
    if (address.empty())
        return {kIdsNoRssAddress, {}};
    // A picture is required only in Picture mode; Color mode never asks for one.
    if (!colourMode && picture.empty())
        return {kIdsNoBgPicture, {}};
    return {};
}

// -1 (no selection) with a loaded index of 4 gives 4; any selection of 0 or more wins.
int KeptListIndex(int selected, int loaded) { return selected >= 0 ? selected : loaded; }

} // namespace editorrules
