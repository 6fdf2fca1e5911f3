/*
 * Plays the slides of a PowerPoint package as a video stream of RGB32 frames. SetFileName reads
 * the package on a thread of its own into a fresh SlideList; unless the read was stopped, it swaps
 * the document, slides and clock in under m_streamLock, then, under m_loadLock, records why the
 * package shows nothing and counts the read. The streaming thread waits in DoBufferProcessingLoop
 * until a read is done and shows something, and only then does FillBuffer draw the clock's current
 * slide into each frame. m_loadLock guards m_loading, m_unshown and m_packagesRead, and m_loadDone
 * signals their changes; m_streamLock guards the slides, clock, renderer and frame counter.
 */
#include "PptxSourceFilter.h"

#include <QDebug>

#include <algorithm>
#include <new>

using namespace media;
using namespace com;

// ---- pin --------------------------------------------------------------------------------

CPin::CPin(HRESULT* hr, CFilter* filter) : CSourceStream("pptx pin", hr, filter, u"Out") {}

// A loader thread still running uses this pin's members, so it is stopped and joined first.
CPin::~CPin() { StopLoading(); }

HRESULT CPin::DoBufferProcessingLoop()
{
    // No frame until the package is read, nor while the package read shows nothing, while the thread
    // still answers the graph's commands. A package that shows nothing is told to the graph once.
    DWORD request;
    // The m_packagesRead value last reported: each finished read that shows nothing raises one
    // EC_ERRORABORT, not one every 20 ms.
    uint64_t told = 0;
    for (;;) {
        bool tell = false;
        {
            std::unique_lock lock(m_loadLock);
            // Waiting at most 20 ms means the graph's commands are polled at least that often; the
            // loop ends only once no read is running and the last read showed something.
            if (m_loadDone.wait_for(lock, std::chrono::milliseconds(20),
                                    [this] { return !m_loading && m_unshown.empty(); }))
                break;
            if (!m_loading && m_packagesRead != told) {
                told = m_packagesRead;
                tell = true;
            }
        }
        // The event is raised after m_loadLock is released, so the lock is not held during the
        // call.
        if (tell)
            m_pFilter->NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
        if (!CheckRequest(&request))
            continue;
        if (request == CMD_STOP)
            return S_FALSE; // the thread's loop answers it
        // Run and Pause are accepted while waiting; every other command except Stop is refused.
        Reply(request == CMD_RUN || request == CMD_PAUSE ? DWORD(S_OK) : DWORD(E_UNEXPECTED));
    }
    return CSourceStream::DoBufferProcessingLoop();
}

HRESULT CPin::GetMediaType(int position, CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    // Only one type is offered, at position 0, sized as SetWidth and SetHeight left it; a positive
    // biHeight makes a bottom-up image.
    int32_t w = m_width, h = m_height;
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide)
        return E_INVALIDARG; // no frame of that size
    CMediaType type(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB32);
    type.SetFormatType(&FORMAT_VideoInfo);
    type.SetTemporalCompression(0);
    auto* vi = reinterpret_cast<VIDEOINFO*>(type.AllocFormatBuffer(sizeof(VIDEOINFO)));
    if (!vi)
        return E_OUTOFMEMORY;
    vi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vi->bmiHeader.biWidth = w;
    vi->bmiHeader.biHeight = h;
    vi->bmiHeader.biPlanes = 1;
    vi->bmiHeader.biBitCount = 32;
    vi->bmiHeader.biCompression = BI_RGB;
    vi->bmiHeader.biSizeImage = DWORD(DibSize(vi->bmiHeader));
    type.SetSampleSize(vi->bmiHeader.biSizeImage);
    *mt = type;
    return S_OK;
}

HRESULT CPin::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    if (mt->majortype != MEDIATYPE_Video || !mt->IsFixedSize() || mt->subtype != MEDIASUBTYPE_RGB32)
        return E_INVALIDARG;
    const BITMAPINFOHEADER* h = HeaderOf(*mt);
    if (!h || mt->formattype != FORMAT_VideoInfo)
        return E_INVALIDARG;
    // Only the exact size is accepted; a negative (top-down) height is refused.
    if (h->biWidth != m_width || h->biHeight != m_height || h->biHeight < 0)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CPin::SetMediaType(const CMediaType* mt)
{
    CAutoLock lock(m_pFilter->pStateLock());
    HRESULT h = CSourceStream::SetMediaType(mt);
    if (FAILED(h))
        return h;
    const BITMAPINFOHEADER* bih = HeaderOf(m_mt);
    if (!bih)
        return E_UNEXPECTED;
    // Even a type the base class accepted is refused unless it is 32 bits per pixel.
    return bih->biBitCount == 32 ? S_OK : E_INVALIDARG;
}

HRESULT CPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request)
        return E_POINTER;
    CAutoLock lock(m_pFilter->pStateLock());
    const BITMAPINFOHEADER* h = HeaderOf(m_mt);
    ALLOCATOR_PROPERTIES want = *request, actual;
    // One buffer of one frame is asked for; an allocator that grants less fails the connection.
    want.cBuffers = 1;
    want.cbBuffer = LONG(h->biSizeImage);
    HRESULT hr = allocator->SetProperties(&want, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < want.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CPin::OnThreadCreate()
{
    std::lock_guard lock(m_streamLock);
    // The counter restarts at each thread start, so timestamps start at 0.
    m_frameCounter = 0;
    const BITMAPINFOHEADER* h = HeaderOf(m_mt);
    if (!h || !m_renderer.Setup(h->biWidth, h->biHeight))
        return E_OUTOFMEMORY;
    m_clock.Reset(&m_slides);
    return S_OK;
}

HRESULT CPin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    std::lock_guard lock(m_streamLock);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Times are in 100 ns units: at 25 fps the duration is 400,000, so frame 3 spans 1,200,000 to
    // 1,600,000.
    int64_t duration = m_frameDuration;
    REFERENCE_TIME start = int64_t(m_frameCounter) * duration;
    REFERENCE_TIME stop = start + duration;
    // Current() is negative when there is no slide.
    int32_t index = m_clock.Current();
    // No slides (none loaded, or cleared): a blank frame.
    const Slide* slide = index >= 0 ? m_slides.SlideAt(size_t(index)) : nullptr;
    m_renderer.ComposeFrame(slide, m_frameCounter, start, data, size_t(sample->GetSize()));
    sample->SetTime(&start, &stop);
    ++m_frameCounter;
    // Every frame stands alone, so each one is a sync point.
    sample->SetSyncPoint(1);
    return S_OK;
}

HRESULT CPin::SetWidth(int32_t width)
{
    // Not checked here; GetMediaType refuses a size outside 1..MaxSide.
    m_width = width;
    return S_OK;
}

HRESULT CPin::SetHeight(int32_t height)
{
    m_height = height;
    return S_OK;
}

HRESULT CPin::SetFrameRate(int32_t fps)
{
    if (fps <= 0)
        return E_INVALIDARG; // no frame duration for that rate: the rate stays
    m_frameRate = fps;
    // The division truncates: 30 fps gives 333,333.
    m_frameDuration = int64_t(10'000'000) / fps;
    return S_OK;
}

void CPin::StopLoading()
{
    if (m_loader.joinable()) {
        // The stop ends Load soon, and the join makes sure the thread no longer writes the pin's
        // members; m_loading is then cleared and waiters are woken, even when no thread ran.
        m_loader.request_stop();
        m_loader.join();
    }
    std::lock_guard lock(m_loadLock);
    m_loading = false;
    m_loadDone.notify_all();
}

bool CPin::WaitForPackage(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_loadLock);
    return m_loadDone.wait_for(lock, wait, [this] { return !m_loading; });
}

bool CPin::Loading()
{
    std::lock_guard lock(m_loadLock);
    return m_loading;
}

HRESULT CPin::SetFileName(LPCWSTR path)
{
    // A null path gives an empty one.
    std::u16string p = path ? std::u16string(path, wcslen16(path)) : std::u16string();
    // Any earlier read is stopped first, so only one loader runs at a time.
    StopLoading();
    {
        std::lock_guard lock(m_loadLock);
        m_loading = true;
    }
    const PackageLimits limits = m_document.Limits();
    // Read the package on a thread of its own, outside the lock, then swap it in between two frames.
    m_loader = std::jthread([this, p = std::move(p), limits, before = m_beforeRead](std::stop_token stop) {
        if (before)
            before(stop);
        SlideList fresh;
        PptxDocument document;
        document.SetLimits(limits);
        document.Load(p, fresh, stop);
        // A stopped read swaps nothing in and is not counted, so m_unshown keeps the earlier
        // package's reason.
        const bool read = !stop.stop_requested();
        if (read) {
            std::lock_guard lock(m_streamLock);
            m_document = document;
            m_slides = std::move(fresh);
            m_clock.Reset(&m_slides);
        }
        std::lock_guard lock(m_loadLock);
        if (read) {
            m_unshown = document.Unshown();
            // A new count lets DoBufferProcessingLoop report this read's failure once.
            ++m_packagesRead;
        }
        m_loading = false;
        m_loadDone.notify_all();
    });
    return S_OK;
}

HRESULT CPin::GetPackageState(WCHAR* reason, int32_t size)
{
    std::lock_guard lock(m_loadLock);
    // S_FALSE while reading, S_OK when the package shows something, E_FAIL with the reason
    // otherwise.
    if (m_loading)
        return S_FALSE;
    if (m_unshown.empty())
        return S_OK;
    if (reason && size > 0) {
        const std::u16string why = toUtf16(m_unshown);
        // One place is left for the terminator: with size 8, a 20-character reason copies 7
        // characters.
        const size_t n = std::min(why.size(), size_t(size - 1));
        std::copy_n(why.begin(), n, reason);
        reason[n] = 0;
    }
    return E_FAIL;
}

HRESULT CPin::SetInfoOverlay(int32_t on)
{
    m_renderer.SetInfoOverlay(on != 0);
    return S_OK;
}

HRESULT CPin::PreviousSlide()
{
    std::lock_guard lock(m_streamLock);
    m_clock.Previous();
    return S_OK;
}

HRESULT CPin::NextSlide()
{
    std::lock_guard lock(m_streamLock);
    m_clock.Next();
    return S_OK;
}

HRESULT CPin::ClearSlides()
{
    // The loader is stopped first so that it cannot refill the slides after they are cleared;
    // clearing m_unshown lets the streaming loop go on.
    StopLoading();
    {
        std::lock_guard lock(m_loadLock);
        m_unshown.clear();
    }
    std::lock_guard lock(m_streamLock);
    m_slides.Clear();
    return S_OK;
}

void CPin::SetTickSource(SlideClock::TickSource ticks)
{
    std::lock_guard lock(m_streamLock);
    // The new clock replaces the old one and is pointed at the slides now held.
    m_clock = SlideClock(std::move(ticks));
    m_clock.Reset(&m_slides);
}

size_t CPin::SlideCount()
{
    // Waits up to an hour for a read in progress, then answers from the slides held.
    WaitForPackage(std::chrono::hours(1));
    std::lock_guard lock(m_streamLock);
    return m_slides.Count();
}

bool CPin::Kiosk()
{
    WaitForPackage(std::chrono::hours(1));
    std::lock_guard lock(m_streamLock);
    return m_slides.GetKiosk();
}

// ---- filter -----------------------------------------------------------------------------

CFilter::CFilter(com::IUnknown* outer, HRESULT* hr) : CSource("pptx source", outer, CLSID_PptxSource, hr)
{
    HRESULT h = S_OK;
    m_pin = new (std::nothrow) CPin(&h, this);
    // *hr reports only whether the pin could be allocated.
    if (hr)
        *hr = m_pin ? S_OK : E_OUTOFMEMORY;
}

CFilter::~CFilter()
{
    delete m_pin; // removes itself from the pin array
}

com::CUnknown* CFilter::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    auto* f = new (std::nothrow) CFilter(outer, hr);
    // Null, with E_OUTOFMEMORY, when the filter cannot be allocated; otherwise hr is as the
    // constructor set it.
    if (!f && hr)
        *hr = E_OUTOFMEMORY;
    return f;
}

HRESULT CFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // A null ppv is passed on to the base class.
    if (ppv && riid == IGlenvar::iid)
        return GetInterface(static_cast<IGlenvar*>(this), ppv);
    if (ppv && riid == IPackageState::iid)
        return GetInterface(static_cast<IPackageState*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}
