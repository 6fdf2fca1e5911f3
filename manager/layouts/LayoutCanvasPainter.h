#pragma once
// The one paint code of the zone editor's canvas, used on screen and for the layout picture: the
// canvas black under a dark green cross-hatch, the zones from the bottom one to the front one, then
// (on screen only) the tracker frame.
#include "CBlock.h"

#include <QImage>

#include <optional>

class LayoutEditModel;
class QPainter;

namespace layoutcanvas {

// The tracker frame: a dotted outline with eight handles inside the rectangle.
constexpr int kHandleSize = 6;
void DrawFrame(QPainter& painter, const BlockRect& frame);

enum class FramePart { None = -1, TopLeft, TopRight, BottomRight, BottomLeft, Top, Right, Bottom, Left, Inside };
// Which part of the frame a point touches: a handle, the inside (border included), or none.
FramePart HitFrame(const BlockRect& frame, int x, int y);
// The frame after dragging a part by (dx, dy), normalised.
BlockRect DragFrame(const BlockRect& start, FramePart part, int dx, int dy);

void Paint(QPainter& painter, const LayoutEditModel& model, const std::optional<BlockRect>& frame);
// The canvas rendered off screen, without the frame: what the layout picture shows.
QImage Render(const LayoutEditModel& model);

} // namespace layoutcanvas
