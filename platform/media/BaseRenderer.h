// Renderers: one input pin; samples are shown at their time on the graph's clock (or at once
// when the graph has no clock). While paused the first sample is shown and held; the end of the
// stream is reported to the graph (EC_COMPLETE) once the graph runs.
#pragma once

#include "BaseFilter.h"

#include <condition_variable>

namespace media {

class CBaseRenderer;

class CRendererInputPin : public CBaseInputPin {
public:
    CRendererInputPin(CBaseRenderer* renderer, HRESULT* hr, LPCWSTR name);
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    CBaseRenderer* m_pRenderer;
};

class CBaseRenderer : public CBaseFilter, public IAMFilterMiscFlags {
public:
    CBaseRenderer(REFCLSID clsid, const char* objectName, com::IUnknown* outer, HRESULT* hr);
    ~CBaseRenderer() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

    // Overridables.
    virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
    virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
    virtual HRESULT SetMediaType(const CMediaType* mt) { return com::S_OK; }
    virtual HRESULT BreakConnect() { return com::S_OK; }
    virtual HRESULT CompleteConnect(IPin* receivePin) { return com::S_OK; }
    // The sample shown while paused; by default rendered like any other.
    virtual void OnReceiveFirstSample(IMediaSample* sample) { DoRenderSample(sample); }
    virtual void OnStartStreaming() {}
    virtual void OnStopStreaming() {}
    virtual void OnFlush() {}
    virtual void OnEndFlush() {}
    // How long before its time a sample may be rendered (audio is handed to the device early).
    virtual REFERENCE_TIME RenderLead() const { return 0; }

    HRESULT Receive(IMediaSample* sample);
    HRESULT EndOfStream();
    HRESULT BeginFlush();
    HRESULT EndFlush();

    CRendererInputPin* InputPin() { return m_pInputPin; }
    // Samples rendered since the last stop (for tests and statistics).
    long RenderedCount() const { return m_rendered; }

protected:
    void SendEndOfStreamLocked();
    void SendQuality(REFERENCE_TIME late, REFERENCE_TIME timeStamp);

    CCritSec m_InterfaceLock;
    std::mutex m_RendererLock;
    std::condition_variable m_stateChanged;
    CRendererInputPin* m_pInputPin = nullptr;
    bool m_bCued = false;
    bool m_bEOS = false;
    bool m_bEOSDelivered = false;
    bool m_bFlushing = false;
    std::atomic<long> m_rendered{0};
};

} // namespace media
