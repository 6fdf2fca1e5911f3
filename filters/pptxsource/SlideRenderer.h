// Draws a slide into 32-bit frames: the slide is composed once, when it becomes current, and
// every frame copies it (optionally with an information line) into the sample, bottom-up.
#pragma once

#include "SlideModel.h"

#include <QFont>
#include <QImage>

#include <atomic>

#include <string>

class QPainter;

class SlideRenderer {
public:
    static constexpr double PageWidthEmu = 9'144'000.0;
    static constexpr double PageHeightEmu = 6'858'000.0;
    // A picture of more pixels than this is not drawn: decoding it would cost more memory than the
    // frames of any screen hold.
    static constexpr double MaxPicturePixels = 40.0 * 1000 * 1000;

    // The frame size of the connection (a positive height: bottom-up frames).
    bool Setup(int32_t width, int32_t height);
    // Composes the frame for a slide (none: a white frame) into a sample buffer of
    // width x 4 x |height| bytes.
    void ComposeFrame(const Slide* slide, int32_t frameNumber, int64_t startTime100ns, uint8_t* sample, size_t length);
    void SetInfoOverlay(bool on) { m_overlay = on; }
    bool InfoOverlay() const { return m_overlay; }

    // The information line's text.
    static std::string InfoLineText(int32_t frameNumber, int32_t slideIndex, int64_t startTime100ns);
    // A slide coordinate (EMU) in frame pixels.
    static int32_t ScaleX(int64_t emu, int32_t width) { return int32_t(double(emu) * width / PageWidthEmu); }
    static int32_t ScaleY(int64_t emu, int32_t height) { return int32_t(double(emu) * height / PageHeightEmu); }

    const QImage& canvas() const { return m_canvas; }

private:
    void DrawSlide(const Slide* slide);
    void DrawPicture(QPainter& p, const CSldImage& image);
    void DrawText(QPainter& p, const CSldText& text);
    // A run's font: the size in points of the page, scaled to the frame.
    QFont TextFont(const std::u16string& typeface, double size_pt, bool bold, bool italic, bool underline) const;

    int32_t m_width = 0, m_height = 0;
    QImage m_canvas; // the composed slide, top-down RGB32
    QImage m_frame;  // a working copy when the information line is drawn
    int32_t m_drawn = -1;
    bool m_drawnBlank = false;
    std::atomic<bool> m_overlay{true};
};
