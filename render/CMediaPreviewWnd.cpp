/*
 * A preview window that plays a media file through one filter graph and a presentation through a
 * second, separate graph; each graph posts its events to this widget as a custom event type that
 * event() dispatches. OpenFile builds the file graph, attaches its video window, applies the
 * stored volume, pauses and seeks to the start so the first frame shows. The transport methods
 * (Run, Pause, Stop, seeking, state, duration) act on that graph and report a missing graph or
 * interface as an HRESULT. OpenPresentation builds the presentation graph with its source and
 * renderer and runs it; any failure closes it and emits PresentationCannotShow.
 */
#include "CMediaPreviewWnd.h"

#include "Activation.h"
#include "VideoFit.h"

#if SUITE_HAVE_GLENVAR
#include "IGlenvar.h"
#endif

#include <QDrag>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcMediaPreview, "suite.preview.media")

using namespace media;
using com::ComPtr;
using com::E_ABORT;
using com::E_FAIL;
using com::E_NOINTERFACE;
using com::E_POINTER;
using com::S_FALSE;
using com::S_OK;

namespace {
constexpr com::CLSID kPptxSourceClsid = com::guid("B8386ADB-9F63-4670-B4E5-D0A38819E062");

// Returns a null pointer when the source is null or does not offer T, so callers test the result
// instead of an HRESULT.
template <typename T>
ComPtr<T> Query(com::IUnknown* from)
{
    ComPtr<T> p;
    if (from)
        from->QueryInterface(T::iid, p.putVoid());
    return p;
}
} // namespace

// paintEvent fills the whole rectangle, so Qt need not clear the background first.
CMediaPreviewWnd::CMediaPreviewWnd(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

CMediaPreviewWnd::~CMediaPreviewWnd()
{
    // The file graph is detached and stopped before both graphs are released.
    CloseGraph();
    m_graph.reset();
    m_sampleGrabber.reset();
    ClosePresentation();
}

// ---- media file ----

HRESULT CMediaPreviewWnd::OpenFile(const std::string& path)
{
    // The path is cleared first so a failed open leaves no stale path; an existing graph must stop
    // before it is torn down, and a failed stop returns with that graph still in place.
    m_filePath.clear();
    if (m_graph) {
        auto control = Query<IMediaControl>(m_graph.get());
        if (!control)
            return E_NOINTERFACE;
        const HRESULT h = control->Stop();
        if (com::FAILED(h))
            return h;
        CloseGraph();
    }
    // An empty path only closes the current file and succeeds.
    if (path.empty())
        return S_OK;
    m_filePath = path;
    HRESULT h;
    // CloseGraph releases both the grabber and the graph, so after a previous file both are
    // created anew.
    if (!m_sampleGrabber && com::FAILED(h = com::CreateInstance(CLSID_SampleGrabber, m_sampleGrabber)))
        return h;
    if (!m_graph && com::FAILED(h = com::CreateInstance(CLSID_FilterGraph, m_graph)))
        return h;
    auto control = Query<IMediaControl>(m_graph.get());
    auto events = Query<IMediaEventEx>(m_graph.get());
    if (!control || !events)
        return E_NOINTERFACE;
    // Events arrive at this widget as kGraphNotify and are handled by OnGraphNotify.
    events->SetNotifyWindow(this, kGraphNotify, 0);
    // The UTF-8 path becomes UTF-16 for RenderFile, which builds the whole chain from the file.
    const std::u16string file = com::toUtf16(path);
    if (com::FAILED(h = m_graph->RenderFile(reinterpret_cast<LPCWSTR>(file.c_str()), nullptr))) {
        qCWarning(lcMediaPreview) << "cannot render" << path.c_str() << Qt::hex << uint32_t(h);
        return h;
    }
    if (com::FAILED(h = SetupVideoWindow(true)))
        return h;
    // A file without sound has no audio renderer to take the volume: that is no failure of the preview
    // (its first frame must show all the same).
    h = SetVolume(m_volume);
    if (com::FAILED(h) && h != E_NOINTERFACE && h != com::E_NOTIMPL)
        return h;
    // Paused and then sought to fraction 0, the window holds the picture at the start without
    // playing.
    if (com::FAILED(h = control->Pause()))
        return h;
    return SeekToFraction(0.0);
}

void CMediaPreviewWnd::CloseGraph()
{
    // The grabber is released even with no graph; with a graph, the video window is detached and
    // event notification turned off before the stop, so nothing is posted for a graph about to go.
    m_sampleGrabber.reset();
    if (!m_graph)
        return;
    SetupVideoWindow(false);
    if (auto events = Query<IMediaEventEx>(m_graph.get()))
        events->SetNotifyWindow(nullptr, 0, 0);
    if (auto control = Query<IMediaControl>(m_graph.get()))
        control->Stop();
    m_graph.reset();
}

HRESULT CMediaPreviewWnd::Run()
{
    if (!m_graph)
        return E_POINTER;
    auto control = Query<IMediaControl>(m_graph.get());
    return control ? control->Run() : E_NOINTERFACE;
}

HRESULT CMediaPreviewWnd::Pause()
{
    if (!m_graph)
        return E_NOINTERFACE;
    auto control = Query<IMediaControl>(m_graph.get());
    return control ? control->Pause() : E_NOINTERFACE;
}

HRESULT CMediaPreviewWnd::Stop()
{
    if (!m_graph)
        return S_FALSE;
    auto control = Query<IMediaControl>(m_graph.get());
    return control ? control->Stop() : E_NOINTERFACE;
}

HRESULT CMediaPreviewWnd::GetState(OAFilterState* state)
{
    if (!state)
        return E_POINTER;
    *state = 0;
    if (!m_graph)
        return S_FALSE;
    auto control = Query<IMediaControl>(m_graph.get());
    if (!control)
        return E_NOINTERFACE;
    // GetState waits up to kStateWait_ms; a state change still in progress is reported as E_ABORT
    // instead of a success code, so callers treat it as no definite state.
    const HRESULT h = control->GetState(kStateWait_ms, state);
    return h == VFW_S_STATE_INTERMEDIATE ? E_ABORT : h;
}

HRESULT CMediaPreviewWnd::GetDuration(LONGLONG* duration)
{
    if (!duration)
        return E_POINTER;
    *duration = 0;
    if (!m_graph)
        return S_FALSE;
    auto seeking = Query<IMediaSeeking>(m_graph.get());
    return seeking ? seeking->GetDuration(duration) : E_NOINTERFACE;
}

HRESULT CMediaPreviewWnd::GetCurrentPosition(LONGLONG* position)
{
    if (!position)
        return E_POINTER;
    *position = 0;
    if (!m_graph)
        return S_FALSE;
    auto seeking = Query<IMediaSeeking>(m_graph.get());
    return seeking ? seeking->GetCurrentPosition(position) : E_NOINTERFACE;
}

HRESULT CMediaPreviewWnd::SeekToFraction(double fraction)
{
    if (!m_graph)
        return E_NOINTERFACE;
    auto control = Query<IMediaControl>(m_graph.get());
    auto seeking = Query<IMediaSeeking>(m_graph.get());
    if (!control || !seeking)
        return E_NOINTERFACE;
    OAFilterState state = 0;
    HRESULT h = GetState(&state);
    if (com::FAILED(h))
        return h;
    // Seeking happens in the paused state; a graph already paused is left alone.
    if (state != State_Paused && com::FAILED(h = control->Pause()))
        return h;
    LONGLONG earliest = 0, latest = 0;
    if (com::FAILED(h = seeking->GetAvailable(&earliest, &latest)))
        return h;
    // The target is a fraction of the latest available position; e.g. 0.5 with latest 100000000
    // seeks to 50000000. The stop position is left unchanged.
    LONGLONG current = LONGLONG(double(latest) * fraction);
    return seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT CMediaPreviewWnd::SeekTo(double fraction, LONGLONG duration)
{
    if (!m_graph)
        return E_NOINTERFACE;
    auto seeking = Query<IMediaSeeking>(m_graph.get());
    if (!seeking)
        return E_NOINTERFACE;
    Pause();
    // The caller supplies the duration; e.g. 0.25 of 40000000 gives 10000000.
    LONGLONG current = LONGLONG(double(duration) * fraction);
    return seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT CMediaPreviewWnd::SetVolume(LONG volume)
{
    // The volume is stored before the graph check, so a volume set with no file open is applied by
    // the next OpenFile.
    m_volume = volume;
    if (!m_graph)
        return S_FALSE;
    auto audio = Query<IBasicAudio>(m_graph.get());
    return audio ? audio->put_Volume(volume) : E_NOINTERFACE;
}

HRESULT CMediaPreviewWnd::SetupVideoWindow(bool attach)
{
    if (!m_graph)
        return E_POINTER;
    auto window = Query<IVideoWindow>(m_graph.get());
    auto video = Query<IBasicVideo2>(m_graph.get());
    if (!window || !video)
        return E_NOINTERFACE;
    HRESULT h;
    // Detaching hides the window and clears its drain and owner; only the result of clearing the
    // owner is returned.
    if (!attach) {
        window->put_AutoShow(OAFALSE);
        window->put_Visible(OAFALSE);
        window->put_MessageDrain(nullptr);
        return window->put_Owner(nullptr);
    }
    // The first failing step ends the chain and its code is returned; the window is made visible
    // only if this widget is.
    if (com::FAILED(h = window->put_AutoShow(OAFALSE)) || com::FAILED(h = window->put_Owner(this)) ||
        com::FAILED(h = window->put_MessageDrain(this)) ||
        com::FAILED(h = window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS)) ||
        com::FAILED(h = window->SetWindowPosition(0, 0, width(), height())) ||
        com::FAILED(h = window->put_Visible(isVisible() ? OATRUE : OAFALSE)))
        return h;
    // FitVideo then sizes the picture inside the window, letterboxed when m_bKeepAspect is
    // non-zero.
    FitVideo();
    if (com::FAILED(h = window->put_BorderColor(0)))
        return h;
    return window->SetWindowForeground(OATRUE);
}

void CMediaPreviewWnd::FitVideo() { previewvideo::FitVideo(m_graph.get(), m_bKeepAspect != 0); }

void CMediaPreviewWnd::OnGraphNotify()
{
    auto events = Query<IMediaEventEx>(m_graph.get());
    if (!events)
        return;
    LONG code;
    LONG_PTR p1, p2;
    // Drains every queued event with a zero timeout; each event's parameters are freed before it
    // is acted on.
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        events->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE)
            OnPlaybackComplete();
        else if (code == EC_REPAINT)
            update();
        if (!m_graph) // the owner closed the preview on the event
            return;
    }
}

void CMediaPreviewWnd::OnPlaybackComplete()
{
    // Zero means no completion command.
    if (m_nCompletionCommand)
        emit Command(m_nCompletionCommand);
}

void CMediaPreviewWnd::RouteCommand(int command)
{
    // Only the one configured command is re-emitted; zero forwards nothing.
    if (m_nForwardCommand && command == m_nForwardCommand)
        emit Command(command);
}

// ---- presentation ----

HRESULT CMediaPreviewWnd::AddFilterByClsid(const com::CLSID& clsid, const char16_t* name, ComPtr<IBaseFilter>& place)
{
    ComPtr<IBaseFilter> filter;
    HRESULT h = com::CreateInstance(clsid, filter);
    if (com::FAILED(h))
        return h;
    place = filter;
    if (!m_presentationGraph)
        return E_POINTER;
    return m_presentationGraph->AddFilter(place.get(), reinterpret_cast<LPCWSTR>(name));
}

HRESULT CMediaPreviewWnd::OpenPresentation(const std::string& path, int width, int height)
{
    ClosePresentation();
    // Every failure path goes through fail: it logs, closes whatever part of the presentation was
    // built, emits the reason with the code as eight hex digits and returns the code.
    const auto fail = [this, &path](HRESULT h) {
        qCWarning(lcMediaPreview) << "cannot show the presentation" << path.c_str() << Qt::hex << uint32_t(h);
        ClosePresentation();
        emit PresentationCannotShow(
            QStringLiteral("it could not be opened (0x%1)").arg(uint32_t(h), 8, 16, QChar('0')));
        return h;
    };
    HRESULT h = com::CreateInstance(CLSID_FilterGraph, m_presentationGraph);
    if (com::FAILED(h))
        return fail(h);
    // The graph's events come to this window until the presentation is closed.
    if (auto events = Query<IMediaEventEx>(m_presentationGraph.get()))
        events->SetNotifyWindow(this, kPresentationNotify, 0);
    if (com::FAILED(h = AddFilterByClsid(kPptxSourceClsid, u"Pptx Source", m_presentationSource)))
        return fail(h);
#if SUITE_HAVE_GLENVAR
    ComPtr<IGlenvar> settings;
    if (com::FAILED(h = m_presentationSource->QueryInterface(IGlenvar::iid, settings.putVoid())))
        return fail(h);
    const std::u16string file = com::toUtf16(path);
    // The source is configured before anything is rendered: size, no info overlay, the file and 30
    // frames per second.
    if (com::FAILED(h = settings->SetWidth(width)) || com::FAILED(h = settings->SetHeight(height)) ||
        com::FAILED(h = settings->SetInfoOverlay(0)) ||
        com::FAILED(h = settings->SetFileName(reinterpret_cast<const com::WCHAR*>(file.c_str()))) ||
        com::FAILED(h = settings->SetFrameRate(30)))
        return fail(h);
#else
    (void)width;
    (void)height;
    // Without the settings interface compiled in, every presentation fails with E_NOINTERFACE
    // after the graph was created.
    return fail(E_NOINTERFACE);
#endif
    if (com::FAILED(h = AddFilterByClsid(CLSID_VideoMixingRenderer, u"Video Renderer", m_presentationRenderer)))
        return fail(h);
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> first;
    if (com::FAILED(h = m_presentationSource->EnumPins(pins.put())))
        return fail(h);
    // Only the source's first pin is rendered; a source with no pins fails with E_FAIL.
    if (pins->Next(1, first.put(), nullptr) != S_OK)
        return fail(E_FAIL);
    if (com::FAILED(h = m_presentationGraph->Render(first.get())))
        return fail(h);
    // The video goes to m_pVideoOwner when set, else to this widget, sized to the owner's current
    // size.
    QWidget* owner = m_pVideoOwner ? m_pVideoOwner : this;
    auto window = Query<IVideoWindow>(m_presentationGraph.get());
    if (!window)
        return fail(E_NOINTERFACE);
    if (com::FAILED(h = window->put_Owner(owner)) ||
        com::FAILED(h = window->SetWindowPosition(0, 0, owner->width(), owner->height())) ||
        com::FAILED(h = window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS)) ||
        com::FAILED(h = window->put_MessageDrain(owner)))
        return fail(h);
    m_presentationControl = Query<IMediaControl>(m_presentationGraph.get());
    if (!m_presentationControl)
        return fail(E_NOINTERFACE);
    if (com::FAILED(h = m_presentationControl->Run()))
        return fail(h);
    return S_OK;
}

void CMediaPreviewWnd::ClosePresentation()
{
    // Notification is turned off first so no events arrive during the teardown; each step
    // tolerates a partly built graph because every interface may be null.
    if (auto events = Query<IMediaEventEx>(m_presentationGraph.get()))
        events->SetNotifyWindow(nullptr, 0, 0);
    if (m_presentationControl)
        m_presentationControl->Stop();
    if (auto window = Query<IVideoWindow>(m_presentationGraph.get())) {
        window->put_Visible(OAFALSE);
        window->put_MessageDrain(nullptr);
        window->put_Owner(nullptr);
    }
    m_presentationRenderer.reset();
    m_presentationSource.reset();
    m_presentationControl.reset();
    m_presentationGraph.reset();
}

// ---- window ----

void CMediaPreviewWnd::OnPresentationNotify()
{
    auto events = Query<IMediaEventEx>(m_presentationGraph.get());
    if (!events)
        return;
    LONG code;
    LONG_PTR p1, p2;
    bool failed = false;
    // All queued events are drained; any EC_ERRORABORT among them marks the presentation as
    // failed.
    while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
        events->FreeEventParams(code, p1, p2);
        failed = failed || code == EC_ERRORABORT;
    }
    if (!failed)
        return;
    // Nothing of the package is shown: its video window goes, so the owner's words are not covered.
    if (auto window = Query<IVideoWindow>(m_presentationGraph.get()))
        window->put_Visible(OAFALSE);
    QString why = QStringLiteral("it cannot be read");
#if SUITE_HAVE_GLENVAR
    if (auto state = Query<IPackageState>(m_presentationSource.get())) {
        com::WCHAR reason[512] = {};
        // The source's reason replaces the generic one only when GetPackageState returns E_FAIL.
        if (state->GetPackageState(reason, 512) == E_FAIL)
            why = QString::fromUtf16(reason);
    }
#endif
    emit PresentationCannotShow(why);
}

bool CMediaPreviewWnd::event(QEvent* e)
{
    // The graphs post their notifications as these custom event types.
    if (e->type() == QEvent::Type(kGraphNotify)) {
        OnGraphNotify();
        return true;
    }
    if (e->type() == QEvent::Type(kPresentationNotify)) {
        OnPresentationNotify();
        return true;
    }
    return QWidget::event(e);
}

void CMediaPreviewWnd::paintEvent(QPaintEvent*)
{
    // The video window paints what it covers; the window is black around it and without a file.
    QPainter(this).fillRect(rect(), Qt::black);
}

void CMediaPreviewWnd::resizeEvent(QResizeEvent*)
{
    // Only a file graph with a video window follows the size; the presentation window keeps the
    // size it had when opened.
    if (auto window = Query<IVideoWindow>(m_graph.get())) {
        window->SetWindowPosition(0, 0, width(), height());
        FitVideo();
    }
}

void CMediaPreviewWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragEnabled && !m_dragFormat.isEmpty() && (e->buttons() & Qt::LeftButton)) {
        // The drag payload is six bytes: m_dragValue in four little-endian bytes, then 0x0A and a
        // zero byte; e.g. 258 gives 02 01 00 00 0A 00.
        QByteArray data(6, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = char((m_dragValue >> (8 * i)) & 0xFF);
        data[4] = 0x0A;
        auto* mime = new QMimeData;
        mime->setData(m_dragFormat, data);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    }
    // The base handler still receives the move, also after a drag has run.
    QWidget::mouseMoveEvent(e);
}
