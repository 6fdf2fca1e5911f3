// The video pin's picture road after the decoder: an optional libavfilter de-interlacer, run on
// a worker thread of its own so that it works on one picture while the pin decodes the next, then
// the scaler (on the pin's thread, as ffmpeg scales on its own) that writes the picture into the
// downstream buffer in the connected pixel format. A picture keeps its sample times in pts (start)
// and pkt_duration (stop - start), 100-ns units. The worker lives as long as the converter:
// nothing is started per picture.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;
struct SwsContext;

namespace decoder {

class VideoConverter {
public:
    static constexpr int ScalerThreads = 1;
    static constexpr size_t MaxWaiting = 2;

    explicit VideoConverter(std::string_view deinterlaceFilter);
    ~VideoConverter();
    VideoConverter(const VideoConverter&) = delete;
    VideoConverter& operator=(const VideoConverter&) = delete;

    // Creates the scaler for pictures of the source format and size, to the output format at the
    // output size, with nearest-neighbour sampling. False when it cannot be created.
    bool prepare(AVPixelFormat source, int width, int height, AVPixelFormat output, int outWidth, int outHeight);
    // Frees the scaler, the de-interlacer and any pictures it holds.
    void release();
    // Forgets pictures in flight (after a decoder flush).
    void reset();

    AVPixelFormat outputFormat() const { return m_output; }
    // The size pictures are written at (the connection's), scaled when it is not the picture's.
    void setOutputSize(int width, int height);

    // Hands a decoded picture over (a new reference is taken); when it cannot be de-interlaced,
    // the picture itself comes out.
    void push(const AVFrame* decoded);
    // The end of the stream: pictures that the de-interlacer holds back come out.
    void pushEnd();
    // The next picture to show, into `out`. Without `wait` only a picture that is ready; with it,
    // waits for the pictures handed over to come out. False when there is none (left).
    bool pull(AVFrame* out, bool wait);
    // Pictures handed over that have not been pulled yet.
    bool busy();

    // Converts a picture into a buffer of `size` bytes with rows of `stride` bytes; `bottomUp`
    // writes the last row first. False when the buffer is too small or the scaler fails.
    bool convert(const AVFrame* picture, uint8_t* buffer, size_t size, int stride, bool bottomUp);

private:
    // One filter graph: buffer source, the filter, buffer sink.
    struct Chain {
        AVFilterGraph* graph = nullptr;
        AVFilterContext* source = nullptr;
        AVFilterContext* sink = nullptr;
    };
    bool buildChain(Chain& chain, const AVFrame* like);
    static void freeChain(Chain& chain);
    bool buildGraph(const AVFrame* like);
    void freeGraph();
    void workerLoop();
    void deinterlace(AVFrame* picture);
    void endGraph();
    bool makeScaler(int width, int height, AVPixelFormat source);

    std::string m_filter;
    // The de-interlacer, used by the worker only (and by reset() while the worker is idle).
    Chain m_whole;
    int m_graphWidth = 0, m_graphHeight = 0, m_graphFormat = -1;
    bool m_graphFailed = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_worker;
    std::deque<AVFrame*> m_in; // null = the end of the stream
    std::deque<AVFrame*> m_out;
    bool m_working = false;
    bool m_endSent = false;
    bool m_quit = false;

    SwsContext* m_scaler = nullptr;
    int m_scalerWidth = 0, m_scalerHeight = 0, m_scalerSource = -1, m_scalerOutput = -1;
    int m_scalerOutWidth = 0, m_scalerOutHeight = 0, m_scalerRange = -1;
    AVPixelFormat m_output = AV_PIX_FMT_NONE;
    int m_outWidth = 0, m_outHeight = 0;
};

} // namespace decoder
