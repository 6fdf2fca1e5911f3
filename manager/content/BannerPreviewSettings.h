#pragma once
// What a text editor hands to the banner preview (the picture-source and marquee graph): the settings
// of the banner as the preview window takes them.
#include <string>

struct BannerPreviewSettings {
    int width = 0;
    int height = 0;
    std::string text;
    int speed = 5;     // 1 to 9 used as they are, anything else becomes 5
    int behaviour = 0; // 0 scroll, anything else stands still
    int fade = 0;      // 0 none, 1 to 3 fading edges, 4 no text box
    int textRed = 255, textGreen = 255, textBlue = 255, textAlpha = 255;
    int backRed = 0, backGreen = 0, backBlue = 0, backAlpha = 255;
    int left = 0; // over 2000 becomes 0
    int top = 0;
    int direction = 0;    // 0 left, 1 right, 2 down, 3 up
    std::string fontFace; // empty: the preview keeps its face
    int fontSize = 40;
    int fontStyle = 0;   // 0 plain, 1 bold, 2 italic, 3 bold italic, 4 underline
    std::string picture; // empty: the back colour alone
    friend bool operator==(const BannerPreviewSettings&, const BannerPreviewSettings&) = default;
};
