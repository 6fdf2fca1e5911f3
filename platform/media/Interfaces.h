// The interfaces of the filter graph. Hosts build and drive graphs through IGraphBuilder,
// IMediaControl, IMediaEventEx, IMediaSeeking, IMediaPosition, IBasicAudio, IVideoWindow and
// IBasicVideo2; filters meet each other through IBaseFilter, IPin, IMemInputPin, IMemAllocator and
// IMediaSample. Every method keeps its place; results are HRESULTs.
#pragma once

#include "MediaTypes.h"

// Only pointers to QObject and QWidget appear in this header, so forward declarations are enough
// and no Qt header has to be included here.
class QObject;
class QWidget;

namespace media {

using com::IUnknown;
using com::LPCWSTR;
using com::LPWSTR;
using com::WCHAR;

// Result codes of the filter graph.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
// The VFW_S_ codes have the top bit clear, which under HRESULT rules makes them successes. A
// caller that checks only for failure treats VFW_S_PARTIAL_RENDER or VFW_S_DUPLICATE_NAME as plain
// success and must compare the exact value to notice them.
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
inline constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
inline constexpr HRESULT VFW_S_AUDIO_NOT_RENDERED = 0x00040258;
inline constexpr HRESULT VFW_S_VIDEO_NOT_RENDERED = 0x00040257;
inline constexpr HRESULT VFW_S_DUPLICATE_NAME = 0x0004022D;
// The VFW_E_ codes have the top bit set, which marks failure. They are written through com::hr,
// while the positive success codes above are plain literals.
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = com::hr(0x80040200);
inline constexpr HRESULT VFW_E_ENUM_OUT_OF_SYNC = com::hr(0x80040203);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = com::hr(0x80040204);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = com::hr(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = com::hr(0x80040208);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = com::hr(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = com::hr(0x8004020A);
inline constexpr HRESULT VFW_E_RUNTIME_ERROR = com::hr(0x8004020B);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = com::hr(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = com::hr(0x80040212);
inline constexpr HRESULT VFW_E_NO_CLOCK = com::hr(0x80040213);
inline constexpr HRESULT VFW_E_NOT_FOUND = com::hr(0x80040216);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = com::hr(0x80040217);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = com::hr(0x80040218);
inline constexpr HRESULT VFW_E_NOT_STOPPED = com::hr(0x80040224);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = com::hr(0x80040225);
inline constexpr HRESULT VFW_E_WRONG_STATE = com::hr(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = com::hr(0x8004022A);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = com::hr(0x80040249);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = com::hr(0x8004025A);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = com::hr(0x8004025F);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = com::hr(0x80040265);
inline constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = com::hr(0x80040240);
inline constexpr HRESULT VFW_E_CANNOT_LOAD_SOURCE_FILTER = com::hr(0x80040241);
inline constexpr HRESULT VFW_E_FILE_NOT_FOUND = com::hr(0x80040233); // wrapped system error in the original
inline constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = com::hr(0x80040256);

// Event codes (IMediaEvent).
inline constexpr LONG EC_COMPLETE = 0x01;
// These are the code values a filter passes to IMediaEventSink::Notify and a host reads back from
// GetEvent or WaitForCompletion.
inline constexpr LONG EC_USERABORT = 0x02;
inline constexpr LONG EC_ERRORABORT = 0x03;
inline constexpr LONG EC_REPAINT = 0x05;
inline constexpr LONG EC_STREAM_ERROR_STOPPED = 0x06;
inline constexpr LONG EC_STREAM_ERROR_STILLPLAYING = 0x07;
inline constexpr LONG EC_ERROR_STILLPLAYING = 0x08;
inline constexpr LONG EC_VIDEO_SIZE_CHANGED = 0x0A;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
// The values rise from Stopped (0) through Paused (1) to Running (2).
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
using OAFilterState = LONG;
using OAHWND = QWidget*;
// True is -1 (all bits set), not 1. A LONG flag compared with == 1 misses OATRUE, so compare
// against OAFALSE instead.
inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
// These are bits combined with |; for example, WS_CHILD | WS_CLIPSIBLINGS gives 0x44000000 for
// put_WindowStyle.
inline constexpr LONG WS_CHILD = 0x40000000;
inline constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
// PIN_INFO and FILTER_INFO hold names in fixed arrays of this many WCHARs, so a name and its
// terminating zero must fit in 128 characters.
inline constexpr int MAX_PIN_NAME = 128;
inline constexpr int MAX_FILTER_NAME = 128;

// These forward declarations let PIN_INFO, FILTER_INFO and earlier interfaces name IBaseFilter,
// IFilterGraph and IPin before those classes are defined.
class IBaseFilter;
class IFilterGraph;
class IPin;
class IReferenceClock;

// Because pFilter holds a reference, whoever receives a filled PIN_INFO must Release pFilter when
// it is non-null, or that reference is never dropped.
struct PIN_INFO {
    IBaseFilter* pFilter = nullptr; // holds a reference
    PIN_DIRECTION dir = PINDIR_INPUT;
    WCHAR achName[MAX_PIN_NAME] = {};
};

// pGraph holds a reference in the same way, and the receiver of a filled FILTER_INFO releases it
// when it is non-null.
struct FILTER_INFO {
    WCHAR achName[MAX_FILTER_NAME] = {};
    IFilterGraph* pGraph = nullptr; // holds a reference
};

// All four fields start at zero. SetProperties reads the wanted values from request and writes the
// values in effect to actual, so the caller reads actual rather than assuming its request was met.
struct ALLOCATOR_PROPERTIES {
    LONG cBuffers = 0;
    LONG cbBuffer = 0;
    LONG cbAlign = 0;
    LONG cbPrefix = 0;
};

enum QualityMessageType { Famine = 0, Flood = 1 };
// Passed by value to IQualityControl::Notify, so the receiver gets its own copy.
struct Quality {
    QualityMessageType Type = Famine;
    LONG Proportion = 1000;
    REFERENCE_TIME Late = 0;
    REFERENCE_TIME TimeStamp = 0;
};

// IMediaSeeking capabilities and positioning flags.
enum : DWORD {
    // Capability bits combine with |; for example, a stream that can seek to absolute positions
    // and report its duration returns 0x1 | 0x20 = 0x21.
    AM_SEEKING_CanSeekAbsolute = 0x1,
    AM_SEEKING_CanSeekForwards = 0x2,
    AM_SEEKING_CanSeekBackwards = 0x4,
    AM_SEEKING_CanGetCurrentPos = 0x8,
    AM_SEEKING_CanGetStopPos = 0x10,
    AM_SEEKING_CanGetDuration = 0x20,
    AM_SEEKING_CanPlayBackwards = 0x40,
};
enum : DWORD {
    // The low two bits hold one of four positioning modes, not independent flags.
    // IncrementalPositioning (0x3) equals Absolute | Relative, so read the mode as flags &
    // AM_SEEKING_PositioningBitsMask and compare it with ==, because flags &
    // AM_SEEKING_RelativePositioning would also match 0x3. SeekToKeyFrame and ReturnTime lie above
    // the mask and can be or-ed onto any mode, for example 0x1 | 0x8 = 0x9.
    AM_SEEKING_NoPositioning = 0x0,
    AM_SEEKING_AbsolutePositioning = 0x1,
    AM_SEEKING_RelativePositioning = 0x2,
    AM_SEEKING_IncrementalPositioning = 0x3,
    AM_SEEKING_PositioningBitsMask = 0x3,
    AM_SEEKING_SeekToKeyFrame = 0x4,
    AM_SEEKING_ReturnTime = 0x8,
};

// IAMFilterMiscFlags
inline constexpr ULONG AM_FILTER_MISC_FLAGS_IS_RENDERER = 0x1;
inline constexpr ULONG AM_FILTER_MISC_FLAGS_IS_SOURCE = 0x2;

// IMemAllocator::GetBuffer flags
inline constexpr DWORD AM_GBF_NOWAIT = 0x4;

// Each use gives the interface a compile-time iid built from its GUID text, plus a protected,
// defaulted, non-virtual destructor. As a result, no code can delete an object through an
// interface pointer, and objects are released through IUnknown instead. The macro ends on public:,
// which makes the methods written after it public. It is undefined after the last interface, so it
// exists only in this header.
#define MEDIA_INTERFACE(Name, text)                                                                                    \
public:                                                                                                                \
    static constexpr IID iid = com::guid(text);                                                                        \
                                                                                                                       \
protected:                                                                                                             \
    ~Name() = default;                                                                                                 \
                                                                                                                       \
public:

class IReferenceClock : public IUnknown {
    MEDIA_INTERFACE(IReferenceClock, "56A86897-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
};

// Sample times pass by pointer in both directions. GetSize and GetActualDataLength return a LONG
// instead of an HRESULT, so they cannot report an error.
class IMediaSample : public IUnknown {
    MEDIA_INTERFACE(IMediaSample, "56A8689A-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
    virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) = 0;
};

// The usual order is SetProperties, Commit, GetBuffer and ReleaseBuffer per sample, then Decommit.
// VFW_E_SIZENOTSET, VFW_E_NOT_COMMITTED and VFW_E_BUFFERS_OUTSTANDING above name the codes for
// breaking that order. Passing AM_GBF_NOWAIT in GetBuffer's flags asks it not to wait for a free
// buffer.
class IMemAllocator : public IUnknown {
    MEDIA_INTERFACE(IMemAllocator, "56A8689C-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) = 0;
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};

// Next follows the COM enumerator pattern: fetched receives the number actually returned, which
// can be fewer than count when the list runs out.
class IEnumMediaTypes : public IUnknown {
    MEDIA_INTERFACE(IEnumMediaTypes, "89C31040-846B-11CE-97D3-00AA0055595A")
    // Each type fetched is task memory; the caller frees it with DeleteMediaType.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** clone) = 0;
};

// Connect is called on the output pin with the input pin as receivePin, and the output pin
// completes the link through the input's ReceiveConnection. A null mt leaves the media type for
// the pins to settle. ConnectedTo hands back a pin with a reference that the caller releases.
class IPin : public IUnknown {
    MEDIA_INTERFACE(IPin, "56A86891-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
    virtual HRESULT QueryId(LPWSTR* id) = 0;
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** e) = 0;
    virtual HRESULT QueryInternalConnections(IPin** pins, ULONG* count) = 0;
    // EndOfStream, the flush pair and NewSegment are delivered to input pins and carry stream
    // boundaries downstream alongside the samples sent through IMemInputPin.
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

// Each pin fetched carries a reference that the caller releases. VFW_E_ENUM_OUT_OF_SYNC is the
// code for an enumerator whose list changed underneath it, and Reset starts it over.
class IEnumPins : public IUnknown {
    MEDIA_INTERFACE(IEnumPins, "56A86892-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** clone) = 0;
};

// Before samples flow through Receive, the upstream pin settles the allocator with GetAllocator
// and NotifyAllocator. ReceiveMultiple writes to processed how many of count samples it took.
class IMemInputPin : public IUnknown {
    MEDIA_INTERFACE(IMemInputPin, "56A8689D-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
};

// Run's start is the reference-clock time that maps to stream time zero. With start 2,000,000, a
// clock reading of 5,000,000 is stream time 3,000,000. GetState can return
// VFW_S_STATE_INTERMEDIATE when a change has not finished within timeoutMs.
class IMediaFilter : public IUnknown {
    MEDIA_INTERFACE(IMediaFilter, "56A86899-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) = 0;
    virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
    virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;
};

// A filter learns that it has joined or left a graph through JoinFilterGraph, and it reports that
// graph and its name back through QueryFilterInfo.
class IBaseFilter : public IMediaFilter {
    MEDIA_INTERFACE(IBaseFilter, "56A86895-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT EnumPins(IEnumPins** e) = 0;
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
    virtual HRESULT QueryVendorInfo(LPWSTR* info) = 0;
};

// As with IEnumPins, each filter fetched carries a reference, and Reset recovers from
// VFW_E_ENUM_OUT_OF_SYNC after the graph changes.
class IEnumFilters : public IUnknown {
    MEDIA_INTERFACE(IEnumFilters, "56A86893-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFilters** clone) = 0;
};

// Name clashes in AddFilter are reported with the VFW_S_ or VFW_E_DUPLICATE_NAME codes. Disconnect
// acts on one pin, so a connection is undone by calling it for both pins. A null mt in
// ConnectDirect leaves the type to the pins.
class IFilterGraph : public IUnknown {
    MEDIA_INTERFACE(IFilterGraph, "56A8689F-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT EnumFilters(IEnumFilters** e) = 0;
    virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
    virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) = 0;
    virtual HRESULT Reconnect(IPin* pin) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
    virtual HRESULT SetDefaultSyncSource() = 0;
};

class IGraphBuilder : public IFilterGraph {
    MEDIA_INTERFACE(IGraphBuilder, "56A868A9-0AD4-11CE-B03A-0020AF0BA770")
    // Connects directly, trying the types the pins offer.
    virtual HRESULT Connect(IPin* out, IPin* in) = 0;
    // Connects an output pin to a free input of a filter in the graph that accepts it, else to a
    // new stock renderer for its major type (video window, audio output).
    virtual HRESULT Render(IPin* out) = 0;
    // Adds the source filter registered for the file's extension (else the stock file source),
    // loads the file and renders every output pin.
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
    // Render and RenderFile can succeed in part with VFW_S_PARTIAL_RENDER,
    // VFW_S_AUDIO_NOT_RENDERED or VFW_S_VIDEO_NOT_RENDERED, all of which are success codes.
    // AddSourceFilter hands back the new filter with a reference that the caller releases.
    virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) = 0;
    virtual HRESULT Abort() = 0;
    virtual HRESULT ShouldOperationContinue() = 0;
};

// GetState reports the state as the FILTER_STATE number held in a LONG, so 2 means running.
class IMediaControl : public IUnknown {
    MEDIA_INTERFACE(IMediaControl, "56A868B1-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // timeoutMs INFINITE waits until every renderer holds its first sample when pausing.
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;
    virtual HRESULT StopWhenReady() = 0;
};

// After each successful GetEvent, call FreeEventParams with the same code and parameters.
// WaitForCompletion writes the event code that ended the wait to code.
class IMediaEvent : public IUnknown {
    MEDIA_INTERFACE(IMediaEvent, "56A868B6-0AD4-11CE-B03A-0020AF0BA770")
    // E_ABORT when no event arrives within the time-out.
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) = 0;
    virtual HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) = 0;
    virtual HRESULT CancelDefaultHandling(LONG code) = 0;
    virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

// The graph posts a GraphNotifyEvent (a QEvent of the given type) to the receiver whenever an
// event is queued; the receiver drains the queue with GetEvent on its own (GUI) thread.
class IMediaEventEx : public IMediaEvent {
    // Notification posting works alongside GetEvent rather than replacing it: events still have to
    // be drained from the queue, and the flags set with SetNotifyFlags govern only the posting.
    MEDIA_INTERFACE(IMediaEventEx, "56A868C0-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT SetNotifyWindow(QObject* receiver, LONG eventType, LONG_PTR instanceData) = 0;
    virtual HRESULT SetNotifyFlags(LONG noNotifyFlags) = 0;
    virtual HRESULT GetNotifyFlags(LONG* noNotifyFlags) = 0;
};

// Filters report events to the graph through this interface of the graph.
class IMediaEventSink : public IUnknown {
    MEDIA_INTERFACE(IMediaEventSink, "56A868A2-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

// Positions are in the time format chosen by SetTimeFormat. SetPositions takes, for each of
// current and stop, a mode plus flag bits from the positioning enum above, and with ReturnTime it
// writes the resulting times back through the same pointers.
class IMediaSeeking : public IUnknown {
    MEDIA_INTERFACE(IMediaSeeking, "36B73880-C2C8-11CF-8B46-00805F6CEF60")
    virtual HRESULT GetCapabilities(DWORD* caps) = 0;
    virtual HRESULT CheckCapabilities(DWORD* caps) = 0;
    virtual HRESULT IsFormatSupported(const GUID* format) = 0;
    virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
    virtual HRESULT GetTimeFormat(GUID* format) = 0;
    virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
    virtual HRESULT SetTimeFormat(const GUID* format) = 0;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    virtual HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                      const GUID* sourceFormat) = 0;
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
    virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
    virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
    virtual HRESULT SetRate(double rate) = 0;
    virtual HRESULT GetRate(double* rate) = 0;
    virtual HRESULT GetPreroll(LONGLONG* preroll) = 0;
};

// Positions in seconds.
class IMediaPosition : public IUnknown {
    // REFTIME is seconds as a double, while REFERENCE_TIME counts 100-nanosecond units, so 1.5
    // seconds here is 15,000,000 in IMediaSeeking. CanSeekForward and CanSeekBackward answer with
    // OATRUE or OAFALSE.
    MEDIA_INTERFACE(IMediaPosition, "56A868B2-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
    virtual HRESULT get_StopTime(REFTIME* time) = 0;
    virtual HRESULT put_StopTime(REFTIME time) = 0;
    virtual HRESULT get_PrerollTime(REFTIME* time) = 0;
    virtual HRESULT put_PrerollTime(REFTIME time) = 0;
    virtual HRESULT put_Rate(double rate) = 0;
    virtual HRESULT get_Rate(double* rate) = 0;
    virtual HRESULT CanSeekForward(LONG* can) = 0;
    virtual HRESULT CanSeekBackward(LONG* can) = 0;
};

// Volume in hundredths of a decibel (-10000 silent .. 0 full); balance -10000 (left) .. 10000 (right).
class IBasicAudio : public IUnknown {
    // For example, a volume of -2000 is 20 dB below full.
    MEDIA_INTERFACE(IBasicAudio, "56A868B3-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;
    virtual HRESULT put_Balance(LONG balance) = 0;
    virtual HRESULT get_Balance(LONG* balance) = 0;
};

// The video window: a child widget of the owner (GUI thread only).
class IVideoWindow : public IUnknown {
    // OAHWND is a QWidget pointer here, so put_Owner takes the parent widget. AutoShow and Visible
    // use OATRUE and OAFALSE.
    MEDIA_INTERFACE(IVideoWindow, "56A868B4-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT get_WindowStyle(LONG* style) = 0;
    virtual HRESULT put_AutoShow(LONG autoShow) = 0;
    virtual HRESULT get_AutoShow(LONG* autoShow) = 0;
    virtual HRESULT put_Visible(LONG visible) = 0;
    virtual HRESULT get_Visible(LONG* visible) = 0;
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT get_Owner(OAHWND* owner) = 0;
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
    // For example, pure red is 0x000000FF and pure blue is 0x00FF0000.
    virtual HRESULT put_BorderColor(LONG color) = 0; // 0x00BBGGRR
    virtual HRESULT get_BorderColor(LONG* color) = 0;
    virtual HRESULT SetWindowForeground(LONG focus) = 0;
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam) = 0;
};

// GetCurrentImage is used twice: first with a null buffer to learn the byte count, then with a
// buffer of that size. Because the buffer is typed LONG*, N bytes need (N + 3) / 4 LONGs with a
// 4-byte LONG, so 1,000,002 bytes needs 250,001.
class IBasicVideo : public IUnknown {
    MEDIA_INTERFACE(IBasicVideo, "56A868B5-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT get_AvgTimePerFrame(REFTIME* time) = 0;
    virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
    virtual HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT SetDefaultSourcePosition() = 0;
    virtual HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
    virtual HRESULT SetDefaultDestinationPosition() = 0;
    // The frame on show as a BITMAPINFOHEADER followed by its pixels; with a null buffer only
    // the size in bytes is returned.
    virtual HRESULT GetCurrentImage(LONG* bufferSize, LONG* dib) = 0;
};

// GetPreferredAspectRatio gives the ratio as two integers, such as 16 and 9, rather than as a
// single value.
class IBasicVideo2 : public IBasicVideo {
    MEDIA_INTERFACE(IBasicVideo2, "329BB360-F6EA-11D1-9038-00A0C9697298")
    virtual HRESULT GetPreferredAspectRatio(LONG* x, LONG* y) = 0;
};

// Load with a null mt leaves the type of the file for the filter to work out.
class IFileSourceFilter : public IUnknown {
    MEDIA_INTERFACE(IFileSourceFilter, "56A868A6-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) = 0;
    // The name is task memory, freed by the caller with CoTaskMemFree.
    virtual HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) = 0;
};

// GetMiscFlags returns the flag bits directly rather than an HRESULT, so it has no error path.
class IAMFilterMiscFlags : public IUnknown {
    MEDIA_INTERFACE(IAMFilterMiscFlags, "2DD74950-A890-11D1-ABE8-00A0C905F375")
    virtual ULONG GetMiscFlags() = 0;
};

// SetSink names the IQualityControl that will receive this object's quality messages.
class IQualityControl : public IUnknown {
    MEDIA_INTERFACE(IQualityControl, "56A868A5-0AD4-11CE-B03A-0020AF0BA770")
    virtual HRESULT Notify(IBaseFilter* sender, Quality q) = 0;
    virtual HRESULT SetSink(IQualityControl* sink) = 0;
};

// sampleTime is in seconds as a double. SampleCB receives the whole sample, while BufferCB
// receives only its data pointer and length.
class ISampleGrabberCB : public IUnknown {
    MEDIA_INTERFACE(ISampleGrabberCB, "0579154A-2B53-4994-B0D0-E773148EFF85")
    virtual HRESULT SampleCB(double sampleTime, IMediaSample* sample) = 0;
    virtual HRESULT BufferCB(double sampleTime, BYTE* buffer, LONG length) = 0;
};

// Callbacks run on the streaming thread, so any state they share with the GUI thread needs its own
// locking. GetCurrentBuffer has the same byte-count and LONG-buffer sizing as
// IBasicVideo::GetCurrentImage.
class ISampleGrabber : public IUnknown {
    MEDIA_INTERFACE(ISampleGrabber, "6B652FFF-11FE-4FCE-92AD-0266B5D7C78F")
    virtual HRESULT SetOneShot(BOOL oneShot) = 0;
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT SetBufferSamples(BOOL buffer) = 0;
    virtual HRESULT GetCurrentBuffer(LONG* size, LONG* buffer) = 0;
    virtual HRESULT GetCurrentSample(IMediaSample** sample) = 0;
    // which: 0 SampleCB, 1 BufferCB. Called on the streaming thread.
    virtual HRESULT SetCallback(ISampleGrabberCB* callback, LONG which) = 0;
};

#undef MEDIA_INTERFACE

// Each IID_ constant is the iid of its own interface, so the GUID text appears once and both
// spellings always agree.
inline constexpr IID IID_IBaseFilter = IBaseFilter::iid;
inline constexpr IID IID_IPin = IPin::iid;
inline constexpr IID IID_IMediaFilter = IMediaFilter::iid;
inline constexpr IID IID_IMediaSample = IMediaSample::iid;
inline constexpr IID IID_IMemAllocator = IMemAllocator::iid;
inline constexpr IID IID_IMemInputPin = IMemInputPin::iid;
inline constexpr IID IID_IEnumPins = IEnumPins::iid;
inline constexpr IID IID_IEnumMediaTypes = IEnumMediaTypes::iid;
inline constexpr IID IID_IEnumFilters = IEnumFilters::iid;
inline constexpr IID IID_IFilterGraph = IFilterGraph::iid;
inline constexpr IID IID_IGraphBuilder = IGraphBuilder::iid;
inline constexpr IID IID_IMediaControl = IMediaControl::iid;
inline constexpr IID IID_IMediaEvent = IMediaEvent::iid;
inline constexpr IID IID_IMediaEventEx = IMediaEventEx::iid;
inline constexpr IID IID_IMediaEventSink = IMediaEventSink::iid;
inline constexpr IID IID_IMediaSeeking = IMediaSeeking::iid;
inline constexpr IID IID_IMediaPosition = IMediaPosition::iid;
inline constexpr IID IID_IBasicAudio = IBasicAudio::iid;
inline constexpr IID IID_IVideoWindow = IVideoWindow::iid;
inline constexpr IID IID_IBasicVideo = IBasicVideo::iid;
inline constexpr IID IID_IBasicVideo2 = IBasicVideo2::iid;
inline constexpr IID IID_IFileSourceFilter = IFileSourceFilter::iid;
inline constexpr IID IID_IAMFilterMiscFlags = IAMFilterMiscFlags::iid;
inline constexpr IID IID_IQualityControl = IQualityControl::iid;
inline constexpr IID IID_IReferenceClock = IReferenceClock::iid;
inline constexpr IID IID_ISampleGrabber = ISampleGrabber::iid;
inline constexpr IID IID_ISampleGrabberCB = ISampleGrabberCB::iid;

// Stock classes, creatable by identifier in every process that links the media layer.
inline constexpr CLSID CLSID_FilterGraph = com::guid("E436EBB3-524F-11CE-9F53-0020AF0BA770");
inline constexpr CLSID CLSID_VideoMixingRenderer = com::guid("B87BEB7B-8D29-423F-AE4D-6582C10175AC");
inline constexpr CLSID CLSID_VideoRenderer = com::guid("70E102B0-5556-11CE-97C0-00AA0055595A");
inline constexpr CLSID CLSID_VideoMixingRenderer9 = com::guid("51B4ABF3-748F-4E3B-A276-C828330E926A");
inline constexpr CLSID CLSID_DSoundRender = com::guid("79376820-07D0-11CF-A24D-0020AFD79767");
inline constexpr CLSID CLSID_NullRenderer = com::guid("C1F400A4-3F08-11D3-9F0B-006008039E37");
inline constexpr CLSID CLSID_SampleGrabber = com::guid("C1F400A0-3F08-11D3-9F0B-006008039E37");
inline constexpr CLSID CLSID_SystemClock = com::guid("E436EBB1-524F-11CE-9F53-0020AF0BA770");
// The stock FFmpeg file source of this suite.
inline constexpr CLSID CLSID_FileSource = com::guid("5B9D7A6E-3C1F-4E2B-8F0A-6D4C2B1E9A73");

// A graph event for a notify receiver (IMediaEventEx::SetNotifyWindow).
struct GraphNotify {
    // Carries the instance value that SetNotifyWindow takes, and it is 0 when none is given.
    LONG_PTR instanceData = 0;
};

} // namespace media
