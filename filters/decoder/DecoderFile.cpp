/*
 * Opens a media file through the input helper, checks the container's short name against the
 * variant, picks a video stream and an optional audio stream, and opens a decoder for each. It
 * then keeps the picture size and the stream durations for the engine and the pins. Construction
 * goes only through Open, which runs open step by step. The first step that fails returns the
 * variant's code for that error, and Open then drops the half-built object so its destructor frees
 * whatever had been opened. The other methods read this opened state and turn it into 100-ns times
 * and the format descriptions the pins offer.
 */
#include "DecoderFile.h"

#include "MediaInput.h"
#include "MediaTime.h"
#include "OutputFormats.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <string_view>

namespace decoder {

namespace {

// The container-name test: a name fails when it occurs in every text of the variant's list.
bool containerNameFails(const DecoderVariant& variant, std::string_view name)
{
    // Only non-empty texts count, and with none the name cannot fail. Example: the texts "abc" and
    // "xbc" fail the name "bc", since both contain it, but pass the name "a", which "xbc" lacks.
    bool any = false;
    for (std::string_view text : variant.containerNameTexts) {
        if (text.empty())
            continue;
        any = true;
        if (text.find(name) == std::string_view::npos)
            return false;
    }
    return any;
}

AVCodecContext* makeDecoderContext(const DecoderVariant& variant, AVStream* stream)
{
    // The context starts with no codec and the stream's parameters fill it; the caller finds the
    // decoder and opens it later.
    AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
    if (!ctx)
        return nullptr;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    // Decoders then stamp their frames in the stream's own time base.
    ctx->pkt_timebase = stream->time_base;
    // With tuneDecoders the loop filter is skipped on every frame, which trades picture quality
    // for decoding speed.
    if (variant.tuneDecoders)
        ctx->skip_loop_filter = AVDISCARD_ALL;
    ctx->thread_count = variant.decoderThreads;
    return ctx;
}

int64_t streamDuration(const AVStream* s)
{
    // Unknown, zero and negative durations all become 0, the value the header gives for unknown.
    if (!s || s->duration == AV_NOPTS_VALUE || s->duration <= 0)
        return 0;
    return StreamToUnits(s->duration, s->time_base);
}

} // namespace

std::unique_ptr<DecoderFile> DecoderFile::Open(const DecoderVariant& variant, const std::string& path, Result* result)
{
    std::unique_ptr<DecoderFile> file(new DecoderFile);
    Result r = file->open(variant, path);
    if (result)
        *result = r;
    if (r != Ok)
        return nullptr; // the destructor closes what was opened
    return file;
}

Result DecoderFile::open(const DecoderVariant& variant, const std::string& path)
{
    // Each failure maps a DecoderError through the variant, so the codes returned are the
    // variant's.
    auto fail = [&](DecoderError e) { return code(variant.errorCode(e)); };

    if (media::OpenInput(&m_container, path) < 0)
        return fail(DecoderError::OpenFailed);
    const char* shortName = m_container->iformat && m_container->iformat->name ? m_container->iformat->name : "";
    // The name is checked before stream information is read, so a rejected container is not
    // probed.
    if (containerNameFails(variant, shortName))
        return fail(DecoderError::ContainerName);
    if (avformat_find_stream_info(m_container, nullptr) < 0)
        return fail(DecoderError::StreamInfo);

    // The last stream of each kind wins.
    for (unsigned i = 0; i < m_container->nb_streams; ++i) {
        AVMediaType type = m_container->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO)
            m_videoIndex = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO)
            m_audioIndex = int(i);
    }
    // Video is required, so a file with only audio is refused.
    if (m_videoIndex < 0)
        return fail(DecoderError::NoVideo);

    AVStream* vs = m_container->streams[m_videoIndex];
    const AVCodec* videoDecoder = avcodec_find_decoder(vs->codecpar->codec_id);
    if (!videoDecoder)
        return fail(DecoderError::NoVideoDecoder);
    m_videoCodec = makeDecoderContext(variant, vs);
    if (!m_videoCodec)
        return fail(DecoderError::NoVideo);
    // The size from the stream parameters is kept before opening and put back if opening the
    // decoder leaves it 0.
    const int width = m_videoCodec->width;
    const int height = m_videoCodec->height;
    if (avcodec_open2(m_videoCodec, videoDecoder, nullptr) < 0)
        return fail(DecoderError::NoVideo);
    if (m_videoCodec->width == 0)
        m_videoCodec->width = width;
    if (m_videoCodec->height == 0)
        m_videoCodec->height = height;
    m_width = m_videoCodec->width;
    m_height = m_videoCodec->height;
    // A size that is still not positive fails the open, so width() and height() are positive for
    // every opened file.
    if (m_width <= 0 || m_height <= 0)
        return fail(DecoderError::NoVideo);

    // An audio stream that cannot be decoded fails the whole open, so for an opened file
    // hasAudio() holds exactly when an audio stream was found.
    if (m_audioIndex >= 0) {
        AVStream* as = m_container->streams[m_audioIndex];
        const AVCodec* audioDecoder = avcodec_find_decoder(as->codecpar->codec_id);
        if (!audioDecoder)
            return fail(DecoderError::NoAudioDecoder);
        m_audioCodec = makeDecoderContext(variant, as);
        if (!m_audioCodec || avcodec_open2(m_audioCodec, audioDecoder, nullptr) < 0)
            return fail(DecoderError::AudioOpen);
        if (m_audioCodec->ch_layout.nb_channels <= 0 || m_audioCodec->sample_rate <= 0)
            return fail(DecoderError::AudioOpen);
    }

    m_audioDuration = m_audioIndex >= 0 ? streamDuration(m_container->streams[m_audioIndex]) : 0;
    m_videoDuration = streamDuration(vs);
    return Ok;
}

DecoderFile::~DecoderFile()
{
    avcodec_free_context(&m_videoCodec);
    avcodec_free_context(&m_audioCodec);
    avformat_close_input(&m_container);
}

// Null when no stream of that kind was chosen; an opened file always has its video stream.
AVStream* DecoderFile::videoStream() const { return m_videoIndex >= 0 ? m_container->streams[m_videoIndex] : nullptr; }

AVStream* DecoderFile::audioStream() const { return m_audioIndex >= 0 ? m_container->streams[m_audioIndex] : nullptr; }

int64_t DecoderFile::containerDuration() const
{
    // The container's duration is in microseconds, and unknown or negative gives 0. Example:
    // 2,500,000 µs becomes 25,000,000.
    if (!m_container || m_container->duration == AV_NOPTS_VALUE || m_container->duration < 0)
        return 0;
    return m_container->duration * 10; // microseconds to 100-ns units
}

VideoFrameFormat DecoderFile::frameFormat() const
{
    // The format always describes I420 at 12 bits per pixel, whatever the decoder's own pixel
    // format. Only sizeImage comes from the decoder's format, packed with no row padding. Example:
    // 640x480 in 4:2:0 needs 640·480·1.5 = 460,800 bytes, and an error size gives 0.
    VideoFrameFormat f;
    f.width = m_width;
    f.height = m_height;
    f.planes = 1;
    f.bitCount = 12;
    f.compression = fourcc('I', '4', '2', '0');
    int size = av_image_get_buffer_size(m_videoCodec->pix_fmt, m_width, m_height, 1);
    f.sizeImage = size > 0 ? uint32_t(size) : 0;
    return f;
}

int64_t DecoderFile::avgTimePerFrame() const
{
    // The real base frame rate is preferred, the average rate is the fallback, and with neither
    // the frame time is 0. Example: 30000/1001 gives 10,000,000 ÷ 29.97 = 333,666 after
    // truncation, and long double keeps the quotient close before it is cut.
    AVRational rate = videoStream()->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = videoStream()->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    return static_cast<int64_t>(10'000'000.0L / (static_cast<long double>(rate.num) / rate.den));
}

AspectRatio DecoderFile::pictureAspectRatio() const
{
    return PictureAspectRatio(m_videoCodec->sample_aspect_ratio, m_width, m_height);
}

AudioFormat DecoderFile::audioFormat() const
{
    // The source format is always 16-bit PCM at the decoder's channel count and rate, whatever the
    // codec's own sample format.
    return AudioFormat::pcm16(m_audioCodec->ch_layout.nb_channels, m_audioCodec->sample_rate);
}

} // namespace decoder
