/*
 * Drives a DecoderEngine from the test side the way output pins do. ConnectionHeader builds a
 * format row's bitmap header, and TakeVideo pulls one sample and hashes its rows in top-down
 * order. DecodeAllVideo and DecodeAllAudio pause with a single pin connected, pull until
 * EndOfStream, then call BeginStop and FinishStop. FakePin runs the same pull loop on a thread of
 * its own and answers the engine's StopWorker and RunWorker through one mutex and condition
 * variable, collecting frames or samples per segment until Finish sends Exit.
 */
#include "EngineHarness.h"

#include "DecoderTestMedia.h"
#include "OutputFormats.h"
#include "TestWatchdog.h"

#include <chrono>
#include <cstring>

using namespace decoder;

namespace decodertest {

// Width is copied from the source, and height is negated for a top-down layout: a 320x240 source
// gives -240, or +240 when bottomUp. Bit count and compression come from the row's table entry,
// and sizeImage from the engine's sample size for that row.
VideoFrameFormat ConnectionHeader(const DecoderEngine& engine, int row, bool bottomUp)
{
    VideoFrameFormat source;
    engine.GetVideoFrameFormat(&source);
    VideoFrameFormat h;
    h.width = source.width;
    h.height = bottomUp ? source.height : -source.height;
    h.bitCount = VideoOutputFormats[row].bitCount;
    h.compression = VideoOutputFormats[row].compression;
    h.sizeImage = engine.VideoSampleSize(row);
    return h;
}

// The hash always covers rows in top-down order, so frames written in either layout compare equal.
// Times are filled only for a ready sample, and a null frame just drives the engine.
DecodeStatus TakeVideo(DecoderEngine& engine, std::vector<uint8_t>& buffer, VideoFrame* frame)
{
    int64_t start = 0, stop = 0;
    DecodeStatus st = engine.DecodeVideoSample(buffer.data(), buffer.size(), &start, &stop);
    if (st == DecodeStatus::SampleReady && frame) {
        const int stride = engine.RowStride();
        const size_t rows = buffer.size() / size_t(stride);
        // Rows are reversed into a copy first: with 240 rows, row 0 of the copy is buffer row 239.
        if (engine.WritesBottomUp()) {
            std::vector<uint8_t> flipped(buffer.size());
            for (size_t r = 0; r < rows; ++r)
                std::memcpy(&flipped[r * stride], &buffer[(rows - 1 - r) * stride], stride);
            frame->md5 = Md5Hex(flipped.data(), flipped.size());
        } else {
            frame->md5 = Md5Hex(buffer.data(), buffer.size());
        }
        frame->start = start;
        frame->stop = stop;
    }
    return st;
}

// Returns nothing if Pause fails. afterPause runs on the paused engine before the layout is set
// and streaming starts. Statuses other than SampleReady and EndOfStream just loop again without
// recording.
std::vector<VideoFrame> DecodeAllVideo(DecoderEngine& engine, int row, bool bottomUp,
                                       const std::function<void()>& afterPause)
{
    StreamingSetup setup;
    setup.videoConnected = true;
    setup.videoFormatRow = row;
    if (engine.Pause(setup) != Ok)
        return {};
    if (afterPause)
        afterPause();
    // Set after Pause, because the header reads the engine's video format and its sample size for
    // the row.
    VideoFrameFormat header = ConnectionHeader(engine, row, bottomUp);
    engine.SetVideoLayout(header);
    std::vector<uint8_t> buffer(header.sizeImage);
    std::vector<VideoFrame> frames;
    for (;;) {
        VideoFrame f;
        DecodeStatus st = TakeVideo(engine, buffer, &f);
        if (st == DecodeStatus::EndOfStream)
            break;
        if (st == DecodeStatus::SampleReady)
            frames.push_back(f);
    }
    engine.BeginStop();
    engine.FinishStop();
    return frames;
}

// Without a connection the source format from GetAudioFormat is used, so the PCM keeps the source
// layout and rate. Each ready sample appends its first s.length bytes to pcm, which is never
// cleared, so the caller's bytes stay in front.
std::vector<AudioSample> DecodeAllAudio(DecoderEngine& engine, std::vector<uint8_t>& pcm, size_t capacity,
                                        std::optional<AudioFormat> connection)
{
    StreamingSetup setup;
    setup.audioConnected = true;
    AudioFormat source;
    engine.GetAudioFormat(&source);
    setup.audioConnection = connection ? connection : std::optional<AudioFormat>(source);
    if (engine.Pause(setup) != Ok)
        return {};
    std::vector<uint8_t> buffer(capacity);
    std::vector<AudioSample> samples;
    for (;;) {
        AudioSample s;
        DecodeStatus st = engine.DecodeAudioSample(buffer.data(), buffer.size(), &s.length, &s.start, &s.stop);
        if (st == DecodeStatus::EndOfStream)
            break;
        if (st == DecodeStatus::SampleReady) {
            pcm.insert(pcm.end(), buffer.begin(), buffer.begin() + s.length);
            samples.push_back(s);
        }
    }
    engine.BeginStop();
    engine.FinishStop();
    return samples;
}

FakePin::FakePin(DecoderEngine& engine, PinKind kind, int row) : m_engine(engine), m_kind(kind), m_row(row) {}

FakePin::~FakePin() { Finish(); }

// m_command starts as Run, so the loop begins decoding at once.
void FakePin::Start()
{
    m_thread = std::thread([this] { Loop(); });
}

// Does nothing when no thread is joinable, so the destructor after an explicit Finish is harmless.
// Exit is seen at the loop's next check, after any decode call in progress returns.
void FakePin::Finish()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_command = Command::Exit;
    }
    m_changed.notify_all();
    m_thread.join();
}

// Blocks until the loop sees Stop and acknowledges it, so on return the pin thread is parked
// outside any decode call until RunWorker.
void FakePin::StopWorker()
{
    std::unique_lock lock(m_mutex);
    m_command = Command::Stop;
    m_acknowledged = false;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_acknowledged; });
}

// Starts a new segment: collected results and the end flag are cleared, and the count goes up from
// its initial 1. This wakes the parked loop.
void FakePin::RunWorker()
{
    std::lock_guard lock(m_mutex);
    m_command = Command::Run;
    m_frames.clear();
    m_samples.clear();
    m_ended = false;
    ++m_segments;
    m_changed.notify_all();
}

std::vector<VideoFrame> FakePin::Frames()
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::vector<AudioSample> FakePin::Samples()
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

bool FakePin::Ended()
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

bool FakePin::WaitEnded(int timeout_ms)
{
    std::unique_lock lock(m_mutex);
    // The timeout passes through the watchdog's WaitBound_ms; the result is whether the end was
    // seen within it.
    return m_changed.wait_for(lock, std::chrono::milliseconds(suitetest::WaitBound_ms(timeout_ms)),
                              [&] { return m_ended; });
}

// Each pass checks the command under the lock, then decodes outside it, so Frames, Samples and
// Ended do not wait on a decode.
void FakePin::Loop()
{
    std::vector<uint8_t> buffer;
    if (m_kind == PinKind::Video) {
        VideoFrameFormat header = ConnectionHeader(m_engine, m_row, false);
        m_engine.SetVideoLayout(header);
        buffer.resize(header.sizeImage);
    } else {
        buffer.resize(576000);
    }
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_command == Command::Exit)
                return;
            // Acknowledges, then parks until the command changes; continue re-checks, so an Exit
            // sent while parked returns.
            if (m_command == Command::Stop) {
                m_acknowledged = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_command != Command::Stop; });
                continue;
            }
            // After the end, polls for a command every 5 ms instead of decoding again.
            if (m_ended) {
                m_changed.wait_for(lock, std::chrono::milliseconds(5));
                continue;
            }
        }
        DecodeStatus st;
        VideoFrame frame;
        AudioSample sample;
        if (m_kind == PinKind::Video) {
            st = TakeVideo(m_engine, buffer, &frame);
        } else {
            st = m_engine.DecodeAudioSample(buffer.data(), buffer.size(), &sample.length, &sample.start, &sample.stop);
        }
        // During a flush nothing is recorded; the engine's flush end is awaited with 5 as the
        // bound, then the pull is retried.
        if (st == DecodeStatus::Flushing) {
            m_engine.WaitForFlushEnd(m_kind, 5);
            continue;
        }
        std::lock_guard lock(m_mutex);
        if (st == DecodeStatus::EndOfStream) {
            m_ended = true;
            m_changed.notify_all();
            continue;
        }
        if (m_kind == PinKind::Video)
            m_frames.push_back(frame);
        else
            m_samples.push_back(sample);
    }
}

} // namespace decodertest
