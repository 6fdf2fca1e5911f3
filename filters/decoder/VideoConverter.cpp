/*
 * Carries decoded pictures from the pin's thread through an optional de-interlacing filter graph
 * on a worker thread, then scales them into a caller's buffer. push() clones a picture into m_in,
 * or straight into m_out when no filter is set. The worker takes it off m_in, runs it through the
 * graph with the mutex released, and appends what comes out to m_out, where pull() collects it.
 * One mutex and one condition variable guard both queues and the m_working, m_endSent and m_quit
 * flags, and every change is announced on that variable, so producers, the puller, reset() and the
 * worker all wait on the same signal. The scaler runs apart from all this, on the caller's thread
 * in prepare() and convert(), and is rebuilt whenever the picture or the output settings differ
 * from those it was made for.
 */
#include "VideoConverter.h"

#include "MediaTime.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>

namespace decoder {

namespace {
// Release callback for the AVBuffer that wraps the caller's memory in convert(). It does nothing,
// so freeing the wrapping frame leaves that memory with the caller.
void keepBuffer(void*, uint8_t*) {}
} // namespace

// The worker starts only for a non-empty filter string. With an empty one, push() puts pictures
// straight into m_out and pushEnd() returns at once, so no thread is needed.
VideoConverter::VideoConverter(std::string_view deinterlaceFilter) : m_filter(deinterlaceFilter)
{
    if (!m_filter.empty())
        m_worker = std::thread([this] { workerLoop(); });
}

VideoConverter::~VideoConverter()
{
    // release() runs first. Its reset() drops the queued pictures and waits until the worker is
    // idle, so the graph is freed before the worker is told to quit.
    release();
    if (m_worker.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            // m_quit is set under the mutex so the worker's wait predicate cannot miss it between
            // its check and its sleep.
            m_quit = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
}

// The output settings are stored before the scaler is built because makeScaler() reads them. They
// stay stored on failure, and convert() then retries with them, since m_scaler is null.
bool VideoConverter::prepare(AVPixelFormat source, int width, int height, AVPixelFormat output, int outWidth,
                             int outHeight)
{
    m_output = output;
    m_outWidth = outWidth;
    m_outHeight = outHeight;
    return makeScaler(width, height, source);
}

// Non-positive sizes are ignored. The scaler is not rebuilt here: convert() sees that
// m_outWidth/m_outHeight differ from m_scalerOutWidth/m_scalerOutHeight and rebuilds it for the
// next picture.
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
    m_scalerSource = m_scalerOutput = -1;
}

// Waiting input is freed first, so the worker finds nothing more once it is idle. m_out is freed
// only after the wait, because the worker appends to it while it works. Clearing m_graphFailed
// gives the next picture a fresh graph attempt, and clearing m_endSent lets a later pushEnd() send
// the end marker again.
void VideoConverter::reset()
{
    std::unique_lock lock(m_mutex);
    for (AVFrame* f : m_in)
        av_frame_free(&f);
    m_in.clear();
    // The worker may be inside the de-interlacer: its graph goes only when it is idle.
    m_changed.wait(lock, [&] { return !m_working; });
    for (AVFrame* f : m_out)
        av_frame_free(&f);
    m_out.clear();
    freeGraph();
    m_graphFailed = false;
    m_endSent = false;
}

void VideoConverter::freeChain(Chain& chain)
{
    avfilter_graph_free(&chain.graph);
    chain.source = chain.sink = nullptr;
}

void VideoConverter::freeGraph()
{
    freeChain(m_whole);
    m_graphWidth = m_graphHeight = 0;
    m_graphFormat = -1;
}

// Builds buffer source, then the m_filter description, then buffersink. The source is described by
// the sample picture's size, format and pixel aspect (1/1 when the picture has none), with a time
// base of 1/UnitsPerSecond so pts pass through in the converter's units. For example, a 720x576
// picture gives "video_size=720x576:...".
bool VideoConverter::buildChain(Chain& chain, const AVFrame* like)
{
    chain.graph = avfilter_graph_alloc();
    if (!chain.graph)
        return false;
    chain.graph->nb_threads = 1;
    char args[256];
    AVRational sar = like->sample_aspect_ratio.num > 0 ? like->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%lld:pixel_aspect=%d/%d", like->width,
                  like->height, like->format, static_cast<long long>(UnitsPerSecond), sar.num, sar.den);
    AVFilterInOut* outputs = nullptr;
    AVFilterInOut* inputs = nullptr;
    bool ok = avfilter_graph_create_filter(&chain.source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                           chain.graph) >= 0 &&
              avfilter_graph_create_filter(&chain.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                           chain.graph) >= 0;
    if (ok) {
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        ok = outputs && inputs;
    }
    if (ok) {
        // The source's output and the sink's input are offered under the names "in" and "out", so
        // the parsed description is linked between them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = chain.source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = chain.sink;
        ok = avfilter_graph_parse_ptr(chain.graph, m_filter.c_str(), &inputs, &outputs, nullptr) >= 0 &&
             avfilter_graph_config(chain.graph, nullptr) >= 0;
    }
    // Both lists are freed on every path; freeing a null list does nothing.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    // A partly built graph is freed and its source and sink pointers cleared, so the chain never
    // holds half a graph.
    if (!ok)
        freeChain(chain);
    return ok;
}

// The size and format are recorded only after a successful build. freeGraph() resets them to 0, 0
// and -1, which no picture matches, so the next picture rebuilds.
bool VideoConverter::buildGraph(const AVFrame* like)
{
    freeGraph();
    if (!buildChain(m_whole, like))
        return false;
    m_graphWidth = like->width;
    m_graphHeight = like->height;
    m_graphFormat = like->format;
    return true;
}

void VideoConverter::push(const AVFrame* decoded)
{
    // The clone takes a new reference, so the caller keeps its own frame. If cloning fails, the
    // picture is dropped.
    AVFrame* ref = av_frame_clone(decoded);
    if (!ref)
        return;
    std::unique_lock lock(m_mutex);
    if (m_filter.empty()) {
        m_out.push_back(ref); // nothing to de-interlace: the picture itself comes out
        return;
    }
    // At most a few pictures wait for the de-interlacer: memory stays bounded when it is the
    // slower stage.
    m_changed.wait(lock, [&] { return m_in.size() < MaxWaiting; });
    m_in.push_back(ref);
    m_changed.notify_all();
}

// The null end marker is queued at most once until reset() clears m_endSent. Repeated calls in
// between do nothing.
void VideoConverter::pushEnd()
{
    if (m_filter.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (m_endSent)
        return;
    m_endSent = true;
    m_in.push_back(nullptr);
    m_changed.notify_all();
}

bool VideoConverter::busy()
{
    std::lock_guard lock(m_mutex);
    // m_working counts the picture the worker holds, which has already left m_in but not yet
    // reached m_out.
    return m_working || !m_in.empty() || !m_out.empty();
}

bool VideoConverter::pull(AVFrame* out, bool wait)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_changed.wait(lock, [&] { return !m_out.empty() || (m_in.empty() && !m_working); });
    if (m_out.empty())
        return false;
    AVFrame* f = m_out.front();
    m_out.pop_front();
    // av_frame_move_ref overwrites `out` without releasing what it held, so the caller passes an
    // unreferenced frame. The emptied holder is then freed.
    av_frame_move_ref(out, f);
    av_frame_free(&f);
    return true;
}

void VideoConverter::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // m_quit is checked before the queue, so a quitting worker leaves any pictures still in
        // m_in; the destructor has already cleared them through release().
        m_changed.wait(lock, [&] { return m_quit || !m_in.empty(); });
        if (m_quit)
            return;
        AVFrame* picture = m_in.front();
        m_in.pop_front();
        // m_working is set before the unlock, so reset(), busy() and pull() see the picture in
        // flight. The filter then runs without the mutex, letting push() and pull() go on
        // meanwhile.
        m_working = true;
        m_changed.notify_all(); // room for the next picture
        lock.unlock();
        if (picture)
            deinterlace(picture);
        else
            endGraph();
        lock.lock();
        m_working = false;
        m_changed.notify_all();
    }
}

// On the worker: one picture through the de-interlacer; what comes out joins m_out.
void VideoConverter::deinterlace(AVFrame* picture)
{
    // Pass-through hands the undecoded picture itself to m_out, so ownership of `picture` ends
    // either here or in av_frame_free after the source has taken its reference.
    auto passThrough = [&] {
        std::lock_guard lock(m_mutex);
        m_out.push_back(picture);
    };
    // A failed build is sticky until reset(): every later picture passes through without
    // de-interlacing.
    if (m_graphFailed) {
        passThrough();
        return;
    }
    if (!m_whole.graph || picture->width != m_graphWidth || picture->height != m_graphHeight ||
        picture->format != m_graphFormat) {
        // A change of picture format restarts the de-interlacer; pictures it still holds are lost.
        if (!buildGraph(picture)) {
            m_graphFailed = true;
            passThrough();
            return;
        }
    }
    // A failed write passes this picture through but keeps the graph for the next one.
    if (av_buffersrc_write_frame(m_whole.source, picture) < 0) {
        passThrough();
        return;
    }
    av_frame_free(&picture);
    // This loop drains only what the graph can give now. A picture the filter holds back waits for
    // further input or for endGraph().
    for (;;) {
        AVFrame* done = av_frame_alloc();
        if (!done || av_buffersink_get_frame(m_whole.sink, done) < 0) {
            av_frame_free(&done);
            break;
        }
        std::lock_guard lock(m_mutex);
        m_out.push_back(done);
    }
}

// On the worker: the end of the stream lets delayed pictures out.
void VideoConverter::endGraph()
{
    // There is no graph when no picture has reached the filter since the last reset, or when
    // building failed, so there is nothing to flush.
    if (!m_whole.graph)
        return;
    // A null frame marks the end of input, so the drain below also yields the pictures the filter
    // delayed. If marking fails, the graph is freed so the next picture rebuilds it.
    if (av_buffersrc_add_frame(m_whole.source, nullptr) < 0) {
        freeGraph();
        return;
    }
    for (;;) {
        AVFrame* done = av_frame_alloc();
        if (!done || av_buffersink_get_frame(m_whole.sink, done) < 0) {
            av_frame_free(&done);
            break;
        }
        std::lock_guard lock(m_mutex);
        m_out.push_back(done);
    }
}

bool VideoConverter::makeScaler(int width, int height, AVPixelFormat source)
{
    // The old scaler is freed first. On any failure below, m_scaler is null, which makes convert()
    // try again.
    sws_freeContext(m_scaler);
    m_scaler = sws_alloc_context();
    if (!m_scaler)
        return false;
    av_opt_set_int(m_scaler, "srcw", width, 0);
    av_opt_set_int(m_scaler, "srch", height, 0);
    av_opt_set_int(m_scaler, "src_format", source, 0);
    av_opt_set_int(m_scaler, "dstw", m_outWidth, 0);
    av_opt_set_int(m_scaler, "dsth", m_outHeight, 0);
    av_opt_set_int(m_scaler, "dst_format", m_output, 0);
    av_opt_set_int(m_scaler, "sws_flags", SWS_POINT, 0);
    av_opt_set_int(m_scaler, "threads", ScalerThreads, 0);
    if (sws_init_context(m_scaler, nullptr, nullptr) < 0) {
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
        return false;
    }
    // These values record what this scaler was made for; convert() compares them against each
    // picture. m_scalerRange is reset to -1 so the next picture's colour range is applied again.
    m_scalerWidth = width;
    m_scalerHeight = height;
    m_scalerSource = source;
    m_scalerOutput = m_output;
    m_scalerOutWidth = m_outWidth;
    m_scalerOutHeight = m_outHeight;
    m_scalerRange = -1;
    return true;
}

bool VideoConverter::convert(const AVFrame* picture, uint8_t* buffer, size_t size, int stride, bool bottomUp)
{
    // The size check uses only stride times rows and writes only data[0], so the buffer is treated
    // as a single plane. For example, bgra at 320x240 needs a stride of at least 1280 and at least
    // 307200 bytes; a larger stride adds padding per row.
    if (!buffer || stride <= 0 || m_output == AV_PIX_FMT_NONE || m_outWidth <= 0 || m_outHeight <= 0)
        return false;
    if (static_cast<size_t>(stride) * static_cast<size_t>(m_outHeight) > size)
        return false;
    const int minStride = av_image_get_linesize(m_output, m_outWidth, 0);
    if (minStride <= 0 || stride < minStride)
        return false;
    if (!m_scaler || picture->width != m_scalerWidth || picture->height != m_scalerHeight ||
        picture->format != m_scalerSource || m_output != m_scalerOutput || m_outWidth != m_scalerOutWidth ||
        m_outHeight != m_scalerOutHeight) {
        if (!makeScaler(picture->width, picture->height, AVPixelFormat(picture->format)))
            return false;
    }
    // The range is touched only when the picture states one that differs from the last one
    // applied. srcRange becomes 1 for full (JPEG) range and 0 otherwise, and the other details are
    // kept as read. m_scalerRange is recorded even when reading the details fails, so that range
    // is not retried until it changes.
    if (picture->color_range != AVCOL_RANGE_UNSPECIFIED && picture->color_range != m_scalerRange) {
        int* inv = nullptr;
        int* table = nullptr;
        int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(m_scaler, &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            int full = picture->color_range == AVCOL_RANGE_JPEG;
            if (full != srcRange)
                sws_setColorspaceDetails(m_scaler, inv, full, table, dstRange, brightness, contrast, saturation);
        }
        m_scalerRange = picture->color_range;
    }
    // The destination is the caller's buffer, wrapped without being owned.
    AVFrame* dst = av_frame_alloc();
    if (!dst)
        return false;
    dst->buf[0] = av_buffer_create(buffer, int(size), keepBuffer, nullptr, 0);
    if (!dst->buf[0]) {
        av_frame_free(&dst);
        return false;
    }
    dst->width = m_outWidth;
    dst->height = m_outHeight;
    dst->format = m_output;
    dst->data[0] = buffer;
    dst->linesize[0] = stride;
    if (bottomUp) {
        // Bottom-up starts at the last row and steps back. With a stride of 1280 and 240 rows,
        // data[0] is at byte 305920 and each following row lies 1280 bytes earlier.
        dst->data[0] = buffer + static_cast<size_t>(stride) * (m_outHeight - 1);
        dst->linesize[0] = -stride;
    }
    int r = sws_scale_frame(m_scaler, dst, picture);
    av_frame_free(&dst);
    return r >= 0;
}

} // namespace decoder
