/*
 * Shows the frame held in a VideoFrameStore that a renderer fills on another thread, taking the
 * store's mutex for every access. The constructor registers the widget in the store,
 * requestRepaint uses that registration to ask for a repaint, and paintEvent copies the shared
 * fields out before drawing.
 */
#include "VideoWidget.h"

#include <QMetaObject>
#include <QPainter>

namespace media {

void VideoFrameStore::requestRepaint()
{
    std::lock_guard lock(mutex);
    // Queued so that update runs on the widget's own thread even when this is called from the
    // streaming thread.
    if (widget)
        QMetaObject::invokeMethod(widget.data(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

VideoWidget::VideoWidget(std::shared_ptr<VideoFrameStore> store, QWidget* parent)
    : QWidget(parent), m_store(std::move(store))
{
    // paintEvent first fills the whole rect with the border colour, so Qt need not clear the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    std::lock_guard lock(m_store->mutex);
    m_store->widget = this;
}

VideoWidget::~VideoWidget()
{
    std::lock_guard lock(m_store->mutex);
    // Clear the entry only if no later widget has replaced this one in the same store.
    if (m_store->widget == this)
        m_store->widget = nullptr;
}

void VideoWidget::paintEvent(QPaintEvent*)
{
    QImage frame;
    QRect source, destination;
    QColor border;
    {
        // Everything paintEvent needs is copied under the lock, so the renderer can replace the
        // frame while painting goes on.
        std::lock_guard lock(m_store->mutex);
        frame = m_store->frame;
        source = m_store->source;
        destination = m_store->destination;
        border = m_store->border;
    }
    QPainter p(this);
    if (destination.isEmpty())
        destination = rect();
    p.fillRect(rect(), border);
    if (frame.isNull()) {
        p.fillRect(destination, Qt::black);
        return;
    }
    if (source.isEmpty())
        source = frame.rect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(destination, frame, source);
}

} // namespace media
