/*
 * Plays a media file through FFmpeg. A reader object demuxes and decodes on a thread of its own.
 * It fills two bounded queues, one of decoded video frames and one of 16-bit PCM chunks. The
 * streaming threads of the video and audio output pins pop from these queues, then convert and
 * time-stamp the samples. The filter loads one file and creates a pin for each usable stream. Each
 * pause from stopped starts the reader at the current seek start; a seek while active flushes
 * downstream, stops the reader and the pin threads, then restarts both.
 */
#include "FileSource.h"

#include "MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcFileSource, "media.filesource", QtInfoMsg)

namespace media {

using namespace com;

namespace {

// Thread count given to each video decoder when it opens; 0 leaves the choice to FFmpeg.
std::atomic<int> g_decoderThreads{0};

// Time base of the 100-ns units used for every sample time.
constexpr AVRational kUnits{1, 10'000'000};
constexpr LONG kScalerSlack = 64; // bytes past a frame the scaler may write

// Frees the frame together with the buffers it references.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Interleaved signed 16-bit samples, with their time span in 100-ns units.
struct PcmChunk {
    std::vector<uint8_t> data;
    REFERENCE_TIME start = 0, stop = 0;
};

// A bounded queue between the reader thread and a pin's streaming thread.
template <class T>
class BoundedQueue {
public:
    // Aborted wins over queued items; End is returned only once the queue is empty.
    enum class Pop { Item, End, Aborted };
    explicit BoundedQueue(size_t capacity) : m_capacity(capacity) {}

    // Blocks while the queue is full. Returns false once the queue is aborted, and the item is
    // then discarded.
    bool push(T item)
    {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] { return m_aborted || m_items.size() < m_capacity; });
        if (m_aborted)
            return false;
        m_items.push_back(std::move(item));
        m_ready.notify_all();
        return true;
    }
    Pop pop(T& out)
    {
        std::unique_lock lock(m_mutex);
        // Items queued before setEnd are still delivered before End.
        m_ready.wait(lock, [&] { return m_aborted || !m_items.empty() || m_end; });
        if (m_aborted)
            return Pop::Aborted;
        if (m_items.empty())
            return Pop::End;
        out = std::move(m_items.front());
        m_items.pop_front();
        m_space.notify_all();
        return Pop::Item;
    }
    void setEnd()
    {
        std::lock_guard lock(m_mutex);
        m_end = true;
        m_ready.notify_all();
    }
    // Wakes both producer and consumer. The abort lasts until reset, so every later push and pop
    // fails at once.
    void abort()
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        m_ready.notify_all();
        m_space.notify_all();
    }
    // Called by start only after stop has joined the reader thread, so no producer is running.
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
        m_aborted = false;
        m_end = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready, m_space;
    std::deque<T> m_items;
    size_t m_capacity;
    bool m_aborted = false;
    bool m_end = false;
};

} // namespace

// Demuxes and decodes on a thread of its own into the two queues.
class FileReader {
public:
    // The thread is joined before the contexts it uses are freed.
    ~FileReader()
    {
        stop();
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_audio);
        avfilter_graph_free(&m_deint);
        swr_free(&m_swr);
        avformat_close_input(&m_format);
    }

    HRESULT open(const std::string& path)
    {
        if (OpenInput(&m_format, path) < 0)
            return VFW_E_UNKNOWN_FILE_TYPE;
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return hr(0x8004022F); // VFW_E_INVALID_FILE_FORMAT
        // A cover-art picture is not treated as video; the audio stream is chosen in relation to
        // the video stream.
        m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_videoIndex >= 0 && (m_format->streams[m_videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoIndex = -1;
        m_audioIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
        if (m_videoIndex >= 0 && !openDecoder(m_videoIndex, &m_video, true))
            m_videoIndex = -1;
        if (m_audioIndex >= 0 && !openDecoder(m_audioIndex, &m_audio, false))
            m_audioIndex = -1;
        if (m_videoIndex < 0 && m_audioIndex < 0)
            return VFW_E_UNSUPPORTED_STREAM;
        // Pictures with a side of 0 or over 16384 drop the video stream; if there is no audio, the
        // file is refused.
        if (m_video &&
            (m_video->width <= 0 || m_video->height <= 0 || m_video->width > 16384 || m_video->height > 16384)) {
            avcodec_free_context(&m_video);
            m_videoIndex = -1;
            if (m_audioIndex < 0)
                return VFW_E_UNSUPPORTED_STREAM;
        }
        if (m_audio) {
            int channels = m_audio->ch_layout.nb_channels;
            // Mono stays mono; two or more channels are converted to stereo. A rate outside 8,000
            // to 192,000 Hz becomes 48,000.
            m_outChannels = channels >= 2 ? 2 : 1;
            m_outRate = m_audio->sample_rate;
            if (m_outRate < 8000 || m_outRate > 192000)
                m_outRate = 48000;
        }
        // An unknown duration stays 0.
        if (m_format->duration > 0)
            m_duration = av_rescale_q(m_format->duration, AV_TIME_BASE_Q, kUnits);
        // Times count from the first picture (or the first sound of a file without pictures);
        // sound before it is dropped.
        AVStream* first = m_format->streams[m_videoIndex >= 0 ? m_videoIndex : m_audioIndex];
        // Example: a start of 90,000 in a 1/90,000 time base becomes 10,000,000 units (one
        // second), and frameTime subtracts it from every frame.
        if (first->start_time != AV_NOPTS_VALUE)
            m_startTime = av_rescale_q(first->start_time, first->time_base, kUnits);
        else if (m_format->start_time != AV_NOPTS_VALUE)
            m_startTime = av_rescale_q(m_format->start_time, AV_TIME_BASE_Q, kUnits);
        return S_OK;
    }

    bool hasVideo() const { return m_video != nullptr; }
    bool hasAudio() const { return m_audio != nullptr; }
    int width() const { return m_video->width; }
    int height() const { return m_video->height; }
    REFERENCE_TIME duration() const { return m_duration; }
    // Average rate first, then the real base rate, then 25 frames per second. Example: 30000/1001
    // gives 1001×10⁷/30000 ≈ 333,667 units.
    REFERENCE_TIME frameDuration() const
    {
        AVRational r = m_format->streams[m_videoIndex]->avg_frame_rate;
        if (r.num <= 0 || r.den <= 0)
            r = m_format->streams[m_videoIndex]->r_frame_rate;
        if (r.num <= 0 || r.den <= 0)
            return UNITS / 25;
        return av_rescale_q(1, av_inv_q(r), kUnits);
    }
    int outChannels() const { return m_outChannels; }
    int outRate() const { return m_outRate; }

    // Starts reading at a position (stream times then count from it), for the connected streams.
    void start(REFERENCE_TIME position, REFERENCE_TIME stopAt, bool video, bool audio)
    {
        // The old thread is joined before the queues and the shared fields are reset.
        stop();
        m_wantVideo = video && m_video;
        m_wantAudio = audio && m_audio;
        m_videoQueue.reset();
        m_audioQueue.reset();
        m_position = std::max<REFERENCE_TIME>(0, position);
        m_stopAt = stopAt;
        // The first start at zero reads from the file's beginning without seeking; every later
        // start seeks. With max_ts equal to the target, the seek lands at or before the target,
        // and deliverVideo and audioFrame drop what precedes it.
        if (m_position > 0 || m_readAny) {
            int64_t ts = av_rescale_q(m_position + m_startTime, kUnits, AV_TIME_BASE_Q);
            avformat_seek_file(m_format, -1, INT64_MIN, ts, ts, 0);
        }
        // Frames buffered from before the seek are discarded.
        if (m_video)
            avcodec_flush_buffers(m_video);
        if (m_audio)
            avcodec_flush_buffers(m_audio);
        // The de-interlacer and resampler are rebuilt from the first frames after the restart.
        avfilter_graph_free(&m_deint);
        swr_free(&m_swr);
        m_readAny = true;
        m_stopFlag = false;
        m_thread = std::thread([this] { run(); });
    }

    // Ends the reader and wakes every waiting pin.
    void stop()
    {
        // The flag ends the decode loops; the aborts free the reader if it is blocked in push and
        // free pins blocked in pop, so the join can finish.
        m_stopFlag = true;
        m_videoQueue.abort();
        m_audioQueue.abort();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Wakes the pins without joining the reader. The filter's Stop uses this before it stops the
    // pin threads.
    void abortQueues()
    {
        m_videoQueue.abort();
        m_audioQueue.abort();
    }

    BoundedQueue<FramePtr>& videoQueue() { return m_videoQueue; }
    BoundedQueue<PcmChunk>& audioQueue() { return m_audioQueue; }

    // Stream time of a decoded frame (100-ns units from the start position), or none.
    std::optional<REFERENCE_TIME> frameTime(const AVFrame* f, int index)
    {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = f->pts;
        if (ts == AV_NOPTS_VALUE)
            return std::nullopt;
        return av_rescale_q(ts, m_format->streams[index]->time_base, kUnits) - m_startTime - m_position;
    }

    std::optional<REFERENCE_TIME> videoTime(const AVFrame* f) { return frameTime(f, m_videoIndex); }

private:
    bool openDecoder(int index, AVCodecContext** out, bool video)
    {
        AVStream* st = m_format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            return false;
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!c)
            return false;
        if (avcodec_parameters_to_context(c, st->codecpar) < 0) {
            avcodec_free_context(&c);
            return false;
        }
        // Lets the decoder report timestamps in the stream's time base, which frameTime expects.
        c->pkt_timebase = st->time_base;
        if (video) {
            c->thread_count = g_decoderThreads.load();
            c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        if (avcodec_open2(c, codec, nullptr) < 0) {
            avcodec_free_context(&c);
            return false;
        }
        *out = c;
        return true;
    }

    // Progressive or unknown field order leaves frames as they are.
    bool interlaced() const
    {
        AVFieldOrder o = m_format->streams[m_videoIndex]->codecpar->field_order;
        return o == AV_FIELD_TT || o == AV_FIELD_BB || o == AV_FIELD_TB || o == AV_FIELD_BT;
    }

    // Builds buffer → yadif → buffersink, described by the first interlaced frame. On failure
    // m_noDeint keeps it from being tried again.
    bool setupDeinterlace(const AVFrame* f)
    {
        m_deint = avfilter_graph_alloc();
        if (!m_deint)
            return false;
        AVRational tb = m_format->streams[m_videoIndex]->time_base;
        char args[256];
        // A pixel aspect of 0 is raised to 1 on both sides.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", f->width,
                      f->height, f->format, tb.num, tb.den, std::max(1, f->sample_aspect_ratio.num),
                      std::max(1, f->sample_aspect_ratio.den));
        AVFilterInOut* outputs = nullptr;
        AVFilterInOut* inputs = nullptr;
        bool ok = avfilter_graph_create_filter(&m_deintSrc, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                               m_deint) >= 0 &&
                  avfilter_graph_create_filter(&m_deintSink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                               nullptr, m_deint) >= 0;
        if (ok) {
            outputs = avfilter_inout_alloc();
            inputs = avfilter_inout_alloc();
            ok = outputs && inputs;
        }
        if (ok) {
            outputs->name = av_strdup("in");
            outputs->filter_ctx = m_deintSrc;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = m_deintSink;
            ok = avfilter_graph_parse_ptr(m_deint, "yadif=mode=send_frame:parity=auto:deint=interlaced", &inputs,
                                          &outputs, nullptr) >= 0 &&
                 avfilter_graph_config(m_deint, nullptr) >= 0;
        }
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (!ok) {
            avfilter_graph_free(&m_deint);
            qWarning("file source: de-interlacing is not available; frames pass as they are");
            m_noDeint = true;
        }
        return ok;
    }

    // False when the reader is to stop.
    bool deliverVideo(FramePtr frame)
    {
        // Frames more than 1 ms before the position were decoded only to get from the key frame to
        // the target. A frame at or after the stop ends video but returns true, so audio keeps
        // reading.
        auto t = frameTime(frame.get(), m_videoIndex);
        if (t && *t < -MILLISECONDS)
            return true; // before the seek position: decoded only to reach it
        if (t && m_stopAt >= 0 && *t + m_position >= m_stopAt) {
            m_videoDone = true;
            return true;
        }
        return m_videoQueue.push(std::move(frame));
    }

    bool videoFrame(AVFrame* decoded)
    {
        if (!m_deint && !m_noDeint && interlaced())
            setupDeinterlace(decoded);
        if (!m_deint) {
            // A clone is queued because decode unreferences its frame after each call; if the
            // clone fails, the frame is skipped.
            FramePtr f(av_frame_clone(decoded));
            return f ? deliverVideo(std::move(f)) : true;
        }
        if (av_buffersrc_add_frame_flags(m_deintSrc, decoded, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
            return true;
        return drainDeinterlace();
    }

    // Pulls every frame the filter has ready; a read error or no ready frame ends the drain with
    // true.
    bool drainDeinterlace()
    {
        for (;;) {
            FramePtr f(av_frame_alloc());
            if (!f || av_buffersink_get_frame(m_deintSink, f.get()) < 0)
                return true;
            if (!deliverVideo(std::move(f)))
                return false;
        }
    }

    bool audioFrame(AVFrame* decoded)
    {
        // The resampler is built from the first frame's layout, format and rate. If it fails, the
        // frame is dropped and the next frame tries again.
        if (!m_swr) {
            AVChannelLayout outLayout;
            av_channel_layout_default(&outLayout, m_outChannels);
            AVChannelLayout inLayout;
            if (decoded->ch_layout.nb_channels > 0)
                av_channel_layout_copy(&inLayout, &decoded->ch_layout);
            else
                av_channel_layout_default(&inLayout, m_audio->ch_layout.nb_channels);
            int ok = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_S16, m_outRate, &inLayout,
                                         AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            av_channel_layout_uninit(&outLayout);
            if (ok < 0 || swr_init(m_swr) < 0) {
                swr_free(&m_swr);
                return true;
            }
        }
        auto t = frameTime(decoded, m_audioIndex);
        // An upper bound that includes samples still buffered in the resampler.
        int maxOut = swr_get_out_samples(m_swr, decoded->nb_samples);
        if (maxOut <= 0)
            return true;
        PcmChunk chunk;
        chunk.data.resize(size_t(maxOut) * size_t(m_outChannels) * 2);
        uint8_t* out = chunk.data.data();
        int n =
            swr_convert(m_swr, &out, maxOut, const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
        if (n <= 0)
            return true;
        // Two bytes per sample per channel.
        chunk.data.resize(size_t(n) * size_t(m_outChannels) * 2);
        // Example: 1,024 samples at 48,000 Hz last 1,024×10⁷/48,000 = 213,333 units.
        REFERENCE_TIME length = REFERENCE_TIME(n) * UNITS / m_outRate;
        // A frame without a timestamp continues from where the previous chunk ended.
        REFERENCE_TIME start = t ? *t : m_nextAudio;
        // A chunk wholly before the position is dropped; one that straddles it starts at 0.
        if (start + length <= 0)
            return true; // before the seek position
        if (m_stopAt >= 0 && start + m_position >= m_stopAt) {
            m_audioDone = true;
            return true;
        }
        chunk.start = std::max<REFERENCE_TIME>(0, start);
        chunk.stop = start + length;
        m_nextAudio = chunk.stop;
        // Pieces no larger than a pin's buffer (a quarter of a second); a frame that fits in one
        // (nearly every frame) goes as it is, without a copy.
        size_t piece = size_t(m_outRate / 4) * size_t(m_outChannels) * 2;
        if (chunk.data.size() <= piece) {
            chunk.stop = chunk.start + length;
            return m_audioQueue.push(std::move(chunk));
        }
        // Example at 48,000 Hz stereo: a piece is 48,000 bytes, i.e. 12,000 frames or 2,500,000
        // units. A 60,000-byte chunk goes as 48,000 bytes and then 12,000 bytes, each timed from
        // the end of the one before.
        size_t done = 0;
        REFERENCE_TIME at = chunk.start;
        while (done < chunk.data.size()) {
            size_t n2 = std::min(piece, chunk.data.size() - done);
            PcmChunk part;
            part.data.assign(chunk.data.begin() + ptrdiff_t(done), chunk.data.begin() + ptrdiff_t(done + n2));
            part.start = at;
            part.stop = at + REFERENCE_TIME(n2 / (size_t(m_outChannels) * 2)) * UNITS / m_outRate;
            at = part.stop;
            done += n2;
            if (!m_audioQueue.push(std::move(part)))
                return false;
        }
        return true;
    }

    // Sends a packet (null: drain) to a decoder and handles its frames. False: stop.
    bool decode(AVCodecContext* c, const AVPacket* pkt, bool video)
    {
        // A failed send while draining (null packet) still receives the frames left in the
        // decoder.
        if (avcodec_send_packet(c, pkt) < 0 && pkt)
            return true; // a broken packet is skipped
        FramePtr frame(av_frame_alloc());
        while (!m_stopFlag) {
            // Stops on EAGAIN, end of stream or any error.
            int r = avcodec_receive_frame(c, frame.get());
            if (r < 0)
                break;
            bool ok = video ? videoFrame(frame.get()) : audioFrame(frame.get());
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
        return !m_stopFlag;
    }

    void run()
    {
        // Streams that are not wanted count as done, so the loop ends once each wanted stream
        // reaches the stop, at end of file or on a read error.
        m_videoDone = !m_wantVideo;
        m_audioDone = !m_wantAudio;
        m_nextAudio = 0;
        AVPacket* pkt = av_packet_alloc();
        bool ok = pkt != nullptr;
        while (ok && !m_stopFlag && !(m_videoDone && m_audioDone)) {
            int r = av_read_frame(m_format, pkt);
            if (r < 0)
                break;
            if (pkt->stream_index == m_videoIndex && !m_videoDone)
                ok = decode(m_video, pkt, true);
            else if (pkt->stream_index == m_audioIndex && !m_audioDone)
                ok = decode(m_audio, pkt, false);
            av_packet_unref(pkt);
        }
        if (ok && !m_stopFlag) {
            // End of the file: drain the decoders.
            if (!m_videoDone && decode(m_video, nullptr, true) && m_deint) {
                // A null frame marks the end, so yadif hands out the frames it still holds.
                if (av_buffersrc_add_frame(m_deintSrc, nullptr) >= 0)
                    drainDeinterlace();
            }
            if (!m_audioDone)
                decode(m_audio, nullptr, false);
        }
        av_packet_free(&pkt);
        // Set on every exit, so pins get End after the queued items unless the queues were
        // aborted.
        m_videoQueue.setEnd();
        m_audioQueue.setEnd();
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    int m_videoIndex = -1, m_audioIndex = -1;
    AVFilterGraph* m_deint = nullptr;
    AVFilterContext* m_deintSrc = nullptr;
    AVFilterContext* m_deintSink = nullptr;
    bool m_noDeint = false;
    SwrContext* m_swr = nullptr;
    int m_outChannels = 2, m_outRate = 48000;
    REFERENCE_TIME m_duration = 0, m_startTime = 0, m_position = 0, m_stopAt = -1, m_nextAudio = 0;
    bool m_wantVideo = false, m_wantAudio = false, m_videoDone = false, m_audioDone = false, m_readAny = false;
    std::atomic<bool> m_stopFlag{false};
    std::thread m_thread;
    // Capacities: 6 video frames and 48 audio chunks; at most a quarter second each, the audio
    // queue holds at most 12 seconds.
    BoundedQueue<FramePtr> m_videoQueue{6};
    BoundedQueue<PcmChunk> m_audioQueue{48};
};

// ---- pins -------------------------------------------------------------------------------

class CFileVideoPin final : public CSourceStream {
public:
    CFileVideoPin(CFileSource* filter, HRESULT* hr) : CSourceStream("video", hr, filter, u"Video"), m_source(filter) {}
    ~CFileVideoPin() override { sws_freeContext(m_sws); }

    // Two 32-bit RGB types of the decoded size: 0 is bottom-up (positive height), 1 is top-down
    // (negative height).
    HRESULT GetMediaType(int position, CMediaType* mt) override
    {
        if (!mt)
            return E_POINTER;
        if (position < 0)
            return E_INVALIDARG;
        if (position > 1)
            return VFW_S_NO_MORE_ITEMS;
        FileReader* r = m_source->m_reader.get();
        LONG h = r->height();
        *mt = MakeRgbVideoType(r->width(), position == 0 ? h : -h, 32, r->frameDuration());
        return S_OK;
    }
    // Accepts either orientation, at exactly the decoded width and height.
    HRESULT CheckMediaType(const CMediaType* mt) override
    {
        if (!mt)
            return E_POINTER;
        const BITMAPINFOHEADER* h = HeaderOf(*mt);
        FileReader* r = m_source->m_reader.get();
        if (mt->majortype != MEDIATYPE_Video || mt->subtype != MEDIASUBTYPE_RGB32 || !h || h->biBitCount != 32 ||
            h->biWidth != r->width() || (h->biHeight != r->height() && h->biHeight != -r->height()))
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        const BITMAPINFOHEADER* h = HeaderOf(m_mt);
        ALLOCATOR_PROPERTIES want = *request, actual;
        // At least 3 buffers. An allocator that grants less than the requested size makes
        // connection fail.
        want.cBuffers = std::max<LONG>(want.cBuffers, 3);
        // The scaler writes whole vector blocks: a row whose width is not a multiple of its block runs
        // a few bytes past its end, beyond the buffer for the last row in memory. The slack takes them.
        want.cbBuffer = LONG(DibSize(*h)) + kScalerSlack;
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (FAILED(hr))
            return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT OnThreadStartPlay() override
    {
        // Marks the next sample as a discontinuity and starts a segment over the current seek
        // range.
        m_first = true;
        return DeliverNewSegment(m_source->m_rtStart, m_source->m_rtStop, m_source->m_dRateSeeking);
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        FramePtr frame;
        auto result = m_source->m_reader->videoQueue().pop(frame);
        // The reader has finished and its queue is empty.
        if (result == BoundedQueue<FramePtr>::Pop::End)
            return S_FALSE;
        if (result == BoundedQueue<FramePtr>::Pop::Aborted) {
            sample->SetActualDataLength(0); // a stop or seek is under way; downstream drops it
            return S_OK;
        }
        const BITMAPINFOHEADER* h = HeaderOf(m_mt);
        int w = h->biWidth, rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
        int stride = DibStride(w, 32);
        // Reused while sizes and format stay the same. BGRA output has the byte order of RGB32;
        // point sampling is used.
        m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), w, rows,
                                     AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!m_sws)
            return E_FAIL;
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        uint8_t* dst[4] = {buffer, nullptr, nullptr, nullptr};
        int dstStride[4] = {stride, 0, 0, 0};
        if (h->biHeight > 0) { // bottom-up: the first picture row is the last in memory
            // Example: 480 rows with stride 2,560 start writing at offset 479×2,560 and step
            // backwards.
            dst[0] = buffer + size_t(rows - 1) * size_t(stride);
            dstStride[0] = -stride;
        }
        sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        sample->SetActualDataLength(LONG(size_t(stride) * size_t(rows)));
        auto t = m_source->m_reader->videoTime(frame.get());
        // Negative times clamp to 0. A frame without a time follows the previous sample; every
        // sample lasts the nominal frame duration.
        REFERENCE_TIME start = t ? std::max<REFERENCE_TIME>(0, *t) : m_next;
        REFERENCE_TIME duration = m_source->m_reader->frameDuration();
        REFERENCE_TIME stop = start + duration;
        m_next = stop;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(1);
        sample->SetDiscontinuity(m_first ? 1 : 0);
        m_first = false;
        return S_OK;
    }
    HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

private:
    CFileSource* m_source;
    SwsContext* m_sws = nullptr;
    bool m_first = true;
    REFERENCE_TIME m_next = 0;
};

class CFileAudioPin final : public CSourceStream {
public:
    CFileAudioPin(CFileSource* filter, HRESULT* hr) : CSourceStream("audio", hr, filter, u"Audio"), m_source(filter) {}

    // One type: 16-bit PCM at the reader's output channels and rate.
    HRESULT GetMediaType(CMediaType* mt) override
    {
        FileReader* r = m_source->m_reader.get();
        *mt = MakePcmAudioType(WORD(r->outChannels()), DWORD(r->outRate()), 16);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        FileReader* r = m_source->m_reader.get();
        ALLOCATOR_PROPERTIES want = *request, actual;
        // At least 8 buffers of a quarter second each, the reader's largest piece: at 48,000 Hz
        // stereo, 12,000×2×2 = 48,000 bytes.
        want.cBuffers = std::max<LONG>(want.cBuffers, 8);
        want.cbBuffer = LONG(r->outRate() / 4 * r->outChannels() * 2);
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (FAILED(hr))
            return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT OnThreadStartPlay() override
    {
        m_first = true;
        return DeliverNewSegment(m_source->m_rtStart, m_source->m_rtStop, m_source->m_dRateSeeking);
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        PcmChunk chunk;
        auto result = m_source->m_reader->audioQueue().pop(chunk);
        if (result == BoundedQueue<PcmChunk>::Pop::End)
            return S_FALSE;
        if (result == BoundedQueue<PcmChunk>::Pop::Aborted) {
            sample->SetActualDataLength(0);
            return S_OK;
        }
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        // Copies no more than the sample holds.
        size_t n = std::min(chunk.data.size(), size_t(sample->GetSize()));
        std::memcpy(buffer, chunk.data.data(), n);
        sample->SetActualDataLength(LONG(n));
        sample->SetTime(&chunk.start, &chunk.stop);
        sample->SetSyncPoint(1);
        sample->SetDiscontinuity(m_first ? 1 : 0);
        m_first = false;
        return S_OK;
    }
    HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

private:
    CFileSource* m_source;
    bool m_first = true;
};

// ---- filter -----------------------------------------------------------------------------

void CFileSource::SetDecoderThreads(int threads) { g_decoderThreads = std::max(0, threads); }

CFileSource::CFileSource(com::IUnknown* outer, HRESULT* hr)
    : CSource("file source", outer, CLSID_FileSource, hr), CSourceSeeking(&m_seekLock)
{
    // Absolute seeks both ways, stop position and duration.
    m_dwSeekingCaps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                      AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
}

CFileSource::~CFileSource()
{
    // The reader thread is joined before the pins are deleted.
    if (m_reader)
        m_reader->stop();
    // The pins go with CSource's destructor; the reader after them.
    while (!m_paStreams.empty())
        delete m_paStreams.back();
}

com::CUnknown* CFileSource::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    return new (std::nothrow) CFileSource(outer, hr);
}

HRESULT CFileSource::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IFileSourceFilter::iid)
        return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    if (riid == IAMFilterMiscFlags::iid)
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    if (riid == IMediaSeeking::iid)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// Only one file per filter. A failed open leaves no reader, so Load may be called again. A pin is
// created for each usable stream, and the seek range becomes the whole file.
HRESULT CFileSource::Load(LPCWSTR fileName, const AM_MEDIA_TYPE*)
{
    if (!fileName)
        return E_POINTER;
    CAutoLock lock(&m_cStateLock);
    if (m_reader)
        return E_UNEXPECTED; // one file per filter
    auto reader = std::make_unique<FileReader>();
    std::string path = toUtf8(fileName);
    HRESULT h = reader->open(path);
    if (FAILED(h)) {
        // The host says so, in its own words: the file is its item.
        qCDebug(lcFileSource, "cannot play %s (0x%08X)", path.c_str(), unsigned(h));
        return h;
    }
    m_reader = std::move(reader);
    m_fileName.assign(fileName, wcslen16(fileName));
    HRESULT ph = S_OK;
    if (m_reader->hasVideo())
        m_video = new CFileVideoPin(this, &ph);
    if (m_reader->hasAudio())
        m_audio = new CFileAudioPin(this, &ph);
    CAutoLock seek(&m_seekLock);
    m_rtDuration = m_reader->duration();
    m_rtStop = m_rtDuration;
    m_rtStart = 0;
    return S_OK;
}

HRESULT CFileSource::GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt)
{
    if (!fileName)
        return E_POINTER;
    *fileName = nullptr;
    if (m_fileName.empty())
        return E_FAIL;
    *fileName = CoTaskStrDup(m_fileName);
    // The media type is returned zeroed.
    if (mt)
        *mt = AM_MEDIA_TYPE();
    return *fileName ? S_OK : E_OUTOFMEMORY;
}

void CFileSource::restartReader()
{
    REFERENCE_TIME start, stop;
    {
        CAutoLock seek(&m_seekLock);
        start = m_rtStart;
        // A stop at or past the duration is passed as -1, so the reader reads to the end. Only
        // connected pins get data.
        stop = m_rtStop < m_rtDuration ? m_rtStop : -1;
    }
    m_reader->start(start, stop, m_video && m_video->IsConnected(), m_audio && m_audio->IsConnected());
}

HRESULT CFileSource::Pause()
{
    CAutoLock lock(&m_cStateLock);
    // The reader starts before the base pause so the pin threads find their queues filling.
    if (m_State == State_Stopped && m_reader)
        restartReader();
    return CSource::Pause();
}

HRESULT CFileSource::Stop()
{
    CAutoLock lock(&m_cStateLock);
    // The order matters: the aborts free pins blocked in pop, so the base Stop can end their
    // threads, and only then is the reader joined.
    if (m_reader)
        m_reader->abortQueues(); // frees pins waiting for frames
    HRESULT h = CSource::Stop();
    if (m_reader)
        m_reader->stop();
    return h;
}

HRESULT CFileSource::ChangeStart()
{
    CAutoLock lock(&m_cStateLock);
    // While stopped, the new start takes effect at the next Pause.
    if (!m_reader || m_State == State_Stopped)
        return S_OK; // used when the graph next pauses
    // Downstream is flushed first so renderers drop held samples and return from their waits. The
    // reader stop wakes the pins, so their threads can stop. Then the reader restarts at the new
    // start, the flush ends, and the pins run again, starting a new segment.
    CSourceStream* pins[2] = {m_video, m_audio};
    for (auto* p : pins)
        if (p && p->IsConnected())
            p->DeliverBeginFlush();
    m_reader->stop(); // wakes the pins too
    for (auto* p : pins)
        if (p && p->ThreadExists())
            p->StopThread();
    restartReader();
    for (auto* p : pins)
        if (p && p->IsConnected())
            p->DeliverEndFlush();
    for (auto* p : pins)
        if (p && p->ThreadExists())
            p->Run();
    return S_OK;
}

HRESULT CFileSource::ChangeStop()
{
    CAutoLock seek(&m_seekLock);
    // A stop past the duration or negative becomes the duration; the reader uses it at its next
    // restart.
    if (m_rtStop > m_rtDuration || m_rtStop < 0)
        m_rtStop = m_rtDuration;
    return S_OK;
}

} // namespace media
