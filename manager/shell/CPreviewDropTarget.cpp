/*
 * Lets a widget accept drags that carry one of a configured set of 32-bit values. Register hooks
 * the widget's drag events into eventFilter, which answers them through OnDragEnter, OnDragOver
 * and OnDrop. OnDragEnter records whether the drag is accepted, and OnDragOver repeats that
 * answer. OnDrop reads the data again and calls the command handler with the configured command.
 */
#include "CPreviewDropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

std::optional<int32_t> CPreviewDropTarget::FirstValue(const QMimeData* data) const
{
    if (!data)
        return std::nullopt;
    // Formats are tried in the order they were added, and the first one the data has decides. If
    // its payload is shorter than four bytes, nothing is read and later formats are not tried.
    for (const QString& format : m_formats) {
        if (!data->hasFormat(format))
            continue;
        const QByteArray bytes = data->data(format);
        if (bytes.size() < 4)
            return std::nullopt;
        const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
        // The bytes are assembled little-endian, each widened through uint8_t first so a negative
        // char does not spread sign bits.
        return static_cast<int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
    }
    return std::nullopt;
}

bool CPreviewDropTarget::IsAccepted(int32_t value) const
{
    for (uint32_t v : m_values)
        if (static_cast<int32_t>(v) == value)
            return true;
    return false;
}

CPreviewDropTarget::DropEffect CPreviewDropTarget::OnDragEnter(const QMimeData* data)
{
    // The flag is cleared first, so a disabled target also answers drag moves with no effect.
    m_bAccepting = false;
    if (!m_bEnabled)
        return DropEffectNone;
    m_value = FirstValue(data);
    m_bAccepting = m_value && IsAccepted(*m_value);
    return m_bAccepting ? DropEffectCopy : DropEffectNone;
}

CPreviewDropTarget::DropEffect CPreviewDropTarget::OnDrop(const QMimeData* data, const QPoint& point)
{
    if (!m_bEnabled)
        return m_bAccepting ? DropEffectCopy : DropEffectNone;
    m_nDropX = point.x();
    m_nDropY = point.y();
    m_value = FirstValue(data);
    // The command goes out only when a handler is set and the command is non-zero; the drop point
    // is recorded either way.
    if (m_value && IsAccepted(*m_value) && m_handler && m_nCommand != 0) {
        m_handler(m_nCommand);
        return DropEffectCopy;
    }
    return DropEffectNone;
}

void CPreviewDropTarget::Register(QWidget* window)
{
    if (!window)
        return;
    // Without setAcceptDrops, the widget receives no drag events for the filter to see.
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool CPreviewDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (OnDragEnter(e->mimeData()) == DropEffectCopy) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        // Returning true keeps the watched widget from handling the drag itself.
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (OnDragOver() == DropEffectCopy)
            e->accept();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragLeave: OnDragLeave(); return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (OnDrop(e->mimeData(), e->position().toPoint()) == DropEffectCopy)
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}
