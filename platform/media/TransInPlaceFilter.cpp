/*
 * A filter with one input and one output pin that lets each sample pass through, changed where it
 * lies. Type negotiation ties both pins to a single type. The output takes exactly the input's
 * type, and the input accepts a type only if the connected downstream pin would too. On the
 * upstream streaming thread, Receive runs Transform under m_csReceive and delivers the same sample
 * object. Flush, new segment and end of stream are forwarded downstream. When the output is
 * unconnected, the filter reports itself as a renderer and raises EC_COMPLETE on its own.
 */
#include "TransInPlaceFilter.h"

#include <new>

namespace media {

using namespace com;

CTransInPlaceInputPin::CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* hr,
                                             LPCWSTR name)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, hr, name), m_pTransFilter(filter)
{}

HRESULT CTransInPlaceInputPin::CheckMediaType(const CMediaType* mt)
{
    // The derived filter's check comes first. Anything but S_OK from it, including a success code,
    // ends the check.
    HRESULT h = m_pTransFilter->CheckInputType(mt);
    if (h != S_OK)
        return h;
    CTransInPlaceOutputPin* out = m_pTransFilter->m_pOutput;
    if (out && out->IsConnected())
        return out->GetConnected()->QueryAccept(mt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CTransInPlaceInputPin::SetMediaType(const CMediaType* mt)
{
    HRESULT h = CBasePin::SetMediaType(mt);
    if (FAILED(h))
        return h;
    return m_pTransFilter->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransInPlaceInputPin::BreakConnect()
{
    m_pTransFilter->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransInPlaceInputPin::GetMediaType(int position, CMediaType* mt)
{
    // Proposes what the downstream filter takes, once the output is connected.
    CTransInPlaceOutputPin* out = m_pTransFilter->m_pOutput;
    // Before the output is connected there is nothing to propose, so the enumeration is simply
    // empty.
    if (!out || !out->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    *mt = out->CurrentMediaType();
    return S_OK;
}

HRESULT CTransInPlaceInputPin::Receive(IMediaSample* sample)
{
    // Held across the base checks, Transform and Deliver. Stop takes the same lock, so it waits
    // for a sample that is in flight.
    CAutoLock lock(&m_pTransFilter->m_csReceive);
    HRESULT h = CBaseInputPin::Receive(sample);
    // A non-S_OK result from the base Receive is passed back without transforming anything.
    if (h != S_OK)
        return h;
    h = m_pTransFilter->Transform(sample);
    if (FAILED(h)) {
        // The error is recorded on the pin and reported to the graph as EC_ERRORABORT.
        m_bRunTimeError = true;
        m_pTransFilter->NotifyEvent(EC_ERRORABORT, h, 0);
        return h;
    }
    // A dropped sample is reported to upstream as success, so the stream goes on.
    if (h == S_FALSE)
        return S_OK;
    CTransInPlaceOutputPin* out = m_pTransFilter->m_pOutput;
    // With no downstream pin the sample ends here; GetMiscFlags then reports the filter as a
    // renderer.
    if (!out->IsConnected())
        return S_OK;
    return out->Deliver(sample);
}

HRESULT CTransInPlaceInputPin::EndOfStream()
{
    CAutoLock lock(&m_pTransFilter->m_csReceive);
    HRESULT h = CheckStreaming();
    if (h != S_OK)
        return h;
    return m_pTransFilter->EndOfStream();
}

HRESULT CTransInPlaceInputPin::BeginFlush()
{
    // The base pin enters flushing first, then the flush is passed on.
    CBaseInputPin::BeginFlush();
    CTransInPlaceOutputPin* out = m_pTransFilter->m_pOutput;
    return out->IsConnected() ? out->DeliverBeginFlush() : S_OK;
}

HRESULT CTransInPlaceInputPin::EndFlush()
{
    CBaseInputPin::EndFlush();
    // Allows EC_COMPLETE to be raised again after a flush, for example after a seek.
    m_pTransFilter->m_bEOSDelivered = false;
    CTransInPlaceOutputPin* out = m_pTransFilter->m_pOutput;
    return out->IsConnected() ? out->DeliverEndFlush() : S_OK;
}

HRESULT CTransInPlaceInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    CBasePin::NewSegment(start, stop, rate);
    CTransInPlaceOutputPin* out = m_pTransFilter->m_pOutput;
    return out->IsConnected() ? out->DeliverNewSegment(start, stop, rate) : S_OK;
}

CTransInPlaceOutputPin::CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* hr,
                                               LPCWSTR name)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, hr, name), m_pTransFilter(filter)
{}

HRESULT CTransInPlaceOutputPin::CheckMediaType(const CMediaType* mt)
{
    CTransInPlaceInputPin* in = m_pTransFilter->m_pInput;
    if (!in->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // No copy is made, so the output type must be identical to the input's.
    if (*mt != in->CurrentMediaType())
        return VFW_E_TYPE_NOT_ACCEPTED;
    return m_pTransFilter->CheckTransform(&in->CurrentMediaType(), mt);
}

HRESULT CTransInPlaceOutputPin::GetMediaType(int position, CMediaType* mt)
{
    CTransInPlaceInputPin* in = m_pTransFilter->m_pInput;
    if (!in->IsConnected())
        return E_UNEXPECTED;
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    *mt = in->CurrentMediaType();
    return S_OK;
}

HRESULT CTransInPlaceOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    // Samples come from upstream and pass through; this allocator is the downstream pin's, kept
    // only so that the connection has one.
    ALLOCATOR_PROPERTIES want = *request;
    // At least one buffer, each at least as large as one sample of the input type and never under
    // 1 byte. Example: a request of 0 buffers of 0 bytes for a type with sample size 0 becomes 1
    // buffer of 1 byte.
    want.cBuffers = std::max<LONG>(want.cBuffers, 1);
    LONG size = LONG(m_pTransFilter->m_pInput->CurrentMediaType().GetSampleSize());
    want.cbBuffer = std::max<LONG>(want.cbBuffer, std::max<LONG>(size, 1));
    ALLOCATOR_PROPERTIES actual;
    // The properties the allocator actually grants are not checked.
    return allocator->SetProperties(&want, &actual);
}

HRESULT CTransInPlaceOutputPin::CompleteConnect(IPin* receivePin)
{
    HRESULT h = CBaseOutputPin::CompleteConnect(receivePin);
    if (FAILED(h))
        return h;
    // m_mt holds the type agreed by the base connection, which equals the input's type.
    return m_pTransFilter->SetMediaType(PINDIR_OUTPUT, &m_mt);
}

HRESULT CTransInPlaceOutputPin::BreakConnect()
{
    m_pTransFilter->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransInPlaceOutputPin::Notify(IBaseFilter*, Quality q)
{
    // Quality messages go to the pin feeding this filter, sent in the filter's name.
    IPin* upstream = m_pTransFilter->m_pInput->GetConnected();
    if (!upstream)
        return VFW_E_NOT_CONNECTED;
    ComPtr<IQualityControl> qc;
    if (FAILED(upstream->QueryInterface(IQualityControl::iid, qc.putVoid())))
        return E_NOTIMPL;
    return qc->Notify(m_pTransFilter, q);
}

CTransInPlaceFilter::CTransInPlaceFilter(const char* objectName, com::IUnknown* outer, REFCLSID clsid, HRESULT* hr,
                                         bool modifiesData)
    : CBaseFilter(objectName, outer, &m_csFilter, clsid), m_bModifiesData(modifiesData)
{
    HRESULT h = S_OK;
    // Both pins share the result slot; *hr reports only whether both allocations succeeded.
    m_pInput = new (std::nothrow) CTransInPlaceInputPin("input", this, &h, u"Input");
    m_pOutput = new (std::nothrow) CTransInPlaceOutputPin("output", this, &h, u"Output");
    if (hr)
        *hr = (m_pInput && m_pOutput) ? S_OK : E_OUTOFMEMORY;
}

CTransInPlaceFilter::~CTransInPlaceFilter()
{
    delete m_pOutput;
    delete m_pInput;
}

HRESULT CTransInPlaceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IAMFilterMiscFlags::iid)
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* CTransInPlaceFilter::GetPin(int n)
{
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

ULONG CTransInPlaceFilter::GetMiscFlags()
{
    // Reports the renderer flag only when the input is connected and the output is not.
    return (m_pInput->IsConnected() && !m_pOutput->IsConnected()) ? AM_FILTER_MISC_FLAGS_IS_RENDERER : 0;
}

HRESULT CTransInPlaceFilter::Stop()
{
    CAutoLock lock(&m_csFilter);
    if (m_State == State_Stopped)
        return S_OK;
    // Let a sample in Transform finish, and refuse new ones, before the pins go inactive.
    m_pInput->Inactive();
    {
        // Taking the receive lock waits out any Transform still running. Pins and streaming state
        // then change with no sample in flight.
        CAutoLock receive(&m_csReceive);
        m_pOutput->Inactive();
        StopStreaming();
        m_State = State_Stopped;
    }
    return S_OK;
}

HRESULT CTransInPlaceFilter::Pause()
{
    CAutoLock lock(&m_csFilter);
    // StartStreaming and the end-of-stream reset happen only on leaving the stopped state, not on
    // Run to Pause.
    if (m_State == State_Stopped) {
        m_bEOSDelivered = false;
        HRESULT h = StartStreaming();
        if (FAILED(h))
            return h;
    }
    return CBaseFilter::Pause();
}

HRESULT CTransInPlaceFilter::EndOfStream()
{
    // A connected output forwards end of stream; otherwise EC_COMPLETE is raised once per run or
    // flush.
    if (m_pOutput->IsConnected())
        return m_pOutput->DeliverEndOfStream();
    if (!m_bEOSDelivered) {
        m_bEOSDelivered = true;
        NotifyEvent(EC_COMPLETE, S_OK, 0);
    }
    return S_OK;
}

} // namespace media
