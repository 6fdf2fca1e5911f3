// The audio pin's road after the decoder: libswresample turns decoded frames into interleaved
// 16-bit samples in a bounded decode buffer; delivery copies them into a downstream sample, or
// folds six channels down to two. What does not fit a sample stays for the next one.
#pragma once

#include "DecoderTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

struct AVFrame;
struct SwrContext;

namespace decoder {

class AudioConverter {
public:
    static constexpr size_t DecodeBufferSize = 1'152'000;
    static constexpr size_t SampleSize = 576'000;

    AudioConverter();
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // The conversion for the connection: Copy and Fold deliver the source's channels (folded to
    // two), Other converts to the connection's channel count and rate when it is known.
    void configure(AudioConversionMode mode, const AudioFormat& source, const std::optional<AudioFormat>& connection);
    AudioConversionMode mode() const { return m_mode; }
    // Forgets decoded audio not yet delivered (after a decoder flush).
    void reset();
    void release();

    // Converts a decoded frame that starts at `start` (100-ns units, absolute; AV_NOPTS_VALUE to
    // continue from the audio before it). False when the frame cannot be converted.
    bool push(const AVFrame* frame, int64_t start);
    bool hasPending() const;

    struct Delivery {
        size_t length = 0; // bytes written
        int64_t start = 0; // absolute 100-ns time of the first byte
        int64_t duration = 0;
    };
    // Writes at most `capacity` bytes of pending audio into `out`.
    Delivery deliver(uint8_t* out, size_t capacity);

    // The six-to-two fold of whole frames: L = (s0+s2+s4+s5)/4, R = (s1+s3+s4+s5)/4, rounded down.
    // Returns the number of bytes written (frames x 4).
    static size_t FoldSixToTwo(const int16_t* in, size_t inBytes, int16_t* out);

private:
    bool ensureResampler(const AVFrame* frame);
    void refill();
    int outChannels() const { return m_outLayout.nb_channels; }
    size_t bytesPerFrame() const { return size_t(outChannels()) * 2; }

    AudioConversionMode m_mode = AudioOther;
    std::optional<AudioFormat> m_connection;
    SwrContext* m_swr = nullptr;
    AVChannelLayout m_inLayout{};
    int m_inRate = 0;
    int m_inFormat = -1;
    AVChannelLayout m_outLayout{};
    int m_outRate = 0;

    std::vector<uint8_t> m_buffer; // the decode buffer, allocated on first use
    size_t m_begin = 0, m_end = 0;
    int64_t m_baseTime = 0; // time of the first sample since the last break
    int64_t m_samplesSinceBase = 0;
};

} // namespace decoder
