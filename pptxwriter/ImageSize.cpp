#include "ImageSize.h"

#include "FolderUtils.h"
#include "PresentationState.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <jpeglib.h>
#include <tiffio.h>

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegSilent(j_common_ptr) {}

bool ReadJpegSize(const std::string& path, long long& width, long long& height)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegSilent;
    bool ok = false;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            width = info.image_width;
            height = info.image_height;
            ok = true;
        }
    }
    jpeg_destroy_decompress(&info);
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
