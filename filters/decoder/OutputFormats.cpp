/*
 * Computes the pins' media-type offers and format helpers from the variant table and the decoded
 * source, keeping no state. The pins ask for offers by index until NoMoreItems. The audio
 * conversion mode is then chosen from the source format and the format that was connected.
 */
#include "OutputFormats.h"

namespace decoder {

VideoTypeOffer VideoMediaTypeAt(const DecoderVariant& variant, int index)
{
    VideoTypeOffer offer;
    if (index < 0) {
        offer.result = ErrorInvalidArg;
        return offer;
    }
    if (index >= variant.videoMediaTypeCount) {
        offer.result = NoMoreItems;
        return offer;
    }
    // With six offers each row is offered twice, VIDEOINFOHEADER2 first: index 3 gives row 1
    // (UYVY) with a VIDEOINFOHEADER. With any other count, index and row are the same.
    if (variant.videoMediaTypeCount == 2 * int(VideoOutputFormats.size())) {
        offer.row = index / 2;
        offer.videoInfo2 = index % 2 == 0;
    } else {
        offer.row = index;
        offer.videoInfo2 = false;
    }
    return offer;
}

AudioTypeOffer AudioMediaTypeAt(const DecoderVariant& variant, const AudioFormat& source, int index)
{
    AudioTypeOffer offer;
    const uint16_t firstCb = variant.audioFirstOfferCbSize18 ? 18 : 0;
    const int channels = source.channels;
    // Stereo gets two stereo offers at the source rate, with the first-offer cbSize only at index
    // 0. Six channels get six channels at 48000 Hz, then stereo at 48000 Hz at both indices 1 and
    // 2, whatever the source rate.
    if (channels == 2 || channels == 6) {
        if (index < 0) {
            offer.result = ErrorInvalidArg;
            return offer;
        }
        if (channels == 2) {
            if (index > 1) {
                offer.result = NoMoreItems;
                return offer;
            }
            offer.format = AudioFormat::pcm16(2, int(source.samplesPerSec), index == 0 ? firstCb : 0);
            return offer;
        }
        if (index > 2) {
            offer.result = NoMoreItems;
            return offer;
        }
        offer.format = index == 0 ? AudioFormat::pcm16(6, 48000, firstCb) : AudioFormat::pcm16(2, 48000, 0);
        return offer;
    }
    if (index != 0) {
        offer.result = NoMoreItems;
        return offer;
    }
    // Every other channel count, 0 included, gets a single offer, and only mono carries the
    // first-offer cbSize.
    offer.format = AudioFormat::pcm16(channels, int(source.samplesPerSec), channels == 1 ? firstCb : 0);
    return offer;
}

AudioConversionMode ConversionModeFor(const AudioFormat& source, const std::optional<AudioFormat>& connection)
{
    // An unreadable connection or a source with no channels gives AudioOther.
    if (!connection || source.channels == 0)
        return AudioOther;
    if (connection->channels == source.channels && connection->samplesPerSec == source.samplesPerSec)
        return AudioCopy;
    // Folding covers only 6 to 2 channels with both at 48000 Hz; for example a 6-channel 44100 Hz
    // source connected as 2 channels at 48000 Hz gives AudioOther.
    if (source.channels == 6 && connection->channels == 2 && source.samplesPerSec == 48000 &&
        connection->samplesPerSec == 48000)
        return AudioFoldSixToTwo;
    return AudioOther;
}

// For example, 24 bits at width 5 gives 15 bytes, rounded up to 16; 32 bits at width 7 gives 28,
// already a multiple of four.
int32_t RowStride(int bitCount, int width) { return ((bitCount * width + 7) / 8 + 3) & ~3; }

AspectRatio PictureAspectRatio(AVRational sar, int width, int height)
{
    struct Entry {
        int num, den;
        bool wide;
    };
    // A sample aspect ratio picks 16:9 or 4:3 only when its numerator and denominator equal an
    // entry exactly, with no reduction; any other ratio, such as 1:1, falls back to the picture's
    // own width by height.
    static constexpr Entry table[] = {
        {59, 54, false},  {128, 117, false}, {16, 15, false}, {10, 11, false}, {8, 9, false},  {118, 81, true},
        {512, 351, true}, {64, 45, true},    {4, 3, true},    {40, 33, true},  {32, 27, true},
    };
    for (const Entry& e : table)
        if (sar.num == e.num && sar.den == e.den)
            return e.wide ? AspectRatio{16, 9} : AspectRatio{4, 3};
    return {width, height};
}

bool IsBottomUpCapable(AVPixelFormat format)
{
    // Only the packed 24- and 32-bit RGB formats are listed.
    return format == AV_PIX_FMT_RGB24 || format == AV_PIX_FMT_BGR24 || format == AV_PIX_FMT_BGRA;
}

} // namespace decoder
