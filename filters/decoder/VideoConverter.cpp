#include "VideoConverter.h"

#include "MediaTime.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

namespace decoder {

VideoConverter::VideoConverter(std::string_view deinterlaceFilter) : m_filter(deinterlaceFilter) {}

VideoConverter::~VideoConverter()
{
    release();
}

bool VideoConverter::prepare(AVPixelFormat source, int width, int height, AVPixelFormat output, int outWidth,
                             int outHeight)
{
    m_output = output;
    m_outWidth = outWidth;
    m_outHeight = outHeight;
    m_scaler = sws_getCachedContext(m_scaler, width, height, source, outWidth, outHeight, output, SWS_POINT,
                                    nullptr, nullptr, nullptr);
    return m_scaler != nullptr;
}

void VideoConverter::setOutputSize(int width, int height)
{
    if (width > 0 && height > 0) {
        m_outWidth = width;
        m_outHeight = height;
    }
}

void VideoConverter::release()
{
    reset();
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
}

void VideoConverter::reset()
{
    freeGraph();
    m_graphFailed = false;
    m_ended = false;
    for (AVFrame* f : m_passThrough)
        av_frame_free(&f);
    m_passThrough.clear();
}

void VideoConverter::freeGraph()
{
    avfilter_graph_free(&m_graph);
    m_source = m_sink = nullptr;
    m_graphWidth = m_graphHeight = 0;
    m_graphFormat = -1;
}

bool VideoConverter::buildGraph(const AVFrame* like)
{
    freeGraph();
    m_graph = avfilter_graph_alloc();
    if (!m_graph)
        return false;
    m_graph->nb_threads = 1;
    char args[256];
    AVRational sar = like->sample_aspect_ratio.num > 0 ? like->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%lld:pixel_aspect=%d/%d", like->width,
                  like->height, like->format, static_cast<long long>(UnitsPerSecond), sar.num, sar.den);
    AVFilterInOut* outputs = nullptr;
    AVFilterInOut* inputs = nullptr;
    bool ok = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph) >= 0
              && avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                              m_graph) >= 0;
    if (ok) {
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        ok = outputs && inputs;
    }
    if (ok) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        ok = avfilter_graph_parse_ptr(m_graph, m_filter.c_str(), &inputs, &outputs, nullptr) >= 0
             && avfilter_graph_config(m_graph, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!ok) {
        freeGraph();
        return false;
    }
    m_graphWidth = like->width;
    m_graphHeight = like->height;
    m_graphFormat = like->format;
    return true;
}

void VideoConverter::push(const AVFrame* decoded)
{
    auto passThrough = [&] {
        if (AVFrame* ref = av_frame_clone(decoded))
            m_passThrough.push_back(ref);
    };
    if (m_filter.empty() || m_graphFailed) {
        passThrough();
        return;
    }
    if (!m_graph || decoded->width != m_graphWidth || decoded->height != m_graphHeight
        || decoded->format != m_graphFormat) {
        // A change of picture format restarts the de-interlacer; pictures it still holds are lost.
        if (!buildGraph(decoded)) {
            m_graphFailed = true;
            passThrough();
            return;
        }
    }
    if (av_buffersrc_write_frame(m_source, decoded) < 0)
        passThrough();
}

void VideoConverter::pushEnd()
{
    if (m_graph && !m_ended && av_buffersrc_add_frame(m_source, nullptr) < 0)
        freeGraph(); // what it held back is lost
    m_ended = true;
}

bool VideoConverter::pull(AVFrame* out)
{
    if (!m_passThrough.empty()) {
        AVFrame* f = m_passThrough.front();
        m_passThrough.pop_front();
        av_frame_move_ref(out, f);
        av_frame_free(&f);
        return true;
    }
    if (!m_graph)
        return false;
    return av_buffersink_get_frame(m_sink, out) >= 0;
}

bool VideoConverter::convert(const AVFrame* picture, uint8_t* buffer, size_t size, int stride, bool bottomUp)
{
    if (!buffer || stride <= 0 || m_output == AV_PIX_FMT_NONE)
        return false;
    if (static_cast<size_t>(stride) * static_cast<size_t>(m_outHeight) > size)
        return false;
    const int minStride = av_image_get_linesize(m_output, m_outWidth, 0);
    if (minStride <= 0 || stride < minStride)
        return false;
    m_scaler = sws_getCachedContext(m_scaler, picture->width, picture->height, AVPixelFormat(picture->format),
                                    m_outWidth, m_outHeight, m_output, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    if (picture->color_range != AVCOL_RANGE_UNSPECIFIED) {
        int* inv = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(m_scaler, &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            int full = picture->color_range == AVCOL_RANGE_JPEG;
            if (full != srcRange)
                sws_setColorspaceDetails(m_scaler, inv, full, table, dstRange, brightness, contrast, saturation);
        }
    }
    uint8_t* dst[4] = {buffer, nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    if (bottomUp) {
        dst[0] = buffer + static_cast<size_t>(stride) * (m_outHeight - 1);
        dstStride[0] = -stride;
    }
    int rows = sws_scale(m_scaler, picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    return rows > 0;
}

} // namespace decoder
