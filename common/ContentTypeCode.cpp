/*
 * Translates between the stored type code texts, the ContentType values, and the editors and list
 * images a code selects. CodeOf and TypeOf match whole texts against one table of pairs. NumberOf,
 * EditorOf and ImageIndexOf each read the text by their own rule, so "09" is 9 to NumberOf but has
 * no type and gets list image 0.
 */
#include "ContentTypeCode.h"

#include "TextRules.h"

#include <limits>

namespace ContentTypeCode {

namespace {

struct Entry {
    ContentType type;
    std::string_view code;
};

// CodeOf and TypeOf scan this table in order. A type missing here gets an empty code from CodeOf,
// and a code missing here gets no type from TypeOf.
constexpr Entry kEntries[] = {
    {ContentType::Picture, Picture},       {ContentType::Text, Text},
    {ContentType::Video, Video},           {ContentType::Dvd, Dvd},
    {ContentType::Clock, Clock},           {ContentType::WebPage, WebPage},
    {ContentType::TvCapture, TvCapture},   {ContentType::Flash, Flash},
    {ContentType::RssFeed, RssFeed},       {ContentType::RssText, RssText},
    {ContentType::PowerPoint, PowerPoint},
};

} // namespace

const std::array<ContentType, 11>& AllTypes()
{
    static const std::array<ContentType, 11> all = {
        ContentType::Picture, ContentType::Text,    ContentType::Video,      ContentType::Dvd,
        ContentType::Clock,   ContentType::WebPage, ContentType::TvCapture,  ContentType::Flash,
        ContentType::RssFeed, ContentType::RssText, ContentType::PowerPoint,
    };
    return all;
}

std::string_view CodeOf(ContentType type)
{
    for (const auto& e : kEntries)
        if (e.type == type)
            return e.code;
    return {};
}

std::optional<ContentType> TypeOf(std::string_view code)
{
    for (const auto& e : kEntries)
        if (e.code == code)
            return e.type;
    return std::nullopt;
}

std::optional<int> NumberOf(std::string_view code)
{
    size_t i = 0;
    // Only these four blanks are skipped, so a leading form feed or vertical tab leaves no digit
    // to read and gives nothing.
    while (i < code.size() && (code[i] == ' ' || code[i] == '\t' || code[i] == '\n' || code[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < code.size() && (code[i] == '+' || code[i] == '-')) {
        negative = code[i] == '-';
        ++i;
    }
    const size_t digits = i;
    long long value = 0;
    for (; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) {
        value = value * 10 + (code[i] - '0');
        // Accumulating in a long long lets this bound catch a text such as "99999999999" before
        // the value could wrap; such a text gives nothing.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt; // far outside the table
    }
    // No digit was read, so "", "x", "-" and " +" all give nothing.
    if (i == digits)
        return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

ContentEditor EditorOf(std::string_view code)
{
    // "2" and "3" share the video editor; 10 to 98, like any other value outside the table, open
    // nothing.
    switch (LeadingDecimal(std::string(code))) {
    case 0: return ContentEditor::Image;
    case 1: return ContentEditor::TextMessage;
    case 2:
    case 3: return ContentEditor::Video;
    case 4: return ContentEditor::DigitalClock;
    case 5: return ContentEditor::WebPage;
    case 6: return ContentEditor::TvCapture;
    case 7: return ContentEditor::Flash;
    case 8: return ContentEditor::RssFeeder;
    case 9: return ContentEditor::RssText;
    case 99: return ContentEditor::PowerPoint;
    default: return ContentEditor::None;
    }
}

int ImageIndexOf(std::string_view code)
{
    // Only an exact single digit or exactly "99" counts, so " 5", "09" and "99 " all give 0.
    if (code.size() == 1 && code[0] >= '0' && code[0] <= '9')
        return code[0] - '0';
    if (code == PowerPoint)
        return 10;
    return 0;
}

} // namespace ContentTypeCode
