/*
 * Builds one RGB24 frame at Load time, from a picture file or a fill colour, and serves that frame
 * as a stream of timed samples. Load checks the size, calls PrepareImageFrame, and stores the
 * media type, frame and name together under m_frameLock. The pin's GetMediaType and CheckMediaType
 * offer only that stored type. FillBuffer copies the shared frame into each sample and stamps it
 * with times from its own counter until the duration is passed. The setters only store values:
 * size and fill colour are read at the next Load, while frame rate and duration are read for every
 * frame.
 */
#include "ImageSourceFilter.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

#include <cstring>
#include <new>

using namespace media;
using namespace com;

// The sign of height sets the row order: positive heights give bottom-up rows, negative heights
// give top-down rows. The frame starts zeroed, so an unreadable picture yields an all-black frame
// with *ok false.
std::vector<uint8_t> PrepareImageFrame(const std::u16string& fileName, int32_t width, int32_t height, uint32_t fillRgb,
                                       bool* ok)
{
    int32_t rows = height < 0 ? -height : height;
    LONG stride = DibStride(width, 24);
    std::vector<uint8_t> frame(size_t(stride) * size_t(rows), 0); // a new frame is black
    QImage scaled;
    if (fileName.empty()) {
        scaled = QImage(width, rows, QImage::Format_RGB32);
        scaled.fill(QColor::fromRgb(fillRgb));
        *ok = true;
    } else {
        QImageReader reader(QString::fromStdU16String(fileName));
        reader.setAutoTransform(false);
        QImage picture = reader.read();
        *ok = !picture.isNull();
        if (*ok) {
            // Transparent parts show white, as on a white page.
            QImage page(picture.size(), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            p.drawImage(0, 0, picture);
            p.end();
            // IgnoreAspectRatio stretches the page to exactly width by rows pixels, whatever the
            // picture's proportions.
            scaled = page.scaled(width, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (scaled.isNull())
        return frame;
    // After conversion each scan line holds 32-bit 0xAARRGGBB words, which the loop below splits
    // into bytes.
    scaled = scaled.convertToFormat(QImage::Format_RGB32);
    for (int32_t y = 0; y < rows; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(scaled.constScanLine(y));
        // With height 48, picture row 0 goes to stored row 47. With height -48, it stays at row 0.
        uint8_t* dst = frame.data() + size_t(height > 0 ? rows - 1 - y : y) * size_t(stride);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t c = src[x];
            // Bytes are written blue, green, red, so 0xFF102030 becomes 0x30, 0x20, 0x10; any
            // stride padding keeps its zeros.
            dst[3 * x] = uint8_t(c);
            dst[3 * x + 1] = uint8_t(c >> 8);
            dst[3 * x + 2] = uint8_t(c >> 16);
        }
    }
    return frame;
}

// ---- pin --------------------------------------------------------------------------------

CImageSourcePin::CImageSourcePin(HRESULT* hr, CImageSourceFilter* filter)
    : CSourceStream("image source pin", hr, filter, u"RGB out"), m_filter(filter)
{}

HRESULT CImageSourcePin::GetMediaType(CMediaType* mt)
{
    if (!m_filter)
        return E_FAIL;
    // Load replaces m_mediaType under this lock, so reading it here under the same lock never sees
    // a half-written value.
    std::lock_guard lock(m_filter->m_frameLock);
    if (!m_filter->m_mediaType.IsValid())
        return E_UNEXPECTED; // nothing loaded yet
    *mt = m_filter->m_mediaType;
    return S_OK;
}

HRESULT CImageSourcePin::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    if (!m_filter)
        return E_FAIL;
    std::lock_guard lock(m_filter->m_frameLock);
    // Only the exact type made by the last Load is accepted, so a connection always matches the
    // stored frame's size and row order.
    return m_filter->m_mediaType.IsValid() && *mt == m_filter->m_mediaType ? S_OK : E_INVALIDARG;
}

HRESULT CImageSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request)
        return E_POINTER;
    CAutoLock lock(m_filter->pStateLock());
    const BITMAPINFOHEADER* h = HeaderOf(m_mt);
    if (!h)
        return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want = *request, actual;
    // Asks for two buffers, each exactly one image (biSizeImage), and fails if the allocator
    // grants less.
    want.cBuffers = 2;
    want.cbBuffer = LONG(h->biSizeImage);
    HRESULT hr = allocator->SetProperties(&want, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CImageSourcePin::OnThreadCreate()
{
    CAutoLock lock(&m_streamLock);
    // The counter restarts whenever the streaming thread starts, so each run stamps frames from
    // time 0.
    m_streamTime = 0;
    return S_OK;
}

HRESULT CImageSourcePin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    CAutoLock lock(&m_streamLock);
    try {
        // A frame rate of zero or below is replaced by 25 and written back. It is read again for
        // every frame, so a change applies mid-stream.
        int32_t fps = m_filter->m_frameRate;
        if (fps <= 0) {
            fps = 25;
            m_filter->m_frameRate = 25;
        }
        REFERENCE_TIME start = m_streamTime;
        // Each frame lasts UNITS / fps in integer division: 400000 at 25 fps and 333333 at 30 fps.
        // Frame k spans k times that up to k + 1 times that.
        m_streamTime += UNITS / fps;
        REFERENCE_TIME stop = m_streamTime;
        REFERENCE_TIME duration = m_duration;
        // Duration 0.24 s is 2400000 units: the sixth frame stops exactly at 2400000 and is sent,
        // and the seventh stops at 2800000 and ends the stream. A duration of -1 never ends it.
        if (duration >= 0 && stop > duration)
            return S_FALSE; // the end: the base class sends end of stream
        std::shared_ptr<const std::vector<uint8_t>> frame;
        {
            std::lock_guard f(m_filter->m_frameLock);
            // Copying the shared pointer under the lock lets Load swap in a new frame at any time,
            // while this copy keeps the old frame alive for the memcpy done outside the lock.
            frame = m_filter->m_frame;
        }
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        size_t size = size_t(sample->GetSize());
        if (frame) {
            // Copies at most the sample's size, zero-fills whatever the frame does not cover, and
            // reports the copied length as the actual data length.
            size_t n = std::min(size, frame->size());
            std::memcpy(data, frame->data(), n);
            if (n < size)
                std::memset(data + n, 0, size - n);
            sample->SetActualDataLength(LONG(n));
        } else {
            std::memset(data, 0, size);
        }
        sample->SetTime(&start, &stop);
        // Every sample is a complete frame, so each is marked as a sync point.
        sample->SetSyncPoint(1);
        return S_OK;
    } catch (const std::exception& e) {
        qWarning("picture source: filling a frame failed: %s", e.what());
        return E_FAIL; // reported to the graph as EC_ERRORABORT
    } catch (...) {
        qWarning("picture source: filling a frame failed");
        return E_FAIL;
    }
}

// ---- filter -----------------------------------------------------------------------------

CImageSourceFilter::CImageSourceFilter(com::IUnknown* outer, HRESULT* hr)
    : CSource("image source", outer, CLSID_ImageSourceFilter, hr)
{
    CAutoLock lock(&m_cStateLock);
    HRESULT h = S_OK;
    // new with nothrow gives null on failure, and that is reported as E_OUTOFMEMORY.
    m_pin = new (std::nothrow) CImageSourcePin(&h, this);
    if (hr)
        *hr = m_pin ? S_OK : E_OUTOFMEMORY;
}

CImageSourceFilter::~CImageSourceFilter() = default;

com::CUnknown* CImageSourceFilter::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    auto* f = new (std::nothrow) CImageSourceFilter(outer, hr);
    if (!f && hr)
        *hr = E_OUTOFMEMORY;
    return f;
}

HRESULT CImageSourceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IFileSourceFilter::iid)
        return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    if (riid == IImageSourceControl::iid)
        return GetInterface(static_cast<IImageSourceControl*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CImageSourceFilter::Load(LPCWSTR fileName, const AM_MEDIA_TYPE*)
{
    try {
        // A null name is treated like an empty one, so the frame becomes the fill colour.
        std::u16string name = fileName ? std::u16string(fileName, wcslen16(fileName)) : std::u16string();
        int32_t width = m_width, height = m_height;
        // Width must be from 1 to MaxSide and height nonzero with magnitude at most MaxSide; a
        // negative height stays negative and means top-down rows.
        if (width <= 0 || height == 0 || width > MaxSide || height > MaxSide || height < -MaxSide) {
            qWarning("picture source: refused frame size %d x %d", width, height);
            return E_INVALIDARG;
        }
        // Only the low byte of each value counts: a red of 300 becomes 300 & 0xFF = 44. The bytes
        // are packed as 0xRRGGBB.
        uint32_t fill = uint32_t(m_red & 0xFF) << 16 | uint32_t(m_green & 0xFF) << 8 | uint32_t(m_blue & 0xFF);
        bool ok = false;
        auto frame = std::make_shared<const std::vector<uint8_t>>(PrepareImageFrame(name, width, height, fill, &ok));
        // An unreadable picture still loads: the stream carries black frames and Load returns
        // S_OK.
        if (!ok)
            qWarning("picture source: cannot read the picture %s; the frames stay black", toUtf8(name).c_str());
        // The media type keeps the signed height, so its row order matches the rows
        // PrepareImageFrame wrote.
        CMediaType mt = MakeRgbVideoType(width, height, 24, 0);
        {
            // Type, frame and name are replaced together under one lock, so the pin never pairs a
            // new type with an old frame.
            std::lock_guard lock(m_frameLock);
            m_mediaType = mt;
            m_frame = std::move(frame);
            m_fileName = name;
        }
        return S_OK;
    } catch (const std::exception& e) {
        qWarning("picture source: loading failed: %s", e.what());
        return S_OK;
    } catch (...) {
        return S_OK;
    }
}

HRESULT CImageSourceFilter::GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE*)
{
    if (!fileName)
        return E_POINTER;
    std::lock_guard lock(m_frameLock);
    *fileName = CoTaskStrDup(m_fileName);
    return *fileName ? S_OK : E_OUTOFMEMORY;
}

HRESULT CImageSourceFilter::SetDuration(double seconds)
{
    // Negative or non-finite durations mean no end, as "not set".
    if (!(seconds >= 0) || seconds > 9.2e11)
        m_pin->m_duration = -1;
    else
        m_pin->m_duration = REFERENCE_TIME(seconds * 10'000'000.0);
    return S_OK;
}

HRESULT CImageSourceFilter::SetFrameRate(int32_t fps)
{
    // Stored as given; FillBuffer reads it for every frame and turns zero or below into 25.
    m_frameRate = fps;
    return S_OK;
}

HRESULT CImageSourceFilter::SetSize(int32_t width, int32_t height)
{
    // Used only at the next Load, which checks the range and builds the frame and media type from
    // it.
    m_width = width;
    m_height = height;
    return S_OK;
}

HRESULT CImageSourceFilter::SetFillColor(int32_t red, int32_t green, int32_t blue)
{
    // Stored whole; Load keeps only the low byte of each value when it packs the fill colour.
    m_red = red;
    m_green = green;
    m_blue = blue;
    return S_OK;
}
