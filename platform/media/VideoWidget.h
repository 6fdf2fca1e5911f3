// The widget of the video window: paints the renderer's current frame into its destination
// rectangle and fills the rest with the border colour.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <mutex>

namespace media {

// What the renderer (streaming thread) and the widget (GUI thread) share.
struct VideoFrameStore {
    std::mutex mutex;
    QImage frame;      // top-down RGB32
    QRect source;      // part of the frame shown; empty = all
    QRect destination; // in widget coordinates; empty = the whole widget
    QColor border{Qt::black};
    QPointer<QWidget> widget;
    void requestRepaint(); // from any thread
};

class VideoWidget : public QWidget {
    Q_OBJECT
public:
    VideoWidget(std::shared_ptr<VideoFrameStore> store, QWidget* parent);
    ~VideoWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<VideoFrameStore> m_store;
};

} // namespace media
