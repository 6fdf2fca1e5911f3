#pragma once
// The queue editor's preview drawing, without widgets: what the controls hold, drawn on the 800 x 600
// queue canvas: the background (colour, or black and the picture of slot 0), the older lines in the
// previous colour and the newest in the current colour, one below the other, and the icon of slot 10
// left of the newest line.
#include <cstdint>
#include <string>
#include <vector>

class CQueueCanvas;

namespace queuepreview {

inline constexpr int kBackgroundSlot = 0;
inline constexpr int kIconSlot = 10;

struct State {
    uint32_t backColor = 0; // colour values: red in the low byte
    bool pictureMode = true;
    std::string fontName = "Arial";
    std::string fontSize = "48";
    std::string ticketText;
    std::string counterText;
    uint32_t previousColor = 0x0000FF;
    uint32_t currentColor = 0x0000FF;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string lineSpace; // the number fields as their texts: an empty or non-numeric text counts as 0
    std::string x;
    std::string y;
    std::string lineCount;
    bool showIcon = false;
};

// Where each drawn line went.
struct Line {
    int y = 0;
    uint32_t color = 0;
};

// A field's number as a plain decimal conversion reads it (leading digits; none gives 0).
int Number(const std::string& text);

// Draws one frame on the canvas (not presented) and gives the lines drawn, the newest last. A line whose
// height cannot be measured moves the next one by nothing.
std::vector<Line> Draw(CQueueCanvas& canvas, const State& state);

} // namespace queuepreview
