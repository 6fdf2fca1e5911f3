// The video pin's picture road after the decoder: an optional libavfilter de-interlacer, then the
// scaler that writes the picture into the downstream buffer in the connected pixel format.
// A picture keeps its sample times in pts (start) and pkt_duration (stop - start), 100-ns units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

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
    // The next picture to show, into `out` (unreferenced by the caller after use).
    bool pull(AVFrame* out);

    // Converts a picture into a buffer of `size` bytes with rows of `stride` bytes; `bottomUp`
    // writes the last row first. False when the buffer is too small or the scaler fails.
    bool convert(const AVFrame* picture, uint8_t* buffer, size_t size, int stride, bool bottomUp);

private:
    bool buildGraph(const AVFrame* like);
    void freeGraph();

    std::string m_filter;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_graphWidth = 0, m_graphHeight = 0, m_graphFormat = -1;
    bool m_graphFailed = false;
    bool m_ended = false;
    std::deque<AVFrame*> m_passThrough; // pictures shown without de-interlacing

    SwsContext* m_scaler = nullptr;
    AVPixelFormat m_output = AV_PIX_FMT_NONE;
    int m_outWidth = 0, m_outHeight = 0;
};

} // namespace decoder
