#include "ImageSize.h"

#include "FolderUtils.h"
#include "PresentationState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <tiffio.h>

namespace {

// Passes over `count` bytes: read through the stream's buffer when few (a seek would be a system call
// for every segment), sought past when many.
bool Skip(FILE* file, long count)
{
    constexpr long kReadUpTo = 1 << 16;
    if (count > kReadUpTo)
        return std::fseek(file, count, SEEK_CUR) == 0;
    char scratch[4096];
    while (count > 0) {
        const size_t n = std::fread(scratch, 1, static_cast<size_t>(std::min<long>(count, sizeof scratch)), file);
        if (n == 0)
            return false;
        count -= static_cast<long>(n);
    }
    return true;
}

// The size in the frame header: the markers are walked from the start of the image, each segment
// skipped by its length, to the first start of frame (any SOF but DHT, JPG and DAC); no picture data
// is read. False when the data or the end comes first, or the file is not a JPEG.
bool ReadJpegSize(const std::string& path, long long& width, long long& height)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const auto byte = [file] { return std::fgetc(file); };
    const auto word = [&byte] {
        const int high = byte();
        const int low = byte();
        return high < 0 || low < 0 ? -1 : (high << 8) | low;
    };
    bool ok = false;
    if (byte() == 0xFF && byte() == 0xD8) {
        for (;;) {
            int marker = byte();
            if (marker != 0xFF)
                break;
            while (marker == 0xFF) // fill bytes
                marker = byte();
            if (marker < 0 || marker == 0xD9 || marker == 0xDA) // the end, or the data before any frame
                break;
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) // markers without a segment
                continue;
            const int length = word();
            if (length < 2)
                break;
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                const int precision = byte();
                const int rows = word();
                const int columns = word();
                ok = precision >= 0 && rows >= 0 && columns >= 0;
                height = rows;
                width = columns;
                break;
            }
            if (!Skip(file, length - 2))
                break;
        }
    }
    std::fclose(file);
    return ok;
}

bool ReadTiffSize(const std::string& path, long long& width, long long& height)
{
    // libtiff reports to stderr by default; a library has no business writing there.
    const TIFFErrorHandler oldWarning = TIFFSetWarningHandler(nullptr);
    const TIFFErrorHandler oldError = TIFFSetErrorHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    bool ok = false;
    if (tiff) {
        std::uint32_t w = 0, h = 0;
        float xResolution = 0, yResolution = 0;
        if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) == 1) {
            TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution);
            TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution);
            // A missing, zero or nonsensical resolution counts as 100, which keeps the pixel size.
            const auto usable = [](float r) { return std::isfinite(r) && r > 0 ? double(r) : 100.0; };
            width = static_cast<long long>(std::trunc(double(w) * 100.0 / usable(xResolution)));
            height = static_cast<long long>(std::trunc(double(h) * 100.0 / usable(yResolution)));
            ok = true;
        }
        TIFFClose(tiff);
    }
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    return ok;
}

bool ReadBytesAt(const std::string& path, long offset, unsigned char* out, size_t count)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool ok = std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
    std::fclose(file);
    return ok;
}

bool ReadPngSize(const std::string& path, long long& width, long long& height)
{
    unsigned char b[8];
    if (!ReadBytesAt(path, 16, b, 8))
        return false;
    width = (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    height = (std::uint32_t(b[4]) << 24) | (std::uint32_t(b[5]) << 16) | (std::uint32_t(b[6]) << 8) | b[7];
    return true;
}

bool ReadBmpSize(const std::string& path, long long& width, long long& height)
{
    unsigned char b[8];
    if (!ReadBytesAt(path, 18, b, 8))
        return false;
    const auto le32 = [&](int i) {
        return static_cast<std::int32_t>(std::uint32_t(b[i]) | (std::uint32_t(b[i + 1]) << 8) |
                                         (std::uint32_t(b[i + 2]) << 16) | (std::uint32_t(b[i + 3]) << 24));
    };
    width = le32(0);
    height = le32(4);
    if (height < 0)
        height = -height; // stored top-down
    return true;
}

bool ReadGifSize(const std::string& path, long long& width, long long& height)
{
    unsigned char b[10];
    if (!ReadBytesAt(path, 0, b, 10) || b[0] != 'G' || b[1] != 'I' || b[2] != 'F')
        return false;
    width = b[6] | (b[7] << 8);
    height = b[8] | (b[9] << 8);
    return true;
}

} // namespace

ImageSize ReadImageFileSize(const std::string& path)
{
    const std::string ext = GetLowerExtension(path);
    long long width = 0, height = 0;
    bool ok = false;
    if (ext == "jpg" || ext == "jpeg" || ext == "jpe")
        ok = ReadJpegSize(path, width, height);
    else if (ext == "tif" || ext == "tiff")
        ok = ReadTiffSize(path, width, height);
    else if (ext == "png")
        ok = ReadPngSize(path, width, height);
    else if (ext == "bmp")
        ok = ReadBmpSize(path, width, height);
    else if (ext == "gif")
        ok = ReadGifSize(path, width, height);
    ImageSize size;
    constexpr long long kMax = std::numeric_limits<int>::max();
    if (ok && width > 0 && height > 0 && width <= kMax && height <= kMax) {
        size.width = static_cast<int>(width);
        size.height = static_cast<int>(height);
        size.read = true;
    }
    return size;
}

bool ReadImageSize(SlideSpec& slide)
{
    const ImageSize size = ReadImageFileSize(slide.imagePath);
    slide.imageWidth = size.width;
    slide.imageHeight = size.height;
    return size.read;
}
