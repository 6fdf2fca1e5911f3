#pragma once
// A slider that draws its own channel and thumb: a sunken groove, widened beyond the channel the style
// reports, whose part up to the position is filled with the highlight colour, and a thumb taken from a
// bitmap (a raised box while there is none). The playback position slider of the video editors.
#include <QColor>
#include <QPixmap>
#include <QSlider>

class CMediaSlider : public QSlider {
    Q_OBJECT
public:
    explicit CMediaSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // Loads a bitmap resource as the thumb, the mask colour made transparent; with `thumbLength` the
    // slider's thumb length follows the bitmap. False (plain thumb) when the bitmap does not exist.
    bool LoadThumbBitmap(int bitmapId, const QColor& mask, bool thumbLength);
    void SetWidening(int pixels)
    {
        m_nWidening = pixels;
        update();
    }
    int Widening() const { return m_nWidening; }
    void SetThumbLength(int pixels)
    {
        m_nThumbLength = pixels;
        updateGeometry();
        update();
    }
    bool HasThumbImage() const { return !m_thumb.isNull(); }

    // The length of the elapsed fill inside a groove of `grooveLength` pixels (its edges excluded).
    static int FillLength(int grooveLength, int border, int position, int minimum, int maximum);
    // The groove and thumb rectangles as they are drawn.
    QRect GrooveRect() const;
    QRect ThumbRect() const;

    QColor m_clrDarkBefore;
    QColor m_clrLightBefore;
    QColor m_clrElapsed;
    QColor m_clrLightAfter;
    QColor m_clrDarkAfter;
    QColor m_clrGrooveInside;
    QColor m_clrBackground;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_thumb;
    int m_nBorder = 1;
    int m_nWidening = 4;
    int m_nThumbLength = 0;
};
