#pragma once
// The content type as stored in `strTypeCode`: "0" to "9" and "99". The code selects the editor that
// opens an item and the command the player receives.
//
// Two item kinds share codes with the RSS types: queue-ticket rows are stored with "9" (RSS text) and
// Online Information rows with "8" (RSS feed). Every reader treats a row by its code alone, so such rows
// list, open and play as the RSS type of their code.
#include <array>
#include <optional>
#include <string_view>

enum class ContentType {
    Picture,    // "0"
    Text,       // "1"
    Video,      // "2"
    Dvd,        // "3"
    Clock,      // "4"
    WebPage,    // "5"
    TvCapture,  // "6"
    Flash,      // "7"
    RssFeed,    // "8"
    RssText,    // "9"
    PowerPoint, // "99"
};

// The content editors: the one a type code opens, and the two that only their own commands open.
enum class ContentEditor {
    None,         // a code outside the table opens nothing
    Image,        // CDlgImage
    TextMessage,  // CDlgTextMessage
    Video,        // CDlgVideo, for video ("2") and DVD ("3"); the editor takes the code it is opened with
    DigitalClock, // CDlgDigitalClock
    WebPage,      // CDlgWebPage
    TvCapture,    // CDlgTvCapture
    Flash,        // CDlgFlash in Flash mode
    PowerPoint,   // CDlgFlash in Power Point mode
    RssFeeder,    // CDlgRssFeeder
    RssText,      // CDlgRssText
    Queue,        // CDlgQueue: its rows carry "9" and open as RSS text
    OnlineInfo,   // CDlgOnlineInfo: its rows carry "8" and open as RSS feeds
};

namespace ContentTypeCode {

inline constexpr std::string_view Picture = "0";
inline constexpr std::string_view Text = "1";
inline constexpr std::string_view Video = "2";
inline constexpr std::string_view Dvd = "3";
inline constexpr std::string_view Clock = "4";
inline constexpr std::string_view WebPage = "5";
inline constexpr std::string_view TvCapture = "6";
inline constexpr std::string_view Flash = "7";
inline constexpr std::string_view RssFeed = "8";
inline constexpr std::string_view RssText = "9";
inline constexpr std::string_view PowerPoint = "99";
// The codes the queue and Online Information editors write (shared with the RSS types on purpose).
inline constexpr std::string_view Queue = RssText;
inline constexpr std::string_view OnlineInfo = RssFeed;

// Every type, in the order of its code.
const std::array<ContentType, 11>& AllTypes();

// The code text of a type.
std::string_view CodeOf(ContentType type);

// The type of an exact code text ("0".."9", "99"); nothing for any other text.
std::optional<ContentType> TypeOf(std::string_view code);

// The integer value of a code text as the edit dispatch reads it: optional blanks and sign, then the
// leading digits ("09" is 9, "99 " is 99); nothing when there is no digit ("", "x").
std::optional<int> NumberOf(std::string_view code);

// The editor that opens an item of this code, chosen by the code's integer value as atoi reads it (so an
// empty or non-numeric code is 0, the picture editor); a value outside the table opens nothing.
// Queue and OnlineInfo are never chosen by a code.
ContentEditor EditorOf(std::string_view code);

// The list image of an item: "0".."9" give their number, "99" gives 10, any other text 0.
int ImageIndexOf(std::string_view code);

} // namespace ContentTypeCode
