#pragma once
// The rules of the content editors that need no widget: suffix tests, the order of their checks and
// the messages they give, value mappings, address texts, size lists. The dialogs only wire them to
// their controls; tests check them alone.
#include "ColorText.h"
#include "ContentRecords.h"

class CRssHtmlWriter;
class QByteArray;

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace editorrules {

// String-table messages of the editors.
inline constexpr unsigned kIdsNoContentName = 61621; // "Please input Content Name."
inline constexpr unsigned kIdsNoFileName = 61635;    // "Please input file name!"
inline constexpr unsigned kIdsNoBgPicture = 61637;   // "Please input background image file!"
inline constexpr unsigned kIdsNoRssAddress = 61699;  // "Please input RSS Address"
inline constexpr unsigned kIdsPictureFilter = 61452;
inline constexpr unsigned kIdsFlashFilter = 61689;
inline constexpr unsigned kIdsPowerPointFilter = 61634;
// Fixed texts of the editors (not in the string table).
inline constexpr const char* kFormatNotSupported = "This file format not support";
inline constexpr const char* kShortPowerPoint = "The duration of PowerPoint must larger 60 seconds";
inline constexpr const char* kNoAddress = "Please input Address";
inline constexpr const char* kFeedFailed = "failed to get the RSS source";

// The text ends with the suffix, letters compared without regard to case (the text is not changed).
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

// The font sizes of the size lists: 8 to 12, the even sizes 14 to 98 and 99; with `large` also 110 to
// 150 in steps of 10 (the Text and RSS Text editors).
std::vector<std::string> FontSizes(bool large);

// The banner's font style code: 0 plain, 1 bold, 2 italic, 3 bold italic, 4 whenever underlined.
int BannerFontStyle(bool bold, bool italic, bool underline);

// A check that refused an input: the string-table id of its message, or a fixed text.
struct Refusal {
    unsigned id = 0;
    std::string text;
    bool refused() const { return id != 0 || !text.empty(); }
};

// ---- Flash and Power Point editor ----
enum class FlashPreview { None, Presentation, Movie };
// Which preview a chosen file gets: a ".pptx" file plays as a presentation in either mode; any other
// file is a Flash movie in Flash mode and has no preview in Power Point mode.
FlashPreview PreviewOfFile(const std::string& path, bool powerPointMode);
// The Flash control's background colour (0xRRGGBB) and scale mode (0 whole movie, 2 stretched).
uint32_t FlashBackground(const Rgb& colour);
int FlashScaleMode(bool keepAspect);
// OK needs a name and a file; Apply only a name.
Refusal FlashSaveCheck(const std::string& name, const std::string& file, bool okButton);

// ---- Web Page editor ----
// An address of more than two characters that ends in "swf": no Flash file is a web page.
bool IsFlashAddress(const std::string& address);
// The save's checks in their order: Flash file, name, PowerPoint address ("ppt") shorter than 60 s.
Refusal WebPageSaveCheck(const std::string& name, const std::string& address, int duration_s);

// ---- Online Information editor ----
// "%d.%d.%d.%d" of the four fields.
std::string FormatEncoderAddress(const std::array<int, 4>& fields);
// The four numbers of an address text split at "." (each its low 8 bits); a part the text does not
// give is 0.
std::array<int, 4> ParseEncoderAddress(const std::string& text);

// ---- Digital Clock editor ----
// Writes the clock page of the item (its font size the number of the size text; in Color mode the
// background colour, else the picture) in the page's preview form (zoom 22 %) or the player's form.
bool WriteClockPage(const std::string& path, const ClockContent& item, bool preview);
// The name is the only input the clock needs.
Refusal ClockSaveCheck(const std::string& name);

// ---- Queue editor ----
// A queue item needs a name like every other item.
Refusal QueueSaveCheck(const std::string& name);

// ---- RSS Feeder editor ----
// The writer of the item's feed page: its style (font, size, text and header colours), item count,
// channel header and address.
std::shared_ptr<CRssHtmlWriter> RssFeederWriter(const RssFeederContent& item);
// Writes the feed page of a fetched feed document with that writer; false, nothing written, when the
// document is no feed.
bool WriteRssFeederPage(const std::string& path, const QByteArray& document, const RssFeederContent& item);

// ---- RSS Text editor ----
// The writer of the item's running text: prefix, suffix, show mode, item count and address.
std::shared_ptr<CRssHtmlWriter> RssTextWriter(const RssTextContent& item);
// The running text of a fetched feed as that writer makes it; false when the document is no feed.
bool BuildRssText(const QByteArray& document, const RssTextContent& item, std::string& text);
// The save's checks in their order: name, address, a picture in Picture mode.
Refusal RssTextSaveCheck(const std::string& name, const std::string& address, bool colourMode,
                         const std::string& picture);

// A list's selection as it is stored back: the loaded index when no entry is selected (a stored value
// that the list does not offer is kept rather than replaced by "none").
int KeptListIndex(int selected, int loaded);

} // namespace editorrules
