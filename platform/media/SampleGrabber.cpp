/*
 * Passes each input sample through unchanged, reports it to a client callback and can keep a copy
 * of its bytes. CheckInputType limits connections to types matching the partial type given to
 * SetMediaType. Transform runs once per sample: under m_mutex it reads the settings, copies the
 * data into m_last if buffering is on and takes a reference to the callback, then calls the
 * callback after the lock is released. m_mutex guards every setting the client changes from other
 * threads. In one-shot mode the first sample passes and the next one ends the stream.
 */
#include "SampleGrabber.h"

#include <cstring>
#include <new>

namespace media {

using namespace com;

CSampleGrabber::CSampleGrabber(com::IUnknown* outer, HRESULT* hr)
    : CTransInPlaceFilter("sample grabber", outer, CLSID_SampleGrabber, hr, false)
{}

CSampleGrabber::~CSampleGrabber()
{
    // Releases the one reference SetCallback took on the current callback.
    if (m_callback)
        m_callback->Release();
}

com::CUnknown* CSampleGrabber::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    return new (std::nothrow) CSampleGrabber(outer, hr);
}

HRESULT CSampleGrabber::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // Only ISampleGrabber is answered here; every other IID goes to the in-place transform base.
    if (ppv && riid == ISampleGrabber::iid)
        return GetInterface(static_cast<ISampleGrabber*>(this), ppv);
    return CTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSampleGrabber::CheckInputType(const CMediaType* mt)
{
    std::lock_guard lock(m_mutex);
    // A type without a major type is refused before it is matched against m_accept.
    if (!mt || mt->majortype == GUID_NULL)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return mt->MatchesPartial(&m_accept) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSampleGrabber::Transform(IMediaSample* sample)
{
    ISampleGrabberCB* callback = nullptr;
    LONG which = 0;
    {
        std::lock_guard lock(m_mutex);
        // After the single shot, the next sample sends end of stream once (m_oneShotEnded stops
        // repeats); this sample and all later ones return S_FALSE.
        if (m_oneShot && m_shotTaken) {
            // One sample only: the stream ends after it.
            if (!m_oneShotEnded) {
                m_oneShotEnded = true;
                CTransInPlaceFilter::EndOfStream();
            }
            return S_FALSE;
        }
        m_shotTaken = true;
        if (m_buffer) {
            BYTE* p = nullptr;
            sample->GetPointer(&p);
            LONG n = sample->GetActualDataLength();
            // Copies the actual data length, not the buffer's capacity, and replaces the previous
            // copy.
            m_last.assign(p, p + n);
            m_haveLast = true;
        }
        // The reference is taken under the lock so a concurrent SetCallback cannot free the
        // callback during the call. The call happens outside the lock because m_mutex is not
        // recursive: a callback that calls GetCurrentBuffer would otherwise deadlock.
        callback = m_callback;
        which = m_which;
        if (callback)
            callback->AddRef();
    }
    if (callback) {
        REFERENCE_TIME start = 0, end = 0;
        sample->GetTime(&start, &end);
        // Start time in 100-ns units becomes seconds, e.g. 5,000,000 gives 0.5.
        double t = double(start) / UNITS;
        if (which == 0) {
            callback->SampleCB(t, sample);
        } else {
            BYTE* p = nullptr;
            sample->GetPointer(&p);
            callback->BufferCB(t, p, sample->GetActualDataLength());
        }
        callback->Release();
    }
    return S_OK;
}

HRESULT CSampleGrabber::SetOneShot(BOOL oneShot)
{
    std::lock_guard lock(m_mutex);
    // Resets both shot flags so a newly set one-shot mode waits for a fresh sample.
    m_oneShot = oneShot != 0;
    m_shotTaken = false;
    m_oneShotEnded = false;
    return S_OK;
}

HRESULT CSampleGrabber::SetMediaType(const AM_MEDIA_TYPE* type)
{
    std::lock_guard lock(m_mutex);
    // A null type stores an empty type in m_accept.
    if (type)
        m_accept = *type;
    else
        m_accept = CMediaType();
    return S_OK;
}

HRESULT CSampleGrabber::GetConnectedMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    if (!m_pInput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // Copies the input pin's current type; the caller owns the copied format block.
    return CopyMediaType(type, &m_pInput->CurrentMediaType());
}

HRESULT CSampleGrabber::SetBufferSamples(BOOL buffer)
{
    std::lock_guard lock(m_mutex);
    m_buffer = buffer != 0;
    return S_OK;
}

HRESULT CSampleGrabber::GetCurrentBuffer(LONG* size, LONG* buffer)
{
    // Two-call protocol: pass a null buffer to learn the size, then a buffer of at least that many
    // bytes. Buffering off gives E_INVALIDARG; no sample yet gives VFW_E_WRONG_STATE.
    if (!size)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (!m_buffer)
        return E_INVALIDARG;
    if (!m_haveLast)
        return VFW_E_WRONG_STATE;
    if (!buffer) {
        *size = LONG(m_last.size());
        return S_OK;
    }
    // E.g. 1024 bytes kept and *size of 512 gives E_OUTOFMEMORY and leaves *size unchanged.
    if (*size < LONG(m_last.size()))
        return E_OUTOFMEMORY;
    std::memcpy(buffer, m_last.data(), m_last.size());
    *size = LONG(m_last.size());
    return S_OK;
}

HRESULT CSampleGrabber::GetCurrentSample(IMediaSample**) { return E_NOTIMPL; }

HRESULT CSampleGrabber::SetCallback(ISampleGrabberCB* callback, LONG which)
{
    // which is 0 for SampleCB and 1 for BufferCB; it is checked before the lock is taken.
    if (which != 0 && which != 1)
        return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    // AddRef comes before Release, so setting the same callback again never drops its last
    // reference.
    if (callback)
        callback->AddRef();
    if (m_callback)
        m_callback->Release();
    m_callback = callback;
    m_which = which;
    return S_OK;
}

} // namespace media
