// Result codes and the plain format records that the decoder's core hands to its pins.
#pragma once

#include <cstdint>

namespace decoder {

// HRESULT values, as the component layer defines them.
using Result = int32_t;
constexpr Result code(uint32_t c) { return static_cast<Result>(c); }
inline constexpr Result Ok = 0;
inline constexpr Result False = 1;
inline constexpr Result ErrorPointer = code(0x80004003);
inline constexpr Result ErrorFail = code(0x80004005);
inline constexpr Result ErrorUnexpected = code(0x8000FFFF);
inline constexpr Result ErrorOutOfMemory = code(0x8007000E);
inline constexpr Result ErrorInvalidArg = code(0x80070057);
inline constexpr Result NoMoreItems = code(0x00040103); // VFW_S_NO_MORE_ITEMS

constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The fields of a BITMAPINFOHEADER that the filter fills; every other field is 0.
struct VideoFrameFormat {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0; // 0 = BI_RGB, else a four-character code
    uint32_t sizeImage = 0;
};

// A WAVEFORMATEX for 16-bit PCM.
struct AudioFormat {
    uint16_t formatTag = 1; // WAVE_FORMAT_PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 16;
    uint16_t cbSize = 0;

    static AudioFormat pcm16(int channelCount, int rate, uint16_t cb = 0)
    {
        AudioFormat f;
        f.channels = uint16_t(channelCount);
        f.samplesPerSec = uint32_t(rate);
        f.blockAlign = uint16_t(channelCount * 2);
        f.avgBytesPerSec = f.blockAlign * uint32_t(rate);
        f.cbSize = cb;
        return f;
    }
    bool operator==(const AudioFormat&) const = default;
};

struct AspectRatio {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const AspectRatio&) const = default;
};

// How the audio pin turns decoded audio into the connected format.
enum AudioConversionMode : int32_t {
    AudioCopy = 0, // the connection has the source's channel count and rate
    AudioFoldSixToTwo = 1,
    AudioOther = 255, // anything else
};

// What a pin's decode step produced.
enum class DecodeStatus {
    SampleReady,
    EndOfStream,
    Flushing, // a seek or Stop is under way: nothing to deliver
};

} // namespace decoder
