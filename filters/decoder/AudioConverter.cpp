/*
 * Converts decoded frames to interleaved signed 16-bit audio through libswresample. It queues the
 * result in m_buffer between m_begin and m_end and hands it out in chunks, with start times
 * counted from a base time plus the samples delivered since. In one mode, six channels are folded
 * to two. The expected order is configure, then push frames and call deliver repeatedly; reset
 * drops the queued audio, and release also frees the resampler.
 */
#include "AudioConverter.h"

#include "MediaTime.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace decoder {

AudioConverter::AudioConverter() = default;

AudioConverter::~AudioConverter() { release(); }

void AudioConverter::configure(AudioConversionMode mode, const AudioFormat& source,
                               const std::optional<AudioFormat>& connection)
{
    // Release comes first so that a resampler built for an earlier mode or connection is not
    // reused; the next pushed frame builds a new one.
    release();
    m_mode = mode;
    m_connection = connection;
    (void)source;
}

void AudioConverter::release()
{
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_inLayout);
    av_channel_layout_uninit(&m_outLayout);
    m_inRate = m_outRate = 0;
    // -1 never matches a frame's format, so the next frame rebuilds the resampler.
    m_inFormat = -1;
    reset();
}

void AudioConverter::reset()
{
    m_begin = m_end = 0;
    m_samplesSinceBase = 0;
    if (m_swr)
        swr_init(m_swr); // drops what the resampler holds
}

bool AudioConverter::ensureResampler(const AVFrame* frame)
{
    // The resampler is reused while the rate, format and channel layout all stay the same.
    if (m_swr && m_inRate == frame->sample_rate && m_inFormat == frame->format &&
        av_channel_layout_compare(&m_inLayout, &frame->ch_layout) == 0)
        return true;
    swr_free(&m_swr);
    av_channel_layout_uninit(&m_inLayout);
    av_channel_layout_uninit(&m_outLayout);
    // On any failure m_swr is left null, so the next frame tries to build it again.
    if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0)
        return false;
    if (av_channel_layout_copy(&m_inLayout, &frame->ch_layout) < 0)
        return false;
    m_inRate = frame->sample_rate;
    m_inFormat = frame->format;
    // Only AudioOther with a positive channel count and rate takes the connection's output;
    // otherwise the output keeps the input's layout and rate and only the sample format changes.
    if (m_mode == AudioOther && m_connection && m_connection->channels > 0 && m_connection->samplesPerSec > 0) {
        av_channel_layout_default(&m_outLayout, m_connection->channels);
        m_outRate = int(m_connection->samplesPerSec);
    } else {
        av_channel_layout_copy(&m_outLayout, &frame->ch_layout);
        m_outRate = frame->sample_rate;
    }
    if (swr_alloc_set_opts2(&m_swr, &m_outLayout, AV_SAMPLE_FMT_S16, m_outRate, &m_inLayout,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
        swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    return true;
}

bool AudioConverter::push(const AVFrame* frame, int64_t start)
{
    // A new format is taken up only when everything before it has been delivered.
    if (hasPending() && m_swr &&
        (m_inRate != frame->sample_rate || m_inFormat != frame->format ||
         av_channel_layout_compare(&m_inLayout, &frame->ch_layout) != 0))
        m_begin = m_end = 0;
    if (!ensureResampler(frame))
        return false;
    if (m_buffer.empty())
        m_buffer.assign(DecodeBufferSize, 0);
    // The base time moves only when nothing is queued, so queued samples keep continuous times; a
    // frame without a time keeps counting from the old base.
    if (!hasPending()) {
        if (start != AV_NOPTS_VALUE) {
            m_baseTime = start;
            m_samplesSinceBase = 0;
        }
    }
    // Unread bytes move to the front so the room after m_end is as large as possible.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    uint8_t* out = m_buffer.data() + m_end;
    // The space is counted in frames; what does not fit stays inside the resampler and comes out
    // later through refill.
    int space = int((m_buffer.size() - m_end) / bytesPerFrame());
    int n = swr_convert(m_swr, &out, space, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (n < 0)
        return false;
    m_end += size_t(n) * bytesPerFrame();
    return true;
}

void AudioConverter::refill()
{
    if (!m_swr || swr_get_out_samples(m_swr, 0) <= 0)
        return;
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    uint8_t* out = m_buffer.data() + m_end;
    int space = int((m_buffer.size() - m_end) / bytesPerFrame());
    // No new input: what the resampler held back for lack of room comes out.
    const uint8_t* none[AV_NUM_DATA_POINTERS] = {};
    // The input pointers are non-null with a count of 0, which asks for held output without the
    // flush that a null input signals.
    uint8_t dummy = 0;
    for (auto& p : none)
        p = &dummy;
    int n = swr_convert(m_swr, &out, space, none, 0);
    if (n > 0)
        m_end += size_t(n) * bytesPerFrame();
}

bool AudioConverter::hasPending() const
{
    // Samples held in the resampler count as pending only when there is no rate change.
    return m_end > m_begin || (m_swr && swr_get_out_samples(m_swr, 0) > 0 && m_inRate == m_outRate);
}

AudioConverter::Delivery AudioConverter::deliver(uint8_t* out, size_t capacity)
{
    Delivery d;
    if (m_end == m_begin)
        refill();
    const size_t available = m_end - m_begin;
    if (available == 0 || !out)
        return d;
    const bool fold = m_mode == AudioFoldSixToTwo && outChannels() == 6;
    size_t frames = 0;
    if (fold) {
        // A six-channel frame is 12 bytes in and 4 out. For example, 1200 bytes available and a
        // capacity of 160 give min(100, 40) = 40 frames, and m_begin advances by 480.
        frames = std::min(available / 12, capacity / 4);
        d.length = FoldSixToTwo(reinterpret_cast<const int16_t*>(m_buffer.data() + m_begin), frames * 12,
                                reinterpret_cast<int16_t*>(out));
        m_begin += frames * 12;
    } else {
        const size_t bpf = bytesPerFrame();
        frames = std::min(available / bpf, capacity / bpf);
        d.length = frames * bpf;
        std::memcpy(out, m_buffer.data() + m_begin, d.length);
        m_begin += d.length;
    }
    if (frames == 0) {
        // A sample too small for one frame: the audio cannot be delivered.
        m_begin = m_end = 0;
        return d;
    }
    // Example: at 48000 Hz with 4800 frames already delivered, this start is the base plus a tenth
    // of a second in units.
    d.start = m_baseTime + m_samplesSinceBase * UnitsPerSecond / m_outRate;
    m_samplesSinceBase += int64_t(frames);
    const int deliveredChannels = fold ? 2 : outChannels();
    // Each delivered frame is channels × 2 bytes, so 160 bytes of stereo at 48000 Hz last 40/48000
    // s.
    d.duration = int64_t(d.length) * UnitsPerSecond / (int64_t(deliveredChannels) * m_outRate * 2);
    // A drained buffer rewinds to its front and takes whatever the resampler still holds.
    if (m_begin == m_end) {
        m_begin = m_end = 0;
        refill();
    }
    return d;
}

size_t AudioConverter::FoldSixToTwo(const int16_t* in, size_t inBytes, int16_t* out)
{
    const size_t frames = inBytes / 12;
    for (size_t i = 0; i < frames; ++i) {
        const int16_t* s = in + i * 6;
        // Samples 4 and 5 go into both outputs. Each output is four samples summed and divided by
        // 4, which stays within int16; for example, 100+200+300+400 gives 250.
        int32_t common = int32_t(s[4]) + s[5];
        // An arithmetic shift divides rounding down, negative sums included.
        out[2 * i] = int16_t((int32_t(s[0]) + s[2] + common) >> 2);
        out[2 * i + 1] = int16_t((int32_t(s[1]) + s[3] + common) >> 2);
    }
    // The return value is in bytes written, two 16-bit samples per frame.
    return frames * 4;
}

} // namespace decoder
