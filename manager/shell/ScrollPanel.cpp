/*
 * Scrolls a content rectangle larger than the viewport by hand. SetContentRect records the content
 * size; UpdateScrollBars turns the excess over the client area into each bar's range and shows a
 * bar only while there is excess; scrollContentsBy keeps the offsets in m_hPos and m_vPos and
 * shifts the painted pixels.
 */
#include "ScrollPanel.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

ScrollPanel::ScrollPanel(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars start hidden; UpdateScrollBars shows each one only when the content overflows in
    // that direction.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QRect ScrollPanel::ClientRect() const { return viewport()->rect(); }

void ScrollPanel::SetContentRect(const QRect& rect)
{
    m_content = rect;
    UpdateScrollBars();
}

void ScrollPanel::SetLineSteps(int horizontal, int vertical)
{
    m_hLine = horizontal;
    m_vLine = vertical;
    horizontalScrollBar()->setSingleStep(m_hLine);
    verticalScrollBar()->setSingleStep(m_vLine);
}

void ScrollPanel::UpdateScrollBars()
{
    const QRect client = ClientRect();
    // Example: content 300 high in a client 200 high gives a vertical range 0..100 with a page
    // step of 200; content that fits gives range 0..0 and a hidden bar.
    const int excessW = std::max(0, m_content.width() - client.width());
    const int excessH = std::max(0, m_content.height() - client.height());

    const auto update = [](QScrollBar* bar, int excess, int page, int line) {
        bar->setSingleStep(line);
        if (excess == 0) {
            bar->setRange(0, 0);
            bar->setPageStep(0);
            return false;
        }
        bar->setPageStep(page);
        bar->setRange(0, excess);
        return true;
    };
    const bool h = update(horizontalScrollBar(), excessW, client.width(), m_hLine);
    const bool v = update(verticalScrollBar(), excessH, client.height(), m_vLine);
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ScrollPanel::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ScrollPanel::scrollContentsBy(int dx, int dy)
{
    // Qt passes the old value minus the new one, so subtracting yields the new offset: moving the
    // bar down by 20 gives dy = -20 and m_vPos grows by 20.
    m_hPos -= dx;
    m_vPos -= dy;
    viewport()->scroll(dx, dy);
}

void ScrollPanel::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    if (d == 0) {
        event->ignore();
        return;
    }
    const auto empty = [](const QScrollBar* bar) { return bar->minimum() == 0 && bar->maximum() == 0; };
    // Shift turns the wheel sideways; when the chosen bar has no range the other bar scrolls, and
    // with neither the event is still accepted, so it stops here.
    bool vertical = !(event->modifiers() & Qt::ShiftModifier);
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    if (empty(bar)) {
        vertical = !vertical;
        bar = vertical ? verticalScrollBar() : horizontalScrollBar();
        if (empty(bar)) {
            event->accept();
            return;
        }
    }
    // A positive delta scrolls up, or right on the horizontal bar; each event moves one line step,
    // whatever the size of its delta.
    if (vertical)
        bar->triggerAction(d > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    else
        bar->triggerAction(d > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    event->accept();
}
