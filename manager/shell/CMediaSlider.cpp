/*
 * Paints the slider itself rather than through the style. The style only supplies the groove and
 * handle positions; from these, GrooveRect derives a widened groove and ThumbRect a rectangle
 * sized to the thumb picture. paintEvent fills the groove's inside and colours the part up to the
 * position with m_clrElapsed. It then draws one-border edges whose colours change at that same
 * split, and finally the thumb. All of this goes onto an offscreen pixmap, which is copied to the
 * widget, or greyed first when the widget is disabled. FillLength alone computes the elapsed
 * length, so the fill and the edge split always agree.
 */
#include "CMediaSlider.h"

#include "ResourceIcons.h"

#include <QBitmap>
#include <QPainter>
#include <QStyleOptionSlider>

#include <cstdlib>

CMediaSlider::CMediaSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // The seven colours are copied from the palette once, so later palette changes do not reach
    // them; callers may overwrite the public fields directly.
    const QPalette pal = palette();
    m_clrDarkBefore = pal.color(QPalette::Dark);
    m_clrLightBefore = pal.color(QPalette::Light);
    m_clrElapsed = pal.color(QPalette::Highlight);
    m_clrLightAfter = pal.color(QPalette::Light);
    m_clrDarkAfter = pal.color(QPalette::Dark);
    m_clrGrooveInside = pal.color(QPalette::Button);
    m_clrBackground = pal.color(QPalette::Button);
}

bool CMediaSlider::LoadThumbBitmap(int bitmapId, const QColor& mask, bool thumbLength)
{
    // The old thumb is dropped first, so a failed load leaves the plain drawn box, not a stale
    // picture.
    m_thumb = QPixmap();
    QPixmap bitmap = ResourceBitmap(bitmapId);
    if (bitmap.isNull())
        return false;
    // MaskInColor makes every pixel equal to the mask colour transparent.
    bitmap.setMask(bitmap.createMaskFromColor(mask, Qt::MaskInColor));
    m_thumb = bitmap;
    if (thumbLength)
        SetThumbLength(orientation() == Qt::Horizontal ? m_thumb.width() : m_thumb.height());
    update();
    return true;
}

int CMediaSlider::FillLength(int grooveLength, int border, int position, int minimum, int maximum)
{
    // An empty range has no elapsed part, and this check also keeps the division below from
    // dividing by zero.
    if (maximum == minimum)
        return 0;
    // The product is taken in 64 bits so that a long groove times a large range cannot overflow.
    // For example, groove 100, border 1 and position 50 of 0..200 give 98 * 50 / 200 = 24 pixels.
    return static_cast<int>(static_cast<int64_t>(grooveLength - 2 * border) * (position - minimum) /
                            std::abs(maximum - minimum));
}

QRect CMediaSlider::ThumbRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    QRect r = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    if (!m_thumb.isNull()) {
        // The thumb picture's own size, centred where the style puts the handle.
        const QPoint c = r.center();
        r = QRect(QPoint(c.x() - m_thumb.width() / 2, c.y() - m_thumb.height() / 2), m_thumb.size());
    }
    return r;
}

QRect CMediaSlider::GrooveRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    QRect channel = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect thumb = ThumbRect();
    // The groove is five pixels thick (c - 2 to c + 2 inclusive) plus twice half the widening, so
    // the default widening of 4 gives 9 pixels.
    const int half = m_nWidening / 2;
    if (orientation() == Qt::Horizontal) {
        const int c = channel.center().y();
        channel.setTop(c - 2 - half);
        channel.setBottom(c + 2 + half);
        // The ends are inset by half the thumb less the border, so the fill can reach the thumb's
        // centre. For example, width 200 and an 11-pixel thumb give inset 4, left 5 and right 194.
        const int inset = thumb.width() / 2 - m_nBorder;
        channel.setLeft(rect().left() + inset + 1);
        channel.setRight(rect().right() - inset - 1);
    } else {
        const int c = channel.center().x();
        channel.setLeft(c - 2 - half);
        channel.setRight(c + 2 + half);
        const int inset = thumb.height() / 2 - m_nBorder;
        channel.setTop(rect().top() + inset + 1);
        channel.setBottom(rect().bottom() - inset - 1);
    }
    return channel;
}

void CMediaSlider::paintEvent(QPaintEvent*)
{
    // Everything is drawn on a pixmap first so the disabled state can be greyed as a whole before
    // it reaches the widget.
    QPixmap canvas(size());
    const bool enabled = isEnabled();
    canvas.fill(enabled ? m_clrBackground : QColor(Qt::white));
    QPainter p(&canvas);

    const QRect g = GrooveRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? g.width() : g.height();
    const int fill = FillLength(length, m_nBorder, value(), minimum(), maximum());
    const int b = m_nBorder;

    // Inside of the groove, then the elapsed part.
    const QRect inside = g.adjusted(b, b, -b, -b);
    p.fillRect(inside, m_clrGrooveInside);
    if (value() != minimum() && fill > 0) {
        // The fill is measured from the start of the inside, so the elapsed rectangle keeps the
        // inside's origin and only its length changes.
        QRect elapsed = inside;
        if (horizontal)
            elapsed.setWidth(fill);
        else
            elapsed.setHeight(fill);
        p.fillRect(elapsed, m_clrElapsed);
    }

    // Edges, one border wide, in the colours before and after the position.
    const auto line = [&](const QColor& colour, QRect r) { p.fillRect(r, colour); };
    if (horizontal) {
        // split is where the elapsed part ends. Edge segments before it take the "before" colours
        // and those after it the "after" colours, so the edges also show the position.
        const int split = g.left() + b + fill;
        line(m_clrDarkBefore, QRect(g.left(), g.top(), split - g.left(), b));              // top, before
        line(m_clrDarkBefore, QRect(g.left(), g.top(), b, g.height()));                    // left
        line(m_clrLightBefore, QRect(g.left(), g.bottom() - b + 1, split - g.left(), b));  // bottom, before
        line(m_clrDarkAfter, QRect(split, g.top(), g.right() - split + 1, b));             // top, after
        line(m_clrLightAfter, QRect(split, g.bottom() - b + 1, g.right() - split + 1, b)); // bottom, after
        line(m_clrLightAfter, QRect(g.right() - b + 1, g.top(), b, g.height()));           // right
    } else {
        const int split = g.top() + b + fill;
        line(m_clrDarkBefore, QRect(g.left(), g.top(), g.width(), b));                     // top
        line(m_clrDarkBefore, QRect(g.left(), g.top(), b, split - g.top()));               // left, before
        line(m_clrLightBefore, QRect(g.right() - b + 1, g.top(), b, split - g.top()));     // right, before
        line(m_clrDarkAfter, QRect(g.left(), split, b, g.bottom() - split + 1));           // left, after
        line(m_clrLightAfter, QRect(g.right() - b + 1, split, b, g.bottom() - split + 1)); // right, after
        line(m_clrLightAfter, QRect(g.left(), g.bottom() - b + 1, g.width(), b));          // bottom
    }

    // The thumb.
    const QRect t = ThumbRect();
    if (!m_thumb.isNull()) {
        p.drawPixmap(t.topLeft(), m_thumb);
    } else {
        QRect box = t;
        // The box is kept one pixel inside the widget's height so its bottom shadow line stays
        // visible.
        box.setHeight(std::min(t.height() - 1, height() - 1));
        const QPalette pal = palette();
        p.fillRect(box, pal.color(QPalette::Button));
        // Light top and left lines with shadow bottom and right lines give the box a raised look.
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    }
    p.end();

    QPainter out(this);
    if (enabled) {
        out.drawPixmap(0, 0, canvas);
    } else {
        // Greyed, as the system draws a disabled state.
        QImage grey = canvas.toImage().convertToFormat(QImage::Format_Grayscale8);
        // The greyscale canvas, thumb included, is drawn at 60% opacity, so it appears faded.
        out.setOpacity(0.6);
        out.drawImage(0, 0, grey);
    }
}
