#include "VideoConverter.h"

#include "MediaTime.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstdio>
#include <system_error>

namespace decoder {

namespace {
void keepBuffer(void*, uint8_t*) {}
} // namespace

VideoConverter::VideoConverter(std::string_view deinterlaceFilter, bool inStripes)
    : m_filter(deinterlaceFilter), m_inStripes(inStripes)
{
    if (!m_filter.empty())
        m_worker = std::thread([this] { workerLoop(); });
}

VideoConverter::~VideoConverter()
{
    release();
    if (m_worker.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
        m_worker.join();
    }
    {
        std::lock_guard lock(m_jobMutex);
        m_jobQuit = true;
    }
    m_jobChanged.notify_all();
    for (std::thread& t : m_helpers)
        t.join();
}

bool VideoConverter::prepare(AVPixelFormat source, int width, int height, AVPixelFormat output, int outWidth,
                             int outHeight)
{
    m_output = output;
    m_outWidth = outWidth;
    m_outHeight = outHeight;
    return makeScaler(width, height, source);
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
    m_scalerSource = m_scalerOutput = -1;
}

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
    for (Stripe& s : m_stripes)
        freeChain(s.chain);
    m_stripes.clear();
    // Pictures still out keep their buffers; the pool goes with the last of them.
    av_buffer_pool_uninit(&m_pool);
    m_graphWidth = m_graphHeight = 0;
    m_graphFormat = -1;
}

bool VideoConverter::buildChain(Chain& chain, const AVFrame* like, int height)
{
    chain.graph = avfilter_graph_alloc();
    if (!chain.graph)
        return false;
    chain.graph->nb_threads = 1;
    char args[256];
    AVRational sar = like->sample_aspect_ratio.num > 0 ? like->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%lld:pixel_aspect=%d/%d", like->width,
                  height, like->format, static_cast<long long>(UnitsPerSecond), sar.num, sar.den);
    AVFilterInOut* outputs = nullptr;
    AVFilterInOut* inputs = nullptr;
    bool ok = avfilter_graph_create_filter(&chain.source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                           chain.graph) >= 0
              && avfilter_graph_create_filter(&chain.sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                              nullptr, chain.graph) >= 0;
    if (ok) {
        outputs = avfilter_inout_alloc();
        inputs = avfilter_inout_alloc();
        ok = outputs && inputs;
    }
    if (ok) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = chain.source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = chain.sink;
        ok = avfilter_graph_parse_ptr(chain.graph, m_filter.c_str(), &inputs, &outputs, nullptr) >= 0
             && avfilter_graph_config(chain.graph, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!ok)
        freeChain(chain);
    return ok;
}

bool VideoConverter::buildGraph(const AVFrame* like)
{
    freeGraph();
    if (!(m_inStripes && buildStripes(like)) && !buildChain(m_whole, like, like->height))
        return false;
    m_graphWidth = like->width;
    m_graphHeight = like->height;
    m_graphFormat = like->format;
    return true;
}

bool VideoConverter::buildStripes(const AVFrame* like)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(like->format));
    if (!desc || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)))
        return false;
    // Stripes begin on lines that keep the parity and the block grid of every plane, and reach a
    // block row past their kept lines on each side, so that a stripe's edges are filtered away.
    const int align = 16 << desc->log2_chroma_h;
    const int count = std::min(StripeCount, like->height / (4 * align));
    if (count < 2)
        return false;
    const int step = (like->height / count + align - 1) / align * align;
    for (int keepFrom = 0; keepFrom < like->height; keepFrom += step) {
        Stripe s;
        s.keepFrom = keepFrom;
        s.keepTo = std::min(like->height, keepFrom + step);
        s.top = std::max(0, keepFrom - align);
        s.height = std::min(like->height, s.keepTo + align) - s.top;
        if (!buildChain(s.chain, like, s.height)) {
            for (Stripe& built : m_stripes)
                freeChain(built.chain);
            m_stripes.clear();
            return false;
        }
        m_stripes.push_back(s);
    }
    startHelpers();
    return true;
}

void VideoConverter::push(const AVFrame* decoded)
{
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
    av_frame_move_ref(out, f);
    av_frame_free(&f);
    return true;
}

void VideoConverter::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_quit || !m_in.empty(); });
        if (m_quit)
            return;
        AVFrame* picture = m_in.front();
        m_in.pop_front();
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
    auto passThrough = [&] {
        std::lock_guard lock(m_mutex);
        m_out.push_back(picture);
    };
    if (m_graphFailed) {
        passThrough();
        return;
    }
    if ((!m_whole.graph && m_stripes.empty()) || picture->width != m_graphWidth || picture->height != m_graphHeight
        || picture->format != m_graphFormat) {
        // A change of picture format restarts the de-interlacer; pictures it still holds are lost.
        if (!buildGraph(picture)) {
            m_graphFailed = true;
            passThrough();
            return;
        }
    }
    if (!m_stripes.empty()) {
        if (!deinterlaceInStripes(picture))
            passThrough();
        return;
    }
    if (av_buffersrc_write_frame(m_whole.source, picture) < 0) {
        passThrough();
        return;
    }
    av_frame_free(&picture);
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

AVFrame* VideoConverter::pooledPicture(const AVFrame* like)
{
    constexpr int Align = 64;
    const AVPixelFormat format = AVPixelFormat(like->format);
    const int planes = av_pix_fmt_count_planes(format);
    if (planes <= 0 || planes > 4)
        return nullptr;
    if (!m_pool) {
        int linesize[4] = {};
        if (av_image_fill_linesizes(linesize, format, FFALIGN(like->width, Align)) < 0)
            return nullptr;
        ptrdiff_t widths[4] = {};
        for (int p = 0; p < 4; ++p)
            widths[p] = FFALIGN(linesize[p], Align);
        size_t sizes[4] = {};
        if (av_image_fill_plane_sizes(sizes, format, like->height, widths) < 0)
            return nullptr;
        size_t total = 0;
        for (int p = 0; p < planes; ++p) {
            m_poolLinesize[p] = int(widths[p]);
            m_poolOffset[p] = total;
            total += FFALIGN(sizes[p], size_t(Align));
        }
        if (total == 0 || total > size_t(INT_MAX) - Align)
            return nullptr;
        m_pool = av_buffer_pool_init(total + Align, av_buffer_alloc);
        if (!m_pool)
            return nullptr;
    }
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->buf[0] = av_buffer_pool_get(m_pool);
    if (!f->buf[0] || av_frame_copy_props(f, like) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    f->format = like->format;
    f->width = like->width;
    f->height = like->height;
    for (int p = 0; p < planes; ++p) {
        f->data[p] = f->buf[0]->data + m_poolOffset[p];
        f->linesize[p] = m_poolLinesize[p];
    }
    return f;
}

void VideoConverter::startHelpers()
{
    while (m_helpers.size() + 1 < size_t(StripeCount)) {
        try {
            const size_t index = m_helpers.size();
            m_helpers.emplace_back([this, index] { helperLoop(index); });
        } catch (const std::system_error&) {
            break; // the stripes the helpers cannot take are filtered on the worker
        }
    }
}

void VideoConverter::helperLoop(size_t index)
{
    uint64_t seen = 0;
    std::unique_lock lock(m_jobMutex);
    for (;;) {
        m_jobChanged.wait(lock, [&] { return m_jobQuit || m_jobGeneration != seen; });
        if (m_jobQuit)
            return;
        seen = m_jobGeneration;
        const AVFrame* picture = m_jobPicture;
        AVFrame* whole = m_jobWhole;
        lock.unlock();
        bool ok = true;
        // The stripes belong to the worker, which changes them only while no job is out.
        if (index + 1 < m_stripes.size())
            filterStripe(m_stripes[index + 1], picture, whole, &ok);
        lock.lock();
        if (!ok)
            m_jobOk = false;
        if (--m_jobPending == 0)
            m_jobChanged.notify_all();
    }
}

// One stripe through its de-interlacer, its kept lines copied into `whole`; `ok` becomes false
// when that fails.
void VideoConverter::filterStripe(Stripe& s, const AVFrame* picture, AVFrame* whole, bool* ok)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
    const int planes = av_pix_fmt_count_planes(AVPixelFormat(picture->format));
    auto shiftOf = [&](int plane) { return (plane == 1 || plane == 2) ? desc->log2_chroma_h : 0; };
    AVFrame* in = av_frame_clone(picture);
    AVFrame* done = av_frame_alloc();
    bool good = in && done;
    if (good) {
        for (int p = 0; p < planes; ++p)
            in->data[p] += ptrdiff_t(s.top >> shiftOf(p)) * in->linesize[p];
        in->height = s.height;
        good = av_buffersrc_add_frame(s.chain.source, in) >= 0 && av_buffersink_get_frame(s.chain.sink, done) >= 0;
    }
    if (good) {
        for (int p = 0; p < planes; ++p) {
            const int shift = shiftOf(p);
            const int from = s.keepFrom >> shift;
            const int to = -((-s.keepTo) >> shift); // rounded up
            const int rows = to - from;
            const int offset = from - (s.top >> shift);
            av_image_copy_plane(whole->data[p] + ptrdiff_t(from) * whole->linesize[p], whole->linesize[p],
                                done->data[p] + ptrdiff_t(offset) * done->linesize[p], done->linesize[p],
                                av_image_get_linesize(AVPixelFormat(picture->format), picture->width, p), rows);
        }
    }
    av_frame_free(&in);
    av_frame_free(&done);
    if (!good)
        *ok = false;
}

// On the worker: the stripes of one picture filtered side by side by the worker and the helpers,
// their kept lines put together. On success the picture is consumed; on failure it stays the
// caller's.
bool VideoConverter::deinterlaceInStripes(AVFrame* picture)
{
    AVFrame* whole = pooledPicture(picture);
    if (!whole)
        return false;
    const size_t helped = std::min(m_helpers.size(), m_stripes.size() - 1);
    if (helped > 0) {
        {
            std::lock_guard lock(m_jobMutex);
            m_jobPicture = picture;
            m_jobWhole = whole;
            m_jobOk = true;
            m_jobPending = m_helpers.size();
            ++m_jobGeneration;
        }
        m_jobChanged.notify_all();
    }
    bool ok = true;
    filterStripe(m_stripes[0], picture, whole, &ok);
    for (size_t i = helped + 1; i < m_stripes.size(); ++i)
        filterStripe(m_stripes[i], picture, whole, &ok);
    if (helped > 0) {
        std::unique_lock lock(m_jobMutex);
        m_jobChanged.wait(lock, [&] { return m_jobPending == 0; });
        ok = ok && m_jobOk;
        m_jobPicture = nullptr;
        m_jobWhole = nullptr;
    }
    if (!ok) {
        av_frame_free(&whole);
        return false;
    }
    av_frame_free(&picture);
    std::lock_guard lock(m_mutex);
    m_out.push_back(whole);
    return true;
}

// On the worker: the end of the stream lets delayed pictures out.
void VideoConverter::endGraph()
{
    if (!m_whole.graph)
        return;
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
    if (!buffer || stride <= 0 || m_output == AV_PIX_FMT_NONE || m_outWidth <= 0 || m_outHeight <= 0)
        return false;
    if (static_cast<size_t>(stride) * static_cast<size_t>(m_outHeight) > size)
        return false;
    const int minStride = av_image_get_linesize(m_output, m_outWidth, 0);
    if (minStride <= 0 || stride < minStride)
        return false;
    if (!m_scaler || picture->width != m_scalerWidth || picture->height != m_scalerHeight
        || picture->format != m_scalerSource || m_output != m_scalerOutput || m_outWidth != m_scalerOutWidth
        || m_outHeight != m_scalerOutHeight) {
        if (!makeScaler(picture->width, picture->height, AVPixelFormat(picture->format)))
            return false;
    }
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
        dst->data[0] = buffer + static_cast<size_t>(stride) * (m_outHeight - 1);
        dst->linesize[0] = -stride;
    }
    int r = sws_scale_frame(m_scaler, dst, picture);
    av_frame_free(&dst);
    return r >= 0;
}

} // namespace decoder
