#pragma once
// The settings of one zone item of the player, taken from its command record. Colours are the
// records' 0x00BBGGRR values; flags are 0 or not.
#include "CommandRecord.h"

#include <cstdint>
#include <string>

enum class ZoneKind : int {
    Image = 0,
    Clock = 1,
    Video = 2, // file, PPTX package or network stream
    Text = 3,
    Web = 4, // web page, also the RSS feed page
    Tv = 5,
    Flash = 6, // Flash movie or HTML control
    Queue = 7,
    Overlay = 8, // overlay text
};

struct ZoneItemSettings {
    ZoneKind kind = ZoneKind::Image;
    ZoneRect rect;
    int32_t topMost = 0;
    int32_t zone = 0;

    // video
    std::string videoPath;
    int32_t networkPort = 0;
    int32_t keepAspect = 1;
    int32_t mute = 0;
    int32_t network = 0;
    int32_t reconnect = 0;
    int32_t reconnectInterval_s = 0;

    // shared by several kinds
    int32_t autoCycle = 0;
    int32_t delay_s = 10;

    // image
    int32_t imageEffect = 0;
    int32_t imageEffect1 = 0;
    int32_t imageEffect2 = 0;
    int32_t imageEffect3 = 0;
    std::string picturePath;
    std::string imageBgPicture;
    uint32_t imageBgColor = 0;

    // text and overlay text
    std::string text;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    uint32_t textColor = 0;
    uint32_t textBgColor = 0;
    std::string fontFace;
    std::string textBgPicture;
    int32_t fontSize = 0;
    int32_t leftPos = 0;
    int32_t topPos = 0;
    int32_t direction = 0;
    int32_t behaviour = 0;
    int32_t scrollSpeed = 0;
    int32_t overlay = 0;
    int32_t displayTime_s = 0;
    int32_t stay = 0;

    // web page and RSS feed page
    std::string url;
    int32_t scrollType = 0;
    // The page is built from outside content (a feed page): its view runs none of its script.
    bool outsideContent = false;

    // the feed read whose result this item waits for (an RSS page or text; 0: none)
    uint64_t feedRequest = 0;
    // The feed page is still the empty one: the window waits for the feed before it shows.
    bool feedPending = false;
    // The feed page could not be made (the feed unread, or over the reader's bounds): the window never
    // shows and the zone keeps what it showed (the reason is in the log already).
    bool feedFailed = false;

    // clock
    int32_t clockLeft = 0;
    int32_t clockTop = 0;
    int32_t dateFlag = 0;
    int32_t timeFlag = 0;
    int32_t weekdayFlag = 0;
    std::string clockBgPicture;
    uint32_t clockTextColor = 0;
    uint32_t clockBgColor = 0;
    std::string clockFont;
    int32_t clockFontSize = 0;

    // TV capture
    std::string captureDevice;
    int32_t countryCode = 0;
    int32_t channel = 0;
    int32_t tvMute = 0;
    int32_t tvKeepAspect = 0;
    int32_t videoInput = 0;
    int32_t videoStandard = 0;

    // Flash movie or HTML control
    std::string htmlPath;
    std::string flashPath;
    int32_t htmlMode = 0;
    uint32_t flashBgColor = 0;
    int32_t flashKeepAspect = 0;

    // queue display
    int32_t queue[5] = {};
};
