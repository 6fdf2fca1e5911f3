/*
 * Receives an MPEG transport stream over UDP on a thread of its own and offers it to the graph as
 * a source filter with a video pin and an audio pin. Connect binds the port and starts a
 * NetworkReceiver, whose thread probes the stream, has the filter create its pins from the first
 * stream's format, then decodes packets into the shared NetworkQueues. Each pin's streaming thread
 * pops from its queue and fills samples, converting video to 32-bit BGRA. The receiver reports
 * flowing or lost through Report, which passes the event to the host's callback only while the
 * filter is connected.
 */
#include "NetworkSource.h"

#include "Activation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <new>

// Debug messages in this category are off by default; info and warnings show.
Q_LOGGING_CATEGORY(lcNetSource, "sorvik.netsource", QtInfoMsg)

using namespace media;
using com::E_FAIL;
using com::E_INVALIDARG;
using com::E_POINTER;
using com::HRESULT;
using com::S_OK;

namespace {

// Frees a decoded frame through av_frame_free whenever a FramePtr is dropped: popped and used,
// pushed out of a full queue, or cleared.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Interleaved signed 16-bit PCM at the audio pin's channel count and rate, as converted by the
// receiver's resampler.
struct PcmChunk {
    std::vector<uint8_t> data;
};

// A queue between the receiver thread and a pin's streaming thread. A live stream never waits for a
// slow consumer: when the queue is full the oldest entry goes.
template <class T>
class LiveQueue {
public:
    explicit LiveQueue(size_t capacity) : m_capacity(capacity) {}
    // Never blocks the receiver: with capacity 4, a fifth frame pushed before any pop drops the
    // first, so the video pin draws the newest frames.
    void push(T item)
    {
        std::lock_guard lock(m_mutex);
        if (m_items.size() >= m_capacity)
            m_items.pop_front();
        m_items.push_back(std::move(item));
        m_ready.notify_one();
    }
    // Waits at most `wait` for an entry and returns false on time-out, so the caller can look for
    // a stop or pause between waits.
    bool pop(T& out, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_ready.wait_for(lock, wait, [&] { return !m_items.empty(); }))
            return false;
        out = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }
    // Called once the receiver has been joined, so no entry from a closed stream reaches the next
    // connection.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_items.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_items;
    size_t m_capacity;
};

// Microseconds on FFmpeg's monotonic clock, unaffected by changes to the wall clock; every
// deadline compares against it.
int64_t NowUs() { return av_gettime_relative(); }

} // namespace

// Shared through shared_ptr by the filter, its pins and the receiver; a full video queue holds 4
// frames, the audio one 64 chunks.
struct NetworkQueues {
    LiveQueue<FramePtr> video{4};
    LiveQueue<PcmChunk> audio{64};
};

// ---- pins ---------------------------------------------------------------------------------

class CNetworkVideoPin final : public CSourceStream {
public:
    CNetworkVideoPin(CNetworkSource* filter, HRESULT* hr, int width, int height, REFERENCE_TIME frameDuration)
        : CSourceStream("network video", hr, filter, u"Video"), m_queues(filter->m_queues), m_width(width),
          m_height(height), m_frameDuration(frameDuration)
    {}
    ~CNetworkVideoPin() override { sws_freeContext(m_sws); }

    // Offers two types of the stream's size: position 0 with a negative height (rows top-down),
    // position 1 with a positive one (rows bottom-up).
    HRESULT GetMediaType(int position, CMediaType* mt) override
    {
        if (!mt)
            return E_POINTER;
        if (position < 0)
            return E_INVALIDARG;
        if (position > 1)
            return VFW_S_NO_MORE_ITEMS;
        *mt = MakeRgbVideoType(m_width, position == 0 ? -m_height : m_height, 32, m_frameDuration);
        return S_OK;
    }
    // Accepts RGB32 at the stream's width and height in either row order, so both offered types
    // pass.
    HRESULT CheckMediaType(const CMediaType* mt) override
    {
        if (!mt)
            return E_POINTER;
        const BITMAPINFOHEADER* h = HeaderOf(*mt);
        if (mt->majortype != MEDIATYPE_Video || mt->subtype != MEDIASUBTYPE_RGB32 || !h || h->biBitCount != 32 ||
            h->biWidth != m_width || (h->biHeight != m_height && h->biHeight != -m_height))
            return VFW_E_TYPE_NOT_ACCEPTED;
        return S_OK;
    }
    // At least two buffers, each the full size of one frame of the agreed type; an allocator
    // granting less yields E_FAIL.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        ALLOCATOR_PROPERTIES want = *request, actual;
        want.cBuffers = std::max<LONG>(want.cBuffers, 2);
        want.cbBuffer = LONG(DibSize(*HeaderOf(m_mt)));
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (com::FAILED(hr))
            return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    // Waits for a frame in 20 ms steps, checking for a pending command between them, so a stop or
    // pause is not held up by a silent stream.
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        FramePtr frame;
        while (!m_queues->video.pop(frame, std::chrono::milliseconds(20))) {
            DWORD command;
            if (CheckRequest(&command)) {
                // A stop or pause is waiting: hand back an empty sample so the loop sees it.
                sample->SetActualDataLength(0);
                return S_OK;
            }
        }
        const BITMAPINFOHEADER* h = HeaderOf(m_mt);
        const int rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
        const int stride = DibStride(h->biWidth, 32);
        // The cached context is reused while frames keep their size and format and rebuilt when a
        // later stream differs; it scales every frame to the pin's fixed size, and BGRA in memory
        // is RGB32's byte order.
        m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), h->biWidth, rows,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_sws) {
            sample->SetActualDataLength(0);
            return S_OK;
        }
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        uint8_t* dst[4] = {buffer, nullptr, nullptr, nullptr};
        int dstStride[4] = {stride, 0, 0, 0};
        // A bottom-up type stores the last picture row first: writing from the buffer's last row
        // with a negative stride flips the picture into that order.
        if (h->biHeight > 0) {
            dst[0] = buffer + size_t(rows - 1) * size_t(stride);
            dstStride[0] = -stride;
        }
        sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        // The sample carries one whole frame, and every frame is marked as a sync point.
        sample->SetActualDataLength(LONG(size_t(stride) * size_t(rows)));
        sample->SetSyncPoint(1);
        return S_OK;
    }
    HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

private:
    std::shared_ptr<NetworkQueues> m_queues;
    int m_width, m_height;
    REFERENCE_TIME m_frameDuration;
    SwsContext* m_sws = nullptr;
};

class CNetworkAudioPin final : public CSourceStream {
public:
    CNetworkAudioPin(CNetworkSource* filter, HRESULT* hr, int channels, int rate)
        : CSourceStream("network audio", hr, filter, u"Audio"), m_queues(filter->m_queues), m_channels(channels),
          m_rate(rate)
    {}
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }

    // One type only: 16-bit PCM at the channel count and rate fixed when the pin was made.
    HRESULT GetMediaType(CMediaType* mt) override
    {
        *mt = MakePcmAudioType(WORD(m_channels), DWORD(m_rate), 16);
        return S_OK;
    }
    // Each buffer holds a quarter second: at 48000 Hz stereo, 48000 / 4 × 2 × 2 = 48000 bytes; at
    // least eight buffers.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        ALLOCATOR_PROPERTIES want = *request, actual;
        want.cBuffers = std::max<LONG>(want.cBuffers, 8);
        want.cbBuffer = LONG(m_rate / 4 * m_channels * 2);
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (com::FAILED(hr))
            return hr;
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        PcmChunk chunk;
        while (!m_queues->audio.pop(chunk, std::chrono::milliseconds(20))) {
            DWORD command;
            if (CheckRequest(&command)) {
                sample->SetActualDataLength(0);
                return S_OK;
            }
        }
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        // A chunk larger than the sample is cut to the sample's size, and its remainder is
        // dropped.
        const size_t n = std::min(chunk.data.size(), size_t(sample->GetSize()));
        std::memcpy(buffer, chunk.data.data(), n);
        sample->SetActualDataLength(LONG(n));
        sample->SetSyncPoint(1);
        return S_OK;
    }
    HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

private:
    std::shared_ptr<NetworkQueues> m_queues;
    int m_channels, m_rate;
};

// ---- receiver -------------------------------------------------------------------------------

// Opens the UDP input, waits for the transport stream, decodes it and fills the queues.
class NetworkReceiver {
public:
    // The timeout is at least one second; 5 gives 5,000,000 µs between the arming of a deadline
    // and the interrupt firing.
    NetworkReceiver(CNetworkSource* owner, std::string url, int timeout_s)
        : m_owner(owner), m_url(std::move(url)), m_timeoutUs(int64_t(std::max(1, timeout_s)) * 1'000'000)
    {}
    // The thread is joined first, so it no longer touches the contexts freed after it. With
    // AVFMT_FLAG_CUSTOM_IO, closing the format leaves the I/O context open, so that is closed on
    // its own.
    ~NetworkReceiver()
    {
        stop();
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_audio);
        swr_free(&m_swr);
        if (m_format)
            avformat_close_input(&m_format);
        if (m_io)
            avio_closep(&m_io);
    }

    // Opens (binds) the port; the stream itself is awaited on the thread.
    HRESULT open()
    {
        AVIOInterruptCB cb{&NetworkReceiver::interrupt, this};
        // Armed before binding: left at 0 the deadline would already have passed, and the
        // interrupt would abort the open at once.
        armDeadline();
        int err = avio_open2(&m_io, m_url.c_str(), AVIO_FLAG_READ, &cb, nullptr);
        if (err < 0) {
            char text[128];
            av_strerror(err, text, sizeof text);
            qCWarning(lcNetSource) << "cannot open" << m_url.c_str() << ":" << text;
            return E_FAIL;
        }
        return S_OK;
    }
    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // FFmpeg calls this during blocking operations and aborts them on a nonzero return; it fires
    // on stop or once the armed deadline has passed, which is how a silent stream ends a read.
    static int interrupt(void* opaque)
    {
        auto* self = static_cast<NetworkReceiver*>(opaque);
        return self->m_stop.load() || NowUs() > self->m_deadlineUs.load() ? 1 : 0;
    }
    void armDeadline() { m_deadlineUs = NowUs() + m_timeoutUs; }

    // Opens a decoder for the stream's codec with its parameters and two threads; on false, any
    // context already allocated is left for the caller to free.
    bool openDecoder(int index, AVCodecContext** ctx)
    {
        const AVStream* st = m_format->streams[index];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            return false;
        *ctx = avcodec_alloc_context3(codec);
        if (!*ctx || avcodec_parameters_to_context(*ctx, st->codecpar) < 0)
            return false;
        (*ctx)->thread_count = 2;
        return avcodec_open2(*ctx, codec, nullptr) >= 0;
    }

    // Builds the demuxer over the already bound I/O context, forcing MPEG-TS and reading at most 1
    // MiB or two seconds of stream to learn its streams.
    bool probe()
    {
        m_format = avformat_alloc_context();
        if (!m_format)
            return false;
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_format->interrupt_callback = {&NetworkReceiver::interrupt, this};
        m_format->probesize = 1 << 20;
        m_format->max_analyze_duration = 2 * AV_TIME_BASE;
        const AVInputFormat* ts = av_find_input_format("mpegts");
        if (avformat_open_input(&m_format, nullptr, ts, nullptr) < 0) {
            m_format = nullptr; // freed by avformat_open_input on failure
            return false;
        }
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return false;
        m_videoIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // Passing the video index as the related stream prefers audio from the same program.
        m_audioIndex = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoIndex, nullptr, 0);
        if (m_videoIndex >= 0 && !openDecoder(m_videoIndex, &m_video)) {
            avcodec_free_context(&m_video);
            m_videoIndex = -1;
        }
        if (m_audioIndex >= 0 && !openDecoder(m_audioIndex, &m_audio)) {
            avcodec_free_context(&m_audio);
            m_audioIndex = -1;
        }
        // A video size outside 1..8192 in either dimension drops video; the stream is still used
        // when it has audio.
        if (m_video &&
            (m_video->width <= 0 || m_video->height <= 0 || m_video->width > 8192 || m_video->height > 8192)) {
            avcodec_free_context(&m_video);
            m_videoIndex = -1;
        }
        return m_videoIndex >= 0 || m_audioIndex >= 0;
    }

    // Converts the decoder's samples to interleaved S16 at `channels` and `rate` with the default
    // layout for that count; on failure the resampler is freed and false returned.
    bool setupAudioOut(int channels, int rate)
    {
        AVChannelLayout out;
        av_channel_layout_default(&out, channels);
        int err = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, rate, &m_audio->ch_layout, m_audio->sample_fmt,
                                      m_audio->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        if (err < 0 || swr_init(m_swr) < 0) {
            swr_free(&m_swr);
            return false;
        }
        m_outChannels = channels;
        m_outRate = rate;
        return true;
    }

    // Sends one packet and drains every frame it yields until the decoder wants more input or
    // fails. Video frames are queued as decoded; audio frames are converted first.
    void decode(AVCodecContext* ctx, const AVPacket* pkt, bool video)
    {
        if (avcodec_send_packet(ctx, pkt) < 0)
            return;
        for (;;) {
            FramePtr frame(av_frame_alloc());
            if (!frame || avcodec_receive_frame(ctx, frame.get()) < 0)
                return;
            if (video) {
                m_queues->video.push(std::move(frame));
                m_produced = true;
            } else if (m_swr) {
                // The bound includes samples the resampler holds from earlier calls; the chunk is
                // sized for it, then cut to what was converted: 1024 stereo samples leave 1024 × 2
                // × 2 = 4096 bytes.
                const int maxOut = swr_get_out_samples(m_swr, frame->nb_samples);
                if (maxOut <= 0)
                    continue;
                PcmChunk chunk;
                chunk.data.resize(size_t(maxOut) * size_t(m_outChannels) * 2);
                uint8_t* out[1] = {chunk.data.data()};
                const int got = swr_convert(m_swr, out, maxOut, const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                if (got <= 0)
                    continue;
                chunk.data.resize(size_t(got) * size_t(m_outChannels) * 2);
                m_queues->audio.push(std::move(chunk));
                // Audio marks output as produced only when there is no video decoder, so a stream
                // with video reports flowing at its first picture.
                if (!m_video)
                    m_produced = true;
            }
        }
    }

    // Runs on the receiver thread: probes, has the owner make pins, then reads and decodes until
    // stopped, or until a read fails or times out.
    void run()
    {
        m_queues = m_owner->m_queues;
        armDeadline();
        // A stream that does not show up before the deadline, or cannot be decoded, is reported
        // lost unless Disconnect stopped the thread.
        if (!probe()) {
            if (!m_stop)
                m_owner->Report(NETSOURCE_LOST);
            return;
        }
        int width = 0, height = 0;
        REFERENCE_TIME frameDuration = 0;
        if (m_video) {
            width = m_video->width;
            height = m_video->height;
            AVRational fr = av_guess_frame_rate(m_format, m_format->streams[m_videoIndex], nullptr);
            if (fr.num > 0 && fr.den > 0)
                frameDuration = REFERENCE_TIME(10'000'000LL * fr.den / fr.num);
        }
        int channels = 0, rate = 0;
        if (m_audio) {
            // Anything beyond two channels is converted to stereo; a rate outside 8 to 192 kHz
            // gives the pins 48000.
            channels = m_audio->ch_layout.nb_channels >= 2 ? 2 : 1;
            rate = m_audio->sample_rate >= 8000 && m_audio->sample_rate <= 192000 ? m_audio->sample_rate : 48000;
        }
        // The pins keep the format of the first stream; later streams are converted to it.
        m_owner->OnStreamKnown(width, height, frameDuration, channels, rate);
        if (m_audio) {
            // Reads the existing audio pin's channels and rate, which differ from the values just
            // passed when the pin was made for an earlier stream.
            if (m_owner->m_audio) {
                channels = m_owner->m_audio->Channels();
                rate = m_owner->m_audio->Rate();
            }
            // Without a resampler, audio is dropped and only video is decoded.
            if (!setupAudioOut(channels, rate))
                avcodec_free_context(&m_audio);
        }

        AVPacket* pkt = av_packet_alloc();
        bool flowing = false;
        while (!m_stop) {
            // Re-armed before each read, so only a gap of the whole timeout without data ends the
            // loop.
            armDeadline();
            const int err = av_read_frame(m_format, pkt);
            if (err < 0)
                break;
            if (m_video && pkt->stream_index == m_videoIndex)
                decode(m_video, pkt, true);
            else if (m_audio && pkt->stream_index == m_audioIndex)
                decode(m_audio, pkt, false);
            av_packet_unref(pkt);
            // Flowing is reported once per connection, at the first decoded output.
            if (m_produced && !flowing) {
                flowing = true;
                m_owner->Report(NETSOURCE_FLOWING);
            }
        }
        av_packet_free(&pkt);
        // A read that failed or timed out while not stopped means the stream broke or went silent.
        if (!m_stop)
            m_owner->Report(NETSOURCE_LOST);
    }

    CNetworkSource* m_owner;
    std::string m_url;
    int64_t m_timeoutUs;
    // Written by the thread calling Connect and by the receiver thread, and read by the interrupt
    // during FFmpeg calls, hence atomic.
    std::atomic<int64_t> m_deadlineUs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::shared_ptr<NetworkQueues> m_queues;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    int m_videoIndex = -1, m_audioIndex = -1;
    SwrContext* m_swr = nullptr;
    // Defaults until setupAudioOut sets them from the format actually used.
    int m_outChannels = 2, m_outRate = 48000;
    // Set once decoded output has been queued; used on the receiver thread only.
    bool m_produced = false;
};

// ---- filter ---------------------------------------------------------------------------------

CNetworkSource::CNetworkSource(com::IUnknown* outer, HRESULT* hr)
    : CSource("network source", outer, CLSID_NetworkSource, hr), m_queues(std::make_shared<NetworkQueues>())
{}

// Disconnect joins the receiver before the queues and members its thread uses go away.
CNetworkSource::~CNetworkSource() { Disconnect(); }

// Returns null instead of throwing when memory runs out.
com::CUnknown* CNetworkSource::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    return new (std::nothrow) CNetworkSource(outer, hr);
}

// Exposes the control interface; every other interface goes to the base filter.
HRESULT CNetworkSource::NonDelegatingQueryInterface(com::REFIID riid, void** ppv)
{
    if (ppv && riid == INetworkSourceControl::iid)
        return com::GetInterface(static_cast<INetworkSourceControl*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// Writes a host-order address as dotted decimal: 0xEF000001 gives 239.0.0.1.
std::string CNetworkSource::AddressText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Taken under the lock, since Connect rewrites the URL while other threads may read it.
std::string CNetworkSource::Url() const
{
    std::lock_guard lock(m_controlLock);
    return m_url;
}

// After 0 becomes 1234, rejects ports outside 1..65535 and the address 0.
HRESULT CNetworkSource::Connect(uint32_t address, int32_t port)
{
    if (port == 0)
        port = kDefaultStreamPort;
    if (port < 1 || port > 65535 || address == 0)
        return E_INVALIDARG;
    std::lock_guard lock(m_controlLock);
    // A second Connect without Disconnect fails rather than replacing a running receiver.
    if (m_receiver)
        return VFW_E_WRONG_STATE;
    // overrun_nonfatal: a burst that fills the socket buffer loses packets, not the stream.
    m_url = "udp://" + AddressText(address) + ":" + std::to_string(port) + "?overrun_nonfatal=1&fifo_size=65536";
    // Set before the thread starts, so an event it reports at once is not dropped; each new
    // connection may report lost once again.
    m_lostReported = false;
    m_active = true;
    auto receiver = std::make_unique<NetworkReceiver>(this, m_url, m_timeout_s.load());
    HRESULT h = receiver->open();
    // A port that cannot be bound fails Connect with no thread started and no event.
    if (com::FAILED(h)) {
        m_active = false;
        return h;
    }
    m_receiver = std::move(receiver);
    m_receiver->start();
    return S_OK;
}

HRESULT CNetworkSource::Disconnect()
{
    // The receiver is taken out under the lock but destroyed outside it: its thread may be waiting
    // in Report for that lock, and joining while holding it would never end.
    std::unique_ptr<NetworkReceiver> receiver;
    {
        std::lock_guard lock(m_controlLock);
        receiver = std::move(m_receiver);
        // No event reaches the host once it has disconnected.
        m_active = false;
    }
    receiver.reset(); // joins the thread
    // Cleared after the join, when nothing refills them.
    m_queues->video.clear();
    m_queues->audio.clear();
    return S_OK;
}

// Not owned: the pointer is only stored here and used by Report under the same lock.
HRESULT CNetworkSource::SetCallback(MediaSourceCallbackBase* callback)
{
    std::lock_guard lock(m_controlLock);
    m_callback = callback;
    return S_OK;
}

// Applies from the next Connect, which hands the value to its receiver.
HRESULT CNetworkSource::SetTimeout(int32_t seconds)
{
    if (seconds < 1)
        return E_INVALIDARG;
    m_timeout_s = seconds;
    return S_OK;
}

// Called on the receiver thread under the filter's state lock. A pin is made only when none exists
// and the stream carries that kind of media, so later connections keep the first stream's pins.
void CNetworkSource::OnStreamKnown(int width, int height, int64_t frameDuration_100ns, int channels, int rate)
{
    CAutoLock lock(pStateLock());
    HRESULT hr = S_OK;
    if (!m_video && width > 0 && height > 0)
        m_video = new CNetworkVideoPin(this, &hr, width, height, frameDuration_100ns);
    if (!m_audio && channels > 0 && rate > 0)
        m_audio = new CNetworkAudioPin(this, &hr, channels, rate);
}

// May run on the receiver thread. Lost is passed on once per connection, flowing whenever
// reported; the callback runs under m_controlLock, so SetCallback cannot replace it mid-call.
void CNetworkSource::Report(int32_t event)
{
    std::lock_guard lock(m_controlLock);
    if (!m_active)
        return;
    if (event == NETSOURCE_LOST) {
        if (m_lostReported.exchange(true))
            return;
        qCInfo(lcNetSource) << "stream lost:" << m_url.c_str();
    } else {
        qCInfo(lcNetSource) << "stream flowing:" << m_url.c_str();
    }
    if (m_callback)
        m_callback->Notify(event);
}

// Makes CreateInstance reachable through the filter's class identifier within this process.
void RegisterNetworkSource() { com::RegisterBuiltinClass(CLSID_NetworkSource, &CNetworkSource::CreateInstance); }
