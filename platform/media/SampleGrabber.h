// The sample grabber: an in-place transform that hands every sample to a callback and can keep
// a copy of the last one. With its output unconnected it ends the stream itself.
#pragma once

#include "TransInPlaceFilter.h"

#include <vector>

namespace media {

class CSampleGrabber final : public CTransInPlaceFilter, public ISampleGrabber {
public:
    CSampleGrabber(com::IUnknown* outer, HRESULT* hr);
    ~CSampleGrabber() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckInputType(const CMediaType* mt) override;
    HRESULT Transform(IMediaSample* sample) override;

    HRESULT SetOneShot(BOOL oneShot) override;
    HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT SetBufferSamples(BOOL buffer) override;
    HRESULT GetCurrentBuffer(LONG* size, LONG* buffer) override;
    HRESULT GetCurrentSample(IMediaSample** sample) override;
    HRESULT SetCallback(ISampleGrabberCB* callback, LONG which) override;

    using CTransInPlaceFilter::SetMediaType;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);

private:
    std::mutex m_mutex;
    CMediaType m_accept;
    bool m_oneShot = false;
    bool m_shotTaken = false;
    bool m_oneShotEnded = false;
    bool m_buffer = false;
    std::vector<BYTE> m_last;
    bool m_haveLast = false;
    ISampleGrabberCB* m_callback = nullptr;
    LONG m_which = 0;
};

} // namespace media
