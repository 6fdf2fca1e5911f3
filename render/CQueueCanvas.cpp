/*
 * Composes a fixed-size frame from up to kSlots pictures and text, then shows it in a window.
 * Pictures are loaded into slots, where a colour key turns matching pixels transparent. BlitItem
 * and BlitItemPart paint them clipped into the back image m_back. Present copies that image to
 * m_front and asks the window to repaint. An event filter installed by Create draws m_front scaled
 * to the window's rectangle, so Create must come before anything appears.
 */
#include "CQueueCanvas.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {
// Colour values keep red in the low byte; for example, 0x00FF8000 gives red 0, green 0x80, blue
// 0xFF.
QColor ColourOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}
} // namespace

CQueueCanvas::CQueueCanvas() = default;

CQueueCanvas::~CQueueCanvas()
{
    // m_window is cleared when the window is destroyed, so a filter is removed only from a live
    // window.
    if (m_window)
        m_window->removeEventFilter(this);
}

int32_t CQueueCanvas::Create(QWidget* window, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return kE_FAIL;
    m_back = QImage(width, height, QImage::Format_RGB32);
    if (m_back.isNull())
        return kE_FAIL;
    m_back.fill(Qt::black);
    m_window = window;
    m_window->installEventFilter(this);
    // Without this, the destructor would reach a window already deleted.
    connect(window, &QObject::destroyed, this, [this] { m_window = nullptr; });
    return UpdateTargetRect();
}

int32_t CQueueCanvas::UpdateTargetRect()
{
    if (m_window)
        m_target = m_window->rect();
    return kOk;
}

int32_t CQueueCanvas::Clear(uint32_t colorRef)
{
    if (m_back.isNull())
        return kE_POINTER;
    QPainter p(&m_back);
    p.fillRect(QRect(0, 0, kWidth, kHeight), ColourOf(colorRef));
    return kOk;
}

bool CQueueCanvas::LoadPicture(int slot, const std::string& path) { return Load(slot, path, false); }

bool CQueueCanvas::LoadPictureStretched(int slot, const std::string& path) { return Load(slot, path, true); }

// The format comes from the file's content, not its extension. Unstretched pictures keep their
// height, and narrower ones keep their width. Loading resets the slot's key to 0 and rebuilds its
// surface.
bool CQueueCanvas::Load(int slot, const std::string& path, bool stretched)
{
    if (slot < 0 || slot >= kSlots || path.empty())
        return false;
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return false;
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (stretched)
        picture = picture.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    else if (picture.width() > kWidth)
        picture = picture.copy(0, 0, kWidth, picture.height()); // a wider picture is cut at 800 columns
    QueueCanvasSlot& s = m_slots[slot];
    s.original = picture;
    s.fileName = path;
    s.width = picture.width();
    s.height = picture.height();
    s.pitch = int(picture.bytesPerLine());
    SetSlotColorKey(slot, 0);
    return true;
}

void CQueueCanvas::SetSlotColorKey(int slot, uint32_t colorRef)
{
    if (slot < 0 || slot >= kSlots)
        return;
    m_slots[slot].colorKey = colorRef;
    ApplyColorKey(m_slots[slot]);
}

// The unkeyed original is kept so the key can be changed later. Pixels whose RGB equals the key
// get alpha 0 and are skipped when drawn.
void CQueueCanvas::ApplyColorKey(QueueCanvasSlot& slot)
{
    if (slot.original.isNull())
        return;
    // The key colour becomes transparent: the picture is drawn as a mask over what lies below.
    QImage keyed = slot.original.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColourOf(slot.colorKey).rgb() & 0xFFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key)
                row[x] = 0;
    }
    slot.surface = keyed;
}

// Works out which part of the picture falls inside the frame, in the picture's own coordinates.
// For example, x = -50 starts the source at column 50 and draws it at column 0.
void CQueueCanvas::BlitItem(int x, int y, int slot)
{
    const int left = x < 0 ? -x : 0;
    const int top = y < 0 ? -y : 0;
    const int right = x > 0 ? kWidth - x : kWidth;
    const int bottom = y > 0 ? kHeight - y : kHeight;
    if (right < left || bottom < top || !HasPicture(slot) || m_back.isNull())
        return;
    const QueueCanvasSlot& s = m_slots[slot];
    const QRect source = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & s.surface.rect();
    if (source.isEmpty())
        return;
    QPainter p(&m_back);
    p.drawImage(QPoint(std::max(x, 0), std::max(y, 0)), s.surface, source);
}

// Copies the picture's rectangle from left to right and top to bottom, trimmed to the frame. For
// example, x = kWidth - 30 with left 10 and right 110 makes right 40, so 30 columns are drawn. A
// negative x moves left inward by |x|.
void CQueueCanvas::BlitItemPart(int x, int y, int slot, int left, int top, int right, int bottom)
{
    if (x + right - left > kWidth)
        right = left - x + kWidth;
    if (y + bottom - top > kHeight)
        bottom = top - y + kHeight;
    if (x < 0)
        left -= x;
    if (y < 0)
        top -= y;
    if (right < left || bottom < top || !HasPicture(slot) || m_back.isNull())
        return;
    const QueueCanvasSlot& s = m_slots[slot];
    const QRect source = QRect(left, top, right - left, bottom - top) & s.surface.rect();
    if (source.isEmpty())
        return;
    QPainter p(&m_back);
    p.drawImage(QPoint(std::max(x, 0), std::max(y, 0)), s.surface, source);
}

// A height of 0 or less keeps the face's default size, and a weight of 1 means bold. The width and
// height outputs are measured before drawing, and y is the top of the text, turned into a baseline
// by adding the ascent.
bool CQueueCanvas::DrawText(const std::string& text, int height, int x, int y, int red, int green, int blue,
                            const std::string& face, int weight, bool italic, bool underline, int* width,
                            int* textHeight)
{
    if (m_back.isNull())
        return false;
    QFont font(QString::fromStdString(face));
    if (height > 0)
        font.setPixelSize(height);
    font.setWeight(weight == 1 ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    const QString line = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    if (width)
        *width = metrics.horizontalAdvance(line);
    if (textHeight)
        *textHeight = metrics.height();
    QPainter p(&m_back);
    p.setFont(font);
    p.setPen(QColor(red & 0xFF, green & 0xFF, blue & 0xFF));
    p.drawText(x, y + metrics.ascent(), line);
    return true;
}

int32_t CQueueCanvas::Present()
{
    if (m_back.isNull())
        return kE_POINTER;
    // Only the kWidth by kHeight area is copied. The window then repaints from m_front through the
    // event filter.
    m_front = m_back.copy(0, 0, kWidth, kHeight);
    ++m_presents;
    if (m_window)
        m_window->update();
    return kOk;
}

bool CQueueCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        UpdateTargetRect();
    // Paint events are handled here and consumed only once a frame has been presented; before
    // that, the window paints itself.
    if (watched == m_window && event->type() == QEvent::Paint && !m_front.isNull()) {
        QPainter p(m_window);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(m_target, m_front);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
