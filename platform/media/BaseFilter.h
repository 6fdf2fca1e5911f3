// Base classes of filters and pins: connection, media-type negotiation, allocators, state.
#pragma once

#include "Allocator.h"
#include "Interfaces.h"
#include "Sync.h"

#include <string>
#include <vector>

namespace media {

class CBaseFilter;

// A pin belongs to its filter: its references are the filter's references.
class CBasePin : public IPin, public IQualityControl {
public:
    // The object name and result pointer are not used by this class.
    CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR name, PIN_DIRECTION dir);
    virtual ~CBasePin();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Virtual so derived pins can answer more interfaces before falling back to IPin and
    // IQualityControl.
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv);

    // IPin
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(LPWSTR* id) override;
    // S_OK when the pin accepts the type, else CheckMediaType's failure.
    HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** e) override;
    HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;
    // Accepted and ignored by default.
    HRESULT EndOfStream() override { return com::S_OK; }
    // Each pin kind defines flushing: input pins track a flag, output pins refuse.
    HRESULT BeginFlush() override = 0;
    HRESULT EndFlush() override = 0;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // IQualityControl
    HRESULT Notify(IBaseFilter* sender, Quality q) override;
    HRESULT SetSink(IQualityControl* sink) override;

    // Overridables.
    virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
    // Positions count from 0; any result but S_OK ends the enumeration.
    virtual HRESULT GetMediaType(int position, CMediaType* mt);
    virtual HRESULT SetMediaType(const CMediaType* mt);
    // Called first on every connection attempt; may set up state that BreakConnect must undo.
    virtual HRESULT CheckConnect(IPin* pin);
    // Runs on every failed connection attempt and on Disconnect, while the peer is still held.
    virtual HRESULT BreakConnect();
    // Runs after the peer has accepted the type; its failure undoes the whole connection.
    virtual HRESULT CompleteConnect(IPin* receivePin);
    // Called by the filter on connected pins: Active when pausing from stopped, Inactive on stop,
    // Run on the move into running.
    virtual HRESULT Active() { return com::S_OK; }
    virtual HRESULT Inactive() { return com::S_OK; }
    virtual HRESULT Run(REFERENCE_TIME start) { return com::S_OK; }

    bool IsConnected() const { return m_Connected != nullptr; }
    IPin* GetConnected() const { return m_Connected; }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    bool IsStopped() const;
    const std::u16string& Name() const { return m_name; }
    PIN_DIRECTION Direction() const { return m_dir; }
    CBaseFilter* Filter() const { return m_pFilter; }
    REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
    REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
    double CurrentRate() const { return m_dRate; }

protected:
    HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* mt);
    HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* e, HRESULT* lastFailure);
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType* mt);

    // The owning filter; a pin's references are counted on it.
    CBaseFilter* m_pFilter;
    // The filter's lock, shared by the filter and all its pins.
    CCritSec* m_pLock;
    std::u16string m_name;
    PIN_DIRECTION m_dir;
    // Counted reference to the peer, held only while connected.
    IPin* m_Connected = nullptr;
    // Set by SetMediaType during connection.
    CMediaType m_mt;
    REFERENCE_TIME m_tStart = 0;
    // INT64_MAX means the segment has no set end.
    REFERENCE_TIME m_tStop = INT64_MAX;
    double m_dRate = 1.0;
    // Chooses which side's types AgreeMediaType tries first.
    bool m_bTryMyTypesFirst = false;
    // Not counted.
    IQualityControl* m_pQSink = nullptr;
};

class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR name);
    ~CBaseOutputPin() override;

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    // Output pins take no stream calls from upstream.
    HRESULT EndOfStream() override { return com::E_UNEXPECTED; }
    HRESULT BeginFlush() override { return com::E_UNEXPECTED; }
    HRESULT EndFlush() override { return com::E_UNEXPECTED; }

    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
    // Must size the allocator for the request; called for the input pin's allocator and again for
    // one's own if the first fails.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    virtual HRESULT InitAllocator(IMemAllocator** allocator);
    virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags);
    virtual HRESULT Deliver(IMediaSample* sample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

protected:
    // Counted; decided at CompleteConnect, released in BreakConnect or the destructor.
    IMemAllocator* m_pAllocator = nullptr;
    // Counted; obtained in CheckConnect from the peer.
    IMemInputPin* m_pInputPin = nullptr;
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR name);
    ~CBaseInputPin() override;

    // Routes both bases' IUnknown calls to the pin's forwarding to the filter.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CBasePin::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMemInputPin
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
    // Tells the upstream pin that Receive may block.
    HRESULT ReceiveCanBlock() override { return com::S_OK; }

    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

    // S_OK when a sample may be processed; S_FALSE while flushing; an error when stopped.
    virtual HRESULT CheckStreaming();
    bool IsFlushing() const { return m_bFlushing; }
    bool IsReadOnly() const { return m_bReadOnly; }

protected:
    // Counted; created lazily by GetAllocator or replaced by NotifyAllocator.
    IMemAllocator* m_pAllocator = nullptr;
    bool m_bReadOnly = false;
    // Atomic so flush and stop calls can change them while Receive reads them on another thread.
    std::atomic<bool> m_bFlushing{false};
    std::atomic<bool> m_bRunTimeError{false};
};

class CBaseFilter : public IBaseFilter, public com::CUnknown {
public:
    CBaseFilter(const char* objectName, com::IUnknown* outer, CCritSec* lock, REFCLSID clsid);
    ~CBaseFilter() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IMediaFilter
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT EnumPins(IEnumPins** e) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* info) override;

    // GetPin may return null for a position; every loop here skips null pins.
    virtual int GetPinCount() = 0;
    virtual CBasePin* GetPin(int n) = 0;

    // Sends an event to the graph's event sink (nothing when the filter is in no graph).
    HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
    // The stream time now: clock time minus the start time given to Run.
    HRESULT StreamTime(REFERENCE_TIME& time);
    CCritSec* pStateLock() { return m_pLock; }
    bool IsActive() const { return m_State != State_Stopped; }
    bool IsStopped() const { return m_State == State_Stopped; }
    FILTER_STATE State() const { return m_State; }
    IFilterGraph* Graph() const { return m_pGraph; }
    const std::u16string& FilterName() const { return m_filterName; }

protected:
    // Atomic so IsStopped and IsActive can read it without the lock.
    std::atomic<FILTER_STATE> m_State{State_Stopped};
    // Counted reference set by SetSyncSource.
    IReferenceClock* m_pClock = nullptr;
    // The start given to Run, subtracted by StreamTime.
    REFERENCE_TIME m_tStart = 0;
    CLSID m_clsid;
    CCritSec* m_pLock;
    IFilterGraph* m_pGraph = nullptr;   // not counted: the graph holds the filter
    IMediaEventSink* m_pSink = nullptr; // not counted either
    std::u16string m_filterName;
};

// Enumerates the pins of a filter as they are when the enumerator is made.
class CEnumPins final : public IEnumPins, public com::CUnknown {
public:
    // Clone passes its position so the copy continues where the original stands.
    explicit CEnumPins(CBaseFilter* filter, size_t position = 0);
    ~CEnumPins() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumPins** clone) override;

private:
    CBaseFilter* m_filter;
    // Snapshot taken at construction; the pointers are uncounted and kept alive by the filter
    // reference.
    std::vector<IPin*> m_pins;
    size_t m_pos;
};

// Enumerates the media types a pin proposes (its GetMediaType positions).
class CEnumMediaTypes final : public IEnumMediaTypes, public com::CUnknown {
public:
    explicit CEnumMediaTypes(CBasePin* pin, ULONG position = 0);
    ~CEnumMediaTypes() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** clone) override;

private:
    // Counted pin reference, taken in the constructor and released in the destructor.
    CBasePin* m_pin;
    ULONG m_pos;
};

// Copies a UTF-16 text into a fixed array, cut to fit with a terminator.
void CopyName(WCHAR* target, size_t capacity, const std::u16string& text);

} // namespace media
