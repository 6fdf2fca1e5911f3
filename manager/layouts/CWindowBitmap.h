#pragma once
// The picture of a layout: a copy of the zone editor's canvas, written as a BMP file (14-byte file
// header, 40-byte information header, rows bottom-up, each padded to four bytes). The canvas is
// rendered off screen with the editor's own paint code, so nothing that covers the window on screen
// gets into the picture. Pictures of 24 bits per pixel carry no colour table.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class QRect;

class CWindowBitmap {
public:
    // Keeps a copy of the rectangle of an image (the canvas rendered off screen).
    void CaptureRect(const QRect& rect, const QImage& source);
    void Capture(const QImage& image) { m_image = image.convertToFormat(QImage::Format_RGB888); }
    const QImage& Image() const { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }

    // The BMP file of the last capture (24 bits per pixel); empty without a capture.
    std::vector<uint8_t> ToBmpBytes() const;
    // Writes it to the path, replacing a file of that name whole (temporary file, synced, renamed);
    // false, with the reason in `error`, when nothing could be written (the old file then stays).
    bool SaveBitmapFile(const std::string& path, std::string* error = nullptr) const;

private:
    QImage m_image;
};
