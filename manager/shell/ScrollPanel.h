#pragma once
// A scrollable panel: child widgets live in its viewport, the content rectangle says how large the
// scrolled area is, and the scroll bars appear only in a direction where the content exceeds the
// client area. Line steps are set per direction; the mouse wheel scrolls one line (with Shift held,
// or when there is nothing to scroll vertically, horizontally).
#include <QAbstractScrollArea>
#include <QRect>

class ScrollPanel : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ScrollPanel(QWidget* parent = nullptr);

    void SetContentRect(const QRect& rect);
    QRect ContentRect() const { return m_content; }
    void SetLineSteps(int horizontal, int vertical);
    int HorizontalPos() const { return m_hPos; }
    int VerticalPos() const { return m_vPos; }
    // The client area of the viewport.
    QRect ClientRect() const;
    // Recomputes the scroll bars from the content and the client area.
    void UpdateScrollBars();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int m_hLine = 1;
    int m_vLine = 1;
    int m_hPos = 0;
    int m_vPos = 0;
    QRect m_content;
};
