// The decoder filter without the filter graph: it opens a file, demultiplexes it on a thread of
// its own into one bounded packet queue per stream, decodes on the pins' streaming threads into
// the pins' buffers, seeks and clamps the stop position. The filter and its pins (the graph
// layer's classes) hold one engine and call it; tests drive it directly.
//
// Threads and locks: the graph's thread calls Load, Pause, the stop steps and the seeking calls;
// the demux thread reads packets, and at the end of the file (or on a seek's flush) sleeps until a
// seek or a pause hands reading back to it (ReadingHandOver) or Stop comes; each pin's streaming
// thread calls its Decode...Sample. The lock order is demux lock, then a queue lock; the info lock
// is taken alone. A decoder is used only under its stream's queue lock.
#pragma once

#include "AudioConverter.h"
#include "DecoderFile.h"
#include "DecoderTypes.h"
#include "DecoderVariant.h"
#include "FilterSignals.h"
#include "PacketQueue.h"
#include "ReadingHandOver.h"
#include "VideoConverter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct AVFrame;
struct AVPacket;

namespace decoder {

enum class PinKind { Audio, Video };

// What seeking needs of an output pin; the graph layer's pins implement it.
class PinControl {
public:
    virtual bool HasStreamingThread() = 0;
    virtual void BeginFlushDownstream() = 0;
    virtual void EndFlushDownstream() = 0;
    // Stop and restart the pin's streaming loop; each returns when the worker has answered.
    virtual void StopWorker() = 0;
    virtual void RunWorker() = 0;

protected:
    ~PinControl() = default;
};

struct SeekPins {
    PinControl* audio = nullptr;
    PinControl* video = nullptr;
    bool audioConnected = false;
    bool videoConnected = false;
    bool filterStopped = true;
};

// What the pins are connected with, read when the filter pauses from stopped.
struct StreamingSetup {
    bool videoConnected = false;
    bool audioConnected = false;
    std::optional<int> videoFormatRow;          // row of the video connection's subtype
    std::optional<AudioFormat> audioConnection; // the audio connection's format, if readable
};

class DecoderEngine {
public:
    explicit DecoderEngine(const DecoderVariant& variant);
    ~DecoderEngine();
    DecoderEngine(const DecoderEngine&) = delete;
    DecoderEngine& operator=(const DecoderEngine&) = delete;

    const DecoderVariant& variant() const { return m_variant; }

    // --- Opening a file
    // `pinConnected`: a pin of the loaded file is connected.
    Result Load(const std::string& path, bool pinConnected);
    Result GetCurFile(std::string* path) const;
    bool IsLoaded() const { return m_file != nullptr; }
    bool HasAudioStream() const { return m_file && m_file->hasAudio(); }
    Result GetVideoFrameFormat(VideoFrameFormat* out) const;
    Result GetAvgTimePerFrame(int64_t* out) const;
    Result GetPictureAspectRatio(int32_t* x, int32_t* y) const;
    Result GetVideoRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
    Result GetAudioFormat(AudioFormat* out) const;
    AudioConversionMode GetAudioConversionMode(const std::optional<AudioFormat>& connection) const;
    // Bytes of one picture in a format row's pixel format at the stream's size.
    uint32_t VideoSampleSize(int row) const;

    // --- Streaming
    // The preparation of a pause from stopped, then the start of the demux thread.
    Result Pause(const StreamingSetup& setup);
    // Stop, first half: before the pins' streaming threads stop.
    void BeginStop();
    // Stop, second half: after the pins have stopped.
    void FinishStop();

    // The bitmap header of the video connection or of a sample's new media type.
    void SetVideoLayout(const VideoFrameFormat& header);
    int32_t RowStride() const { return m_rowStride; }
    bool BottomUp() const { return m_bottomUp; }
    // Whether pictures are written last row first: a bottom-up header and an RGB output format.
    bool WritesBottomUp() const;

    DecodeStatus DecodeVideoSample(uint8_t* buffer, size_t size, int64_t* start, int64_t* stop);
    DecodeStatus DecodeAudioSample(uint8_t* buffer, size_t size, size_t* length, int64_t* start, int64_t* stop);
    // The renderer reports how late video is (100-ns units).
    void NotifyQualityLate(int64_t late);
    // While a pin's flush is set: waits up to `timeout_ms` for it to clear; true when clear.
    bool WaitForFlushEnd(PinKind pin, int timeout_ms);

    // --- Seeking
    // A new start position on one pin's seeking interface.
    Result ChangeStart(PinKind pin, int64_t target, const SeekPins& pins);
    Result SeekStreams(int64_t target, const SeekPins& pins);
    // A new stop position, clamped to the file's length.
    void ChangeStop(int64_t stop);
    int64_t GetDuration() const;
    int64_t GetCurrentPosition(bool audioConnected, bool videoConnected) const;

    // --- Queues
    void FlushAudioQueue();
    void FlushVideoQueue();
    size_t QueuedPackets(PinKind pin);
    bool DemuxThreadRunning() const { return m_demuxRunning; }
    // Whether the demux thread sleeps (at the end of the file or in a seek), and how often it has
    // woken from that sleep.
    bool DemuxThreadParked() const { return m_reading.parked(); }
    uint64_t DemuxThreadWakes() const { return m_reading.wakes(); }

    // State that the pins and tests read.
    FilterSignals& signals() { return m_signals; }
    int64_t StopPosition() const { return m_stopPosition; }
    int64_t SeekBase() const { return m_seekBase; }
    int64_t LastPosition() const { return m_lastPosition; }
    bool SkippingToKeyPicture() const { return m_skipToKey; }
    int ContainerSeekCount() const { return m_containerSeeks; }
    const DecoderFile* File() const { return m_file.get(); }

private:
    enum class Produce { Ready, End, NeedInput };

    void DemuxThreadProc();
    // Sets the stop event and ends the demux thread's sleep.
    void StopReading();
    bool ReadPass();
    bool FilePacket(PinKind kind, AVPacket* packet, std::unique_lock<std::mutex>& demux);

    Produce ProduceVideo(uint8_t* buffer, size_t size, int64_t* start, int64_t* stop, bool waitForPictures);
    Produce EmitPicture(AVFrame* picture, uint8_t* buffer, size_t size, int64_t* start, int64_t* stop);
    bool AcceptAfterSeek(const AVFrame* frame);
    Produce ProduceAudio(uint8_t* buffer, size_t size, size_t* length, int64_t* start, int64_t* stop);
    DecodeStatus EndVideoAtStop();
    DecodeStatus EndAudioAtStop();

    // Both require the stream's queue lock.
    void FlushVideoDecoderLocked();
    void FlushAudioDecoderLocked();
    void FlushDecodersAndQueues(bool decoders, bool queues);
    void ResetStreamEvents();

    int64_t ToMediaTime(int64_t ts, const AVStream* stream) const;
    int64_t RelativeTimes(int64_t* start, int64_t* stop);
    int64_t SeekTimeStamp(int64_t target) const;
    int64_t IndexLookup(int64_t target) const;
    bool StopReached(int64_t sampleStop) const;
    void PrimeFirstSeek();

    const DecoderVariant& m_variant;
    FilterSignals m_signals;
    mutable std::mutex m_infoLock;
    std::mutex m_demuxLock;
    PacketQueue m_audioQueue;
    PacketQueue m_videoQueue;
    std::unique_ptr<DecoderFile> m_file;
    std::string m_path;
    int64_t m_origin = 0; // the container's start, 100-ns units

    std::thread m_demuxThread;
    ReadingHandOver m_reading;
    std::atomic<bool> m_demuxRunning{false};
    AVPacket* m_readPacket = nullptr;

    // Video output (the video pin's thread, under the video queue lock).
    VideoConverter m_video;
    AVFrame* m_decodeFrame = nullptr;
    AVFrame* m_picture = nullptr;
    AVPixelFormat m_outputFormat = AV_PIX_FMT_NONE;
    bool m_bottomUp = false;
    int32_t m_rowStride = 0;
    int m_layoutWidth = 0; // the connection's picture size, 0 until known
    int m_layoutHeight = 0;
    bool m_videoDraining = false;
    bool m_videoEndPending = false;
    int m_keyPictureCount = 0;

    // Audio output (the audio pin's thread, under the audio queue lock).
    AudioConverter m_audio;
    AVFrame* m_audioFrame = nullptr;
    AudioConversionMode m_audioMode = AudioOther;
    bool m_audioDraining = false;
    bool m_audioEndPending = false;

    std::atomic<bool> m_audioConnected{false};
    std::atomic<bool> m_videoConnected{false};
    std::atomic<int64_t> m_lastVideoStop{0};
    std::atomic<int64_t> m_lastAudioStop{0};
    std::atomic<int64_t> m_seekBase{0};
    std::atomic<int64_t> m_clampBase{0};
    std::atomic<int64_t> m_stopPosition{-1};
    std::atomic<bool> m_stopSet{false};
    // The first sample time after a (re)start; sample times count from it.
    static constexpr int64_t NoFirstTimeStamp = INT64_MIN;
    std::atomic<int64_t> m_firstTimeStamp{NoFirstTimeStamp};
    std::atomic<int64_t> m_lastPosition{0};
    std::atomic<bool> m_skipToKey{false};
    std::atomic<bool> m_dropNextFrame{false};
    std::atomic<int> m_containerSeeks{0};
    bool m_primed = false;
};

} // namespace decoder
