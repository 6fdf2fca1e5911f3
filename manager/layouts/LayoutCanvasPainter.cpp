/*
 * Draws the zone editor's canvas and works out the geometry of its tracker frame. Paint fills the
 * canvas black, lays a dark green cross-hatch over it and draws the model's zones from the back of
 * its list to the front, so the first zone in the list ends up on top. Render does the same into
 * an off-screen image with no frame. HitFrame and DragFrame use the same handle squares that
 * DrawFrame paints, so only drawn handles can be grabbed.
 */
#include "LayoutCanvasPainter.h"

#include "LayoutEditModel.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace layoutcanvas {

namespace {
const QColor kHatch(0x00, 0x46, 0x1E);

// Handles are s × s squares inside the frame, at the corners and edge midpoints. For frame {10,
// 20, 70, 50}, midX is 40 − 3 = 37 and midY is 35 − 3 = 32, and TopRight starts at (64, 20).
QRect HandleRect(const BlockRect& f, FramePart part)
{
    const int s = kHandleSize;
    const int midX = (f.left + f.right) / 2 - s / 2;
    const int midY = (f.top + f.bottom) / 2 - s / 2;
    switch (part) {
    case FramePart::TopLeft: return QRect(f.left, f.top, s, s);
    case FramePart::TopRight: return QRect(f.right - s, f.top, s, s);
    case FramePart::BottomRight: return QRect(f.right - s, f.bottom - s, s, s);
    case FramePart::BottomLeft: return QRect(f.left, f.bottom - s, s, s);
    case FramePart::Top: return QRect(midX, f.top, s, s);
    case FramePart::Right: return QRect(f.right - s, midY, s, s);
    case FramePart::Bottom: return QRect(midX, f.bottom - s, s, s);
    case FramePart::Left: return QRect(f.left, midY, s, s);
    default: return QRect();
    }
}
} // namespace

void DrawFrame(QPainter& painter, const BlockRect& frame)
{
    painter.save();
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Width and height drop by one but never below zero, so an empty frame draws no negative
    // rectangle.
    painter.drawRect(QRect(frame.left, frame.top, std::max(frame.Width() - 1, 0), std::max(frame.Height() - 1, 0)));
    pen.setColor(Qt::white);
    // A second, white dotted pass shifted along the dash pattern keeps the outline visible on dark
    // and light areas alike.
    pen.setDashOffset(1);
    painter.setPen(pen);
    painter.drawRect(QRect(frame.left, frame.top, std::max(frame.Width() - 1, 0), std::max(frame.Height() - 1, 0)));
    // Handles appear only when both sides exceed twice the handle size; a frame 12 pixels wide has
    // none and can be grabbed only as Inside.
    if (frame.Width() > 2 * kHandleSize && frame.Height() > 2 * kHandleSize) {
        for (int p = 0; p < 8; ++p)
            painter.fillRect(HandleRect(frame, static_cast<FramePart>(p)), Qt::black);
    }
    painter.restore();
}

FramePart HitFrame(const BlockRect& frame, int x, int y)
{
    if (frame.Width() > 2 * kHandleSize && frame.Height() > 2 * kHandleSize) {
        for (int p = 0; p < 8; ++p)
            if (HandleRect(frame, static_cast<FramePart>(p)).contains(x, y))
                return static_cast<FramePart>(p);
    }
    // Unlike LayoutEditModel::HitZone, the right and bottom border count as inside.
    if (x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom)
        return FramePart::Inside;
    return FramePart::None;
}

// Inside moves all four edges, a corner moves two and a side handle one. Dragging the Left handle
// of {10, 10, 50, 50} by 60 gives left 70, which normalises to {50, 10, 70, 50}, so the frame
// flips instead of inverting.
BlockRect DragFrame(const BlockRect& s, FramePart part, int dx, int dy)
{
    BlockRect r = s;
    switch (part) {
    case FramePart::Inside: r = {s.left + dx, s.top + dy, s.right + dx, s.bottom + dy}; break;
    case FramePart::TopLeft:
        r.left += dx;
        r.top += dy;
        break;
    case FramePart::TopRight:
        r.right += dx;
        r.top += dy;
        break;
    case FramePart::BottomRight:
        r.right += dx;
        r.bottom += dy;
        break;
    case FramePart::BottomLeft:
        r.left += dx;
        r.bottom += dy;
        break;
    case FramePart::Top: r.top += dy; break;
    case FramePart::Right: r.right += dx; break;
    case FramePart::Bottom: r.bottom += dy; break;
    case FramePart::Left: r.left += dx; break;
    case FramePart::None: break;
    }
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

void Paint(QPainter& painter, const LayoutEditModel& model, const std::optional<BlockRect>& frame)
{
    const QRect canvas(0, 0, LayoutEditModel::kCanvasWidth, LayoutEditModel::kCanvasHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(canvas, Qt::black);
    painter.setBackground(Qt::black);
    // In transparent mode the cross-pattern brush paints only its lines, so the black underneath
    // shows between them.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(canvas, QBrush(kHatch, Qt::CrossPattern));
    // The zone shapes draw with a one-pixel black pen and black text.
    painter.setPen(QPen(Qt::black, 0));
    const auto& zones = model.Zones();
    // The model inserts new and raised zones at the start of its list, so drawing from the end
    // paints the front zone last.
    for (auto it = zones.rbegin(); it != zones.rend(); ++it)
        (*it)->Draw(painter);
    if (frame)
        DrawFrame(painter, *frame);
    painter.restore();
}

QImage Render(const LayoutEditModel& model)
{
    QImage image(LayoutEditModel::kCanvasWidth, LayoutEditModel::kCanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // No frame is passed, so the picture shows only the zones.
    Paint(painter, model, std::nullopt);
    // The painter has to finish before the image is returned and copied.
    painter.end();
    return image;
}

} // namespace layoutcanvas
