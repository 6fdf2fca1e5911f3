/*
 * Finds V4L2 capture nodes under /dev by card name, wraps one as a Device that streams
 * memory-mapped buffers on its own thread, and converts each frame with swscale to a 32-bit QImage
 * handed to the caller's FrameSink. ListVideoDevices and OpenDevice scan /dev afresh on each call,
 * and the test pattern device is the last listed name and the fallback of OpenDevice. Start sets
 * the format, maps and queues buffers, turns streaming on and starts Loop; Stop, which Start and
 * the destructor also call, joins the thread before turning streaming off and unmapping. Tuner,
 * input and standard setters record what they set in m_state under m_mutex so State can be read
 * from another thread.
 */
#include "CaptureDevice.h"

#include "TestPatternDevice.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <QDir>
#include <QLoggingCategory>

#include <linux/videodev2.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcCapture, "suite.capture")

namespace capture {

namespace {

// Retries a call interrupted by a signal, so callers see only real failures.
int Ioctl(int fd, unsigned long request, void* arg)
{
    int r;
    do
        r = ::ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

std::string CardName(int fd)
{
    v4l2_capability cap{};
    if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0)
        return {};
    // When the driver reports per-node capabilities, device_caps describes this node rather than
    // the whole device, so nodes without capture or streaming are left out.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
        return {};
    // The card field need not be NUL-terminated, so its length is bounded by the array size.
    return std::string(reinterpret_cast<const char*>(cap.card),
                       strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
}

// The pixel format this layer converts a device's format from, or AV_PIX_FMT_NONE for one it does not.
AVPixelFormat ConvertedFrom(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV: return AV_PIX_FMT_YUYV422;
    case V4L2_PIX_FMT_UYVY: return AV_PIX_FMT_UYVY422;
    case V4L2_PIX_FMT_RGB24: return AV_PIX_FMT_RGB24;
    case V4L2_PIX_FMT_BGR24: return AV_PIX_FMT_BGR24;
    case V4L2_PIX_FMT_YUV420: return AV_PIX_FMT_YUV420P;
    default: return AV_PIX_FMT_NONE;
    }
}

// The convertible pixel formats of the device, in its own order.
std::vector<uint32_t> PixelFormats(int fd)
{
    std::vector<uint32_t> formats;
    // Format indexes are asked for in order until the driver refuses one; formats swscale is not
    // given here are skipped but do not stop the walk.
    for (uint32_t i = 0; i < 64; ++i) {
        v4l2_fmtdesc d{};
        d.index = i;
        d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Ioctl(fd, VIDIOC_ENUM_FMT, &d) != 0)
            break;
        if (ConvertedFrom(d.pixelformat) != AV_PIX_FMT_NONE)
            formats.push_back(d.pixelformat);
    }
    return formats;
}

std::vector<FrameSizeRange> SizesOf(int fd, uint32_t pixelFormat)
{
    std::vector<FrameSizeRange> sizes;
    for (uint32_t i = 0; i < 256; ++i) {
        v4l2_frmsizeenum e{};
        e.index = i;
        e.pixel_format = pixelFormat;
        if (Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &e) != 0)
            break;
        // A discrete size is stored with steps of 0, which PixelFormatFor and
        // ChooseZoneCaptureSize treat as a fixed size.
        if (e.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            const int w = int(e.discrete.width), h = int(e.discrete.height);
            sizes.push_back({w, h, w, h, 0, 0});
            continue;
        }
        const v4l2_frmsize_stepwise& r = e.stepwise;
        const bool continuous = e.type == V4L2_FRMSIZE_TYPE_CONTINUOUS;
        // A continuous range is stored with steps of 1 so every size between min and max counts as
        // allowed.
        sizes.push_back({int(r.min_width), int(r.min_height), int(r.max_width), int(r.max_height),
                         continuous ? 1 : int(r.step_width), continuous ? 1 : int(r.step_height)});
        // A driver reporting a stepwise or continuous range gives it as index 0 alone, so the walk
        // ends there.
        break; // a range is the only entry
    }
    return sizes;
}

std::vector<std::pair<std::string, QString>> V4l2Devices()
{
    std::vector<std::pair<std::string, QString>> found;
    // QDir::System is needed because device nodes are not regular files; the names come sorted.
    const QStringList nodes = QDir("/dev").entryList({"video*"}, QDir::System, QDir::Name);
    for (const QString& node : nodes) {
        const QString path = "/dev/" + node;
        // Opened non-blocking only to ask for the card name and closed at once; nodes that cannot
        // be opened are skipped.
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const std::string name = CardName(fd);
        ::close(fd);
        if (!name.empty())
            found.emplace_back(name, path);
    }
    return found;
}

// A V4L2 capture device, streaming through mapped buffers on a thread of its own.
class V4l2Device final : public Device {
public:
    V4l2Device(std::string name, int fd) : m_name(std::move(name)), m_fd(fd) {}
    // Stop runs before close so the capture thread and buffer release never use a closed
    // descriptor.
    ~V4l2Device() override
    {
        Stop();
        ::close(m_fd);
    }

    std::string Name() const override { return m_name; }
    // Inputs are asked for by index until the driver refuses one; the type is a tuner, otherwise
    // S-Video when the name says so, otherwise composite.
    std::vector<Input> Inputs() const override
    {
        std::vector<Input> inputs;
        for (uint32_t i = 0; i < 64; ++i) {
            v4l2_input in{};
            in.index = i;
            if (Ioctl(m_fd, VIDIOC_ENUMINPUT, &in) != 0)
                break;
            Input input;
            input.name = reinterpret_cast<const char*>(in.name);
            if (in.type == V4L2_INPUT_TYPE_TUNER)
                input.physicalType = PhysConn_Video_Tuner;
            else if (QString::fromStdString(input.name).contains("S-Video", Qt::CaseInsensitive))
                input.physicalType = PhysConn_Video_SVideo;
            else
                input.physicalType = PhysConn_Video_Composite;
            inputs.push_back(input);
        }
        return inputs;
    }
    bool SelectInput(int index) override
    {
        int i = index;
        const bool ok = Ioctl(m_fd, VIDIOC_S_INPUT, &i) == 0;
        if (ok)
            Remember([&](DeviceState& s) { s.input = index; });
        return ok;
    }
    bool SetStandard(uint64_t standard) override
    {
        v4l2_std_id id = standard;
        // A standard of 0 is refused without asking the driver, which is what index 0 of
        // AnalogStandardAt leads to.
        const bool ok = standard && Ioctl(m_fd, VIDIOC_S_STD, &id) == 0;
        if (ok)
            Remember([&](DeviceState& s) { s.standard = standard; });
        return ok;
    }
    bool SetMute(bool mute) override
    {
        v4l2_control c{};
        c.id = V4L2_CID_AUDIO_MUTE;
        c.value = mute ? 1 : 0;
        const bool ok = Ioctl(m_fd, VIDIOC_S_CTRL, &c) == 0;
        Remember([&](DeviceState& s) { s.muted = mute; });
        return ok;
    }
    bool HasTuner() const override
    {
        v4l2_tuner t{};
        t.index = 0;
        // A device counts as having a tuner when querying tuner 0 succeeds.
        return Ioctl(m_fd, VIDIOC_G_TUNER, &t) == 0;
    }
    bool SignalPresent() const override
    {
        // A tuner needs a moment after a new frequency before it reports the signal.
        for (int attempt = 0; attempt < 3; ++attempt) {
            v4l2_tuner t{};
            t.index = 0;
            if (Ioctl(m_fd, VIDIOC_G_TUNER, &t) != 0)
                return false;
            if (t.signal > 0)
                return true;
            // With three tries and a 50 ms wait after each, a tuner without signal costs about 150
            // ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool SetFrequency(uint32_t hz) override
    {
        v4l2_tuner t{};
        t.index = 0;
        if (Ioctl(m_fd, VIDIOC_G_TUNER, &t) != 0)
            return false;
        v4l2_frequency f{};
        f.tuner = 0;
        // The tuner's own type is carried over, and its capability decides the unit: 100000000 Hz
        // gives 1600 units of 62.5 kHz, or 1600000 units of 62.5 Hz on a fine-step tuner.
        f.type = t.type;
        // 62.5 kHz units, or 62.5 Hz units for a tuner with fine steps.
        f.frequency =
            (t.capability & V4L2_TUNER_CAP_LOW) ? uint32_t(uint64_t(hz) * 2 / 125) : uint32_t(uint64_t(hz) / 62500);
        const bool ok = Ioctl(m_fd, VIDIOC_S_FREQUENCY, &f) == 0;
        if (ok)
            Remember([&](DeviceState& s) { s.frequency_hz = hz; });
        return ok;
    }
    std::vector<FrameSizeRange> FrameSizes() const override
    {
        // Ranges of all convertible formats are joined without saying which format each came from.
        std::vector<FrameSizeRange> sizes;
        for (uint32_t format : PixelFormats(m_fd))
            for (const FrameSizeRange& r : SizesOf(m_fd, format))
                sizes.push_back(r);
        return sizes;
    }
    bool Start(int width, int height, FrameSink sink) override
    {
        // Stopping first releases the thread and buffers of an earlier Start, so Start can be
        // called again.
        Stop();
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // A width or height of 0 or less keeps the device's current size.
        if (width <= 0 || height <= 0) {
            // The device's own format, in a pixel format this layer converts.
            if (Ioctl(m_fd, VIDIOC_G_FMT, &fmt) != 0) {
                qCWarning(lcCapture) << m_name.c_str() << "does not tell its capture format";
                return false;
            }
            width = int(fmt.fmt.pix.width);
            height = int(fmt.fmt.pix.height);
        }
        fmt.fmt.pix.width = uint32_t(width);
        fmt.fmt.pix.height = uint32_t(height);
        // The driver may adjust the requested size and format, so the values it hands back are the
        // ones stored below.
        fmt.fmt.pix.pixelformat = PixelFormatFor(width, height);
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (Ioctl(m_fd, VIDIOC_S_FMT, &fmt) != 0) {
            qCWarning(lcCapture) << m_name.c_str() << "refuses its capture format";
            return false;
        }
        m_width = int(fmt.fmt.pix.width);
        m_height = int(fmt.fmt.pix.height);
        // bytesperline can exceed width times pixel size, so the conversion uses this stride
        // rather than the width.
        m_stride = int(fmt.fmt.pix.bytesperline);
        m_pixel = ConvertedFrom(fmt.fmt.pix.pixelformat);
        if (m_pixel == AV_PIX_FMT_NONE) {
            qCWarning(lcCapture) << m_name.c_str() << "offers no pixel format this layer converts";
            return false;
        }
        v4l2_requestbuffers req{};
        // Four buffers are asked for; the driver may grant another count, and fewer than two is
        // treated as failure.
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_fd, VIDIOC_REQBUFS, &req) != 0 || req.count < 2)
            return false;
        for (uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (Ioctl(m_fd, VIDIOC_QUERYBUF, &b) != 0)
                return Unmap(false);
            // Each buffer is mapped at the offset the driver gives and queued at once, so the
            // driver can fill all of them when streaming starts.
            void* p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, b.m.offset);
            if (p == MAP_FAILED)
                return Unmap(false);
            m_buffers.push_back({p, b.length});
            if (Ioctl(m_fd, VIDIOC_QBUF, &b) != 0)
                return Unmap(false);
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Any failure from here back to the buffer request goes through Unmap, which unmaps what
        // was mapped and frees the driver's buffers.
        if (Ioctl(m_fd, VIDIOC_STREAMON, &type) != 0)
            return Unmap(false);
        m_stop = false;
        // The sink moves into the thread, which owns it until Stop joins.
        m_thread = std::thread([this, sink = std::move(sink)] { Loop(sink); });
        return true;
    }
    void Stop() override
    {
        // The flag is set before joining; Loop checks it at least every 100 ms poll timeout, so
        // Stop waits about that long at most.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        // Buffers exist only after a Start got past mapping, so streaming is turned off only then.
        if (!m_buffers.empty()) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
            Unmap(true);
        }
    }
    int FrameWidth() const override { return m_width; }
    int FrameHeight() const override { return m_height; }
    DeviceState State() const override
    {
        // Copies the recorded state under the lock that the setters hold while writing it.
        std::lock_guard lock(m_mutex);
        return m_state;
    }

private:
    // The first convertible pixel format that offers the size (YUYV when none says so).
    uint32_t PixelFormatFor(int width, int height) const
    {
        for (uint32_t format : PixelFormats(m_fd))
            for (const FrameSizeRange& r : SizesOf(m_fd, format)) {
                // A fixed size (step 0 or less) matches only its own size; a discrete 640x480
                // stored as 640x480 to 640x480 matches 640x480. In a range from 160 with step 16,
                // 176 matches and 170 does not.
                const bool inWidth = width >= r.minWidth && width <= r.maxWidth &&
                                     (r.stepWidth <= 0 ? width == r.maxWidth : (width - r.minWidth) % r.stepWidth == 0);
                const bool inHeight =
                    height >= r.minHeight && height <= r.maxHeight &&
                    (r.stepHeight <= 0 ? height == r.maxHeight : (height - r.minHeight) % r.stepHeight == 0);
                if (inWidth && inHeight)
                    return format;
            }
        return V4L2_PIX_FMT_YUYV;
    }
    template <class F>
    void Remember(F f)
    {
        // Every write to m_state goes through this lock, paired with State.
        std::lock_guard lock(m_mutex);
        f(m_state);
    }
    bool Unmap(bool result)
    {
        for (auto& b : m_buffers)
            ::munmap(b.first, b.second);
        m_buffers.clear();
        v4l2_requestbuffers req{};
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        // A buffer request with count 0 makes the driver release its buffers, so the next Start
        // can request them again.
        Ioctl(m_fd, VIDIOC_REQBUFS, &req);
        return result;
    }
    void Loop(const FrameSink& sink)
    {
        SwsContext* sws = nullptr;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The 100 ms timeout lets the loop see m_stop even when no frame comes.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            // On a non-blocking descriptor a dequeue can fail with no frame ready; the loop just
            // polls again.
            if (Ioctl(m_fd, VIDIOC_DQBUF, &b) != 0)
                continue;
            // A new image for every frame, so the sink can keep one without it being overwritten
            // by the next.
            QImage image(m_width, m_height, QImage::Format_RGB32);
            // The cached context is reused while the size and formats stay the same; source and
            // destination sizes are equal, so this is only a pixel format conversion. BGRA bytes
            // match Format_RGB32 on a little-endian machine.
            sws = sws_getCachedContext(sws, m_width, m_height, m_pixel, m_width, m_height, AV_PIX_FMT_BGRA, SWS_POINT,
                                       nullptr, nullptr, nullptr);
            if (sws && b.index < m_buffers.size()) {
                const auto* src = static_cast<const uint8_t*>(m_buffers[b.index].first);
                const uint8_t* planes[4] = {src, nullptr, nullptr, nullptr};
                int strides[4] = {m_stride, 0, 0, 0};
                // The planar format keeps its three planes one after another: with a 640-byte
                // stride and height 480 the first chroma plane starts at 307200 and the second at
                // 307200 + 320 * 240 = 384000.
                if (m_pixel == AV_PIX_FMT_YUV420P) {
                    planes[1] = src + size_t(m_stride) * size_t(m_height);
                    planes[2] = planes[1] + size_t(m_stride / 2) * size_t(m_height / 2);
                    strides[1] = strides[2] = m_stride / 2;
                }
                uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
                int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
                sws_scale(sws, planes, strides, 0, m_height, dst, dstStride);
                sink(image);
            }
            // The buffer goes back to the driver whether or not it was converted; otherwise the
            // queue would run dry after all buffers were dequeued once.
            Ioctl(m_fd, VIDIOC_QBUF, &b);
        }
        sws_freeContext(sws);
    }

    std::string m_name;
    int m_fd;
    // Guards m_state only; the capture fields are set by Start before the thread starts and read
    // by it after.
    mutable std::mutex m_mutex;
    DeviceState m_state;
    int m_width = 0, m_height = 0, m_stride = 0;
    AVPixelFormat m_pixel = AV_PIX_FMT_YUYV422;
    // Mapped address and length of each buffer, indexed by the driver's buffer index.
    std::vector<std::pair<void*, size_t>> m_buffers;
    // Shared between Stop on the caller's thread and Loop on the capture thread.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

std::vector<std::string> ListVideoDevices()
{
    std::vector<std::string> names;
    for (const auto& d : V4l2Devices())
        names.push_back(d.first);
    // The test pattern is always listed, last, even without any capture hardware.
    names.push_back(kTestPatternName);
    return names;
}

std::unique_ptr<Device> OpenDevice(const std::string& friendlyName)
{
    QString path;
    for (const auto& d : V4l2Devices())
        if (d.first == friendlyName)
            path = d.second; // the last of equal names
    if (!path.isEmpty()) {
        const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            return std::make_unique<V4l2Device>(friendlyName, fd);
        // When the named device exists but cannot be opened, the failure is logged and the test
        // pattern name check still follows.
        qCWarning(lcCapture) << "cannot open" << path << ":" << std::strerror(errno);
    }
    if (friendlyName == kTestPatternName)
        return std::make_unique<TestPatternDevice>();
    return nullptr;
}

FrameSize ChooseZoneCaptureSize(const std::vector<FrameSizeRange>& sizes)
{
    // Caps the widths looked at per range at 65536 steps, so a range with a tiny step cannot make
    // the walk run for very long.
    constexpr int64_t kMaxSteps = 1 << 16; // a driver's range of every width is looked at so far
    int candidates = 0;
    for (const FrameSizeRange& r : sizes) {
        if (r.stepWidth <= 0 || r.minWidth <= 0 || r.minHeight <= 0)
            continue; // a fixed size: nothing to scale to
        // Heights follow the range's smallest shape: for a minimum of 160x120 the factor is 0.75.
        const double shape = double(r.minHeight) / double(r.minWidth);
        const int stepHeight = std::max(1, r.stepHeight);
        for (int64_t k = 0; r.minWidth + k * r.stepWidth < r.maxWidth && k < kMaxSteps; ++k) {
            // Candidates start at twice the minimum width and grow by the width step. With a range
            // from 160x120 to 1280x960 in steps of 8, k = 0 gives 320x240, which fits both bounds
            // and steps and counts once.
            const int64_t w = 2 * int64_t(r.minWidth) + k * r.stepWidth;
            const auto h = int64_t(double(w) * shape);
            if (w <= r.maxWidth && h <= r.maxHeight && h % stepHeight == 0 && w % r.stepWidth == 0 &&
                ++candidates > kManyCaptureSizes)
                return {640, 480};
        }
    }
    // Otherwise the first range whose largest width is 640 gives its largest size, and with none a
    // default FrameSize comes back.
    for (const FrameSizeRange& r : sizes)
        if (r.maxWidth == 640)
            return {r.maxWidth, r.maxHeight};
    return {};
}

uint64_t V4l2StandardFor(uint32_t value)
{
    // Any value not listed maps to 0, which SetStandard refuses.
    switch (value) {
    case 0x1: return V4L2_STD_NTSC_M;
    case 0x2: return V4L2_STD_NTSC_M_JP;
    case 0x4: return V4L2_STD_NTSC_443;
    case 0x10: return V4L2_STD_PAL_B;
    case 0x20: return V4L2_STD_PAL_D;
    case 0x80: return V4L2_STD_PAL_H;
    case 0x100: return V4L2_STD_PAL_I;
    case 0x200: return V4L2_STD_PAL_M;
    case 0x400: return V4L2_STD_PAL_N;
    case 0x800: return V4L2_STD_PAL_60;
    case 0x1000: return V4L2_STD_SECAM_B;
    case 0x2000: return V4L2_STD_SECAM_D;
    case 0x4000: return V4L2_STD_SECAM_G;
    case 0x8000: return V4L2_STD_SECAM_H;
    case 0x20000: return V4L2_STD_SECAM_K1;
    case 0x40000: return V4L2_STD_SECAM_L;
    case 0x100000: return V4L2_STD_PAL_Nc;
    default: return 0;
    }
}

std::optional<uint32_t> AnalogStandardAt(int index)
{
    // Index 0 holds 0, which V4l2StandardFor maps to 0; the other entries are the values that
    // function lists.
    static constexpr uint32_t kStandards[kAnalogStandardCount] = {0,      0x1,    0x2,    0x4,     0x10,    0x20,
                                                                  0x80,   0x100,  0x200,  0x400,   0x800,   0x1000,
                                                                  0x2000, 0x4000, 0x8000, 0x20000, 0x40000, 0x100000};
    // Indexes outside the table give nullopt rather than a standard.
    if (index < 0 || index >= kAnalogStandardCount)
        return std::nullopt;
    return kStandards[index];
}

} // namespace capture
