/*
 * Paints the queue display preview onto a canvas and returns each drawn line's y and colour. It
 * stacks count−1 lines in the previous colour above one line in the current colour, with an
 * optional icon just left of the last line.
 */
#include "QueuePreview.h"

#include "CQueueCanvas.h"

#include <cstdlib>

namespace queuepreview {

// atoi gives 0 for empty or non-numeric text, so a blank box counts as zero.
int Number(const std::string& text) { return std::atoi(text.c_str()); }

std::vector<Line> Draw(CQueueCanvas& canvas, const State& s)
{
    std::vector<Line> lines;
    canvas.Clear(s.backColor);
    if (s.pictureMode) {
        // Picture mode clears again to 0, over the back colour, then puts the background picture
        // at the origin.
        canvas.Clear(0);
        if (canvas.HasPicture(kBackgroundSlot))
            canvas.BlitItem(0, 0, kBackgroundSlot);
    }
    // With no font, only the background is drawn and the list comes back empty.
    if (s.fontName.empty())
        return lines;
    const std::string line = s.ticketText + s.counterText;
    const int height = Number(s.fontSize);
    const int lineSpace = Number(s.lineSpace);
    const int x = Number(s.x);
    int y = Number(s.y);
    const int count = Number(s.lineCount);
    const int weight = s.bold ? 1 : 0;
    auto draw = [&](uint32_t color) {
        int w = 0, h = 0;
        const bool drawn =
            canvas.DrawText(line, height, x, y, int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF),
                            s.fontName, weight, s.italic, s.underline, &w, &h);
        lines.push_back({y, color});
        // A failed draw still records its line but returns -1, so the next line is not moved down.
        return drawn ? h : -1;
    };
    // y=10, height 20, spacing 5, count 3: previous-colour lines at 10 and 35, current at 60. A
    // count of 1 or less draws only the current line.
    for (int i = 0; i < count - 1; ++i) {
        const int h = draw(s.previousColor);
        if (h >= 0)
            y += h + lineSpace;
    }
    draw(s.currentColor);
    if (s.showIcon && canvas.HasPicture(kIconSlot)) {
        const QueueCanvasSlot& icon = canvas.Slot(kIconSlot);
        // The icon sits just left of x, level with the current line.
        canvas.BlitItemPart(x - icon.width, y, kIconSlot, 0, 0, icon.width, icon.height);
    }
    return lines;
}

} // namespace queuepreview
