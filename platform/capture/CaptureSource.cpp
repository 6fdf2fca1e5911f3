/*
 * Turns a capture Device into a source filter of the graph. The constructor starts the device with
 * a sink that hands each frame to Push on the device's thread. The pin's FillBuffer takes frames
 * with Pop on its own thread, scales any frame whose size differs and copies it row by row into
 * the sample. The pin's size is fixed when the filter is built, from the size the device reports
 * after Start.
 */
#include "CaptureSource.h"

#include <cstring>

namespace capture {

using namespace media;
using com::E_FAIL;
using com::E_INVALIDARG;
using com::E_POINTER;
using com::S_OK;

namespace {
const CLSID kCaptureSourceClass = com::guid("3E1C2F5A-7B44-4D0C-9A21-6C8E0F1D2B35");

class CCapturePin final : public CSourceStream {
public:
    CCapturePin(CCaptureSource* filter, HRESULT* hr, int width, int height)
        : CSourceStream("capture", hr, filter, u"Capture"), m_source(filter), m_width(width), m_height(height)
    {}
    HRESULT GetMediaType(CMediaType* mt) override
    {
        *mt = MakeRgbVideoType(m_width, -m_height, 32, 400'000);
        return S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        ALLOCATOR_PROPERTIES want = *request, actual;
        // At least two buffers are asked for.
        want.cBuffers = std::max<LONG>(want.cBuffers, 2);
        // Each buffer must hold a whole frame at the pin's size.
        want.cbBuffer = LONG(DibSize(*HeaderOf(m_mt)));
        HRESULT hr = allocator->SetProperties(&want, &actual);
        if (com::FAILED(hr))
            return hr;
        // The allocator may grant smaller buffers than asked for; that is refused because
        // FillBuffer always copies a full frame.
        return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        QImage frame;
        // Waits in 20 ms slices so a pending command is still seen while no frame arrives; in that
        // case an empty sample is returned.
        while (!m_source->Pop(frame, 20)) {
            DWORD command;
            if (CheckRequest(&command)) {
                sample->SetActualDataLength(0);
                return S_OK;
            }
        }
        // The device may deliver a size other than the pin's, so the frame is stretched to the
        // pin's size without keeping its shape.
        if (frame.width() != m_width || frame.height() != m_height)
            frame = frame.scaled(m_width, m_height);
        frame = frame.convertToFormat(QImage::Format_RGB32);
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        // Only width × 4 bytes of each row are copied; for 640 wide that is 2560 bytes per row.
        const int stride = DibStride(m_width, 32);
        for (int y = 0; y < m_height; ++y)
            std::memcpy(buffer + size_t(y) * size_t(stride), frame.constScanLine(y), size_t(m_width) * 4);
        sample->SetActualDataLength(LONG(size_t(stride) * size_t(m_height)));
        sample->SetSyncPoint(1);
        return S_OK;
    }
    HRESULT Notify(IBaseFilter*, Quality) override { return S_OK; }

private:
    CCaptureSource* m_source;
    int m_width, m_height;
};
} // namespace

CCaptureSource::CCaptureSource(std::unique_ptr<Device> device, int width, int height, HRESULT* hr)
    : CSource("capture source", nullptr, kCaptureSourceClass, hr), m_device(std::move(device))
{
    // The sink calls Push on the device's thread, so the destructor must stop the device before
    // the queue and mutex go away.
    if (!m_device || !m_device->Start(width, height, [this](const QImage& f) { Push(f); })) {
        if (hr)
            *hr = E_FAIL;
        return;
    }
    HRESULT pinHr = S_OK;
    // Uses the size the device reports after Start, which may differ from the size asked for.
    new CCapturePin(this, &pinHr, m_device->FrameWidth(), m_device->FrameHeight());
    if (hr)
        *hr = pinHr;
}

CCaptureSource::~CCaptureSource()
{
    if (m_device)
        m_device->Stop();
}

void CCaptureSource::Push(const QImage& frame)
{
    std::lock_guard lock(m_mutex);
    // Keeps only the newest two frames: when the pin falls behind, the oldest is dropped.
    if (m_frames.size() >= 2)
        m_frames.pop_front();
    m_frames.push_back(frame);
    m_ready.notify_one();
}

bool CCaptureSource::Pop(QImage& frame, int wait_ms)
{
    std::unique_lock lock(m_mutex);
    // The predicate guards against spurious wakeups; false means no frame arrived within wait_ms.
    if (!m_ready.wait_for(lock, std::chrono::milliseconds(wait_ms), [&] { return !m_frames.empty(); }))
        return false;
    frame = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}

HRESULT CreateCaptureFilter(std::unique_ptr<Device> device, int width, int height, IBaseFilter** filter)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    if (!device)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    auto* source = new (std::nothrow) CCaptureSource(std::move(device), width, height, &hr);
    if (!source)
        return com::E_OUTOFMEMORY;
    // Takes the reference before checking hr, so that the release on failure frees the object.
    source->NonDelegatingAddRef();
    if (com::FAILED(hr)) {
        source->NonDelegatingRelease();
        return hr;
    }
    *filter = static_cast<IBaseFilter*>(source);
    return S_OK;
}

} // namespace capture
