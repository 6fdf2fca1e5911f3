/*
 * Turns the captured image into an uncompressed 24-bit BMP and writes it to disk. CaptureRect
 * copies a rectangle and stores it as RGB888. ToBmpBytes builds both headers and the padded,
 * bottom-up rows from that image. SaveBitmapFile refuses an empty capture before handing the bytes
 * to the atomic file writer.
 */
#include "CWindowBitmap.h"

#include "AtomicFile.h"

#include <QRect>

namespace {

// Little-endian, as BMP header fields are stored.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

} // namespace

void CWindowBitmap::CaptureRect(const QRect& rect, const QImage& source) { Capture(source.copy(rect)); }

std::vector<uint8_t> CWindowBitmap::ToBmpBytes() const
{
    if (m_image.isNull())
        return {};
    constexpr uint32_t kFileHeader = 14;
    constexpr uint32_t kInfoHeader = 40;
    constexpr uint32_t kBitsPerPixel = 24;
    const auto width = static_cast<uint32_t>(m_image.width());
    const auto height = static_cast<uint32_t>(m_image.height());
    // Rows are rounded up to whole 32-bit words: width 5 gives (120 + 31) / 32 = 4 words, which is
    // 16 bytes, 15 of pixels and 1 of padding. The 424-pixel canvas needs 1272 bytes per row with
    // no padding, so 240 rows make 305280 bytes and a 305334-byte file.
    const uint32_t rowBytes = ((kBitsPerPixel * width + 31) / 32) * 4;
    const uint32_t imageSize = rowBytes * height;
    const uint32_t offset = kFileHeader + kInfoHeader;

    std::vector<uint8_t> out(offset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, offset + imageSize);
    Put32(out, 10, offset);
    Put32(out, 14, kInfoHeader);
    Put32(out, 18, width);
    Put32(out, 22, height); // positive: rows bottom-up
    Put16(out, 26, 1);
    Put16(out, 28, kBitsPerPixel);
    Put32(out, 30, 0); // uncompressed
    Put32(out, 34, imageSize);
    // Resolution and colour counts stay 0.

    for (uint32_t y = 0; y < height; ++y) {
        // Row y of the file is row height − 1 − y of the image; padding bytes keep the zeros the
        // vector was created with.
        const uchar* src = m_image.constScanLine(static_cast<int>(height - 1 - y));
        uint8_t* dst = out.data() + offset + static_cast<size_t>(y) * rowBytes;
        // RGB888 scan lines hold red, green, blue; BMP pixels are stored blue, green, red.
        for (uint32_t x = 0; x < width; ++x) {
            dst[3 * x] = src[3 * x + 2];     // blue
            dst[3 * x + 1] = src[3 * x + 1]; // green
            dst[3 * x + 2] = src[3 * x];     // red
        }
    }
    return out;
}

bool CWindowBitmap::SaveBitmapFile(const std::string& path, std::string* error) const
{
    const std::vector<uint8_t> bytes = ToBmpBytes();
    // Empty bytes mean a null image, that is, nothing captured.
    if (bytes.empty()) {
        if (error)
            *error = "nothing captured";
        return false;
    }
    return atomicfile::WriteFile(path, std::string(bytes.begin(), bytes.end()), error);
}
