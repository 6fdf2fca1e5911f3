#pragma once
// Plain field records of the content items, one per content type: what a save writes and what a load
// fills. The defaults are the values each editor starts a new item with, so a load that finds no row,
// or a NULL column, leaves the editor's defaults in place (except where a field says otherwise).
//
// Colours are Rgb values; list choices are the index of the chosen entry (-1 for none); font sizes are
// the size list's text. A load never sets the type code: the edit dispatch sets it from the list row.
#include "ColorText.h"
#include "ContentTypeCode.h"
#include "DateTime.h"

#include <optional>
#include <string>
#include <vector>

// Picture with transition effects ("0").
struct ImageContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::Picture};
    int effect = -1;       // index of the transition effect list
    int effectParam1 = -1; // indexes of the three effect parameter lists
    int effectParam2 = -1;
    int effectParam3 = -1;
    int delay = -1;    // index of the delay list (stored in iDelay)
    std::string fgPic; // the picture shown
    std::string bgPic;
    bool selectBgColor = false; // background is a colour ...
    bool selectBgPic = false;   // ... or a picture; a load rebuilds this as !selectBgColor
    Rgb bgColor{};
    int duration_s = 60;
    bool repeat = false;
    friend bool operator==(const ImageContent&, const ImageContent&) = default;
};

// Digital clock ("4").
struct ClockContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::Clock};
    std::string fontName = "Arial";
    std::string fontSize = "72";
    bool selectBgColor = true;
    bool selectBgPic = false; // a load rebuilds this as !selectBgColor
    std::string bgPic;        // the clock's own background picture (stored cut to 255)
    Rgb bgColor{};
    Rgb fgColor{255, 255, 255};
    bool showDate = true;
    bool showTime = true;
    bool showWeekday = true;
    int leftPercent = 0;
    int topPercent = 0;
    int duration_s = 90;
    friend bool operator==(const ClockContent&, const ClockContent&) = default;
};

// Video file ("2") or DVD ("3").
struct VideoContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::Video};
    std::string videoFile;
    bool mute = false;
    int duration_s = 0;
    bool keepAspectRatio = false;
    bool repeat = true;
    friend bool operator==(const VideoContent&, const VideoContent&) = default;
};

// Text message ("1").
struct TextContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::Text};
    std::string text;
    std::string fontName = "Arial";
    std::string fontSize = "40";
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool selectBgColor = true;
    bool selectBgPic = false; // a load rebuilds this as !selectBgColor
    int fadeEdge = 0;         // index of the Fade Edge list (iTextBehavior)
    int direction = 0;        // index of the Direction list: 0 left, 1 right, 2 down, 3 up
    int left_px = 0;          // iQueX
    int top_px = 0;           // iTextTopPos
    int scrollSpeed = 4;      // iTextScrollpixel
    std::string bgPic;
    std::string fgPic; // written, never read back
    Rgb bgColor{};
    Rgb fgColor{255, 255, 255};
    int delay = 100;
    int duration_s = 60;
    bool repeat = true;
    int behaviour = 0; // index of the Behavior list: 0 scroll, 1 stay (iLang)
    friend bool operator==(const TextContent&, const TextContent&) = default;
};

// RSS text ("9"): a text item whose text is built from a feed.
struct RssTextContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::RssText};
    std::string feedAddress;        // strWebSite
    std::string titlePrefix = "[";  // strCounterText, stored cut to 9; a stored NULL loads as empty
    std::string titleSuffix = "] "; // strtickettext, stored cut to 9; a stored NULL loads as empty
    int itemCount = 5;              // iImageEffect
    int showMode = 0;               // RssShowMode (iQueY): 0 title and description, 1 title only, 2 description only
    std::string fontName = "Arial";
    std::string fontSize = "40";
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool selectBgColor = true;
    bool selectBgPic = false; // a load rebuilds this as !selectBgColor
    int fadeEdge = 0;
    int direction = 0;
    int left_px = 0;
    int top_px = 0;
    int scrollSpeed = 2;
    std::string bgPic;
    std::string fgPic; // written, never read back
    Rgb bgColor{0, 0, 255};
    Rgb fgColor{255, 255, 255};
    int delay = 100;
    int duration_s = 300;
    bool repeat = true;
    int behaviour = 0;
    friend bool operator==(const RssTextContent&, const RssTextContent&) = default;
};

// Web page ("5").
struct WebPageContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::WebPage};
    std::string address; // a URL or the path of a page file
    int scrollType = 0;  // ScrollType (iScrollType): 0 none, 1 scroll down, 2 scroll right
    int duration_s = 60;
    int delay = 10; // scroll steps of the page
    bool repeat = true;
    friend bool operator==(const WebPageContent&, const WebPageContent&) = default;
};

// Flash movie ("7").
struct FlashContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::Flash};
    std::string file; // strWebSite
    int duration_s = 300;
    Rgb bgColor{};
    bool keepAspectRatio = true;
    friend bool operator==(const FlashContent&, const FlashContent&) = default;
};

// PowerPoint presentation ("99").
struct PowerPointContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::PowerPoint};
    std::string file; // strWebSite
    int duration_s = 300;
    friend bool operator==(const PowerPointContent&, const PowerPointContent&) = default;
};

// RSS feed page ("8").
struct RssFeederContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::RssFeed};
    std::string address; // strWebSite
    int scrollType = 1;  // ScrollType: 0 none, 1 scroll down, 2 scroll right
    int duration_s = 300;
    std::string channelHeader;  // HTML at the top of the page (strVideoFile)
    Rgb textColor{};            // strFgColor
    Rgb headerColor{0, 0, 255}; // strBgColor; also the colour of the item links
    int itemCount = 5;          // iImageEffect
    int refresh_s = 0;          // iDelay
    std::string fontName = "Arial";
    std::string fontSize = "20";
    friend bool operator==(const RssFeederContent&, const RssFeederContent&) = default;
};

// Queue-ticket display, stored with the RSS text code "9". It has no load: its rows open as RSS text.
struct QueueContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::Queue};
    std::string ticketText = "Ticket # Please go to "; // "%" service type, "#" ticket number
    std::string counterText = "Counter #";             // "#" counter number
    Rgb previousColor{255, 0, 0};
    Rgb currentColor{255, 0, 0};
    std::string bgPic;
    Rgb bgColor{};
    std::string fontName = "Arial";
    std::string fontSize = "48";
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int lineCount = 5;
    int x_px = 0;
    int y_px = 0;
    int lineSpace_px = 0;
    bool showIcon = false;
    int duration_s = 50400;
    bool selectBgColor = false;
    friend bool operator==(const QueueContent&, const QueueContent&) = default;
};

// Online Information (a network encoder), stored with the RSS feed code "8". It has no load.
struct OnlineInfoContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::OnlineInfo};
    std::string encoderAddress; // "%d.%d.%d.%d" (strVideoFile)
    int duration_s = 9999;
    friend bool operator==(const OnlineInfoContent&, const OnlineInfoContent&) = default;
};

// One channel of a TV capture item (a row of channeldtl) as the channel list shows it.
struct ChannelEntry {
    std::string number; // the channel number as text ("%d")
    std::string name;
    friend bool operator==(const ChannelEntry&, const ChannelEntry&) = default;
};

// TV capture channel ("6").
struct TvCaptureContent {
    std::string name;
    std::string desc;
    std::string typeCode{ContentTypeCode::TvCapture};
    std::string deviceSource; // friendly name of the capture device
    bool mute = false;
    std::string selectedChannel; // channel number text of the marked channel, stored cut to 10
    int duration_s = 60;
    int countryCode = 0; // written from the configuration; not read back
    bool keepAspectRatio = false;
    int videoInput = 0;                 // index of the device's video input, -1 for none
    int videoStandard = 0;              // index in the video standard list, -1 for none
    std::vector<ChannelEntry> channels; // saved into channeldtl; loaded by LoadChannelList
    friend bool operator==(const TvCaptureContent&, const TvCaptureContent&) = default;
};

// One row of a content list (the content tab and the Content List dialog), newest save first.
struct ContentListRow {
    std::string name;
    std::string desc;
    int duration_s = 0;
    std::string typeName;
    std::string typeCode;
    std::optional<DateTime> modified;
    std::string modifiedText; // the date text, "2013/01/14 03:39:10"; empty when not stored
    int imageIndex = 0;       // ContentTypeCode::ImageIndexOf(typeCode)
    friend bool operator==(const ContentListRow&, const ContentListRow&) = default;
};

// One row of contenttype, as the type choice of "Add Content" lists it.
struct ContentTypeEntry {
    std::string code;
    std::string name;
    friend bool operator==(const ContentTypeEntry&, const ContentTypeEntry&) = default;
};
