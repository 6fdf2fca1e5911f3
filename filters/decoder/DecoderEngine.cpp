/*
 * Plays one loaded file for two output pins. A demux thread reads packets from the container into
 * an audio queue and a video queue. Each pin calls DecodeAudioSample or DecodeVideoSample, which
 * pops packets, feeds the codec and turns decoded frames into output samples through
 * AudioConverter and the video converter. Shared signals coordinate the threads: space and data
 * signals throttle the queues, Flush and the per-pin flush events break waits during seeks and
 * stops, and Stop and EndOfStream end reading. Load comes first, Pause starts the thread, and
 * BeginStop then FinishStop end it.
 */
#include "DecoderEngine.h"

#include "MediaTime.h"
#include "OutputFormats.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace decoder {

namespace {

// Zero or negative delays from the variant table mean no sleep at all.
void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// For MPEG-1 and MPEG-2 video, ProduceVideo stamps pictures with the packet's decode timestamp
// instead of the best-effort one.
bool isMpegVideo(int codecId) { return codecId == AV_CODEC_ID_MPEG1VIDEO || codecId == AV_CODEC_ID_MPEG2VIDEO; }

} // namespace

// Both space signals start set so the demux thread's first FilePacket does not block. The single
// read packet is reused for every av_read_frame.
DecoderEngine::DecoderEngine(const DecoderVariant& variant) : m_variant(variant), m_video(variant.deinterlaceFilter)
{
    m_signals.set(Signal::AudioSpace);
    m_signals.set(Signal::VideoSpace);
    m_readPacket = av_packet_alloc();
}

DecoderEngine::~DecoderEngine()
{
    // Stop is signalled before the join, so a demux thread waiting for queue space or for a new
    // position wakes and exits. FinishStop then rewinds the container and frees the video
    // converter.
    StopReading();
    if (m_demuxThread.joinable())
        m_demuxThread.join();
    if (m_file)
        FinishStop();
    m_video.release();
    m_audio.release();
    av_frame_free(&m_decodeFrame);
    av_frame_free(&m_picture);
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_readPacket);
    // Both queue locks are taken together, so a pin still inside a decode call cannot pop a packet
    // while the queues are freed.
    std::scoped_lock lock(m_audioQueue.lock(), m_videoQueue.lock());
    m_audioQueue.clear();
    m_videoQueue.clear();
}

// ---------------------------------------------------------------- opening

Result DecoderEngine::Load(const std::string& path, bool pinConnected)
{
    // The info lock serialises Load against GetCurFile and GetDuration. The seek base is cleared
    // even when the load is refused below.
    std::lock_guard info(m_infoLock);
    m_seekBase = 0;
    // When a file is already loaded, the result is the variant's pin-connected error if a pin is
    // connected, and ErrorUnexpected otherwise.
    if (m_file && pinConnected)
        return code(m_variant.errorCode(DecoderError::PinConnected));
    // One filter plays one file: a second file is refused and the first stays as it was.
    if (m_file)
        return ErrorUnexpected;
    m_lastVideoStop = 0;
    m_lastAudioStop = 0;
    Result result = Ok;
    std::unique_ptr<DecoderFile> file = DecoderFile::Open(m_variant, path, &result);
    if (!file)
        return result; // nothing stays open, no name is stored
    AVFormatContext* container = file->container();
    // start_time is in microseconds, so ×10 gives 100-ns units. A container starting at 1,400,000
    // µs gets an origin of 14,000,000, and ToMediaTime subtracts it so the file's first sample
    // lands at zero.
    m_origin = container->start_time != AV_NOPTS_VALUE ? container->start_time * 10 : 0;
    m_file = std::move(file);
    m_path = path;
    // In these variants the stop defaults to the container duration. It does not count until
    // ChangeStop or PrimeFirstSeek raises m_stopSet.
    if (m_variant.stopAtLoad) {
        m_stopPosition = m_file->containerDuration();
        m_clampBase = 0;
        m_stopSet = false;
    }
    return Ok;
}

Result DecoderEngine::GetCurFile(std::string* path) const
{
    // The pointer is checked before the lock. An empty stored path, as after a failed Load, gives
    // the variant's no-file-name error.
    if (!path)
        return ErrorPointer;
    std::lock_guard info(m_infoLock);
    if (m_path.empty())
        return code(m_variant.errorCode(DecoderError::NoFileName));
    *path = m_path;
    return Ok;
}

Result DecoderEngine::GetVideoFrameFormat(VideoFrameFormat* out) const
{
    // Every getter reports the variant's not-loaded error before it checks its output pointer.
    if (!m_file)
        return code(m_variant.errorCode(DecoderError::NotLoaded));
    if (!out)
        return ErrorInvalidArg;
    *out = m_file->frameFormat();
    return Ok;
}

Result DecoderEngine::GetAvgTimePerFrame(int64_t* out) const
{
    if (!m_file)
        return code(m_variant.errorCode(DecoderError::NotLoaded));
    if (!out)
        return ErrorPointer;
    *out = m_file->avgTimePerFrame();
    return Ok;
}

Result DecoderEngine::GetPictureAspectRatio(int32_t* x, int32_t* y) const
{
    if (!m_file)
        return code(m_variant.errorCode(DecoderError::NotLoaded));
    if (!x || !y)
        return ErrorPointer;
    AspectRatio r = m_file->pictureAspectRatio();
    *x = r.x;
    *y = r.y;
    return Ok;
}

Result DecoderEngine::GetVideoRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const
{
    if (!m_file)
        return code(m_variant.errorCode(DecoderError::NotLoaded));
    if (!left || !top || !right || !bottom)
        return ErrorPointer;
    *left = 0;
    *top = 0;
    *right = m_file->width();
    *bottom = m_file->height();
    return Ok;
}

Result DecoderEngine::GetAudioFormat(AudioFormat* out) const
{
    // A file without an audio stream also reports not-loaded here, which makes
    // GetAudioConversionMode fall back to AudioOther.
    if (!m_file || !m_file->hasAudio())
        return code(m_variant.errorCode(DecoderError::NotLoaded));
    if (!out)
        return ErrorInvalidArg;
    *out = m_file->audioFormat();
    return Ok;
}

AudioConversionMode DecoderEngine::GetAudioConversionMode(const std::optional<AudioFormat>& connection) const
{
    AudioFormat source;
    if (GetAudioFormat(&source) != Ok)
        return AudioOther;
    return ConversionModeFor(source, connection);
}

uint32_t DecoderEngine::VideoSampleSize(int row) const
{
    // Rows outside VideoOutputFormats, or no file, give 0. Alignment 1 gives the packed size: a
    // four-byte-per-pixel format at 640×480 needs 640×480×4 = 1,228,800 bytes. A negative library
    // result also becomes 0.
    if (!m_file || row < 0 || row >= int(VideoOutputFormats.size()))
        return 0;
    int size = av_image_get_buffer_size(VideoOutputFormats[row].pixelFormat, m_file->width(), m_file->height(), 1);
    return size > 0 ? uint32_t(size) : 0;
}

// ---------------------------------------------------------------- streaming

Result DecoderEngine::Pause(const StreamingSetup& setup)
{
    if (!m_file)
        return ErrorUnexpected;
    // Audio counts as connected only when the file has an audio stream. ReadPass drops packets for
    // any pin that is not connected.
    m_audioConnected = setup.audioConnected && m_file->hasAudio();
    m_videoConnected = setup.videoConnected;
    // A missing or out-of-range row keeps the output format chosen before.
    if (setup.videoFormatRow && *setup.videoFormatRow >= 0 && *setup.videoFormatRow < int(VideoOutputFormats.size()))
        m_outputFormat = VideoOutputFormats[*setup.videoFormatRow].pixelFormat;

    if (m_file->hasAudio()) {
        m_audioMode = GetAudioConversionMode(setup.audioConnection);
        // The converter is reconfigured under the audio queue lock, the same lock the audio pin
        // holds while it uses m_audio.
        std::lock_guard q(m_audioQueue.lock());
        m_audio.configure(m_audioMode, m_file->audioFormat(), setup.audioConnection);
    }

    // Decoders and queues are emptied, and the stream signals restored, before advance releases
    // the demux thread, so it refills clean queues.
    FlushDecodersAndQueues(true, true);
    m_lastVideoStop = 0;
    m_lastAudioStop = 0;
    m_dropNextFrame = false;
    m_firstTimeStamp = NoFirstTimeStamp;
    m_signals.reset(Signal::EndOfStream);
    m_signals.reset(Signal::VideoData);
    m_signals.reset(Signal::AudioData);
    m_signals.set(Signal::AudioSpace);
    m_signals.set(Signal::VideoSpace);
    // Advancing the reading generation wakes a demux thread that sleeps at the end of the file or
    // after a flush.
    m_reading.advance();

    if (m_videoConnected) {
        // The demux lock keeps the reader out and the video queue lock keeps the video pin out
        // while the frames and the converter are prepared.
        std::lock_guard demux(m_demuxLock);
        std::lock_guard q(m_videoQueue.lock());
        AVCodecContext* ctx = m_file->videoCodec();
        if (!m_decodeFrame)
            m_decodeFrame = av_frame_alloc();
        if (!m_picture)
            m_picture = av_frame_alloc();
        if (!m_decodeFrame || !m_picture)
            return ErrorOutOfMemory;
        // A layout set by SetVideoLayout overrides the file's own size. Its absolute height is
        // used.
        const int outWidth = m_layoutWidth > 0 ? m_layoutWidth : m_file->width();
        const int outHeight = m_layoutHeight > 0 ? m_layoutHeight : m_file->height();
        if (!m_video.prepare(ctx->pix_fmt, m_file->width(), m_file->height(), m_outputFormat, outWidth, outHeight))
            return ErrorOutOfMemory;
    }
    if (m_file->hasAudio() && !m_audioFrame && !(m_audioFrame = av_frame_alloc()))
        return ErrorOutOfMemory;

    // A thread that is still running was already woken by advance above, so a second one is not
    // started.
    if (m_demuxRunning)
        return Ok;
    // A thread that ended on Stop is joined before a new one replaces it. Stop is cleared and the
    // reader restarted first, or the new thread would exit at once.
    if (m_demuxThread.joinable())
        m_demuxThread.join();
    m_signals.reset(Signal::Stop);
    m_reading.restart();
    m_demuxRunning = true;
    try {
        m_demuxThread = std::thread([this] { DemuxThreadProc(); });
    } catch (const std::system_error&) {
        m_demuxRunning = false;
        return ErrorOutOfMemory;
    }
    return Ok;
}

void DecoderEngine::BeginStop()
{
    // Sets Stop and Flush without waiting. Blocked pin calls return Flushing and the demux thread
    // leaves its wait; FinishStop does the joining.
    StopReading();
    m_signals.set(Signal::Flush);
    if (m_variant.pinFlushEvents) {
        m_signals.set(Signal::AudioFlush);
        m_signals.set(Signal::VideoFlush);
    }
}

void DecoderEngine::FinishStop()
{
    StopReading();
    if (m_demuxThread.joinable())
        m_demuxThread.join();
    // Decoders are flushed after the join, while nothing reads. The queues are emptied only after
    // the container has been rewound.
    FlushDecodersAndQueues(true, false);
    m_lastVideoStop = 0;
    m_lastAudioStop = 0;
    m_seekBase = 0;
    if (m_file) {
        AVFormatContext* c = m_file->container();
        // ByteZero moves the whole container to byte 0. Otherwise the video stream moves to
        // timestamp 0, accepting any frame, not only a keyframe.
        if (m_variant.rewind == RewindMode::ByteZero)
            avformat_seek_file(c, -1, INT64_MIN, 0, INT64_MAX, AVSEEK_FLAG_BYTE);
        else
            av_seek_frame(c, m_file->videoIndex(), 0, AVSEEK_FLAG_ANY);
        // The container stands at the start again.
        m_lastPosition = 0;
    }
    FlushDecodersAndQueues(false, true);
    m_signals.reset(Signal::Stop);
    m_signals.reset(Signal::Flush);
    m_signals.reset(Signal::AudioFlush);
    m_signals.reset(Signal::VideoFlush);
    m_signals.reset(Signal::AudioData);
    m_signals.reset(Signal::VideoData);
    m_signals.reset(Signal::EndOfStream);
    // The video converter and frames are freed under the video queue lock. Pause allocates and
    // prepares them again.
    std::lock_guard q(m_videoQueue.lock());
    m_video.release();
    av_frame_free(&m_picture);
    av_frame_free(&m_decodeFrame);
}

void DecoderEngine::SetVideoLayout(const VideoFrameFormat& header)
{
    // A non-negative height means rows run bottom-up and a negative one top-down. A height of -480
    // gives a top-down layout 480 rows high.
    m_bottomUp = header.height >= 0;
    m_rowStride = decoder::RowStride(header.bitCount, header.width);
    m_layoutWidth = header.width;
    m_layoutHeight = header.height < 0 ? -header.height : header.height;
    m_video.setOutputSize(m_layoutWidth, m_layoutHeight);
}

// Rows are written bottom-up only when the chosen output format supports it.
bool DecoderEngine::WritesBottomUp() const { return m_bottomUp && IsBottomUpCapable(m_outputFormat); }

void DecoderEngine::NotifyQualityLate(int64_t late)
{
    // The threshold is 5,000,000 units, half a second in 100-ns units. The flag drops exactly one
    // picture, because ProduceVideo exchanges it back to false.
    if (m_variant.qualityDrops && late > 5'000'000)
        m_dropNextFrame = true;
}

bool DecoderEngine::WaitForFlushEnd(PinKind pin, int timeout_ms)
{
    // Variants with per-pin flush events wait for that pin's own event; the others share Flush.
    Signal flush =
        m_variant.pinFlushEvents ? (pin == PinKind::Audio ? Signal::AudioFlush : Signal::VideoFlush) : Signal::Flush;
    return m_signals.waitCleared(flush, timeout_ms);
}

// ---------------------------------------------------------------- demux thread

void DecoderEngine::DemuxThreadProc()
{
    for (;;) {
        // The generation is read before the reading phase. A seek or Pause that advances it while
        // packets are read then makes waitForMove return at once instead of sleeping through that
        // move.
        const uint64_t seen = m_reading.generation();
        if (m_reading.stopping())
            break;
        // Reading phase: one packet per pass, until the end of the file, a stop or a flush.
        while (!m_signals.isSet(Signal::Flush) && ReadPass()) {
        }
        // The thread sleeps until a seek or a pause has moved the reading position, or Stop.
        if (!m_reading.waitForMove(seen))
            break;
    }
    // Setting EndOfStream on exit wakes any pin waiting for data, and the cleared running flag
    // tells Pause to start a new thread.
    m_signals.set(Signal::EndOfStream);
    m_demuxRunning = false;
}

void DecoderEngine::StopReading()
{
    // Stop wakes the wait in FilePacket, and stopping the reader wakes waitForMove.
    m_signals.set(Signal::Stop);
    m_reading.stop();
}

bool DecoderEngine::ReadPass()
{
    // The demux lock is held across the read and the filing, so SeekStreams cannot move the
    // container in the middle of a packet.
    std::unique_lock demux(m_demuxLock);
    AVPacket* packet = m_readPacket;
    if (av_read_frame(m_file->container(), packet) < 0) {
        // Set before the lock goes, so that a seek waiting for it clears this end, not an old one.
        m_signals.set(Signal::EndOfStream);
        return false;
    }
    // Packets for a stream whose pin is not connected, and packets of any other stream, are
    // released, and reading goes on.
    if (packet->stream_index == m_file->audioIndex() && m_audioConnected)
        return FilePacket(PinKind::Audio, packet, demux);
    if (packet->stream_index == m_file->videoIndex() && m_videoConnected)
        return FilePacket(PinKind::Video, packet, demux);
    av_packet_unref(packet);
    return true;
}

bool DecoderEngine::FilePacket(PinKind kind, AVPacket* packet, std::unique_lock<std::mutex>& demux)
{
    const bool audio = kind == PinKind::Audio;
    PacketQueue& queue = audio ? m_audioQueue : m_videoQueue;
    const Signal space = audio ? Signal::AudioSpace : Signal::VideoSpace;
    const Signal data = audio ? Signal::AudioData : Signal::VideoData;

    // This waits while the demux lock is held. SeekStreams sets Flush before it takes that lock,
    // so a reader blocked on a full queue wakes, returns and lets the seek in. The code treats 0
    // as Stop, 1 as Flush and any other value as space.
    int w = m_signals.waitAny({Signal::Stop, Signal::Flush, space});
    if (w == 0) {
        av_packet_unref(packet);
        demux.unlock();
        m_signals.set(Signal::EndOfStream);
        return false;
    }
    // On Flush the packet is dropped. Audio always clears its queue and flushes its decoder here,
    // and video does so only when the variant says. Returning false ends the reading phase until
    // the seek advances the position.
    if (w == 1) {
        av_packet_unref(packet);
        if (audio || m_variant.demuxFlushesVideo) {
            std::lock_guard q(queue.lock());
            queue.clear();
            if (audio)
                FlushAudioDecoderLocked();
            else
                FlushVideoDecoderLocked();
        }
        sleepMs(m_variant.demuxFlushSleepMs);
        return false;
    }
    AVPacket* record = av_packet_alloc();
    if (!record) {
        // No record without its data: the packet is dropped.
        av_packet_unref(packet);
        return true;
    }
    // The data moves into the queued record, leaving m_readPacket blank for the next read.
    av_packet_move_ref(record, packet);
    std::lock_guard q(queue.lock());
    // When push reports false, the space signal is cleared, so the next packet for this queue
    // waits until a pin pops one.
    if (!queue.push(record))
        m_signals.reset(space);
    // Data is set while the queue lock is held. A pin resets it only under the same lock after
    // finding the queue empty, so no wake-up is lost.
    m_signals.set(data);
    return true;
}

void DecoderEngine::FlushAudioQueue()
{
    std::lock_guard q(m_audioQueue.lock());
    m_audioQueue.clear();
}

void DecoderEngine::FlushVideoQueue()
{
    std::lock_guard q(m_videoQueue.lock());
    m_videoQueue.clear();
}

size_t DecoderEngine::QueuedPackets(PinKind pin)
{
    PacketQueue& queue = pin == PinKind::Audio ? m_audioQueue : m_videoQueue;
    std::lock_guard q(queue.lock());
    return queue.size();
}

// Called with the video queue lock held. Clearing the draining and end flags lets the next decode
// call send input and deliver again.
void DecoderEngine::FlushVideoDecoderLocked()
{
    if (m_file)
        avcodec_flush_buffers(m_file->videoCodec());
    m_video.reset();
    m_videoDraining = false;
    m_videoEndPending = false;
}

void DecoderEngine::FlushAudioDecoderLocked()
{
    if (m_file && m_file->audioCodec())
        avcodec_flush_buffers(m_file->audioCodec());
    m_audio.reset();
    m_audioDraining = false;
    m_audioEndPending = false;
}

void DecoderEngine::FlushDecodersAndQueues(bool decoders, bool queues)
{
    {
        // The audio lock is released before the video lock is taken, so this never holds both at
        // once.
        std::lock_guard q(m_audioQueue.lock());
        if (queues)
            m_audioQueue.clear();
        if (decoders)
            FlushAudioDecoderLocked();
    }
    std::lock_guard q(m_videoQueue.lock());
    if (queues)
        m_videoQueue.clear();
    if (decoders)
        FlushVideoDecoderLocked();
}

void DecoderEngine::ResetStreamEvents()
{
    m_signals.reset(Signal::EndOfStream);
    m_signals.reset(Signal::VideoData);
    m_signals.reset(Signal::AudioData);
    m_signals.set(Signal::AudioSpace);
    m_signals.set(Signal::VideoSpace);
}

// ---------------------------------------------------------------- times

int64_t DecoderEngine::ToMediaTime(int64_t ts, const AVStream* stream) const
{
    // Converts to 100-ns units and removes the container origin. With an origin of 14,000,000, a
    // timestamp worth 1.5 s of container time becomes 1,000,000.
    return StreamToUnits(ts, stream->time_base) - m_origin;
}

// Makes a sample's times relative to the last seek (and, where the variant does so, to the first
// sample after it); returns the stop.
int64_t DecoderEngine::RelativeTimes(int64_t* start, int64_t* stop)
{
    const int64_t base = m_seekBase;
    *start -= base;
    *stop -= base;
    if (m_variant.subtractFirstTimeStamp) {
        int64_t first = m_firstTimeStamp;
        // The first sample after a seek or Pause wins the compare-exchange, from whichever pin
        // gets here first, and both pins then subtract the same value. With a base of 50,000,000
        // and a first start of 50,400,000, that sample starts at 0 and one at 50,800,000 starts at
        // 400,000.
        if (first == NoFirstTimeStamp && m_firstTimeStamp.compare_exchange_strong(first, *start))
            first = *start;
        *start -= first;
        *stop -= first;
    }
    return *stop;
}

bool DecoderEngine::StopReached(int64_t sampleStop) const
{
    // Stop-at-load variants count the stop only after m_stopSet is raised. The others count it
    // once the stop position is anything other than -1.
    const bool active = m_variant.stopAtLoad ? m_stopSet.load() : m_stopPosition != -1;
    if (!active)
        return false;
    const int64_t base = m_variant.clampBaseOfItsOwn ? m_clampBase.load() : m_seekBase.load();
    // Sample times are relative to the base, so the stop is shifted by the base too. A stop at
    // 1,000,000,000 with a base of 400,000,000 is reached by a sample ending at 600,000,000.
    return sampleStop >= m_stopPosition - base;
}

// ---------------------------------------------------------------- video

DecodeStatus DecoderEngine::DecodeVideoSample(uint8_t* buffer, size_t size, int64_t* start, int64_t* stop)
{
    *start = 0;
    *stop = 0;
    if (!m_file || !m_decodeFrame || !m_picture)
        return DecodeStatus::EndOfStream;
    const Signal flush = m_variant.pinFlushEvents ? Signal::VideoFlush : Signal::Flush;
    // A value outside the signal indices, marking a pass driven by pictures held in the video
    // converter rather than by a signal.
    constexpr int PicturesInFlight = -2;
    for (;;) {
        // A zero-timeout poll comes first. Only when nothing is set does the code choose between
        // draining the converter and a blocking wait.
        int w = m_signals.waitAny({flush, Signal::VideoData, Signal::EndOfStream}, 0);
        if (w == FilterSignals::Timeout) {
            // Nothing to read now: a picture still in the de-interlacer is shown rather than
            // waited on behind a reader that may itself be waiting for this stream to move.
            w = m_video.busy() ? PicturesInFlight : m_signals.waitAny({flush, Signal::VideoData, Signal::EndOfStream});
        }
        if (w == 0)
            return DecodeStatus::Flushing;
        std::unique_lock q(m_videoQueue.lock());
        // Flush is checked again under the queue lock, since a seek may have set it between the
        // wait and the lock.
        if (m_signals.isSet(flush))
            return DecodeStatus::Flushing;
        if (m_videoEndPending)
            return EndVideoAtStop();
        // Decoded output is drained before any new packet is sent, so the codec is fed only when
        // it asks for input.
        Produce p = ProduceVideo(buffer, size, start, stop, w == PicturesInFlight);
        if (p == Produce::Ready)
            return DecodeStatus::SampleReady;
        if (p == Produce::End)
            return DecodeStatus::EndOfStream;
        if (AVPacket* packet = m_videoQueue.pop()) {
            // Popping made room, so a demux thread waiting on this queue can file again.
            m_signals.set(Signal::VideoSpace);
            // A packet that fails to decode is skipped.
            avcodec_send_packet(m_file->videoCodec(), packet);
            av_packet_free(&packet);
            continue;
        }
        // Data was signalled but the queue is empty. The signal is cleared under the lock,
        // matching FilePacket, and the loop waits again.
        if (w == 1) {
            m_signals.reset(Signal::VideoData);
            continue;
        }
        if (w == PicturesInFlight)
            continue;
        // The end of the file and the queue drained: the decoder gives up what it holds.
        if (!m_videoDraining) {
            // The null packet is sent once. The next pass that finds nothing ends the stream.
            m_videoDraining = true;
            avcodec_send_packet(m_file->videoCodec(), nullptr);
            continue;
        }
        return DecodeStatus::EndOfStream;
    }
}

DecoderEngine::Produce DecoderEngine::ProduceVideo(uint8_t* buffer, size_t size, int64_t* start, int64_t* stop,
                                                   bool waitForPictures)
{
    AVCodecContext* ctx = m_file->videoCodec();
    const AVStream* stream = m_file->videoStream();
    for (;;) {
        // Pictures already through the converter go out before the codec is asked for more.
        // waitForPictures applies only to this first pull.
        if (m_video.pull(m_picture, waitForPictures)) {
            Produce p = EmitPicture(m_picture, buffer, size, start, stop);
            av_frame_unref(m_picture);
            if (p != Produce::NeedInput)
                return p;
            continue;
        }
        waitForPictures = false;
        int r = avcodec_receive_frame(ctx, m_decodeFrame);
        if (r == AVERROR(EAGAIN))
            return Produce::NeedInput;
        if (r == AVERROR_EOF) {
            // At codec end the converter is told to release the pictures it holds, and they are
            // emitted before End is returned.
            m_video.pushEnd();
            if (m_video.pull(m_picture, true)) {
                Produce p = EmitPicture(m_picture, buffer, size, start, stop);
                av_frame_unref(m_picture);
                if (p != Produce::NeedInput)
                    return p;
                continue;
            }
            return Produce::End;
        }
        if (r < 0)
            return Produce::NeedInput; // a picture that failed to decode

        // After a seek, decoded pictures are dropped until AcceptAfterSeek lets one through.
        if (m_skipToKey && !AcceptAfterSeek(m_decodeFrame)) {
            av_frame_unref(m_decodeFrame);
            continue;
        }

        // Timestamp order: the packet DTS for MPEG video and the best-effort timestamp otherwise,
        // then best-effort, then pts.
        int64_t ts = isMpegVideo(ctx->codec_id) ? m_decodeFrame->pkt_dts : m_decodeFrame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = m_decodeFrame->best_effort_timestamp != AV_NOPTS_VALUE ? m_decodeFrame->best_effort_timestamp
                                                                        : m_decodeFrame->pts;
        // Without a timestamp the picture follows the previous one. m_lastVideoStop is relative,
        // so the seek base is added back before RelativeTimes subtracts it.
        int64_t s = ts != AV_NOPTS_VALUE ? ToMediaTime(ts, stream) : m_lastVideoStop + m_seekBase.load();
        int64_t duration =
            m_decodeFrame->pkt_duration > 0 ? StreamToUnits(m_decodeFrame->pkt_duration, stream->time_base) : 0;
        // Falls back to the gap between the first two index entries, then to the average frame
        // time. Entries at 0 and 3003 in a 1/90000 time base give about 333,667 units.
        if (duration == 0) {
            AVStream* vs = m_file->videoStream();
            if (avformat_index_get_entries_count(vs) >= 2) {
                int64_t d = avformat_index_get_entry(vs, 1)->timestamp - avformat_index_get_entry(vs, 0)->timestamp;
                duration = StreamToUnits(d, vs->time_base);
            }
        }
        if (duration <= 0)
            duration = m_file->avgTimePerFrame();
        int64_t e = s + duration;
        RelativeTimes(&s, &e);
        m_lastVideoStop = e;
        m_lastPosition = e;

        // A dropped picture still advances the stop and position set above, so the next picture is
        // not stamped earlier.
        if (m_dropNextFrame.exchange(false)) {
            av_frame_unref(m_decodeFrame);
            continue;
        }
        // The relative times travel through the converter in pts and pkt_duration, and EmitPicture
        // reads them back from the pulled picture.
        m_decodeFrame->pts = s;
        m_decodeFrame->pkt_duration = e - s;
        m_video.push(m_decodeFrame);
        av_frame_unref(m_decodeFrame);
    }
}

bool DecoderEngine::AcceptAfterSeek(const AVFrame* frame)
{
    // Under the KeyFrame rule, the first keyframe ends the skip.
    if (m_variant.keyPictureRule == KeyPictureRule::KeyFrame) {
        if (!frame->key_frame)
            return false;
        m_skipToKey = false;
        return true;
    }
    if (frame->pict_type != AV_PICTURE_TYPE_I && frame->pict_type != AV_PICTURE_TYPE_P)
        return false;
    if (++m_keyPictureCount <= 3)
        return false;
    m_keyPictureCount = 0;
    m_skipToKey = false;
    return true;
}

DecoderEngine::Produce DecoderEngine::EmitPicture(AVFrame* picture, uint8_t* buffer, size_t size, int64_t* start,
                                                  int64_t* stop)
{
    if (!m_video.convert(picture, buffer, size, m_rowStride, WritesBottomUp()))
        return Produce::End;
    *start = picture->pts;
    *stop = picture->pts + picture->pkt_duration;
    // Under the variant with its own clamp base, the video stop ends the stream only when video
    // plays alone. With audio connected, EndAudioAtStop ends both queues.
    if (StopReached(*stop) && (!m_variant.clampBaseOfItsOwn || (!m_audioConnected && m_videoConnected))) {
        // This picture reaches the stop position: it is shown, and the stream ends after it.
        m_videoEndPending = true;
    }
    return Produce::Ready;
}

DecodeStatus DecoderEngine::EndVideoAtStop()
{
    // With the video queue lock held. The stream stays ended until a flush.
    if (!m_audioConnected && m_videoConnected)
        m_signals.set(Signal::EndOfStream);
    // Clearing the queue and raising space keeps the reader from waiting on a queue no pin empties
    // any more.
    m_videoQueue.clear();
    m_signals.set(Signal::VideoSpace);
    return DecodeStatus::EndOfStream;
}

// ---------------------------------------------------------------- audio

DecodeStatus DecoderEngine::DecodeAudioSample(uint8_t* buffer, size_t size, size_t* length, int64_t* start,
                                              int64_t* stop)
{
    *length = size;
    *start = 0;
    *stop = 0;
    if (!m_file || !m_file->hasAudio())
        return DecodeStatus::EndOfStream;
    // Unlike video, audio always blocks in its wait, since the audio converter holds no pictures
    // to drain.
    const Signal flush = m_variant.pinFlushEvents ? Signal::AudioFlush : Signal::Flush;
    for (;;) {
        int w = m_signals.waitAny({flush, Signal::AudioData, Signal::EndOfStream});
        if (w == 0)
            return DecodeStatus::Flushing;
        std::unique_lock q(m_audioQueue.lock());
        if (m_signals.isSet(flush))
            return DecodeStatus::Flushing;
        if (m_audioEndPending)
            return EndAudioAtStop();
        Produce p = ProduceAudio(buffer, size, length, start, stop);
        if (p == Produce::Ready)
            return DecodeStatus::SampleReady;
        if (p == Produce::End) {
            return DecodeStatus::EndOfStream;
        }
        if (AVPacket* packet = m_audioQueue.pop()) {
            m_signals.set(Signal::AudioSpace);
            avcodec_send_packet(m_file->audioCodec(), packet);
            av_packet_free(&packet);
            continue;
        }
        if (w == 1) {
            m_signals.reset(Signal::AudioData);
            continue;
        }
        if (!m_audioDraining) {
            m_audioDraining = true;
            avcodec_send_packet(m_file->audioCodec(), nullptr);
            continue;
        }
        return DecodeStatus::EndOfStream;
    }
}

DecoderEngine::Produce DecoderEngine::ProduceAudio(uint8_t* buffer, size_t size, size_t* length, int64_t* start,
                                                   int64_t* stop)
{
    AVCodecContext* ctx = m_file->audioCodec();
    const AVStream* stream = m_file->audioStream();
    for (;;) {
        // Pending converted audio is delivered first. A delivery of zero bytes loops to check
        // again.
        if (m_audio.hasPending()) {
            AudioConverter::Delivery d = m_audio.deliver(buffer, size);
            if (d.length == 0)
                continue;
            // Delivery times are absolute, like the start given to push, and are made relative
            // here the same way as video.
            int64_t s = d.start;
            int64_t e = d.start + d.duration;
            RelativeTimes(&s, &e);
            m_lastAudioStop = e;
            m_lastPosition = e;
            *length = d.length;
            *start = s;
            *stop = e;
            if (StopReached(e))
                m_audioEndPending = true; // this sample is delivered, the stream ends after it
            return Produce::Ready;
        }
        int r = avcodec_receive_frame(ctx, m_audioFrame);
        if (r == AVERROR(EAGAIN))
            return Produce::NeedInput;
        // Any audio still pending in the converter was delivered above before the codec was asked,
        // so the stream ends here.
        if (r == AVERROR_EOF)
            return Produce::End;
        if (r < 0)
            return Produce::NeedInput;
        int64_t ts = m_audioFrame->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = m_audioFrame->pts;
        // A frame without any timestamp is pushed with AV_NOPTS_VALUE, so the converter continues
        // from the audio before it.
        m_audio.push(m_audioFrame, ts != AV_NOPTS_VALUE ? ToMediaTime(ts, stream) : AV_NOPTS_VALUE);
        av_frame_unref(m_audioFrame);
    }
}

DecodeStatus DecoderEngine::EndAudioAtStop()
{
    // With the audio queue lock held. The stream stays ended until a flush.
    m_signals.set(Signal::EndOfStream);
    m_audioQueue.clear();
    m_signals.set(Signal::AudioSpace);
    // Under the variant with its own clamp base, the audio stop ends video too. The video lock is
    // taken while the audio lock is held.
    if (m_variant.clampBaseOfItsOwn) {
        std::lock_guard v(m_videoQueue.lock());
        m_videoQueue.clear();
        m_signals.set(Signal::VideoSpace);
    }
    return DecodeStatus::EndOfStream;
}

// ---------------------------------------------------------------- seeking

Result DecoderEngine::ChangeStart(PinKind pin, int64_t target, const SeekPins& pins)
{
    // The audio pin moves the file; the video pin only when no audio pin is connected.
    const bool seeks = pin == PinKind::Audio || (!pins.audioConnected && pins.videoConnected);
    // Without per-pin flush events, SeekStreams quiets the pins itself, and a pin that does not
    // move the file does nothing.
    if (!m_variant.pinFlushEvents)
        return seeks ? SeekStreams(target, pins) : Ok;

    // Each pin flushes itself with its own event. When the file moves, both pins are quiet
    // around the move, so that no picture from before it reaches the renderer after its flush.
    struct Quiet {
        PinControl* control;
        Signal flush;
    };
    // The audio pin quiets itself and the video pin. The video pin only ever quiets itself,
    // whether or not it moves the file.
    std::vector<Quiet> quiet;
    if (pin == PinKind::Audio || seeks)
        quiet.push_back({pin == PinKind::Audio ? pins.audio : pins.video,
                         pin == PinKind::Audio ? Signal::AudioFlush : Signal::VideoFlush});
    else
        quiet.push_back({pins.video, Signal::VideoFlush});
    if (seeks && pin == PinKind::Audio)
        quiet.push_back({pins.video, Signal::VideoFlush});
    // Entries without a control or without a running streaming thread are removed, so only pins
    // that were running are stopped and restarted.
    for (auto it = quiet.begin(); it != quiet.end();)
        it = it->control && it->control->HasStreamingThread() ? it + 1 : quiet.erase(it);

    // For each pin, the downstream flush begins, the pin's flush event makes its decode call
    // return Flushing, and then the worker is stopped.
    for (const Quiet& q : quiet) {
        q.control->BeginFlushDownstream();
        m_signals.set(q.flush);
        q.control->StopWorker();
    }
    if (seeks)
        SeekStreams(target, pins);
    // Each flush event is cleared before the downstream flush ends and the worker restarts. A
    // stopped filter leaves the workers stopped.
    for (const Quiet& q : quiet) {
        m_signals.reset(q.flush);
        q.control->EndFlushDownstream();
        if (!pins.filterStopped)
            q.control->RunWorker();
    }
    return Ok;
}

// Returns a video stream timestamp: the first keyframe at or after the target, else the last
// keyframe in the index. A target past every entry gives the last entry's timestamp less its
// min_distance. With entries 0 (key), 900 and 1800 (key) and a target of 1000, the result is 1800.
int64_t DecoderEngine::IndexLookup(int64_t target) const
{
    AVStream* vs = m_file->videoStream();
    const int n = avformat_index_get_entries_count(vs);
    if (n <= 0)
        return 0;
    const int64_t t = UnitsToStream(target + m_origin, vs->time_base);
    int i = 0;
    while (i < n && avformat_index_get_entry(vs, i)->timestamp < t)
        ++i;
    if (i == n) {
        const AVIndexEntry* last = avformat_index_get_entry(vs, n - 1);
        return last->timestamp - last->min_distance;
    }
    for (int k = i; k < n; ++k)
        if (avformat_index_get_entry(vs, k)->flags & AVINDEX_KEYFRAME)
            return avformat_index_get_entry(vs, k)->timestamp;
    for (int k = n - 1; k >= 0; --k)
        if (avformat_index_get_entry(vs, k)->flags & AVINDEX_KEYFRAME)
            return avformat_index_get_entry(vs, k)->timestamp;
    return 0;
}

int64_t DecoderEngine::SeekTimeStamp(int64_t target) const
{
    AVStream* vs = m_file->videoStream();
    if (!m_variant.isDirectSeekCodec(vs->codecpar->codec_id))
        return IndexLookup(target);
    // Direct-seek codecs compute the timestamp arithmetically. A 2 s target (20,000,000 units)
    // with a 1/90000 time base gives 1.8e12 / 10,000,000 = 180,000. The product is formed in long
    // double so that target × den cannot overflow 64 bits before the division.
    const long double product = static_cast<long double>(target + m_origin) * vs->time_base.den / vs->time_base.num;
    return static_cast<int64_t>(product) / UnitsPerSecond;
}

void DecoderEngine::PrimeFirstSeek()
{
    // The first seek of the filter's life reads one packet before the container moves, and from
    // then on the stop position counts.
    if (m_primed)
        return;
    // The flag is set first, so the read below happens once in the engine's life.
    m_primed = true;
    if (av_read_frame(m_file->container(), m_readPacket) >= 0)
        av_packet_unref(m_readPacket);
    m_stopPosition = m_file->containerDuration();
    m_stopSet = true;
}

Result DecoderEngine::SeekStreams(int64_t target, const SeekPins& pins)
{
    if (!m_file)
        return Ok;
    // Here pins are handled only in variants without per-pin flush events; in the others,
    // ChangeStart handles them around this call.
    const bool pinsHere = !m_variant.pinFlushEvents;
    if (target == 0)
        sleepMs(m_variant.seekToZeroSleepMs);
    // Only pins that had a streaming thread are stopped and later restarted. The order is audio
    // first, then video.
    bool hadThread[2] = {false, false};
    PinControl* order[2] = {pins.audio, pins.video};
    if (pinsHere) {
        for (int i = 0; i < 2; ++i) {
            hadThread[i] = order[i] && order[i]->HasStreamingThread();
            if (hadThread[i])
                order[i]->BeginFlushDownstream();
        }
    }
    // Flush is set after downstream flushing begins and before the demux lock is taken. It wakes a
    // reader blocked in FilePacket holding that lock, and it makes pin decode calls return
    // Flushing so their workers can stop.
    m_signals.set(Signal::Flush);
    if (pinsHere)
        for (int i = 0; i < 2; ++i)
            if (hadThread[i])
                order[i]->StopWorker();

    std::unique_lock demux(m_demuxLock);
    // The container moves only when the target differs from the last position, which delivered
    // samples set to their relative stop and FinishStop sets to 0. A repeated seek to the same
    // place only flushes.
    if (target != m_lastPosition) {
        m_lastPosition = target;
        if (m_variant.primeOnFirstSeek)
            PrimeFirstSeek();
        AVFormatContext* c = m_file->container();
        AVStream* vs = m_file->videoStream();
        const int vi = m_file->videoIndex();
        const int64_t ts = SeekTimeStamp(target);
        // Seeks the video stream and accepts any frame near ts. Key pictures are chosen after
        // decoding, through m_skipToKey.
        int r = avformat_seek_file(c, vi, INT64_MIN, ts, INT64_MAX, AVSEEK_FLAG_ANY);
        ++m_containerSeeks;
        // Variants without their own clamp base flush the decoders right after the move and forget
        // the first timestamp, so RelativeTimes takes a new one.
        if (!m_variant.clampBaseOfItsOwn) {
            FlushDecodersAndQueues(true, false);
            m_firstTimeStamp = NoFirstTimeStamp;
        } else if (ts == 0) {
            m_clampBase = 0;
        }
        // ToMediaTime(0) equals minus the origin, so the clamp variant uses 0 instead. With an
        // origin of 14,000,000, a seek to the start gives a base of 0, not -14,000,000.
        m_seekBase = ToMediaTime(ts, vs);
        if (ts == 0 && m_variant.clampBaseOfItsOwn)
            m_seekBase = 0;
        // A failed seek seeks again, and so, in some variants, does a nonzero target that maps to
        // a timestamp at or before zero. The second seek goes to 0 when ts is 0 and to the last
        // index entry otherwise; without index entries it does not happen.
        const bool fallBack = r < 0 || (m_variant.seekFallbackOnZeroTarget && target != 0 && ts <= 0);
        const int n = avformat_index_get_entries_count(vs);
        if (fallBack && n > 0) {
            int64_t to = ts == 0 ? 0 : avformat_index_get_entry(vs, n - 1)->timestamp;
            avformat_seek_file(c, vi, INT64_MIN, to, INT64_MAX, AVSEEK_FLAG_ANY);
            ++m_containerSeeks;
        }
    }
    // Decoders and queues are emptied together, so that a pin still running (one that flushes
    // itself) never decodes a packet from before the seek into a flushed decoder.
    FlushDecodersAndQueues(true, true);
    // The video pin reads the skip state under the video queue lock, so it is set under that lock.
    // A zero target skips to a key picture only where the variant asks.
    if (target > 0 || (target == 0 && m_variant.keyPictureOnZeroTarget)) {
        std::lock_guard q(m_videoQueue.lock());
        m_keyPictureCount = 0;
        m_skipToKey = true;
    }
    // The stop times restart from zero and the stream signals return to their Pause state before
    // Flush is cleared, so woken pins see fresh state.
    m_lastAudioStop = 0;
    m_lastVideoStop = 0;
    ResetStreamEvents();
    m_signals.reset(Signal::Flush);
    // After the flush is clear, still under the demux lock: the demux thread, asleep at the end
    // of the file or on this seek's flush, reads again from the new position.
    m_reading.advance();
    // The downstream flush ends, and workers restart, only for pins that had a thread before the
    // seek.
    if (pinsHere) {
        for (int i = 0; i < 2; ++i) {
            if (hadThread[i]) {
                order[i]->EndFlushDownstream();
                order[i]->RunWorker();
            }
        }
    }
    return Ok;
}

void DecoderEngine::ChangeStop(int64_t stop)
{
    if (!m_file)
        return;
    // A stop past the container's duration becomes the longer stream's duration.
    int64_t position = stop <= m_file->containerDuration() ? stop : GetDuration();
    std::atomic<int64_t>& base = m_variant.clampBaseOfItsOwn ? m_clampBase : m_seekBase;
    // A stop before the base swaps the two: a base of 40 s and a stop of 30 s give a base of 30 s
    // and a stop of 40 s.
    if (position < base) {
        int64_t b = base;
        base = position;
        position = b;
    }
    m_stopPosition = position;
    if (m_variant.stopAtLoad)
        m_stopSet = true;
}

int64_t DecoderEngine::GetDuration() const
{
    std::lock_guard info(m_infoLock);
    if (!m_file)
        return 0;
    return std::max(m_file->videoDuration(), m_file->audioDuration());
}

int64_t DecoderEngine::GetCurrentPosition(bool audioConnected, bool videoConnected) const
{
    // Audio wins when connected, and the result is -1 when neither pin is. Both stops are relative
    // to the seek base.
    if (audioConnected)
        return m_lastAudioStop;
    if (videoConnected)
        return m_lastVideoStop;
    return -1;
}

} // namespace decoder
