#pragma once
// The 1500-byte network record: the ad-hoc text that the manager sends to display units, which the
// scheduler relays to its player and the player shows as an overlay.
#include "ColorText.h"
#include "CommandRecord.h"

#include <cstdint>
#include <string>

// What the ad-hoc wizard's first page gives, and the zone of its second page.
struct AdHocTextFields {
    int32_t zone = 0;              // AdHocZoneIndex: 0 full screen, 1-12 zone n, 13 bottom band
    std::string backgroundPicture; // empty in colour mode
    Rgb backgroundColour;          // sent only when there is no background picture
    Rgb textColour;
    int32_t duration_s = 0; // how long the player shows the overlay
    int32_t delay = 0;
    std::string fontName;
    int32_t bold = 0;
    int32_t underline = 0;
    std::string fontSize; // the Size box's text, read as its leading decimal
    int32_t italic = 0;
    std::string text;
    int32_t topPosition = 0; // per cent of the zone height
    int32_t direction = 0;   // index in "Left", "Right", "Down", "Up"
    int32_t behavior = 0;    // index in the text styles
    int32_t scrollSpeed = 0;
};

// CMD_SHOW_TEXT with the ad-hoc flag 1 at 1496; the item fields of a schedule's text record that the
// wizard does not set (left position, stay flag, zone rectangle, topmost, repeat) stay 0.
CommandRecord BuildAdHocShowText(const AdHocTextFields& fields);
