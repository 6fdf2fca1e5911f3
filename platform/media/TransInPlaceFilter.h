// In-place transform filters: one input and one output pin of the same media type; each sample
// is changed where it lies (Transform) on the upstream filter's streaming thread and passed on.
#pragma once

#include "BaseFilter.h"

namespace media {

class CTransInPlaceFilter;

class CTransInPlaceInputPin : public CBaseInputPin {
public:
    CTransInPlaceInputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* hr, LPCWSTR name);
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT BreakConnect() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;

private:
    CTransInPlaceFilter* m_pTransFilter;
};

class CTransInPlaceOutputPin : public CBaseOutputPin {
public:
    CTransInPlaceOutputPin(const char* objectName, CTransInPlaceFilter* filter, HRESULT* hr, LPCWSTR name);
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT GetMediaType(int position, CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT Notify(IBaseFilter* sender, Quality q) override; // passed upstream

private:
    CTransInPlaceFilter* m_pTransFilter;
};

class CTransInPlaceFilter : public CBaseFilter, public IAMFilterMiscFlags {
public:
    // modifiesData: the filter writes into the samples it passes on.
    CTransInPlaceFilter(const char* objectName, com::IUnknown* outer, REFCLSID clsid, HRESULT* hr,
                        bool modifiesData = true);
    ~CTransInPlaceFilter() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;
    HRESULT Pause() override;

    // A renderer of its own when its output is not connected (the graph then counts its end of stream).
    ULONG GetMiscFlags() override;

    // Overridables.
    virtual HRESULT CheckInputType(const CMediaType* mt) = 0;
    virtual HRESULT Transform(IMediaSample* sample) = 0; // S_OK deliver, S_FALSE drop
    virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) { return com::S_OK; }
    virtual HRESULT SetMediaType(PIN_DIRECTION dir, const CMediaType* mt) { return com::S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION dir) { return com::S_OK; }
    virtual HRESULT StartStreaming() { return com::S_OK; }
    virtual HRESULT StopStreaming() { return com::S_OK; }
    virtual HRESULT EndOfStream();

    CTransInPlaceInputPin* InputPin() { return m_pInput; }
    CTransInPlaceOutputPin* OutputPin() { return m_pOutput; }

protected:
    friend class CTransInPlaceInputPin;
    friend class CTransInPlaceOutputPin;

    CCritSec m_csFilter;  // the state lock
    CCritSec m_csReceive; // held while a sample is transformed
    CTransInPlaceInputPin* m_pInput = nullptr;
    CTransInPlaceOutputPin* m_pOutput = nullptr;
    bool m_bModifiesData;
    bool m_bEOSDelivered = false;
};

} // namespace media
