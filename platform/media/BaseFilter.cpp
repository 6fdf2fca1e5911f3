/*
 * Implements the base pin, output pin, input pin and filter classes, plus the pin and media-type
 * enumerators. A connection starts at Connect, which takes the filter's lock and checks state,
 * then AgreeMediaType → TryMediaTypes → AttemptConnection. AttemptConnection hands each candidate
 * to the peer's ReceiveConnection and then runs CompleteConnect. Any failure unwinds through
 * BreakConnect and drops the counted m_Connected. Output pins get the peer's IMemInputPin in
 * CheckConnect and pick an allocator in CompleteConnect. The filter's Stop, Pause and Run walk the
 * connected pins, calling Inactive, Active and Run, which decommit or commit the allocators. Pins
 * share their filter's reference count and lock.
 */
#include "BaseFilter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace media {

using namespace com;

// Copies at most capacity - 1 characters and always writes a terminator, so capacity must be at
// least one; e.g. capacity 128 and a 200-character name keep 127 characters, with the 0 at index
// 127.
void CopyName(WCHAR* target, size_t capacity, const std::u16string& text)
{
    size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), n * sizeof(WCHAR));
    target[n] = 0;
}

// A null name gives an empty string; otherwise the text up to its terminator is taken.
static std::u16string nameOf(LPCWSTR name) { return name ? std::u16string(name, wcslen16(name)) : std::u16string(); }

// ---- CBasePin ---------------------------------------------------------------------------

CBasePin::CBasePin(const char*, CBaseFilter* filter, CCritSec* lock, HRESULT*, LPCWSTR name, PIN_DIRECTION dir)
    : m_pFilter(filter), m_pLock(lock), m_name(nameOf(name)), m_dir(dir)
{}

// Drops the counted reference on the peer that a successful connection took.
CBasePin::~CBasePin()
{
    if (m_Connected)
        m_Connected->Release();
}

HRESULT CBasePin::QueryInterface(REFIID riid, void** ppv) { return NonDelegatingQueryInterface(riid, ppv); }
// Pin references are counted on the filter's non-delegating count, so a pin handed out keeps its
// whole filter alive and needs no count of its own.
ULONG CBasePin::AddRef() { return m_pFilter->NonDelegatingAddRef(); }
ULONG CBasePin::Release() { return m_pFilter->NonDelegatingRelease(); }

// IUnknown and IPin both answer with the IPin base; any other id clears *ppv. CBaseInputPin adds
// IMemInputPin in front of this.
HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IPin::iid)
        return GetInterface(static_cast<IPin*>(this), ppv);
    if (riid == IQualityControl::iid)
        return GetInterface(static_cast<IQualityControl*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

bool CBasePin::IsStopped() const { return m_pFilter->IsStopped(); }

// The connecting side: it runs under the filter's shared lock and refuses while already connected
// or while the filter is not stopped.
HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt)
{
    if (!receivePin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // BreakConnect undoes whatever a failed CheckConnect already set up, such as an output pin's
    // IMemInputPin reference.
    HRESULT h = CheckConnect(receivePin);
    if (FAILED(h)) {
        BreakConnect();
        return h;
    }
    // The caller's type is wrapped in a CMediaType so AgreeMediaType can test IsPartiallySpecified
    // and MatchesPartial on it; a null pmt means any type.
    CMediaType partial;
    if (pmt)
        partial = *pmt;
    h = AgreeMediaType(receivePin, pmt ? &partial : nullptr);
    if (FAILED(h))
        BreakConnect();
    return h;
}

// A fully specified type is tried once and directly. Otherwise two passes run: with
// m_bTryMyTypesFirst false, pass 0 uses the receiving pin's enumerator and pass 1 this pin's; with
// true the order flips. A pass whose enumerator can't be obtained is skipped.
HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* pmt)
{
    if (pmt && !pmt->IsPartiallySpecified())
        return AttemptConnection(receivePin, pmt);
    HRESULT lastFailure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int i = 0; i < 2; ++i) {
        ComPtr<IEnumMediaTypes> e;
        HRESULT h = (i == int(m_bTryMyTypesFirst)) ? receivePin->EnumMediaTypes(e.put()) : EnumMediaTypes(e.put());
        if (SUCCEEDED(h) && e) {
            h = TryMediaTypes(receivePin, pmt, e.get(), &lastFailure);
            if (h == S_OK)
                return S_OK;
        }
    }
    // The last failure from AttemptConnection, or VFW_E_NO_ACCEPTABLE_TYPES when no candidate was
    // ever tried.
    return lastFailure;
}

// Restarts the enumerator and fetches one type at a time. Types that don't match the partial type
// are skipped. Running out always returns VFW_E_NO_ACCEPTABLE_TYPES; the real cause of a refused
// attempt goes out through *lastFailure.
HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* e, HRESULT* lastFailure)
{
    e->Reset();
    for (;;) {
        AM_MEDIA_TYPE* mt = nullptr;
        ULONG fetched = 0;
        if (e->Next(1, &mt, &fetched) != S_OK || fetched != 1)
            return VFW_E_NO_ACCEPTABLE_TYPES;
        CMediaType candidate(*mt);
        // The enumerator's allocation is freed at once, after candidate has been built from it, so
        // no path in the loop leaks it.
        DeleteMediaType(mt);
        if (partial && !candidate.MatchesPartial(partial))
            continue;
        HRESULT h = AttemptConnection(receivePin, &candidate);
        if (h == S_OK)
            return S_OK;
        *lastFailure = h;
    }
}

// The order is CheckConnect, then CheckMediaType, then recording the peer, SetMediaType, the
// peer's ReceiveConnection and CompleteConnect. Only an exact S_OK from CheckMediaType proceeds;
// another success code such as S_FALSE becomes VFW_E_TYPE_NOT_ACCEPTED.
HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* mt)
{
    HRESULT h = CheckConnect(receivePin);
    if (FAILED(h)) {
        BreakConnect();
        return h;
    }
    h = CheckMediaType(mt);
    if (h == S_OK) {
        // The peer is recorded and counted before the remaining steps, so each later failure drops
        // it in the one unwind below.
        m_Connected = receivePin;
        m_Connected->AddRef();
        h = SetMediaType(mt);
        if (SUCCEEDED(h)) {
            h = receivePin->ReceiveConnection(static_cast<IPin*>(this), mt);
            if (SUCCEEDED(h)) {
                h = CompleteConnect(receivePin);
                if (SUCCEEDED(h))
                    return S_OK;
                // The peer has already accepted the connection, so it is told to disconnect before
                // this side unwinds.
                receivePin->Disconnect();
            }
        }
    } else if (SUCCEEDED(h)) {
        h = VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Common unwind for every failure: BreakConnect first, then release the peer if it was taken.
    BreakConnect();
    if (m_Connected) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
    return h;
}

// The receiving side. It has the same lock and state checks as Connect but takes only the offered
// type, which must pass CheckMediaType with exactly S_OK.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt)
{
    if (!connector || !pmt)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    HRESULT h = CheckConnect(connector);
    if (FAILED(h)) {
        BreakConnect();
        return h;
    }
    CMediaType mt(*pmt);
    h = CheckMediaType(&mt);
    if (h != S_OK) {
        BreakConnect();
        return SUCCEEDED(h) ? VFW_E_TYPE_NOT_ACCEPTED : h;
    }
    m_Connected = connector;
    m_Connected->AddRef();
    h = SetMediaType(&mt);
    if (SUCCEEDED(h))
        h = CompleteConnect(connector);
    // A failed SetMediaType or CompleteConnect releases the peer and then runs BreakConnect,
    // leaving the pin unconnected.
    if (FAILED(h)) {
        m_Connected->Release();
        m_Connected = nullptr;
        BreakConnect();
    }
    return h;
}

// Allowed only while stopped; S_FALSE when there is nothing to disconnect. BreakConnect runs while
// the peer is still held. Its failure is returned, but the pin ends disconnected either way. Only
// this side is disconnected.
HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!m_Connected)
        return S_FALSE;
    HRESULT h = BreakConnect();
    m_Connected->Release();
    m_Connected = nullptr;
    return FAILED(h) ? h : S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pin = m_Connected;
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    m_Connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // When unconnected the caller's struct is reset to a value-initialised type, so it holds
    // nothing that needs freeing.
    if (!m_Connected) {
        *mt = AM_MEDIA_TYPE();
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(mt, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    // The filter goes out with a reference the caller must release, as with any IPin query result.
    info->pFilter = m_pFilter;
    m_pFilter->NonDelegatingAddRef();
    info->dir = m_dir;
    CopyName(info->achName, MAX_PIN_NAME, m_name);
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir)
{
    if (!dir)
        return E_POINTER;
    *dir = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id)
{
    if (!id)
        return E_POINTER;
    *id = CoTaskStrDup(m_name);
    return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* pmt)
{
    if (!pmt)
        return E_POINTER;
    CMediaType mt(*pmt);
    return CheckMediaType(&mt);
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** e)
{
    if (!e)
        return E_POINTER;
    // The new enumerator starts unreferenced; the reference taken here is the caller's.
    auto* en = new (std::nothrow) CEnumMediaTypes(this);
    if (!en)
        return E_OUTOFMEMORY;
    en->NonDelegatingAddRef();
    *e = en;
    return S_OK;
}

HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

// Only stores the segment for CurrentStartTime, CurrentStopTime and CurrentRate; nothing is passed
// downstream here.
HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    m_tStart = start;
    m_tStop = stop;
    m_dRate = rate;
    return S_OK;
}

HRESULT CBasePin::Notify(IBaseFilter*, Quality) { return E_NOTIMPL; }

HRESULT CBasePin::SetSink(IQualityControl* sink)
{
    // Stored without taking a reference.
    m_pQSink = sink;
    return S_OK;
}

// Fails for every position, so the default enumerator yields no types; pins that propose types
// override this.
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CBasePin::SetMediaType(const CMediaType* mt) { return m_mt.Set(*mt); }

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION dir;
    HRESULT h = pin->QueryDirection(&dir);
    if (FAILED(h))
        return h;
    // A peer with the same direction is refused; a failure from the peer's QueryDirection is
    // passed through unchanged.
    return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }

// ---- CBaseOutputPin ---------------------------------------------------------------------

CBaseOutputPin::CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, hr, name, PINDIR_OUTPUT)
{}

CBaseOutputPin::~CBaseOutputPin()
{
    if (m_pAllocator)
        m_pAllocator->Release();
    if (m_pInputPin)
        m_pInputPin->Release();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin)
{
    HRESULT h = CBasePin::CheckConnect(pin);
    if (FAILED(h))
        return h;
    // An IMemInputPin left from an earlier attempt is dropped first, so repeated CheckConnect
    // calls during negotiation don't leak references.
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    h = pin->QueryInterface(IMemInputPin::iid, reinterpret_cast<void**>(&m_pInputPin));
    // Any failure of the query is reported as E_NOINTERFACE; a peer without IMemInputPin can't
    // take samples from this pin.
    return FAILED(h) ? E_NOINTERFACE : S_OK;
}

HRESULT CBaseOutputPin::BreakConnect()
{
    // The allocator is decommitted before release so its buffers are freed even if the peer still
    // holds it.
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

// Uses the IMemInputPin obtained in CheckConnect; the result is stored in m_pAllocator with a
// counted reference.
HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) { return CoCreateAllocator(allocator); }

// Two tries: first the input pin's allocator, then one from InitAllocator. Each must pass
// DecideBufferSize and be accepted by NotifyAllocator as writable. On total failure the second
// try's result is returned and *allocator is null.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator)
{
    if (!pin)
        return VFW_E_NOT_CONNECTED;
    *allocator = nullptr;
    ALLOCATOR_PROPERTIES props;
    pin->GetAllocatorRequirements(&props);
    // An alignment of zero is raised to one.
    if (props.cbAlign == 0)
        props.cbAlign = 1;
    HRESULT h = pin->GetAllocator(allocator);
    if (SUCCEEDED(h)) {
        h = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(h)) {
            h = pin->NotifyAllocator(*allocator, 0);
            if (SUCCEEDED(h))
                return S_OK;
        }
    }
    if (*allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    h = InitAllocator(allocator);
    if (SUCCEEDED(h)) {
        h = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(h)) {
            h = pin->NotifyAllocator(*allocator, 0);
            if (SUCCEEDED(h))
                return S_OK;
        }
    }
    if (*allocator) {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    return h;
}

// Active is called when the filter pauses from stopped and commits the buffers; Inactive on stop
// decommits them. Without an allocator both return VFW_E_NO_ALLOCATOR.
HRESULT CBaseOutputPin::Active()
{
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive()
{
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

// Buffers come only from the allocator agreed at connection time.
HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                                          DWORD flags)
{
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(sample, start, end, flags);
}

// Samples travel through the peer's IMemInputPin; end-of-stream, flush and segment calls below go
// through its IPin.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    if (!m_pInputPin)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    return m_Connected->NewSegment(start, stop, rate);
}

// ---- CBaseInputPin ----------------------------------------------------------------------

CBaseInputPin::CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* hr, LPCWSTR name)
    : CBasePin(objectName, filter, lock, hr, name, PINDIR_INPUT)
{}

CBaseInputPin::~CBaseInputPin()
{
    if (m_pAllocator)
        m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // IMemInputPin is answered here; everything else falls through to the pin's answers.
    if (ppv && riid == IMemInputPin::iid)
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Creates the default allocator on first request and keeps it; every call hands out a new
    // reference.
    if (!m_pAllocator) {
        HRESULT h = CoCreateAllocator(&m_pAllocator);
        if (FAILED(h))
            return h;
    }
    m_pAllocator->AddRef();
    *allocator = m_pAllocator;
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly)
{
    if (!allocator)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The new allocator is referenced before the old one is released, so notifying the allocator
    // already held doesn't free it.
    allocator->AddRef();
    if (m_pAllocator)
        m_pAllocator->Release();
    m_pAllocator = allocator;
    m_bReadOnly = readOnly != 0;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

// Order matters: flushing is checked before a run-time error, so during a flush samples are
// dropped with S_FALSE rather than an error.
HRESULT CBaseInputPin::CheckStreaming()
{
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    if (m_bRunTimeError)
        return VFW_E_RUNTIME_ERROR;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    HRESULT h = CheckStreaming();
    if (h != S_OK)
        return h;
    AM_MEDIA_TYPE* mt = nullptr;
    // A sample carrying a new media type must pass CheckMediaType. A rejection sets the run-time
    // error, so later Receive calls fail with VFW_E_RUNTIME_ERROR until EndFlush or Inactive
    // clears it, and posts EC_ERRORABORT to the graph.
    if (sample->GetMediaType(&mt) == S_OK && mt) {
        CMediaType type(*mt);
        DeleteMediaType(mt);
        h = CheckMediaType(&type);
        if (h != S_OK) {
            m_bRunTimeError = true;
            m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
            return VFW_E_INVALIDMEDIATYPE;
        }
        SetMediaType(&type);
    }
    return S_OK;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed)
{
    if (!samples || !processed)
        return E_POINTER;
    *processed = 0;
    HRESULT h = S_OK;
    // Stops at the first result other than S_OK; e.g. with three samples where the second gets
    // S_FALSE, *processed is 1 and S_FALSE is returned.
    while (count-- > 0) {
        h = Receive(samples[*processed]);
        if (h != S_OK)
            break;
        ++*processed;
    }
    return h;
}

HRESULT CBaseInputPin::BeginFlush()
{
    // Only raises the flag; CheckStreaming then makes Receive return S_FALSE.
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    m_bFlushing = false;
    // Ending a flush also clears a run-time error from a rejected media type.
    m_bRunTimeError = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    // Decommits and drops the allocator, whether it was created here or given by NotifyAllocator.
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

HRESULT CBaseInputPin::Inactive()
{
    // Both flags are reset on stop, so the next run starts neither flushing nor in error.
    m_bRunTimeError = false;
    m_bFlushing = false;
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->Decommit();
}

// ---- CBaseFilter ------------------------------------------------------------------------

CBaseFilter::CBaseFilter(const char*, com::IUnknown*, CCritSec* lock, REFCLSID clsid) : m_clsid(clsid), m_pLock(lock) {}

CBaseFilter::~CBaseFilter()
{
    if (m_pClock)
        m_pClock->Release();
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown, IBaseFilter and IMediaFilter all answer with the IBaseFilter base.
    if (riid == IID_IUnknown || riid == IBaseFilter::iid || riid == IMediaFilter::iid)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT CBaseFilter::Stop()
{
    CAutoLock lock(m_pLock);
    HRESULT result = S_OK;
    // Pins are made inactive only when leaving pause or run. Every connected pin is visited and
    // the first failure is kept, but the state becomes stopped regardless.
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT h = pin->Inactive();
                if (FAILED(h) && SUCCEEDED(result))
                    result = h;
            }
        }
    }
    m_State = State_Stopped;
    return result;
}

HRESULT CBaseFilter::Pause()
{
    CAutoLock lock(m_pLock);
    // Only a stopped filter activates its pins, and the first failure returns with the state still
    // stopped. Going from running to paused only changes the state.
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT h = pin->Active();
                if (FAILED(h))
                    return h;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start)
{
    CAutoLock lock(m_pLock);
    // The start time is stored first; StreamTime subtracts it from the clock.
    m_tStart = start;
    if (m_State == State_Stopped) {
        // Pause takes the same lock while Run holds it, so this relies on CCritSec letting the
        // owning thread re-enter.
        HRESULT h = Pause();
        if (FAILED(h))
            return h;
    }
    // Pins get Run(start) only on the move into running; a repeat Run while running only updates
    // m_tStart.
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT h = pin->Run(start);
                if (FAILED(h))
                    return h;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored; the state is reported at once.
HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock)
{
    CAutoLock lock(m_pLock);
    // The new clock is referenced before the old one is released; a null clock just clears the
    // source.
    if (clock)
        clock->AddRef();
    if (m_pClock)
        m_pClock->Release();
    m_pClock = clock;
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *clock = m_pClock;
    if (m_pClock)
        m_pClock->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** e)
{
    if (!e)
        return E_POINTER;
    // The enumerator starts unreferenced; the reference taken here is the caller's.
    auto* en = new (std::nothrow) CEnumPins(this);
    if (!en)
        return E_OUTOFMEMORY;
    en->NonDelegatingAddRef();
    *e = en;
    return S_OK;
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The id must equal a pin's name exactly, the same text QueryId returns.
    std::u16string wanted(id, wcslen16(id));
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* p = GetPin(i);
        if (p && p->Name() == wanted) {
            *pin = p;
            p->AddRef();
            return S_OK;
        }
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    // The name is cut to MAX_FILTER_NAME. The graph is returned with a reference even though the
    // filter itself holds none.
    CopyName(info->achName, MAX_FILTER_NAME, m_filterName);
    info->pGraph = m_pGraph;
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    CAutoLock lock(m_pLock);
    // A null graph means leaving: graph and sink are cleared, and the name is reset to empty when
    // name is null.
    m_pGraph = graph;
    m_pSink = nullptr;
    if (graph) {
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(graph->QueryInterface(IMediaEventSink::iid, reinterpret_cast<void**>(&sink)))) {
            m_pSink = sink;
            sink->Release(); // the graph outlives its filters' membership
        }
    }
    m_filterName = nameOf(name);
    return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    IMediaEventSink* sink = m_pSink;
    // With no graph or no event sink the event is dropped and E_NOTIMPL returned.
    if (!sink)
        return E_NOTIMPL;
    // An EC_COMPLETE without a sender gets this filter filled in as param2.
    if (code == EC_COMPLETE && param2 == 0)
        param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(code, param1, param2);
}

// E.g. clock time 5,000,000 and a Run start of 2,000,000 give 3,000,000. Without a clock the
// result is VFW_E_NO_CLOCK and time is untouched.
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME& time)
{
    CAutoLock lock(m_pLock);
    if (!m_pClock)
        return VFW_E_NO_CLOCK;
    HRESULT h = m_pClock->GetTime(&time);
    if (SUCCEEDED(h))
        time -= m_tStart;
    return h;
}

// ---- enumerators -------------------------------------------------------------------------

CEnumPins::CEnumPins(CBaseFilter* filter, size_t position) : m_filter(filter), m_pos(position)
{
    // The filter reference keeps the uncounted pin pointers in m_pins valid for the enumerator's
    // life. The snapshot is taken under the filter's lock, and null pins are skipped.
    filter->NonDelegatingAddRef();
    CAutoLock lock(filter->pStateLock());
    for (int i = 0; i < filter->GetPinCount(); ++i)
        if (CBasePin* p = filter->GetPin(i))
            m_pins.push_back(static_cast<IPin*>(p));
}

CEnumPins::~CEnumPins() { m_filter->NonDelegatingRelease(); }

HRESULT CEnumPins::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && (riid == IID_IUnknown || riid == IEnumPins::iid))
        return GetInterface(static_cast<IEnumPins*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Each returned pin carries a new reference. A count above one needs fetched. E.g. three pins at
// position 2 with count 2 give one pin, fetched 1 and S_FALSE.
HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched)
{
    if (!pins)
        return E_POINTER;
    if (count > 1 && !fetched)
        return E_INVALIDARG;
    ULONG n = 0;
    while (n < count && m_pos < m_pins.size()) {
        pins[n] = m_pins[m_pos++];
        pins[n]->AddRef();
        ++n;
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count)
{
    // Skipping past the end clamps to the end and returns S_FALSE.
    if (m_pos + count > m_pins.size()) {
        m_pos = m_pins.size();
        return S_FALSE;
    }
    m_pos += count;
    return S_OK;
}

HRESULT CEnumPins::Reset()
{
    m_pos = 0;
    return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** clone)
{
    if (!clone)
        return E_POINTER;
    // The clone keeps the position but takes a fresh snapshot of the filter's pins.
    auto* c = new (std::nothrow) CEnumPins(m_filter, m_pos);
    if (!c)
        return E_OUTOFMEMORY;
    c->NonDelegatingAddRef();
    *clone = c;
    return S_OK;
}

// The pin reference is a reference on the filter, which keeps the pin alive.
CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, ULONG position) : m_pin(pin), m_pos(position) { pin->AddRef(); }
CEnumMediaTypes::~CEnumMediaTypes() { m_pin->Release(); }

HRESULT CEnumMediaTypes::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && (riid == IID_IUnknown || riid == IEnumMediaTypes::iid))
        return GetInterface(static_cast<IEnumMediaTypes*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Each position is asked of the pin's GetMediaType, and the first result other than S_OK ends the
// run. Callers free each returned type with DeleteMediaType, as TryMediaTypes does.
HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched)
{
    if (!types)
        return E_POINTER;
    if (count > 1 && !fetched)
        return E_INVALIDARG;
    ULONG n = 0;
    while (n < count) {
        CMediaType mt;
        HRESULT h = m_pin->GetMediaType(int(m_pos), &mt);
        if (h != S_OK)
            break;
        ++m_pos;
        types[n] = CreateMediaType(&mt);
        if (!types[n])
            break;
        ++n;
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count)
{
    // There is no bound here; the end shows only when Next's GetMediaType call fails for the
    // position.
    m_pos += count;
    return S_OK;
}

HRESULT CEnumMediaTypes::Reset()
{
    m_pos = 0;
    return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** clone)
{
    if (!clone)
        return E_POINTER;
    auto* c = new (std::nothrow) CEnumMediaTypes(m_pin, m_pos);
    if (!c)
        return E_OUTOFMEMORY;
    c->NonDelegatingAddRef();
    *clone = c;
    return S_OK;
}

} // namespace media
