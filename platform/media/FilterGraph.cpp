/*
 * Implements the filter graph manager. It keeps the filters added to it under unique names,
 * connects their pins and builds render chains, and moves all filters through stop, pause and run,
 * renderers first, against one reference clock. Building, state changes and seeking take m_lock,
 * which nested calls on the same thread take again. The event queue, completion bookkeeping and
 * notify receiver sit under m_eventLock, so filters can post events from their own threads without
 * the graph lock. Renderers' EC_COMPLETE events are merged into one graph completion, and seeking,
 * audio and video calls fan out to the filters that expose the matching interface.
 */
#include "FilterGraph.h"

#include "Activation.h"
#include "ComponentRegistry.h"
#include "SystemClock.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <new>

namespace media {

using namespace com;

namespace {

// Enumerates a snapshot of the graph's filters taken when it is created. The ComPtr vector keeps
// each filter alive for the enumerator's lifetime, so later AddFilter or RemoveFilter calls do not
// change what it returns.
class CEnumFilters final : public IEnumFilters, public CUnknown {
public:
    CEnumFilters(std::vector<ComPtr<IBaseFilter>> filters, size_t pos) : m_filters(std::move(filters)), m_pos(pos) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv && (riid == IID_IUnknown || riid == IEnumFilters::iid))
            return GetInterface(static_cast<IEnumFilters*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) override
    {
        if (!filters)
            return E_POINTER;
        // A caller that asks for more than one filter must be able to learn how many it got.
        if (count > 1 && !fetched)
            return E_INVALIDARG;
        ULONG n = 0;
        while (n < count && m_pos < m_filters.size()) {
            // Each returned pointer carries its own reference, which the caller releases. Example:
            // 3 filters, position 2, count 2 gives one filter, fetched = 1 and S_FALSE.
            filters[n] = m_filters[m_pos++].get();
            filters[n]->AddRef();
            ++n;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // Clamped so the position never passes the end. The result is S_FALSE once the position
        // reaches the end, including a skip that lands exactly on it.
        m_pos = std::min(m_filters.size(), m_pos + count);
        return m_pos < m_filters.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFilters** clone) override
    {
        if (!clone)
            return E_POINTER;
        // The clone gets its own copy of the snapshot and starts at the same position. It begins
        // with a reference count of zero, so one NonDelegatingAddRef gives the caller its
        // reference.
        auto* c = new (std::nothrow) CEnumFilters(m_filters, m_pos);
        if (!c)
            return E_OUTOFMEMORY;
        c->NonDelegatingAddRef();
        *clone = c;
        return S_OK;
    }

private:
    std::vector<ComPtr<IBaseFilter>> m_filters;
    size_t m_pos;
};

// Returns every pin of the filter, or an empty list if EnumPins fails. Next hands out a referenced
// pin, and attach adopts that reference without adding another.
std::vector<ComPtr<IPin>> pinsOf(IBaseFilter* filter)
{
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> e;
    if (FAILED(filter->EnumPins(e.put())))
        return pins;
    IPin* p = nullptr;
    while (e->Next(1, &p, nullptr) == S_OK)
        pins.push_back(ComPtr<IPin>::attach(p));
    return pins;
}

PIN_DIRECTION directionOf(IPin* pin)
{
    // Defaults to input when QueryDirection fails, so a pin that cannot report its direction is
    // never treated as an output.
    PIN_DIRECTION d = PINDIR_INPUT;
    pin->QueryDirection(&d);
    return d;
}

ComPtr<IBaseFilter> filterOf(IPin* pin)
{
    // QueryPinInfo returns pFilter with a reference already taken, and attach takes that reference
    // over. A pin without a filter yields an empty pointer.
    PIN_INFO info;
    if (FAILED(pin->QueryPinInfo(&info)))
        return {};
    return ComPtr<IBaseFilter>::attach(info.pFilter);
}

// Only filters that expose IAMFilterMiscFlags and set the renderer bit count. A filter without
// that interface is never a renderer.
bool isRenderer(IBaseFilter* filter)
{
    ComPtr<IAMFilterMiscFlags> flags;
    if (FAILED(filter->QueryInterface(IAMFilterMiscFlags::iid, flags.putVoid())))
        return false;
    return (flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER) != 0;
}

// REFERENCE_TIME counts UNITS per second. With the usual 100 ns units, toUnits(1.5) gives
// 15,000,000. The conversion truncates toward zero.
REFERENCE_TIME toUnits(REFTIME seconds) { return REFERENCE_TIME(seconds * double(UNITS)); }
REFTIME toSeconds(REFERENCE_TIME t) { return double(t) / double(UNITS); }

} // namespace

CFilterGraph::CFilterGraph() = default;

CFilterGraph::~CFilterGraph()
{
    // Filters are stopped first so nothing streams while pins are torn down. All connections are
    // broken before any filter leaves the graph, so no Disconnect reaches a filter that has
    // already been detached.
    std::lock_guard lock(m_lock);
    stopLocked();
    for (auto& e : m_filters)
        disconnectFilter(e.filter.get());
    for (auto& e : m_filters)
        e.filter->JoinFilterGraph(nullptr, nullptr);
    m_filters.clear();
}

com::CUnknown* CFilterGraph::CreateInstance(com::IUnknown*, HRESULT* hr)
{
    *hr = S_OK;
    // The outer unknown is ignored.
    return new (std::nothrow) CFilterGraph;
}

HRESULT CreateFilterGraph(IGraphBuilder** graph)
{
    return CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                            reinterpret_cast<void**>(graph));
}

// IUnknown and IFilterGraph both resolve to the IGraphBuilder pointer, IMediaEvent to
// IMediaEventEx and IBasicVideo to IBasicVideo2, so each pair shares one vtable.
HRESULT CFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IGraphBuilder::iid || riid == IFilterGraph::iid)
        return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    if (riid == IMediaControl::iid)
        return GetInterface(static_cast<IMediaControl*>(this), ppv);
    if (riid == IMediaEventEx::iid || riid == IMediaEvent::iid)
        return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
    if (riid == IMediaEventSink::iid)
        return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
    if (riid == IMediaSeeking::iid)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    if (riid == IMediaPosition::iid)
        return GetInterface(static_cast<IMediaPosition*>(this), ppv);
    if (riid == IMediaFilter::iid)
        return GetInterface(static_cast<IMediaFilter*>(this), ppv);
    if (riid == IBasicAudio::iid)
        return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    if (riid == IVideoWindow::iid)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (riid == IBasicVideo::iid || riid == IBasicVideo2::iid)
        return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// ---- building ---------------------------------------------------------------------------

HRESULT CFilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name)
{
    if (!filter)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // Adding the same filter pointer twice is rejected before any name handling.
    for (auto& e : m_filters)
        if (e.filter.get() == filter)
            return VFW_E_DUPLICATE_NAME;
    // A null name becomes "Filter". An over-long name is cut short so that a five-character "
    // NNNN" suffix still fits under MAX_FILTER_NAME.
    std::u16string wanted = name ? std::u16string(name, wcslen16(name)) : std::u16string(u"Filter");
    if (wanted.size() >= MAX_FILTER_NAME)
        wanted.resize(MAX_FILTER_NAME - 6);
    std::u16string unique = wanted;
    HRESULT result = S_OK;
    // Digits are written from the right. Example: if "Video Renderer" is taken, n = 1 gives "
    // 0001", then " 0002", and so on until a free name is found. Any renaming makes the result
    // VFW_S_DUPLICATE_NAME.
    for (int n = 1;; ++n) {
        bool taken = std::any_of(m_filters.begin(), m_filters.end(), [&](auto& e) { return e.name == unique; });
        if (!taken)
            break;
        result = VFW_S_DUPLICATE_NAME;
        char16_t suffix[8];
        for (int i = 0, v = n; i < 4; ++i, v /= 10)
            suffix[4 - i] = char16_t(u'0' + v % 10);
        suffix[0] = u' ';
        unique = wanted + std::u16string(suffix, 5);
    }
    // The filter joins under its final name before it is stored. If joining fails, the filter is
    // not added.
    HRESULT h = filter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), unique.c_str());
    if (FAILED(h))
        return h;
    // A clock is handed to the new filter whenever the graph has one or a clock was chosen
    // explicitly, even a null one, so it matches the filters already present.
    if (m_clock || m_clockChosen)
        filter->SetSyncSource(m_clock.get());
    m_filters.push_back({ComPtr<IBaseFilter>(filter), unique});
    return result;
}

HRESULT CFilterGraph::disconnectFilter(IBaseFilter* filter)
{
    // Both ends of each connection are disconnected, the peer first. Unconnected pins are skipped,
    // and the result is always S_OK.
    for (auto& pin : pinsOf(filter)) {
        ComPtr<IPin> other;
        if (SUCCEEDED(pin->ConnectedTo(other.put())) && other) {
            other->Disconnect();
            pin->Disconnect();
        }
    }
    return S_OK;
}

HRESULT CFilterGraph::RemoveFilter(IBaseFilter* filter)
{
    if (!filter)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](auto& e) { return e.filter.get() == filter; });
    if (it == m_filters.end())
        return VFW_E_NOT_FOUND;
    // This extra reference keeps the filter alive through Stop, the disconnects and
    // JoinFilterGraph, and past the erase that drops the graph's own reference.
    ComPtr<IBaseFilter> keep = it->filter;
    // In a paused or running graph only this filter is stopped. The other filters keep their
    // state.
    if (m_state != State_Stopped)
        keep->Stop();
    disconnectFilter(filter);
    keep->JoinFilterGraph(nullptr, nullptr);
    m_filters.erase(it);
    return S_OK;
}

HRESULT CFilterGraph::EnumFilters(IEnumFilters** e)
{
    if (!e)
        return E_POINTER;
    // The filters are copied under the lock and the enumerator is built outside it.
    std::vector<ComPtr<IBaseFilter>> filters;
    {
        std::lock_guard lock(m_lock);
        for (auto& f : m_filters)
            filters.push_back(f.filter);
    }
    auto* en = new (std::nothrow) CEnumFilters(std::move(filters), 0);
    if (!en)
        return E_OUTOFMEMORY;
    en->NonDelegatingAddRef();
    *e = en;
    return S_OK;
}

HRESULT CFilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter)
{
    if (!name || !filter)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    std::u16string wanted(name, wcslen16(name));
    // Names match exactly and case-sensitively. The caller receives its own reference.
    for (auto& e : m_filters) {
        if (e.name == wanted) {
            *filter = e.filter.get();
            e.filter->AddRef();
            return S_OK;
        }
    }
    *filter = nullptr;
    return VFW_E_NOT_FOUND;
}

// True when the pin's owning filter is listed in m_filters. Callers hold m_lock.
bool CFilterGraph::inGraph(IPin* pin)
{
    ComPtr<IBaseFilter> f = filterOf(pin);
    return f && std::any_of(m_filters.begin(), m_filters.end(), [&](auto& e) { return e.filter.get() == f.get(); });
}

HRESULT CFilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt)
{
    if (!out || !in)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // Connections are made only while stopped. The checks run in order: state, membership, then
    // direction. The output pin's Connect negotiates the media type, and mt may be null.
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (!inGraph(out) || !inGraph(in))
        return VFW_E_NOT_IN_GRAPH;
    if (directionOf(out) != PINDIR_OUTPUT || directionOf(in) != PINDIR_INPUT)
        return VFW_E_INVALID_DIRECTION;
    return out->Connect(in, mt);
}

HRESULT CFilterGraph::Reconnect(IPin*) { return E_NOTIMPL; }

HRESULT CFilterGraph::Disconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // Only the given pin is disconnected. Its peer stays connected unless the caller disconnects
    // it too.
    return pin->Disconnect();
}

HRESULT CFilterGraph::SetDefaultSyncSource()
{
    std::lock_guard lock(m_lock);
    ComPtr<IReferenceClock> clock;
    HRESULT h =
        CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IReferenceClock::iid, clock.putVoid());
    if (FAILED(h))
        return h;
    // SetSyncSource takes m_lock again on this thread. It fails with VFW_E_NOT_STOPPED unless the
    // graph is stopped, and it marks the clock as chosen.
    return SetSyncSource(clock.get());
}

// Connects directly only; no intermediate filters are inserted.
HRESULT CFilterGraph::Connect(IPin* out, IPin* in) { return ConnectDirect(out, in, nullptr); }

HRESULT CFilterGraph::Render(IPin* out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    if (directionOf(out) != PINDIR_OUTPUT)
        return VFW_E_INVALID_DIRECTION;
    ComPtr<IPin> connected;
    // The connection check comes before the state check, so a connected pin reports
    // VFW_E_ALREADY_CONNECTED even while the graph runs.
    if (SUCCEEDED(out->ConnectedTo(connected.put())))
        return VFW_E_ALREADY_CONNECTED;
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (!inGraph(out))
        return VFW_E_NOT_IN_GRAPH;
    ComPtr<IBaseFilter> own = filterOf(out);

    // A free input of a filter already in the graph first (the host's own renderer).
    std::vector<ComPtr<IBaseFilter>> filters;
    // The loop walks a copy because the recursive Render below, and AddFilter, can grow m_filters
    // and would invalidate iterators into it.
    for (auto& e : m_filters)
        filters.push_back(e.filter);
    for (auto& f : filters) {
        // The pin's own filter is skipped so a stream is never looped back into its own inputs.
        if (f.get() == own.get())
            continue;
        for (auto& pin : pinsOf(f.get())) {
            if (directionOf(pin.get()) != PINDIR_INPUT)
                continue;
            ComPtr<IPin> other;
            if (SUCCEEDED(pin->ConnectedTo(other.put())))
                continue;
            // The first free input that accepts the connection wins. Inputs are tried in the order
            // filters were added, then in pin order.
            if (SUCCEEDED(out->Connect(pin.get(), nullptr))) {
                // A filter with outputs of its own passes the stream on: render those too.
                for (auto& next : pinsOf(f.get())) {
                    ComPtr<IPin> c;
                    // The recursive results are ignored, so a pass-through filter whose outputs
                    // cannot be rendered still counts as success for this pin.
                    if (directionOf(next.get()) == PINDIR_OUTPUT && FAILED(next->ConnectedTo(c.put())))
                        Render(next.get());
                }
                return S_OK;
            }
        }
    }

    // Otherwise a stock renderer for the stream's major type.
    GUID major = GUID_NULL;
    {
        ComPtr<IEnumMediaTypes> e;
        AM_MEDIA_TYPE* mt = nullptr;
        // Only the first offered media type is looked at. A pin with no types leaves major at
        // GUID_NULL and ends in VFW_E_CANNOT_RENDER.
        if (SUCCEEDED(out->EnumMediaTypes(e.put())) && e->Next(1, &mt, nullptr) == S_OK) {
            major = mt->majortype;
            DeleteMediaType(mt);
        }
    }
    CLSID clsid;
    const char16_t* name;
    if (major == MEDIATYPE_Video) {
        clsid = CLSID_VideoRenderer;
        name = u"Video Renderer";
    } else if (major == MEDIATYPE_Audio) {
        clsid = CLSID_DSoundRender;
        name = u"Audio Renderer";
    } else {
        return VFW_E_CANNOT_RENDER;
    }
    ComPtr<IBaseFilter> renderer;
    HRESULT h = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid, renderer.putVoid());
    // A creation failure is reported as VFW_E_CANNOT_RENDER rather than as its own code.
    if (FAILED(h))
        return VFW_E_CANNOT_RENDER;
    h = AddFilter(renderer.get(), name);
    if (FAILED(h))
        return h;
    for (auto& pin : pinsOf(renderer.get())) {
        if (directionOf(pin.get()) == PINDIR_INPUT && SUCCEEDED(out->Connect(pin.get(), nullptr)))
            return S_OK;
    }
    // A renderer that was added but accepted on no input is removed again, so a failed Render
    // leaves no stock renderer behind.
    RemoveFilter(renderer.get());
    return VFW_E_CANNOT_RENDER;
}

HRESULT CFilterGraph::AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** out)
{
    if (!file || !out)
        return E_POINTER;
    *out = nullptr;
    std::string path = toUtf8(file);
    std::error_code ec;
    // The path must name an existing regular file. Passing ec keeps the filesystem query from
    // throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return hr(0x80070002); // the file does not exist
    // extension() keeps the leading dot, so "clip.mp4" is looked up as ".mp4", unchanged in case.
    // CLSID_FileSource is used when no source is registered for it.
    std::string ext = std::filesystem::path(path).extension().string();
    CLSID clsid = CLSID_FileSource;
    if (auto registered = sourceFilterForExtension(ext))
        clsid = *registered;
    ComPtr<IBaseFilter> filter;
    // The filter is created and checked for IFileSourceFilter before m_lock is taken.
    HRESULT h = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid, filter.putVoid());
    if (FAILED(h))
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    ComPtr<IFileSourceFilter> fs;
    if (FAILED(filter.as(fs)))
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    std::lock_guard lock(m_lock);
    // Without a filter name, the file path itself becomes the filter's name.
    h = AddFilter(filter.get(), filterName ? filterName : file);
    if (FAILED(h))
        return h;
    // Load runs after the filter has joined the graph. A failing Load removes the filter again.
    h = fs->Load(file, nullptr);
    if (FAILED(h)) {
        RemoveFilter(filter.get());
        return h;
    }
    *out = filter.detach();
    return S_OK;
}

HRESULT CFilterGraph::RenderFile(LPCWSTR file, LPCWSTR)
{
    std::lock_guard lock(m_lock);
    ComPtr<IBaseFilter> source;
    // The second parameter is ignored. Every output pin of the new source is then rendered on its
    // own.
    HRESULT h = AddSourceFilter(file, file, source.put());
    if (FAILED(h))
        return h;
    int rendered = 0, failed = 0;
    bool audioFailed = false, videoFailed = false;
    for (auto& pin : pinsOf(source.get())) {
        if (directionOf(pin.get()) != PINDIR_OUTPUT)
            continue;
        if (SUCCEEDED(Render(pin.get()))) {
            ++rendered;
        } else {
            ++failed;
            ComPtr<IEnumMediaTypes> e;
            AM_MEDIA_TYPE* mt = nullptr;
            // A failing pin's first media type classifies the failure. A pin whose types cannot be
            // read counts as failed but sets neither flag, which leads to VFW_S_PARTIAL_RENDER.
            if (SUCCEEDED(pin->EnumMediaTypes(e.put())) && e->Next(1, &mt, nullptr) == S_OK) {
                audioFailed |= mt->majortype == MEDIATYPE_Audio;
                videoFailed |= mt->majortype == MEDIATYPE_Video;
                DeleteMediaType(mt);
            }
        }
    }
    // When no pin could be rendered, the source is taken out again and the call fails.
    if (rendered == 0) {
        RemoveFilter(source.get());
        return VFW_E_CANNOT_RENDER;
    }
    if (failed == 0)
        return S_OK;
    // Example: video renders but audio fails, so the result is VFW_S_AUDIO_NOT_RENDERED. If both
    // kinds fail, or a failure has no known type, the result is VFW_S_PARTIAL_RENDER.
    if (audioFailed && !videoFailed)
        return VFW_S_AUDIO_NOT_RENDERED;
    if (videoFailed && !audioFailed)
        return VFW_S_VIDEO_NOT_RENDERED;
    return VFW_S_PARTIAL_RENDER;
}

// ---- state ------------------------------------------------------------------------------

std::vector<ComPtr<IBaseFilter>> CFilterGraph::filtersDownstreamFirst()
{
    // Depth of each filter: 0 for a filter whose outputs lead nowhere, else one more than the
    // deepest filter its outputs feed.
    std::map<IBaseFilter*, int> depth;
    std::function<int(IBaseFilter*, int)> visit = [&](IBaseFilter* f, int guard) -> int {
        // Results are memoised, so a filter reached along several paths is walked once.
        if (auto it = depth.find(f); it != depth.end())
            return it->second;
        // The guard stops the recursion 64 levels deep, for example on a cycle. It returns 0 there
        // without storing a depth.
        if (guard > 64)
            return 0;
        int d = 0;
        for (auto& pin : pinsOf(f)) {
            if (directionOf(pin.get()) != PINDIR_OUTPUT)
                continue;
            ComPtr<IPin> other;
            if (FAILED(pin->ConnectedTo(other.put())) || !other)
                continue;
            // A downstream filter that is not in the graph is still visited and gets a depth, but
            // it is not returned.
            if (ComPtr<IBaseFilter> next = filterOf(other.get()))
                d = std::max(d, 1 + visit(next.get(), guard + 1));
        }
        depth[f] = d;
        return d;
    };
    std::vector<ComPtr<IBaseFilter>> filters;
    for (auto& e : m_filters) {
        visit(e.filter.get(), 0);
        filters.push_back(e.filter);
    }
    // Sorting by ascending depth puts renderers first. Example: source → decoder → renderer gives
    // depths 2, 1, 0, so the order is renderer, decoder, source. Filters of equal depth keep the
    // order they were added in.
    std::stable_sort(filters.begin(), filters.end(), [&](auto& a, auto& b) { return depth[a.get()] < depth[b.get()]; });
    return filters;
}

REFERENCE_TIME CFilterGraph::streamTimeLocked()
{
    // While running, stream time is clock time since m_tStart, clamped at 0 during the start
    // latency. Otherwise it is the value frozen at the last pause.
    if (m_state == State_Running && m_clock) {
        REFERENCE_TIME now = 0;
        m_clock->GetTime(&now);
        return std::max<REFERENCE_TIME>(0, now - m_tStart);
    }
    return m_pausedStreamTime;
}

void CFilterGraph::resetCompletion()
{
    // Clears the set of renderers that have reported completion, so a new EC_COMPLETE round can
    // start.
    std::lock_guard e(m_eventLock);
    m_completed.clear();
    m_completeSent = false;
    m_completionCode = 0;
}

HRESULT CFilterGraph::pauseLocked()
{
    if (m_state == State_Stopped) {
        // A system clock is made only when there is none and none was ever chosen, so an explicit
        // SetSyncSource(nullptr) keeps the graph running without a clock.
        if (!m_clock && !m_clockChosen) {
            ComPtr<IReferenceClock> clock;
            if (SUCCEEDED(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IReferenceClock::iid,
                                           clock.putVoid()))) {
                m_clock = clock;
                for (auto& e : m_filters)
                    e.filter->SetSyncSource(m_clock.get());
            }
        }
        resetCompletion();
        // The count is taken here, on leaving stopped, because Notify reads it without the graph
        // lock.
        m_expectedRenderers = rendererCount();
        m_pausedStreamTime = 0;
    } else if (m_state == State_Running) {
        // When pausing from running, the current stream time is frozen so that a later run resumes
        // from it.
        m_pausedStreamTime = streamTimeLocked();
    }
    HRESULT result = S_OK;
    // Filters are paused renderers first so downstream filters are ready before sources push data.
    // The first failure stops the whole graph and is returned.
    for (auto& f : filtersDownstreamFirst()) {
        HRESULT h = f->Pause();
        if (FAILED(h)) {
            result = h;
            break;
        }
    }
    if (FAILED(result)) {
        stopLocked();
        return result;
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT CFilterGraph::runLocked()
{
    // Run from stopped passes through paused first. Run while already running does nothing.
    if (m_state == State_Stopped) {
        HRESULT h = pauseLocked();
        if (FAILED(h))
            return h;
    }
    if (m_state == State_Running)
        return S_OK;
    REFERENCE_TIME now = 0;
    if (m_clock)
        m_clock->GetTime(&now);
    // A little latency so that every filter gets its Run before the first sample is due.
    m_tStart = m_clock ? now + 10 * MILLISECONDS - m_pausedStreamTime : 0;
    for (auto& f : filtersDownstreamFirst()) {
        HRESULT h = f->Run(m_tStart);
        if (FAILED(h)) {
            stopLocked();
            return h;
        }
    }
    m_state = State_Running;
    return S_OK;
}

HRESULT CFilterGraph::stopLocked()
{
    HRESULT result = S_OK;
    // Every filter is stopped even after one fails. The first error is returned, and the graph is
    // marked stopped regardless.
    for (auto& f : filtersDownstreamFirst()) {
        HRESULT h = f->Stop();
        if (FAILED(h) && SUCCEEDED(result))
            result = h;
    }
    m_state = State_Stopped;
    m_pausedStreamTime = 0;
    return result;
}

HRESULT CFilterGraph::Run()
{
    std::lock_guard lock(m_lock);
    return runLocked();
}

HRESULT CFilterGraph::Pause()
{
    std::lock_guard lock(m_lock);
    return pauseLocked();
}

HRESULT CFilterGraph::Stop()
{
    std::lock_guard lock(m_lock);
    return stopLocked();
}

HRESULT CFilterGraph::GetState(LONG timeoutMs, OAFilterState* state)
{
    FILTER_STATE s;
    // A negative timeout means wait forever. A null state still runs the wait but returns
    // E_POINTER.
    HRESULT h = GetState(timeoutMs < 0 ? INFINITE : DWORD(timeoutMs), &s);
    if (state)
        *state = s;
    return state ? h : E_POINTER;
}

HRESULT CFilterGraph::GetState(DWORD timeoutMs, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    std::vector<ComPtr<IBaseFilter>> filters;
    {
        std::lock_guard lock(m_lock);
        *state = m_state;
        for (auto& e : m_filters)
            filters.push_back(e.filter);
    }
    // All filters share one deadline. Example: with 100 ms, if the first filter takes 70 ms, the
    // second gets 30 ms, and a filter reached after the deadline gets 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    HRESULT result = S_OK;
    for (auto& f : filters) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            left = DWORD(std::max<int64_t>(0, ms.count()));
        }
        FILTER_STATE fs;
        HRESULT h = f->GetState(left, &fs);
        // The first filter that fails ends the wait, and its code is returned. An intermediate
        // state from any filter is passed on.
        if (FAILED(h))
            return h;
        if (h == VFW_S_STATE_INTERMEDIATE)
            result = h;
    }
    return result;
}

HRESULT CFilterGraph::StopWhenReady()
{
    std::lock_guard lock(m_lock);
    // The graph pauses so filters cue their data, waits up to 5 s ignoring the result, then stops.
    // m_lock stays held throughout.
    HRESULT h = pauseLocked();
    if (FAILED(h))
        return h;
    FILTER_STATE s;
    GetState(DWORD(5000), &s);
    return stopLocked();
}

HRESULT CFilterGraph::GetClassID(CLSID* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_FilterGraph;
    return S_OK;
}

// The given start time is ignored; the graph picks its own start time.
HRESULT CFilterGraph::Run(REFERENCE_TIME) { return Run(); }

HRESULT CFilterGraph::SetSyncSource(IReferenceClock* clock)
{
    std::lock_guard lock(m_lock);
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    // Allowed only while stopped. The clock counts as chosen even when it is null, so pauseLocked
    // will not replace it with a default one.
    m_clock = clock;
    m_clockChosen = true;
    for (auto& e : m_filters)
        e.filter->SetSyncSource(clock);
    return S_OK;
}

HRESULT CFilterGraph::GetSyncSource(IReferenceClock** clock)
{
    if (!clock)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *clock = m_clock.get();
    if (*clock)
        (*clock)->AddRef();
    return S_OK;
}

// ---- events -----------------------------------------------------------------------------

int CFilterGraph::rendererCount()
{
    int n = 0;
    for (auto& e : m_filters) {
        // Only renderers with at least one connected input are counted. An unfed renderer never
        // sends EC_COMPLETE, so the graph does not wait for it.
        if (!isRenderer(e.filter.get()))
            continue;
        bool fed = false;
        for (auto& pin : pinsOf(e.filter.get())) {
            ComPtr<IPin> other;
            if (directionOf(pin.get()) == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(other.put())))
                fed = true;
        }
        n += fed ? 1 : 0;
    }
    return n;
}

void CFilterGraph::queueEvent(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    QPointer<QObject> receiver;
    LONG type = 0;
    LONG_PTR instance = 0;
    {
        std::lock_guard e(m_eventLock);
        m_events.push_back({code, param1, param2});
        // The last terminal event wins the completion code that WaitForCompletion reads.
        if (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT)
            m_completionCode = code;
        receiver = m_notifyReceiver;
        type = m_notifyType;
        instance = m_notifyInstance;
        // Any nonzero flag suppresses posting, but events are still queued for GetEvent.
        if (m_noNotify)
            receiver = nullptr;
        // One notify event is posted per queued event, built from copies taken under the event
        // lock.
        if (receiver)
            QCoreApplication::postEvent(receiver.data(), new GraphNotifyEvent(int(type), instance));
    }
    // Waking happens after the event lock is released, and it wakes both GetEvent and
    // WaitForCompletion waiters.
    m_eventArrived.notify_all();
}

HRESULT CFilterGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    // With default handling on, EC_COMPLETE is absorbed here and reaches the queue once. With it
    // cancelled, every renderer's EC_COMPLETE is queued as is.
    if (code == EC_COMPLETE && m_defaultCompletion) {
        // Counted when the graph left the stopped state: renderers change only while stopped,
        // and the graph lock may be held by a thread that waits for this one.
        int renderers = m_expectedRenderers;
        bool send = false;
        {
            std::lock_guard e(m_eventLock);
            // param2 identifies the reporting renderer. The set keeps repeats from one renderer
            // from counting twice. Example: with two fed renderers, the first report makes size 1,
            // the second makes size 2 and sends. With zero expected renderers, the first report
            // sends.
            m_completed.insert(param2);
            if (!m_completeSent && int(m_completed.size()) >= renderers) {
                m_completeSent = true;
                send = true;
            }
        }
        if (send)
            queueEvent(EC_COMPLETE, S_OK, 0);
        return S_OK;
    }
    queueEvent(code, param1, param2);
    return S_OK;
}

HRESULT CFilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs)
{
    if (!code || !param1 || !param2)
        return E_POINTER;
    std::unique_lock e(m_eventLock);
    auto have = [&] { return !m_events.empty(); };
    // A negative timeout waits forever, 0 polls once, and a positive value waits at most that
    // long. Events come out in arrival order.
    if (timeoutMs < 0)
        m_eventArrived.wait(e, have);
    else if (timeoutMs > 0)
        m_eventArrived.wait_for(e, std::chrono::milliseconds(timeoutMs), have);
    if (m_events.empty())
        return E_ABORT;
    Event ev = m_events.front();
    m_events.pop_front();
    *code = ev.code;
    *param1 = ev.param1;
    *param2 = ev.param2;
    return S_OK;
}

HRESULT CFilterGraph::WaitForCompletion(LONG timeoutMs, LONG* code)
{
    if (!code)
        return E_POINTER;
    {
        std::lock_guard lock(m_lock);
        // The running check is made under the graph lock, which is released before waiting so
        // completion events can still arrive.
        if (m_state != State_Running) {
            *code = 0;
            return VFW_E_WRONG_STATE;
        }
    }
    std::unique_lock e(m_eventLock);
    // Events are not consumed here. The completion code stays set until resetCompletion runs on a
    // pause from stopped or on a seek.
    auto done = [&] { return m_completionCode != 0; };
    if (timeoutMs < 0)
        m_eventArrived.wait(e, done);
    else
        m_eventArrived.wait_for(e, std::chrono::milliseconds(timeoutMs), done);
    *code = m_completionCode;
    return done() ? S_OK : E_ABORT;
}

HRESULT CFilterGraph::CancelDefaultHandling(LONG code)
{
    // Only EC_COMPLETE has default handling to toggle; other codes give S_FALSE.
    if (code != EC_COMPLETE)
        return S_FALSE;
    m_defaultCompletion = false;
    return S_OK;
}

HRESULT CFilterGraph::RestoreDefaultHandling(LONG code)
{
    if (code != EC_COMPLETE)
        return S_FALSE;
    m_defaultCompletion = true;
    return S_OK;
}

// The parameters are plain values, so there is nothing to free.
HRESULT CFilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT CFilterGraph::SetNotifyWindow(QObject* receiver, LONG eventType, LONG_PTR instanceData)
{
    // A receiver needs an event type in Qt's user range. A null receiver switches posting off.
    if (receiver && (eventType < QEvent::User || eventType > QEvent::MaxUser))
        return E_INVALIDARG;
    std::lock_guard e(m_eventLock);
    m_notifyReceiver = receiver;
    m_notifyType = eventType;
    m_notifyInstance = instanceData;
    // If events are already waiting, one notification is posted at once so they are not missed.
    if (receiver && !m_events.empty() && !m_noNotify)
        QCoreApplication::postEvent(receiver, new GraphNotifyEvent(int(eventType), instanceData));
    return S_OK;
}

HRESULT CFilterGraph::SetNotifyFlags(LONG noNotifyFlags)
{
    std::lock_guard e(m_eventLock);
    m_noNotify = noNotifyFlags;
    return S_OK;
}

HRESULT CFilterGraph::GetNotifyFlags(LONG* noNotifyFlags)
{
    if (!noNotifyFlags)
        return E_POINTER;
    std::lock_guard e(m_eventLock);
    *noNotifyFlags = m_noNotify;
    return S_OK;
}

// ---- seeking ----------------------------------------------------------------------------

template <class I>
std::vector<ComPtr<I>> CFilterGraph::allWith()
{
    std::vector<ComPtr<I>> out;
    // The list is in the order filters were added. Callers that already hold m_lock take it again
    // here.
    std::lock_guard lock(m_lock);
    for (auto& e : m_filters) {
        ComPtr<I> p;
        if (SUCCEEDED(e.filter.as(p)))
            out.push_back(p);
    }
    return out;
}

template <class I>
ComPtr<I> CFilterGraph::firstWith()
{
    auto all = allWith<I>();
    // The first filter, in add order, that exposes the interface.
    return all.empty() ? ComPtr<I>() : all.front();
}

std::vector<ComPtr<IMediaSeeking>> CFilterGraph::seekers() { return allWith<IMediaSeeking>(); }

HRESULT CFilterGraph::GetCapabilities(DWORD* caps)
{
    if (!caps)
        return E_POINTER;
    auto s = seekers();
    if (s.empty()) {
        *caps = 0;
        return E_NOTIMPL;
    }
    // Capabilities are ANDed over the seekers, and seekers whose query fails are skipped. Example:
    // 0x7 and 0x5 give 0x5. The graph can always report the current position because it computes
    // it itself.
    DWORD all = ~DWORD(0);
    for (auto& k : s) {
        DWORD c = 0;
        if (SUCCEEDED(k->GetCapabilities(&c)))
            all &= c;
    }
    *caps = all | AM_SEEKING_CanGetCurrentPos;
    return S_OK;
}

HRESULT CFilterGraph::CheckCapabilities(DWORD* caps)
{
    if (!caps)
        return E_POINTER;
    DWORD have = 0;
    HRESULT h = GetCapabilities(&have);
    if (FAILED(h))
        return h;
    DWORD wanted = *caps;
    *caps &= have;
    // Example: asking for 0x3 when 0x1 is available leaves *caps = 0x1 and returns S_FALSE.
    // Nothing in common gives E_FAIL.
    return *caps == wanted ? S_OK : (*caps ? S_FALSE : E_FAIL);
}

HRESULT CFilterGraph::IsFormatSupported(const GUID* format)
{
    if (!format)
        return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CFilterGraph::QueryPreferredFormat(GUID* format)
{
    if (!format)
        return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT CFilterGraph::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

HRESULT CFilterGraph::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }

HRESULT CFilterGraph::SetTimeFormat(const GUID* format)
{
    if (!format)
        return E_POINTER;
    // Only media time can be set.
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT CFilterGraph::GetDuration(LONGLONG* duration)
{
    if (!duration)
        return E_POINTER;
    *duration = 0;
    auto s = seekers();
    if (s.empty())
        return E_NOTIMPL;
    HRESULT result = E_NOTIMPL;
    for (auto& k : s) {
        LONGLONG d = 0;
        if (SUCCEEDED(k->GetDuration(&d))) {
            *duration = std::max(*duration, d);
            result = S_OK;
        }
    }
    return result;
}

HRESULT CFilterGraph::GetStopPosition(LONGLONG* stop)
{
    if (!stop)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // A negative m_stopPosition means no stop has been set, so the duration stands in for it.
    if (m_stopPosition >= 0) {
        *stop = m_stopPosition;
        return S_OK;
    }
    return GetDuration(stop);
}

HRESULT CFilterGraph::GetCurrentPosition(LONGLONG* current)
{
    if (!current)
        return E_POINTER;
    if (seekers().empty()) {
        *current = 0;
        return E_NOTIMPL;
    }
    LONGLONG duration = 0;
    // The duration is fetched before m_lock is taken, since GetDuration locks through seekers().
    bool known = SUCCEEDED(GetDuration(&duration));
    std::lock_guard lock(m_lock);
    // Example: last seek to 20 s, 5 s of stream time, rate 2 gives 30 s. The value is capped at a
    // known positive duration and floored at 0.
    LONGLONG pos = m_startPosition + REFERENCE_TIME(double(streamTimeLocked()) * m_rate);
    if (known && duration > 0)
        pos = std::min(pos, duration);
    *current = std::max<LONGLONG>(0, pos);
    return S_OK;
}

HRESULT CFilterGraph::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                        const GUID* sourceFormat)
{
    if (!target)
        return E_POINTER;
    // A null GUID counts as media time. The only conversion is a copy.
    bool tOk = !targetFormat || *targetFormat == TIME_FORMAT_MEDIA_TIME;
    bool sOk = !sourceFormat || *sourceFormat == TIME_FORMAT_MEDIA_TIME;
    if (!tOk || !sOk)
        return E_INVALIDARG;
    *target = source;
    return S_OK;
}

HRESULT CFilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    DWORD startBits = currentFlags & AM_SEEKING_PositioningBitsMask;
    DWORD stopBits = stopFlags & AM_SEEKING_PositioningBitsMask;
    // A pointer is required only for a side whose positioning bits are set.
    if ((startBits && !current) || (stopBits && !stop))
        return E_POINTER;
    auto s = seekers();
    if (s.empty())
        return E_NOTIMPL;
    std::lock_guard lock(m_lock);
    LONGLONG now = 0;
    if (startBits == AM_SEEKING_RelativePositioning) {
        // A relative start is resolved against the current position before pausing. Example: at 10
        // s, a value of −2 s seeks to 8 s.
        GetCurrentPosition(&now);
    }
    LONGLONG target = startBits == AM_SEEKING_AbsolutePositioning   ? *current
                      : startBits == AM_SEEKING_RelativePositioning ? now + *current
                                                                    : 0;
    FILTER_STATE was = m_state;
    // The graph pauses only when the start moves while running.
    if (startBits && was == State_Running) {
        // Hold the stream while the sources move, then run on from the new position.
        pauseLocked();
    }
    HRESULT result = S_OK;
    for (auto& k : s) {
        LONGLONG t = target;
        LONGLONG st = stop ? *stop : 0;
        // Every seeker gets the same absolute start, and the stop is forwarded with the caller's
        // positioning bits. The first failure is kept, but all seekers are still called.
        HRESULT h =
            k->SetPositions(startBits ? &t : nullptr, startBits ? DWORD(AM_SEEKING_AbsolutePositioning) : DWORD(0),
                            stopBits ? &st : nullptr, stopBits ? stopFlags & AM_SEEKING_PositioningBitsMask : 0);
        if (FAILED(h) && SUCCEEDED(result))
            result = h;
    }
    if (startBits) {
        // Stream time restarts from 0 at the new start. Completion is reset so an earlier
        // EC_COMPLETE cannot end the new run. A negative target is clamped here, after the seekers
        // got it as is.
        m_startPosition = std::max<LONGLONG>(0, target);
        m_pausedStreamTime = 0;
        resetCompletion();
        if (currentFlags & AM_SEEKING_ReturnTime)
            *current = m_startPosition;
    }
    // Only an absolute stop is stored; a relative stop reaches the seekers but is not recorded.
    if (stopBits == AM_SEEKING_AbsolutePositioning)
        m_stopPosition = *stop;
    // The run's result is ignored; the seekers' result is returned.
    if (startBits && was == State_Running)
        runLocked();
    return result;
}

HRESULT CFilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    HRESULT h = S_OK;
    if (current)
        h = GetCurrentPosition(current);
    // The stop is read only when the current position was read successfully.
    if (stop && SUCCEEDED(h))
        h = GetStopPosition(stop);
    return h;
}

HRESULT CFilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest)
{
    // Earliest is always 0, and latest is the duration.
    if (earliest)
        *earliest = 0;
    if (latest)
        return GetDuration(latest);
    return S_OK;
}

HRESULT CFilterGraph::SetRate(double rate)
{
    if (rate <= 0)
        return E_INVALIDARG;
    auto s = seekers();
    {
        std::lock_guard lock(m_lock);
        // The rate is stored even when there are no seekers, because GetCurrentPosition scales
        // stream time by it.
        m_rate = rate;
    }
    if (s.empty())
        return E_NOTIMPL;
    HRESULT result = S_OK;
    for (auto& k : s) {
        HRESULT h = k->SetRate(rate);
        // Seekers that answer E_NOTIMPL do not fail the call.
        if (FAILED(h) && h != E_NOTIMPL)
            result = h;
    }
    return result;
}

HRESULT CFilterGraph::GetRate(double* rate)
{
    if (!rate)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *rate = m_rate;
    return S_OK;
}

HRESULT CFilterGraph::GetPreroll(LONGLONG* preroll)
{
    if (!preroll)
        return E_POINTER;
    *preroll = 0;
    return S_OK;
}

// ---- IMediaPosition ---------------------------------------------------------------------

HRESULT CFilterGraph::get_Duration(REFTIME* length)
{
    if (!length)
        return E_POINTER;
    LONGLONG d = 0;
    HRESULT h = GetDuration(&d);
    *length = toSeconds(d);
    return h;
}

HRESULT CFilterGraph::put_CurrentPosition(REFTIME time)
{
    // Seconds are converted to reference time units and applied as an absolute start.
    LONGLONG t = toUnits(time);
    return SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, 0);
}

HRESULT CFilterGraph::get_CurrentPosition(REFTIME* time)
{
    if (!time)
        return E_POINTER;
    LONGLONG t = 0;
    HRESULT h = GetCurrentPosition(&t);
    *time = toSeconds(t);
    return h;
}

HRESULT CFilterGraph::get_StopTime(REFTIME* time)
{
    if (!time)
        return E_POINTER;
    LONGLONG t = 0;
    HRESULT h = GetStopPosition(&t);
    *time = toSeconds(t);
    return h;
}

HRESULT CFilterGraph::put_StopTime(REFTIME time)
{
    LONGLONG t = toUnits(time);
    return SetPositions(nullptr, 0, &t, AM_SEEKING_AbsolutePositioning);
}

HRESULT CFilterGraph::get_PrerollTime(REFTIME* time)
{
    if (!time)
        return E_POINTER;
    *time = 0;
    return S_OK;
}

// Accepted and ignored; the preroll always reads 0.
HRESULT CFilterGraph::put_PrerollTime(REFTIME) { return S_OK; }

HRESULT CFilterGraph::put_Rate(double rate) { return SetRate(rate); }

HRESULT CFilterGraph::get_Rate(double* rate) { return GetRate(rate); }

HRESULT CFilterGraph::CanSeekForward(LONG* can)
{
    if (!can)
        return E_POINTER;
    *can = seekers().empty() ? OAFALSE : OATRUE;
    return S_OK;
}

HRESULT CFilterGraph::CanSeekBackward(LONG* can) { return CanSeekForward(can); }

// ---- IBasicAudio ------------------------------------------------------------------------

HRESULT CFilterGraph::put_Volume(LONG volume)
{
    // Volume runs from −10000 (silent) to 0 in hundredths of a decibel. It is stored only when
    // some filter exposes IBasicAudio. Each filter is set, and the last failure is returned.
    if (volume < -10000 || volume > 0)
        return E_INVALIDARG;
    auto all = allWith<IBasicAudio>();
    if (all.empty())
        return E_NOTIMPL;
    m_volume = volume;
    HRESULT result = S_OK;
    for (auto& a : all) {
        HRESULT h = a->put_Volume(volume);
        if (FAILED(h))
            result = h;
    }
    return result;
}

HRESULT CFilterGraph::get_Volume(LONG* volume)
{
    if (!volume)
        return E_POINTER;
    // Read from the first audio filter, not from the stored m_volume.
    auto a = firstWith<IBasicAudio>();
    if (!a)
        return E_NOTIMPL;
    return a->get_Volume(volume);
}

HRESULT CFilterGraph::put_Balance(LONG balance)
{
    // Balance runs from −10000 (left) to 10000 (right). It is stored and fanned out like the
    // volume.
    if (balance < -10000 || balance > 10000)
        return E_INVALIDARG;
    auto all = allWith<IBasicAudio>();
    if (all.empty())
        return E_NOTIMPL;
    m_balance = balance;
    HRESULT result = S_OK;
    for (auto& a : all) {
        HRESULT h = a->put_Balance(balance);
        if (FAILED(h))
            result = h;
    }
    return result;
}

HRESULT CFilterGraph::get_Balance(LONG* balance)
{
    if (!balance)
        return E_POINTER;
    auto a = firstWith<IBasicAudio>();
    if (!a)
        return E_NOTIMPL;
    return a->get_Balance(balance);
}

// ---- IVideoWindow, IBasicVideo2 -----------------------------------------------------------

#define FORWARD_VIDEO(Interface, call)                                                                                 \
    auto target = firstWith<Interface>();                                                                              \
    if (!target)                                                                                                       \
        return E_NOINTERFACE;                                                                                          \
    return target->call;

// Each call is forwarded to the first filter, in add order, that exposes the interface, or returns
// E_NOINTERFACE. The graph keeps no video state of its own.
HRESULT CFilterGraph::put_WindowStyle(LONG style){
    FORWARD_VIDEO(IVideoWindow, put_WindowStyle(style))} HRESULT CFilterGraph::get_WindowStyle(LONG* style){
    FORWARD_VIDEO(IVideoWindow, get_WindowStyle(style))} HRESULT CFilterGraph::put_AutoShow(LONG autoShow){
    FORWARD_VIDEO(IVideoWindow, put_AutoShow(autoShow))} HRESULT CFilterGraph::get_AutoShow(LONG* autoShow){
    FORWARD_VIDEO(IVideoWindow, get_AutoShow(autoShow))} HRESULT CFilterGraph::put_Visible(LONG visible){
    FORWARD_VIDEO(IVideoWindow, put_Visible(visible))} HRESULT CFilterGraph::get_Visible(LONG* visible){
    FORWARD_VIDEO(IVideoWindow, get_Visible(visible))} HRESULT CFilterGraph::put_Owner(OAHWND owner){
    FORWARD_VIDEO(IVideoWindow, put_Owner(owner))} HRESULT CFilterGraph::get_Owner(OAHWND* owner){
    FORWARD_VIDEO(IVideoWindow, get_Owner(owner))} HRESULT CFilterGraph::put_MessageDrain(OAHWND drain){
    FORWARD_VIDEO(IVideoWindow, put_MessageDrain(drain))} HRESULT CFilterGraph::get_MessageDrain(OAHWND* drain){
    FORWARD_VIDEO(IVideoWindow, get_MessageDrain(drain))} HRESULT CFilterGraph::put_BorderColor(LONG color){
    FORWARD_VIDEO(IVideoWindow, put_BorderColor(color))} HRESULT CFilterGraph::get_BorderColor(LONG* color){
    FORWARD_VIDEO(IVideoWindow, get_BorderColor(color))} HRESULT CFilterGraph::SetWindowForeground(LONG focus){
    FORWARD_VIDEO(IVideoWindow, SetWindowForeground(focus))} HRESULT CFilterGraph::SetWindowPosition(LONG l, LONG t,
                                                                                                     LONG w, LONG h){
    FORWARD_VIDEO(IVideoWindow,
                  SetWindowPosition(l, t, w, h))} HRESULT CFilterGraph::GetWindowPosition(LONG* l, LONG* t, LONG* w,
                                                                                          LONG* h){
    FORWARD_VIDEO(IVideoWindow,
                  GetWindowPosition(l, t, w, h))} HRESULT CFilterGraph::NotifyOwnerMessage(OAHWND window, LONG message,
                                                                                           LONG_PTR wParam,
                                                                                           LONG_PTR lParam){
    FORWARD_VIDEO(IVideoWindow, NotifyOwnerMessage(window, message, wParam,
                                                   lParam))} HRESULT CFilterGraph::get_AvgTimePerFrame(REFTIME* time){
    FORWARD_VIDEO(IBasicVideo2, get_AvgTimePerFrame(time))} HRESULT CFilterGraph::GetVideoSize(LONG* w, LONG* h){
    FORWARD_VIDEO(IBasicVideo2, GetVideoSize(w, h))} HRESULT CFilterGraph::SetSourcePosition(LONG l, LONG t, LONG w,
                                                                                             LONG h){
    FORWARD_VIDEO(IBasicVideo2,
                  SetSourcePosition(l, t, w, h))} HRESULT CFilterGraph::GetSourcePosition(LONG* l, LONG* t, LONG* w,
                                                                                          LONG* h){
    FORWARD_VIDEO(IBasicVideo2, GetSourcePosition(l, t, w, h))} HRESULT CFilterGraph::SetDefaultSourcePosition(){
    FORWARD_VIDEO(IBasicVideo2,
                  SetDefaultSourcePosition())} HRESULT CFilterGraph::SetDestinationPosition(LONG l, LONG t, LONG w,
                                                                                            LONG h){
    FORWARD_VIDEO(IBasicVideo2,
                  SetDestinationPosition(l, t, w, h))} HRESULT CFilterGraph::GetDestinationPosition(LONG* l, LONG* t,
                                                                                                    LONG* w, LONG* h){
    FORWARD_VIDEO(IBasicVideo2,
                  GetDestinationPosition(l, t, w, h))} HRESULT CFilterGraph::SetDefaultDestinationPosition(){
    FORWARD_VIDEO(IBasicVideo2, SetDefaultDestinationPosition())} HRESULT CFilterGraph::GetCurrentImage(LONG* size,
                                                                                                        LONG* dib){
    FORWARD_VIDEO(IBasicVideo2, GetCurrentImage(size, dib))} HRESULT CFilterGraph::GetPreferredAspectRatio(LONG* x,
                                                                                                           LONG* y)
{
    FORWARD_VIDEO(IBasicVideo2, GetPreferredAspectRatio(x, y))
}

#undef FORWARD_VIDEO

} // namespace media
