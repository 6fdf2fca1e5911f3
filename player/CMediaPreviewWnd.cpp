/*
 * Drives up to two filter graphs behind one child widget: m_graph carries a media file or a
 * network stream, and m_presentationGraph carries a presentation. Both put their video window into
 * this widget. Notifications from the graphs and from the network source arrive as posted Qt
 * events of two private types, and event() routes them to OnGraphEvent and OnMediaSourceEvent on
 * the widget's thread. A network stream is connected first, and its pins are rendered only once
 * the source reports it flowing. When reconnection is on, a lost stream arms a timer that tears
 * everything down and opens the same address and port again. Opening failures are logged once and
 * latched in m_cannotShow, which CannotShow reports to the zone.
 */
#include "CMediaPreviewWnd.h"

#include "Activation.h"
#include "PresentationSource.h"
#include "TextRules.h"
#include "VideoRenderer.h"

#if SORVIK_HAVE_GLENVAR
#include "IGlenvar.h"
#endif

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimerEvent>

#include <cstdio>

Q_LOGGING_CATEGORY(lcMediaWnd, "sorvik.media", QtInfoMsg)

using namespace media;
using com::ComPtr;
using com::E_FAIL;
using com::E_NOINTERFACE;
using com::E_POINTER;
using com::S_FALSE;
using com::S_OK;

namespace sorvik {

namespace {

// Event types of this window's own: the graph posts kGraphNotify through SetNotifyWindow, and
// MediaSourceCallback posts kSourceNotify, so both are handled in event() on the widget's thread.
constexpr QEvent::Type kGraphNotify = QEvent::Type(QEvent::User + 0x401);
constexpr QEvent::Type kSourceNotify = QEvent::Type(QEvent::User + 0x8001);

// Carries one network-source event code to the window; once posted, Qt owns the event and deletes
// it after delivery.
class MediaSourceEvent : public QEvent {
public:
    explicit MediaSourceEvent(int32_t code) : QEvent(kSourceNotify), m_code(code) {}
    int32_t code() const { return m_code; }

private:
    int32_t m_code;
};

std::u16string Wide(const std::string& text) { return com::toUtf16(text); }

// Why a media file could not be played, as the file source and the graph tell it.
const char* WhyNotPlayed(HRESULT h)
{
    // Turns the HRESULT that RenderFile returned into the reason clause of the warning line; any
    // code not listed here gets the last, general reason.
    if (h == VFW_E_UNKNOWN_FILE_TYPE)
        return "it is missing or not a media file";
    if (h == com::hr(0x8004022F)) // VFW_E_INVALID_FILE_FORMAT
        return "its streams cannot be read";
    if (h == VFW_E_UNSUPPORTED_STREAM)
        return "it has no stream that can be played";
    if (h == VFW_E_CANNOT_RENDER)
        return "none of its streams can be shown";
    return "it cannot be opened";
}

} // namespace

// Posting rather than calling directly means the window's members are touched only on the widget's
// thread, whatever thread the source notifies from.
void MediaSourceCallback::Notify(int32_t event) { QCoreApplication::postEvent(m_window, new MediaSourceEvent(event)); }

CMediaPreviewWnd::CMediaPreviewWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The network source is registered once per process, by the first window made; the
    // function-local static runs its initializer one time however many windows exist.
    static const bool registered = [] {
        RegisterNetworkSource();
        return true;
    }();
    (void)registered;
}

CMediaPreviewWnd::~CMediaPreviewWnd()
{
    // The file or stream graph is closed (its video window detached and the graph stopped) before
    // the network source is disconnected; the presentation is stopped before its interfaces are
    // released, its graph last.
    CloseGraph();
    ReleaseNetworkSource();
    m_graph.reset();
    if (m_presentationControl)
        m_presentationControl->Stop();
    m_presentationEvents.reset();
    m_presentationControl.reset();
    m_presentationRenderer.reset();
    m_presentationSource.reset();
    m_presentationGraph.reset();
}

bool CMediaPreviewWnd::ParseAddress(const std::string& text, uint32_t* address)
{
    unsigned long a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%lu.%lu.%lu.%lu", &a, &b, &c, &d) != 4)
        return false;
    if (a > 255 || b > 255 || c > 255 || d > 255)
        return false;
    if (address)
        *address = uint32_t(a << 24 | b << 16 | c << 8 | d);
    return true;
}

// A previous graph is stopped and closed first; if Stop fails, the call returns with the old graph
// left in place. An empty path only closes the graph and clears m_filePath. The new graph is built
// by RenderFile but not run; the zone calls Run.
HRESULT CMediaPreviewWnd::OpenFile(const std::string& path)
{
    m_filePath.clear();
    if (m_graph) {
        ComPtr<IMediaControl> control;
        if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
            return E_NOINTERFACE;
        HRESULT h = control->Stop();
        if (com::FAILED(h))
            return h;
        // CloseGraph resets m_graph, so each file gets a freshly created graph below.
        CloseGraph();
    }
    if (path.empty())
        return S_OK;
    m_filePath = path;
    if (!m_graph) {
        HRESULT h = com::CreateInstance(CLSID_FilterGraph, m_graph);
        if (com::FAILED(h))
            return h;
    }
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())) ||
        com::FAILED(m_graph->QueryInterface(IMediaEventEx::iid, events.putVoid())))
        return E_NOINTERFACE;
    // The graph's events come back to this widget as kGraphNotify posted events.
    events->SetNotifyWindow(this, kGraphNotify, 0);
    const std::u16string file = Wide(path);
    HRESULT h = m_graph->RenderFile(reinterpret_cast<LPCWSTR>(file.c_str()), nullptr);
    if (com::FAILED(h)) {
        // The path came in a record: printable, one line.
        qCWarning(lcMediaWnd).noquote().nospace()
            << "cannot play " << QString::fromStdString(PrintableText(path)) << ": " << WhyNotPlayed(h) << " (0x"
            << QString::number(uint32_t(h), 16) << "); the zone keeps what it showed";
        // Latched for CannotShow; no later open in this window clears it.
        m_cannotShow = true;
        return h;
    }
    // The video is attached to this widget, and the volume is reapplied from m_volume, which
    // SetVolume stores even while no graph exists.
    h = SetupVideoWindow(m_graph.get(), true);
    SetVolume(m_volume);
    return h;
}

// Unlike OpenFile, an existing graph is stopped but kept, and the network source is replaced. A
// text that is not an address returns S_OK with no connection. A failed Connect posts
// NETSOURCE_LOST, so the reconnect path runs just as it does for a lost stream.
HRESULT CMediaPreviewWnd::OpenNetworkSource(const std::string& addressText, int32_t port)
{
    if (m_graph) {
        ComPtr<IMediaControl> control;
        if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
            return E_NOINTERFACE;
        HRESULT h = control->Stop();
        if (com::FAILED(h))
            return h;
    }
    if (addressText.empty())
        return S_OK;
    m_addressText = addressText;
    if (!m_graph) {
        HRESULT h = com::CreateInstance(CLSID_FilterGraph, m_graph);
        if (com::FAILED(h))
            return h;
    }
    ReleaseNetworkSource();
    HRESULT h = com::CreateInstance(CLSID_NetworkSource, m_networkSource);
    if (com::FAILED(h))
        return h;
    ComPtr<INetworkSourceControl> net;
    if (com::FAILED(h = m_networkSource->QueryInterface(INetworkSourceControl::iid, net.putVoid())))
        return h;
    // The timeout comes from streamTimeout_s, which the zone window must set before this call.
    if (com::FAILED(h = net->SetTimeout(streamTimeout_s)))
        return h;

    uint32_t address = 0;
    if (!ParseAddress(addressText, &address))
        return S_OK; // not an address: the window stays black
    // These are set only for a parsed address; OnReconnectTimer reconnects with them.
    m_networkAddress = addressText;
    m_networkPort = port;
    h = net->Connect(address, port);
    if (com::FAILED(h)) {
        QCoreApplication::postEvent(this, new MediaSourceEvent(NETSOURCE_LOST));
        return h;
    }
    // Each connection gets a new callback object; ReleaseNetworkSource trims the older ones,
    // keeping only the last entry.
    m_callbacks.push_back(std::make_unique<MediaSourceCallback>(this));
    if (com::FAILED(h = net->SetCallback(m_callbacks.back().get())))
        return h;
    // The pins appear once the stream is known; they are rendered then (OnMediaSourceEvent).
    m_networkRendered = false;
    return S_OK;
}

// Runs on NETSOURCE_FLOWING. It returns S_FALSE when there is no graph or no source, or when the
// pins were already rendered. Otherwise it stops the graph, adds the source, and renders up to two
// unconnected output pins. The graph runs again only if Run was called and not followed by Pause,
// since Run may have come before the pins existed.
HRESULT CMediaPreviewWnd::RenderNetworkSource()
{
    if (!m_graph || !m_networkSource || m_networkRendered)
        return S_FALSE;
    ComPtr<IMediaControl> control;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        return E_NOINTERFACE;
    control->Stop();
    const std::u16string name = u"MediaSource";
    m_graph->AddFilter(m_networkSource.get(), reinterpret_cast<LPCWSTR>(name.c_str()));
    for (int i = 0; i < 2; ++i) {
        ComPtr<IPin> pin;
        if (FindFreePin(m_networkSource.get(), PINDIR_OUTPUT, pin.put()) == S_OK)
            m_graph->Render(pin.get());
    }
    // Set even when no pin was found, so a second FLOWING event does not add the filter again.
    m_networkRendered = true;
    HRESULT h = SetupVideoWindow(m_graph.get(), true);
    SetVolume(m_volume);
    if (m_runRequested)
        control->Run();
    return h;
}

// The source is disconnected and its callback unset before the source is released.
void CMediaPreviewWnd::ReleaseNetworkSource()
{
    if (!m_networkSource)
        return;
    ComPtr<INetworkSourceControl> net;
    if (com::SUCCEEDED(m_networkSource->QueryInterface(INetworkSourceControl::iid, net.putVoid()))) {
        net->Disconnect();
        net->SetCallback(nullptr);
    }
    m_networkSource.reset();
    m_networkRendered = false;
    // Events already posted by the old callbacks may still arrive; they only find this window.
    if (m_callbacks.size() > 1)
        m_callbacks.erase(m_callbacks.begin(), m_callbacks.end() - 1);
}

// Builds a separate graph: the presentation source filter, a video mixing renderer, and the
// source's first pin rendered. Unlike the file graph, it is run at once. A previous presentation
// is first stopped, its video window detached, and all its interfaces released. Every failure
// after the graph exists goes through fail.
HRESULT CMediaPreviewWnd::OpenPresentation(std::string path)
{
    m_presentationPath = path;
    if (m_presentationGraph) {
        // A second presentation replaces the first.
        if (m_presentationControl)
            m_presentationControl->Stop();
        SetupVideoWindow(m_presentationGraph.get(), false);
        m_presentationEvents.reset();
        m_presentationControl.reset();
        m_presentationRenderer.reset();
        m_presentationSource.reset();
        m_presentationGraph.reset();
    }
    HRESULT h = com::CreateInstance(CLSID_FilterGraph, m_presentationGraph);
    if (com::FAILED(h))
        return h;
    // The control may be missing; the Stop and Run calls on it check for null.
    m_presentationGraph->QueryInterface(IMediaControl::iid, m_presentationControl.putVoid());
    if (com::SUCCEEDED(m_presentationGraph->QueryInterface(IMediaEventEx::iid, m_presentationEvents.putVoid())))
        m_presentationEvents->SetNotifyWindow(this, kGraphNotify, 0);

    // Writes the one warning line, latches m_cannotShow and hands the HRESULT back, so each step
    // can simply return fail(h).
    const auto fail = [this, &path](HRESULT h, const std::string& detail = {}) {
        qCWarning(lcMediaWnd).noquote().nospace()
            << "cannot open the presentation " << QString::fromStdString(PrintableText(path)) << " (0x"
            << QString::number(uint32_t(h), 16) << (detail.empty() ? "" : ": ") << QString::fromStdString(detail)
            << "); the zone keeps what it showed";
        m_cannotShow = true;
        return h;
    };
    // Only this step adds the activation error text to the log line.
    h = AddPresentationSource(m_presentationGraph.get(), path, 1024, 768, m_presentationSource);
    if (com::FAILED(h))
        return fail(h, com::lastActivationError());
    if (com::FAILED(h = com::CreateInstance(CLSID_VideoMixingRenderer, m_presentationRenderer)))
        return fail(h);
    const std::u16string rendererName = u"Video Renderer";
    if (com::FAILED(h = m_presentationGraph->AddFilter(m_presentationRenderer.get(),
                                                       reinterpret_cast<LPCWSTR>(rendererName.c_str()))))
        return fail(h);
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> first;
    if (com::FAILED(h = m_presentationSource->EnumPins(pins.put())))
        return fail(h);
    // The source's first enumerated pin is the one rendered; a source with no pins fails with
    // E_FAIL.
    if (pins->Next(1, first.put(), nullptr) != S_OK)
        return fail(E_FAIL);
    if (com::FAILED(h = m_presentationGraph->Render(first.get())))
        return fail(h);
    // A failed video-window setup is logged, but the presentation still runs, and that HRESULT is
    // what the call returns.
    HRESULT shown = SetupVideoWindow(m_presentationGraph.get(), true);
    if (com::FAILED(shown))
        qCWarning(lcMediaWnd) << "the presentation's video window could not be set up";
    if (m_presentationControl)
        m_presentationControl->Run();
    return shown;
}

// True after a logged open failure. With the package filter built in, it is also true when the
// presentation source reports E_FAIL as its package state.
bool CMediaPreviewWnd::CannotShow() const
{
    if (m_cannotShow)
        return true;
#if SORVIK_HAVE_GLENVAR
    // A package of which no slide can be read gives no frame; its filter has said why in the log.
    if (m_presentationSource) {
        ComPtr<IPackageState> state;
        if (com::SUCCEEDED(m_presentationSource->QueryInterface(IPackageState::iid, state.putVoid())))
            return state->GetPackageState(nullptr, 0) == E_FAIL;
    }
#endif
    return false;
}

// The volume is stored first, so OpenFile and RenderNetworkSource can apply it to a graph made
// later; without a graph the call returns S_FALSE. Only m_graph gets it.
HRESULT CMediaPreviewWnd::SetVolume(LONG volume)
{
    m_volume = volume;
    if (!m_graph)
        return S_FALSE;
    ComPtr<IBasicAudio> audio;
    if (com::FAILED(m_graph->QueryInterface(IBasicAudio::iid, audio.putVoid())))
        return E_NOINTERFACE;
    return audio->put_Volume(volume);
}

// m_runRequested records the request, so a network stream whose pins appear later is run then by
// RenderNetworkSource; Pause clears it.
HRESULT CMediaPreviewWnd::Run()
{
    if (!m_graph)
        return E_POINTER;
    ComPtr<IMediaControl> control;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        return E_NOINTERFACE;
    m_runRequested = true;
    return control->Run();
}

HRESULT CMediaPreviewWnd::Pause()
{
    if (!m_graph)
        return E_NOINTERFACE;
    ComPtr<IMediaControl> control;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        return E_NOINTERFACE;
    m_runRequested = false;
    return control->Pause();
}

// Without a graph the state is 0 and the result S_FALSE. With the INFINITE wait, the call returns
// only once the graph has finished any state change.
HRESULT CMediaPreviewWnd::GetState(OAFilterState* state)
{
    if (!state)
        return E_POINTER;
    *state = 0;
    if (!m_graph)
        return S_FALSE;
    ComPtr<IMediaControl> control;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        return E_NOINTERFACE;
    return control->GetState(LONG(INFINITE), state);
}

// Both outputs are zeroed first, so callers see 0 and 0 without a graph; positions are in media
// time, 100-nanosecond units.
HRESULT CMediaPreviewWnd::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    if (!current || !stop)
        return E_POINTER;
    *current = 0;
    *stop = 0;
    if (!m_graph)
        return S_FALSE;
    ComPtr<IMediaSeeking> seeking;
    if (com::FAILED(m_graph->QueryInterface(IMediaSeeking::iid, seeking.putVoid())))
        return E_NOINTERFACE;
    seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
    return seeking->GetPositions(current, stop);
}

// Seeks only the current position; the stop position is left as it is.
HRESULT CMediaPreviewWnd::SetPosition(LONGLONG position)
{
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IMediaControl> control;
    if (!m_graph || com::FAILED(m_graph->QueryInterface(IMediaSeeking::iid, seeking.putVoid())) ||
        com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        return E_NOINTERFACE;
    LONGLONG current = position;
    return seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

// The video window is detached from this widget before the graph is stopped and released.
// m_networkRendered is cleared, so a later graph gets the source's pins rendered again.
void CMediaPreviewWnd::CloseGraph()
{
    if (!m_graph)
        return;
    SetupVideoWindow(m_graph.get(), false);
    ComPtr<IMediaControl> control;
    if (com::SUCCEEDED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        control->Stop();
    m_graph.reset();
    m_networkRendered = false;
}

// AutoShow is turned off in both cases, so the graph never shows the window on its own. With show
// false, the window is hidden and its owner and message drain are cleared. With show true, it
// becomes a child covering the whole widget, visible only if the widget is, fitted to the aspect
// when keepAspect is set, with a black border.
HRESULT CMediaPreviewWnd::SetupVideoWindow(IGraphBuilder* graph, bool show)
{
    if (!graph)
        return E_POINTER;
    ComPtr<IVideoWindow> window;
    ComPtr<IBasicVideo2> video;
    if (com::FAILED(graph->QueryInterface(IVideoWindow::iid, window.putVoid())) ||
        com::FAILED(graph->QueryInterface(IBasicVideo2::iid, video.putVoid())))
        return E_NOINTERFACE;
    HRESULT h = window->put_AutoShow(OAFALSE);
    if (com::FAILED(h))
        return h;
    if (!show) {
        if (com::FAILED(h = window->put_Visible(OAFALSE)) || com::FAILED(h = window->put_MessageDrain(nullptr)))
            return h;
        return window->put_Owner(nullptr);
    }
    if (com::FAILED(h = window->put_Owner(this)) || com::FAILED(h = window->put_MessageDrain(this)) ||
        com::FAILED(h = window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS)) ||
        com::FAILED(h = window->SetWindowPosition(0, 0, width(), height())) ||
        com::FAILED(h = window->put_Visible(isHidden() ? OAFALSE : OATRUE)))
        return h;
    if (keepAspect)
        FitVideo(graph);
    if (com::FAILED(h = window->put_BorderColor(0)))
        return h;
    return window->SetWindowForeground(OATRUE);
}

// The destination rectangle becomes what KeepAspect computes from the source size and the current
// destination; if either query fails, the video is left as it is.
void CMediaPreviewWnd::FitVideo(IGraphBuilder* graph)
{
    ComPtr<IBasicVideo2> video;
    if (com::FAILED(graph->QueryInterface(IBasicVideo2::iid, video.putVoid())))
        return;
    LONG sl, st, sw = 0, sh = 0, dl = 0, dt = 0, dw = 0, dh = 0;
    if (com::FAILED(video->GetSourcePosition(&sl, &st, &sw, &sh)) ||
        com::FAILED(video->GetDestinationPosition(&dl, &dt, &dw, &dh)))
        return;
    const RECT fit = KeepAspect(sw, sh, RECT{dl, dt, dl + dw, dt + dh});
    video->SetDestinationPosition(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top);
}

// Returns the first pin with the given direction that ConnectedTo reports as unconnected, holding
// a reference the caller owns, or E_FAIL if there is none. attach takes over the enumerator's
// reference, so skipped pins are released at the end of each pass.
HRESULT CMediaPreviewWnd::FindFreePin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin)
{
    if (!filter || !pin)
        return E_POINTER;
    *pin = nullptr;
    ComPtr<IEnumPins> pins;
    HRESULT h = filter->EnumPins(pins.put());
    if (com::FAILED(h))
        return h;
    IPin* p = nullptr;
    while (pins->Next(1, &p, nullptr) == S_OK) {
        auto candidate = ComPtr<IPin>::attach(p);
        PIN_DIRECTION d;
        if (com::FAILED(candidate->QueryDirection(&d)) || d != direction)
            continue;
        ComPtr<IPin> other;
        if (com::FAILED(candidate->ConnectedTo(other.put()))) {
            *pin = candidate.detach();
            return S_OK;
        }
    }
    return E_FAIL;
}

// Drains every queued event without waiting (timeout 0), freeing each one's parameters; only
// EC_REPAINT acts here.
void CMediaPreviewWnd::OnGraphEvent()
{
    if (!m_graph)
        return;
    ComPtr<IMediaEventEx> events;
    if (com::FAILED(m_graph->QueryInterface(IMediaEventEx::iid, events.putVoid())))
        return;
    LONG code;
    LONG_PTR p1, p2;
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        events->FreeEventParams(code, p1, p2);
        if (code == EC_REPAINT)
            update();
        // EC_COMPLETE: the zone window finds the end of a clip by polling the position.
    }
}

// FLOWING cancels a pending reconnect and renders the pins. LOST restarts the timer with at least
// one second: reconnectInterval_s 0 gives 1000 ms, and 5 gives 5000 ms. Other codes, and LOST with
// reconnection off, are ignored.
void CMediaPreviewWnd::OnMediaSourceEvent(int32_t event)
{
    if (event == NETSOURCE_FLOWING) {
        if (m_reconnectTimer) {
            killTimer(m_reconnectTimer);
            m_reconnectTimer = 0;
        }
        RenderNetworkSource();
    } else if (event == NETSOURCE_LOST && reconnectEnabled) {
        if (m_reconnectTimer)
            killTimer(m_reconnectTimer);
        m_reconnectTimerInterval_ms = std::max(1, reconnectInterval_s) * 1000;
        m_reconnectTimer = startTimer(m_reconnectTimerInterval_ms);
    }
}

// Works as a one-shot: the timer is killed, the graph and source are torn down, and the saved
// address and port are opened and run again. A failed Connect posts LOST, which arms the timer
// once more.
void CMediaPreviewWnd::OnReconnectTimer()
{
    if (m_reconnectTimer) {
        killTimer(m_reconnectTimer);
        m_reconnectTimer = 0;
    }
    CloseGraph();
    ReleaseNetworkSource();
    OpenNetworkSource(m_networkAddress, m_networkPort);
    Run();
}

// The two private event types are consumed here; everything else goes to QWidget.
bool CMediaPreviewWnd::event(QEvent* e)
{
    if (e->type() == kGraphNotify) {
        OnGraphEvent();
        return true;
    }
    if (e->type() == kSourceNotify) {
        OnMediaSourceEvent(static_cast<MediaSourceEvent*>(e)->code());
        return true;
    }
    return QWidget::event(e);
}

void CMediaPreviewWnd::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_reconnectTimer)
        OnReconnectTimer();
}

void CMediaPreviewWnd::paintEvent(QPaintEvent*)
{
    // The video window covers what it shows; the rest of the window is black.
    QPainter(this).fillRect(rect(), Qt::black);
}

// Keeps each open graph's video window the size of the widget. The destination is reset to its
// default before refitting, so the aspect fit starts from the new size.
void CMediaPreviewWnd::resizeEvent(QResizeEvent*)
{
    for (IGraphBuilder* graph : {m_graph.get(), m_presentationGraph.get()}) {
        if (!graph)
            continue;
        ComPtr<IVideoWindow> window;
        ComPtr<IBasicVideo2> video;
        if (com::FAILED(graph->QueryInterface(IVideoWindow::iid, window.putVoid())) ||
            com::FAILED(graph->QueryInterface(IBasicVideo2::iid, video.putVoid())))
            continue;
        window->SetWindowPosition(0, 0, width(), height());
        video->SetDefaultDestinationPosition();
        if (keepAspect)
            FitVideo(graph);
    }
}

} // namespace sorvik
