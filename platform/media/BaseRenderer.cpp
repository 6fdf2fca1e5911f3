/*
 * Implements a renderer filter whose single input pin passes connection and streaming calls on to
 * the filter, which paces each sample against the graph clock. Stop, Pause and Run are serialized
 * by the interface lock. The renderer lock guards the state flags (cued, end of stream, delivered,
 * flushing), which Receive, EndOfStream and the flush calls read and write. After each change to
 * those flags the code notifies one condition variable, on which GetState and a waiting Receive
 * sleep.
 */
#include "BaseRenderer.h"

#include <chrono>
#include <new>

namespace media {

using namespace com;

// The renderer owns this pin, creates it in its constructor and deletes it in its destructor.
CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, HRESULT* hr, LPCWSTR name)
    : CBaseInputPin("renderer input", renderer, renderer->pStateLock(), hr, name), m_pRenderer(renderer)
{}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* mt) { return m_pRenderer->CheckMediaType(mt); }

// The base pin records the type first, so the renderer only sees a type that the base pin
// accepted.
HRESULT CRendererInputPin::SetMediaType(const CMediaType* mt)
{
    HRESULT h = CBasePin::SetMediaType(mt);
    return FAILED(h) ? h : m_pRenderer->SetMediaType(mt);
}

// The renderer's hook runs before the base disconnect, while the pin still counts as connected.
HRESULT CRendererInputPin::BreakConnect()
{
    m_pRenderer->BreakConnect();
    return CBaseInputPin::BreakConnect();
}

HRESULT CRendererInputPin::CompleteConnect(IPin* receivePin) { return m_pRenderer->CompleteConnect(receivePin); }

// Any base result other than S_OK, including S_FALSE, stops the sample before it reaches the
// renderer's pacing.
HRESULT CRendererInputPin::Receive(IMediaSample* sample)
{
    HRESULT h = CBaseInputPin::Receive(sample);
    if (h != S_OK)
        return h;
    return m_pRenderer->Receive(sample);
}

HRESULT CRendererInputPin::EndOfStream()
{
    HRESULT h = CheckStreaming();
    if (h != S_OK)
        return h;
    return m_pRenderer->EndOfStream();
}

// The base pin is marked flushing first, so it refuses new samples before the renderer wakes its
// blocked Receive.
HRESULT CRendererInputPin::BeginFlush()
{
    CBaseInputPin::BeginFlush();
    return m_pRenderer->BeginFlush();
}

// The order is the reverse of BeginFlush: the renderer clears its flushing flag before the base
// pin accepts samples again.
HRESULT CRendererInputPin::EndFlush()
{
    HRESULT h = m_pRenderer->EndFlush();
    CBaseInputPin::EndFlush();
    return h;
}

HRESULT CRendererInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return CBasePin::NewSegment(start, stop, rate);
}

CBaseRenderer::CBaseRenderer(REFCLSID clsid, const char* objectName, com::IUnknown* outer, HRESULT* hr)
    : CBaseFilter(objectName, outer, &m_InterfaceLock, clsid)
{
    HRESULT h = S_OK;
    // *hr reports only whether the pin could be allocated.
    m_pInputPin = new (std::nothrow) CRendererInputPin(this, &h, u"In");
    if (hr)
        *hr = m_pInputPin ? S_OK : E_OUTOFMEMORY;
}

CBaseRenderer::~CBaseRenderer() { delete m_pInputPin; }

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IAMFilterMiscFlags::iid)
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CBaseRenderer::GetPin(int n) { return n == 0 ? m_pInputPin : nullptr; }

// The flags are reset, and waiters woken, before the pin is deactivated. A Receive blocked in
// pause or on the clock then returns VFW_E_WRONG_STATE and frees the streaming thread.
HRESULT CBaseRenderer::Stop()
{
    CAutoLock lock(&m_InterfaceLock);
    if (m_State == State_Stopped)
        return S_OK;
    {
        std::lock_guard r(m_RendererLock);
        m_State = State_Stopped;
        m_bCued = false;
        m_bEOS = false;
        m_bEOSDelivered = false;
    }
    m_stateChanged.notify_all();
    if (m_pInputPin->IsConnected())
        m_pInputPin->Inactive();
    OnStopStreaming();
    return S_OK;
}

HRESULT CBaseRenderer::Pause()
{
    CAutoLock lock(&m_InterfaceLock);
    // Leaving stopped activates the pin and calls OnStartStreaming before the flags are reset. An
    // unconnected pin counts as cued at once, so GetState does not wait for a sample that cannot
    // arrive.
    bool fromStopped = m_State == State_Stopped;
    if (fromStopped) {
        if (m_pInputPin->IsConnected()) {
            HRESULT h = m_pInputPin->Active();
            if (FAILED(h))
                return h;
        }
        OnStartStreaming();
    }
    {
        std::lock_guard r(m_RendererLock);
        if (fromStopped) {
            m_bCued = !m_pInputPin->IsConnected();
            m_bEOS = false;
            m_bEOSDelivered = false;
            m_rendered = 0;
        }
        m_State = State_Paused;
    }
    m_stateChanged.notify_all();
    return S_OK;
}

// m_tStart is the base that Receive adds to each sample's start time. An end of stream that
// arrived while paused is reported here.
HRESULT CBaseRenderer::Run(REFERENCE_TIME start)
{
    CAutoLock lock(&m_InterfaceLock);
    if (m_State == State_Stopped) {
        HRESULT h = Pause();
        if (FAILED(h))
            return h;
    }
    {
        std::lock_guard r(m_RendererLock);
        m_tStart = start;
        m_State = State_Running;
        if (m_bEOS && !m_bEOSDelivered)
            SendEndOfStreamLocked();
    }
    m_stateChanged.notify_all();
    return S_OK;
}

// Waits only while paused and not cued. Example: paused, no sample yet and a 100 ms timeout, so
// the call returns VFW_S_STATE_INTERMEDIATE with the state Paused.
HRESULT CBaseRenderer::GetState(DWORD timeoutMs, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    std::unique_lock r(m_RendererLock);
    auto cued = [&] { return m_State != State_Paused || m_bCued || m_bFlushing; };
    if (timeoutMs == INFINITE)
        m_stateChanged.wait(r, cued);
    else
        m_stateChanged.wait_for(r, std::chrono::milliseconds(timeoutMs), cued);
    *state = m_State;
    return cued() ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

// Caller holds the renderer lock. The delivered flag keeps EC_COMPLETE to one report until Stop or
// BeginFlush clears it.
void CBaseRenderer::SendEndOfStreamLocked()
{
    m_bEOSDelivered = true;
    NotifyEvent(EC_COMPLETE, S_OK, 0);
}

// Positive lateness is sent as Famine, zero or less as Flood. Without an upstream pin or its
// IQualityControl nothing is sent.
void CBaseRenderer::SendQuality(REFERENCE_TIME late, REFERENCE_TIME timeStamp)
{
    IPin* upstream = m_pInputPin->GetConnected();
    if (!upstream)
        return;
    ComPtr<IQualityControl> qc;
    if (FAILED(upstream->QueryInterface(IQualityControl::iid, qc.putVoid())))
        return;
    Quality q;
    q.Type = late > 0 ? Famine : Flood;
    q.Late = late;
    q.TimeStamp = timeStamp;
    qc->Notify(this, q);
}

HRESULT CBaseRenderer::Receive(IMediaSample* sample)
{
    std::unique_lock r(m_RendererLock);
    if (m_State == State_Stopped)
        return VFW_E_WRONG_STATE;
    if (m_bFlushing || m_bEOS)
        return S_FALSE;

    // The first paused sample is rendered with the lock released, so Stop or a flush can proceed
    // meanwhile. Setting cued then releases GetState.
    if (m_State == State_Paused && !m_bCued) {
        r.unlock();
        OnReceiveFirstSample(sample);
        ++m_rendered;
        r.lock();
        m_bCued = true;
        m_stateChanged.notify_all();
    }
    for (;;) {
        // Blocks for as long as the filter stays paused; Stop or a flush ends the wait.
        m_stateChanged.wait(r, [&] { return m_State != State_Paused || m_bFlushing; });
        if (m_State == State_Stopped)
            return VFW_E_WRONG_STATE;
        if (m_bFlushing)
            return S_FALSE;
        // Running: wait for the sample's time on the clock.
        REFERENCE_TIME start = 0, end = 0;
        IReferenceClock* clock = m_pClock;
        // Without a clock or a sample time, the sample is rendered at once.
        if (!clock || FAILED(sample->GetTime(&start, &end)))
            break;
        // Example: m_tStart 1,000,000, sample start 400,000 and lead 200,000 give due 1,200,000.
        REFERENCE_TIME due = m_tStart + start - RenderLead();
        REFERENCE_TIME now = 0;
        clock->GetTime(&now);
        if (now >= due) {
            // Lateness over 10 ms is reported upstream; the sample is still rendered.
            if (now - due > 10 * MILLISECONDS)
                SendQuality(now - due, start);
            break;
        }
        // Reference time is in 100-ns units, so dividing by 10 gives microseconds: 50,000 units
        // become 5,000 µs.
        auto wait = std::chrono::microseconds((due - now) / 10);
        m_stateChanged.wait_for(r, wait, [&] { return m_State != State_Running || m_bFlushing; });
        // A wait that ended early rereads the clock; if the sample is still not due, the loop
        // checks the state again.
        if (m_State == State_Running && !m_bFlushing) {
            clock->GetTime(&now);
            if (now >= due)
                break;
        }
    }
    r.unlock();
    HRESULT h = DoRenderSample(sample);
    ++m_rendered;
    return h;
}

HRESULT CBaseRenderer::EndOfStream()
{
    std::lock_guard r(m_RendererLock);
    if (m_State == State_Stopped)
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_OK;
    // Setting cued lets a pause that got no samples before the end complete. EC_COMPLETE goes out
    // now only when running; otherwise Run sends it.
    m_bEOS = true;
    m_bCued = true;
    if (m_State == State_Running && !m_bEOSDelivered)
        SendEndOfStreamLocked();
    m_stateChanged.notify_all();
    return S_OK;
}

HRESULT CBaseRenderer::BeginFlush()
{
    {
        std::lock_guard r(m_RendererLock);
        m_bFlushing = true;
        // Clearing end of stream lets the next stream report completion again.
        m_bEOS = false;
        m_bEOSDelivered = false;
    }
    m_stateChanged.notify_all();
    OnFlush();
    return S_OK;
}

HRESULT CBaseRenderer::EndFlush()
{
    {
        std::lock_guard r(m_RendererLock);
        m_bFlushing = false;
        // After a flush a paused renderer must receive a new first sample before it counts as cued
        // again.
        if (m_State == State_Paused)
            m_bCued = false;
    }
    m_stateChanged.notify_all();
    OnEndFlush();
    return S_OK;
}

} // namespace media
