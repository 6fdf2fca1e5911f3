// Drives a decoder engine the way the output pins do, on threads of the test's own.
#pragma once

#include "DecoderEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace decodertest {

struct VideoFrame {
    std::string md5; // of the picture rows top down
    int64_t start = 0;
    int64_t stop = 0;
};

struct AudioSample {
    size_t length = 0;
    int64_t start = 0;
    int64_t stop = 0;
};

// The bitmap header of a video connection in a format row; top-down unless `bottomUp`.
decoder::VideoFrameFormat ConnectionHeader(const decoder::DecoderEngine& engine, int row, bool bottomUp);

// Takes one video sample; a frame when one was ready.
decoder::DecodeStatus TakeVideo(decoder::DecoderEngine& engine, std::vector<uint8_t>& buffer, VideoFrame* frame);

// Pauses with only the video pin connected and decodes to the end.
std::vector<VideoFrame> DecodeAllVideo(decoder::DecoderEngine& engine, int row, bool bottomUp,
                                       const std::function<void()>& afterPause = {});
// Pauses with only the audio pin connected (in `connection`, or the source format) and decodes to
// the end into `pcm`, with samples of at most `capacity` bytes.
std::vector<AudioSample> DecodeAllAudio(decoder::DecoderEngine& engine, std::vector<uint8_t>& pcm,
                                        size_t capacity = 576000,
                                        std::optional<decoder::AudioFormat> connection = std::nullopt);

// An output pin's streaming loop on a thread of its own, with the commands that seeking sends.
class FakePin : public decoder::PinControl {
public:
    FakePin(decoder::DecoderEngine& engine, decoder::PinKind kind, int row = 0);
    ~FakePin();

    void Start();  // the streaming thread begins its loop
    void Finish(); // ends the thread (after the engine's BeginStop)

    bool HasStreamingThread() override { return m_thread.joinable(); }
    void BeginFlushDownstream() override { ++m_beginFlushes; }
    void EndFlushDownstream() override { ++m_endFlushes; }
    void StopWorker() override;
    void RunWorker() override;

    // Frames or samples delivered since the last RunWorker (a segment), and whether the stream ended.
    std::vector<VideoFrame> Frames();
    std::vector<AudioSample> Samples();
    bool Ended();
    bool WaitEnded(int timeout_ms);
    int Segments() const { return m_segments; }
    std::atomic<int> m_beginFlushes{0};
    std::atomic<int> m_endFlushes{0};
    std::atomic<int> m_deliveredWhileFlushing{0};

private:
    void Loop();

    decoder::DecoderEngine& m_engine;
    decoder::PinKind m_kind;
    int m_row;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    enum class Command { Run, Stop, Exit } m_command = Command::Run;
    bool m_acknowledged = true;
    bool m_ended = false;
    int m_segments = 1;
    std::vector<VideoFrame> m_frames;
    std::vector<AudioSample> m_samples;
};

} // namespace decodertest
