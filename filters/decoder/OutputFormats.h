// The formats the output pins offer, in their order, and the rules that pick among them.
#pragma once

#include "DecoderTypes.h"
#include "DecoderVariant.h"

#include <array>
#include <optional>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace decoder {

enum class VideoSubtype { RGB32, UYVY, YUY2 };

struct VideoOutputFormat {
    VideoSubtype subtype;
    AVPixelFormat pixelFormat;
    uint16_t bitCount;
    uint32_t compression; // 0 = BI_RGB
};

inline constexpr std::array<VideoOutputFormat, 3> VideoOutputFormats{{
    {VideoSubtype::RGB32, AV_PIX_FMT_BGRA, 32, 0},
    {VideoSubtype::UYVY, AV_PIX_FMT_UYVY422, 16, fourcc('U', 'Y', 'V', 'Y')},
    {VideoSubtype::YUY2, AV_PIX_FMT_YUYV422, 16, fourcc('Y', 'U', 'Y', '2')},
}};

// The video pin's media type number `index`: which format row, and whether it is described by a
// VIDEOINFOHEADER2 (else a VIDEOINFOHEADER). `result` is Ok, ErrorInvalidArg or NoMoreItems.
struct VideoTypeOffer {
    Result result = Ok;
    int row = 0;
    bool videoInfo2 = false;
};
VideoTypeOffer VideoMediaTypeAt(const DecoderVariant& variant, int index);

// The audio pin's media type number `index` for a source format.
struct AudioTypeOffer {
    Result result = Ok;
    AudioFormat format;
};
AudioTypeOffer AudioMediaTypeAt(const DecoderVariant& variant, const AudioFormat& source, int index);

// The conversion for a source format and the connection's format (none when it cannot be read).
AudioConversionMode ConversionModeFor(const AudioFormat& source, const std::optional<AudioFormat>& connection);

// Bytes per row of a frame in the sample: whole bytes rounded up to a multiple of four.
int32_t RowStride(int bitCount, int width);

// The picture aspect ratio for a sample aspect ratio and the decoded picture's size.
AspectRatio PictureAspectRatio(AVRational sampleAspect, int width, int height);

// The pixel formats that a bottom-up frame is written upside down in.
bool IsBottomUpCapable(AVPixelFormat format);

} // namespace decoder
