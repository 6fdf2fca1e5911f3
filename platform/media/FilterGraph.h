// The filter graph: holds filters, connects and renders pins, runs, pauses and stops them in
// order (downstream first), keeps the reference clock, queues events for the owner, and seeks.
#pragma once

#include "BaseFilter.h"

#include <QEvent>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace media {

// Posted to the notify receiver of IMediaEventEx::SetNotifyWindow when an event is queued.
class GraphNotifyEvent : public QEvent {
public:
    // The int is converted to QEvent::Type, so a receiver tells these events apart from others by
    // QEvent::type(); the instance value is stored unchanged and handed back by instanceData().
    GraphNotifyEvent(int type, LONG_PTR instanceData) : QEvent(QEvent::Type(type)), m_instance(instanceData) {}
    LONG_PTR instanceData() const { return m_instance; }

private:
    LONG_PTR m_instance;
};

// The graph derives from ten interfaces plus com::CUnknown, and each interface base is its own
// subobject at its own address. NonDelegatingQueryInterface must therefore return this cast to the
// exact interface requested, and any interface added to this list must be added there as well. A
// plain cast of this to IUnknown is ambiguous, because IUnknown is inherited once through every
// interface. The class is final, so no subclass can change that layout.
class CFilterGraph final : public IGraphBuilder,
                           public IMediaControl,
                           public IMediaEventEx,
                           public IMediaEventSink,
                           public IMediaSeeking,
                           public IMediaPosition,
                           public IMediaFilter,
                           public IBasicAudio,
                           public IVideoWindow,
                           public IBasicVideo2,
                           public com::CUnknown {
public:
    CFilterGraph();
    ~CFilterGraph() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // Takes the outer IUnknown for aggregation and reports its result through hr as well as
    // through the returned pointer, so callers check both.
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);

    // IFilterGraph
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters** e) override;
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;
    HRESULT Reconnect(IPin* pin) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT SetDefaultSyncSource() override;
    // IGraphBuilder
    HRESULT Connect(IPin* out, IPin* in) override;
    HRESULT Render(IPin* out) override;
    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
    HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override;
    // Abort and ShouldOperationContinue do no work and always return S_OK, so calling them can
    // never stop a build that is in progress.
    HRESULT Abort() override { return com::S_OK; }
    HRESULT ShouldOperationContinue() override { return com::S_OK; }

    // IMediaControl (Stop and Pause serve IMediaFilter too)
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;
    HRESULT StopWhenReady() override;
    // IMediaFilter
    HRESULT GetClassID(CLSID* clsid) override;
    // Run(), Run(start) and the two GetState methods are overloads of one name. The argument types
    // choose which interface's version runs: a LONG timeout with an OAFilterState selects
    // IMediaControl, and a DWORD timeout with a FILTER_STATE selects IMediaFilter.
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    // A null clock makes the graph run as fast as its filters can.
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    HRESULT GetSyncSource(IReferenceClock** clock) override;

    // IMediaEvent, IMediaEventEx
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override;
    HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) override;
    HRESULT CancelDefaultHandling(LONG code) override;
    HRESULT RestoreDefaultHandling(LONG code) override;
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
    HRESULT SetNotifyWindow(QObject* receiver, LONG eventType, LONG_PTR instanceData) override;
    HRESULT SetNotifyFlags(LONG noNotifyFlags) override;
    HRESULT GetNotifyFlags(LONG* noNotifyFlags) override;
    // IMediaEventSink
    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

    // IMediaSeeking
    HRESULT GetCapabilities(DWORD* caps) override;
    HRESULT CheckCapabilities(DWORD* caps) override;
    HRESULT IsFormatSupported(const GUID* format) override;
    HRESULT QueryPreferredFormat(GUID* format) override;
    HRESULT GetTimeFormat(GUID* format) override;
    HRESULT IsUsingTimeFormat(const GUID* format) override;
    HRESULT SetTimeFormat(const GUID* format) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                              const GUID* sourceFormat) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

    // IMediaPosition
    HRESULT get_Duration(REFTIME* length) override;
    HRESULT put_CurrentPosition(REFTIME time) override;
    HRESULT get_CurrentPosition(REFTIME* time) override;
    HRESULT get_StopTime(REFTIME* time) override;
    HRESULT put_StopTime(REFTIME time) override;
    HRESULT get_PrerollTime(REFTIME* time) override;
    HRESULT put_PrerollTime(REFTIME time) override;
    HRESULT put_Rate(double rate) override;
    HRESULT get_Rate(double* rate) override;
    HRESULT CanSeekForward(LONG* can) override;
    HRESULT CanSeekBackward(LONG* can) override;

    // IBasicAudio (forwarded to the audio renderers)
    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;
    HRESULT put_Balance(LONG balance) override;
    HRESULT get_Balance(LONG* balance) override;

    // IVideoWindow and IBasicVideo2 (forwarded to the first video renderer; E_NOINTERFACE without one)
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT get_WindowStyle(LONG* style) override;
    HRESULT put_AutoShow(LONG autoShow) override;
    HRESULT get_AutoShow(LONG* autoShow) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT get_Visible(LONG* visible) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND* owner) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT get_MessageDrain(OAHWND* drain) override;
    HRESULT put_BorderColor(LONG color) override;
    HRESULT get_BorderColor(LONG* color) override;
    HRESULT SetWindowForeground(LONG focus) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam) override;
    HRESULT get_AvgTimePerFrame(REFTIME* time) override;
    HRESULT GetVideoSize(LONG* width, LONG* height) override;
    HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetDefaultSourcePosition() override;
    HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetDefaultDestinationPosition() override;
    HRESULT GetCurrentImage(LONG* bufferSize, LONG* dib) override;
    HRESULT GetPreferredAspectRatio(LONG* x, LONG* y) override;

private:
    // The std::u16string owns its characters, so the name stays valid after the caller's LPCWSTR
    // passed to AddFilter is gone.
    struct Entry {
        com::ComPtr<IBaseFilter> filter;
        std::u16string name;
    };
    // Holds the three values of one queued event, in the same shape that GetEvent and Notify use.
    struct Event {
        LONG code;
        LONG_PTR param1, param2;
    };

    // Returns owning ComPtrs, so each filter in the list stays alive for as long as the caller
    // holds the vector.
    std::vector<com::ComPtr<IBaseFilter>> filtersDownstreamFirst();
    std::vector<com::ComPtr<IMediaSeeking>> seekers();
    // firstWith and allWith are member templates over an interface type I, so their definitions
    // must be visible wherever they are instantiated.
    template <class I>
    com::ComPtr<I> firstWith();
    template <class I>
    std::vector<com::ComPtr<I>> allWith();
    bool inGraph(IPin* pin);
    HRESULT disconnectFilter(IBaseFilter* filter);
    HRESULT pauseLocked();
    HRESULT runLocked();
    HRESULT stopLocked();
    REFERENCE_TIME streamTimeLocked();
    void queueEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
    int rendererCount();
    void resetCompletion();

    // A recursive mutex lets a thread that already holds m_lock lock it again. A method holding it
    // can therefore call another graph method that also takes it without deadlocking.
    std::recursive_mutex m_lock; // graph changes and state changes
    std::vector<Entry> m_filters;
    FILTER_STATE m_state = State_Stopped;
    // A null m_clock is ambiguous on its own. m_clockChosen tells "the owner chose no clock"
    // (true) apart from "no choice made yet" (false).
    com::ComPtr<IReferenceClock> m_clock;
    bool m_clockChosen = false; // SetSyncSource was called (possibly with none)
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_pausedStreamTime = 0;
    REFERENCE_TIME m_startPosition = 0;
    REFERENCE_TIME m_stopPosition = -1;
    double m_rate = 1.0;
    // Both start at 0, which is full volume and centre balance on the scales IBasicAudio
    // describes.
    LONG m_volume = 0;
    LONG m_balance = 0;

    // Events use a plain std::mutex separate from m_lock, because std::condition_variable waits
    // only on std::unique_lock<std::mutex>. Keeping it separate also means a wait for events need
    // not hold up graph changes.
    std::mutex m_eventLock;
    std::condition_variable m_eventArrived;
    std::deque<Event> m_events;
    // A QPointer becomes null when its QObject is destroyed, so a deleted receiver reads as none
    // instead of a dangling pointer.
    QPointer<QObject> m_notifyReceiver;
    LONG m_notifyType = 0;
    LONG_PTR m_notifyInstance = 0;
    LONG m_noNotify = 0;
    bool m_defaultCompletion = true;
    // A std::set, so a value inserted twice is kept once, and size() counts distinct entries only.
    std::set<LONG_PTR> m_completed;
    bool m_completeSent = false;
    // Atomic, so it can be read and written without holding m_lock or m_eventLock.
    std::atomic<int> m_expectedRenderers{0};
    LONG m_completionCode = 0;
};

// Creates the filter graph (same as CoCreateInstance of CLSID_FilterGraph).
HRESULT CreateFilterGraph(IGraphBuilder** graph);

} // namespace media
