/*
 * Builds a playback graph that feeds a picture source into the marquee filter and renders the
 * marquee's output in a video window owned by the owner widget. OpenImage builds it, reading the
 * public fields through AddBannerFilter, and attaches the video. Run then starts it at the set
 * rate. CloseGraph detaches the window, stops the graph and releases every filter.
 */
#include "CBannerPreviewWnd.h"

#include "Activation.h"
#include "IImageSourceControl.h"
#include "IMarqueeControl.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBanner, "sorvik.banner", QtInfoMsg)

using namespace media;
using com::ComPtr;
using com::E_NOINTERFACE;
using com::E_POINTER;
using com::S_OK;

namespace sorvik {

namespace {
// Used both as the picture source's duration and as the end time of the marquee text.
constexpr double kEndless_s = 199999.0;

// Returns the index-th pin of the given direction. Index counts down only on matching pins, so
// index 1 returns the second output pin. A null filter, a failed enumeration or too few pins give
// an empty pointer.
ComPtr<IPin> FindPin(IBaseFilter* filter, PIN_DIRECTION direction, int index)
{
    if (!filter)
        return {};
    ComPtr<IEnumPins> pins;
    if (com::FAILED(filter->EnumPins(pins.put())))
        return {};
    IPin* p = nullptr;
    while (pins->Next(1, &p, nullptr) == S_OK) {
        auto pin = ComPtr<IPin>::attach(p);
        PIN_DIRECTION d;
        if (com::SUCCEEDED(pin->QueryDirection(&d)) && d == direction && index-- == 0)
            return pin;
    }
    return {};
}
} // namespace

CBannerPreviewWnd::~CBannerPreviewWnd() { CloseGraph(); }

int32_t CBannerPreviewWnd::MarqueeDirection(int32_t d)
{
    // Any value outside 0 to 3 gives -1, and AddBannerFilter then leaves the marquee's direction
    // unset.
    switch (d) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 1;
    case 3: return 0;
    default: return -1;
    }
}

bool CBannerPreviewWnd::FadeZones(int32_t mode, double* outer, double* inner, bool* textBox)
{
    *textBox = true;
    switch (mode) {
    case 0: *outer = 0, *inner = 0; return true;
    case 1: *outer = 0.01, *inner = 0.4; return true;
    case 2: *outer = 0.1, *inner = 0.4; return true;
    case 3: *outer = 0.2, *inner = 0.4; return true;
    case 4: *outer = 0, *inner = 0, *textBox = false; return true;
    default: return false;
    }
}

HRESULT CBannerPreviewWnd::OpenImage(const std::string& picturePath)
{
    // A graph without IMediaControl is kept and the call fails with E_NOINTERFACE; otherwise the
    // old graph is closed before a new one is built.
    if (m_graph) {
        ComPtr<IMediaControl> control;
        if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
            return E_NOINTERFACE;
        CloseGraph();
    }
    m_picturePath = picturePath;
    HRESULT h = com::CreateInstance(CLSID_FilterGraph, m_graph);
    if (com::FAILED(h))
        return h;
    // Without a picture source the graph is still built, but FindPin gets a null filter and
    // nothing feeds the marquee.
    if (!m_pictureSource && com::FAILED(com::CreateInstance(CLSID_ImageSourceFilter, m_pictureSource)))
        qCWarning(lcBanner) << "the picture source filter is not available";
    if (m_pictureSource) {
        m_graph->AddFilter(m_pictureSource.get(), u"My Image Source");
        ComPtr<IImageSourceControl> settings;
        if (com::SUCCEEDED(m_pictureSource->QueryInterface(IImageSourceControl::iid, settings.putVoid()))) {
            settings->SetDuration(kEndless_s);
            settings->SetFrameRate(25);
            settings->SetSize(width, height);
            settings->SetFillColor(backColor[0], backColor[1], backColor[2]);
        }
        ComPtr<IFileSourceFilter> file;
        if (com::SUCCEEDED(m_pictureSource->QueryInterface(IFileSourceFilter::iid, file.putVoid()))) {
            const std::u16string wide = com::toUtf16(picturePath);
            file->Load(wide.c_str(), nullptr);
        }
    }
    // Failures of the marquee, the connection and the rendering do not reach the result, which is
    // SetupVideoWindow's alone.
    AddBannerFilter();
    ComPtr<IPin> pictureOut = FindPin(m_pictureSource.get(), PINDIR_OUTPUT, 0);
    ComPtr<IPin> marqueeIn = FindPin(m_marquee.get(), PINDIR_INPUT, 0);
    ComPtr<IPin> marqueeOut = FindPin(m_marquee.get(), PINDIR_OUTPUT, 0);
    if (pictureOut && marqueeIn)
        m_graph->Connect(pictureOut.get(), marqueeIn.get());
    ComPtr<IBaseFilter> renderer;
    // Added before Render, so rendering the marquee's output can connect to this renderer.
    if (com::SUCCEEDED(com::CreateInstance(CLSID_VideoMixingRenderer, renderer)))
        m_graph->AddFilter(renderer.get(), u"My Video Renderer9");
    if (marqueeOut)
        m_graph->Render(marqueeOut.get());
    return SetupVideoWindow(true);
}

HRESULT CBannerPreviewWnd::AddBannerFilter()
{
    HRESULT h = com::CreateInstance(CLSID_MarqueeFilter, m_marquee);
    if (com::FAILED(h)) {
        qCWarning(lcBanner) << "the marquee filter is not available";
        return h;
    }
    h = m_graph->AddFilter(m_marquee.get(), u"Banner Filter");
    ComPtr<IMarqueeControl> marquee;
    // Without IMarqueeControl the filter stays in the graph unconfigured, and AddFilter's result
    // is returned.
    if (com::FAILED(m_marquee->QueryInterface(IMarqueeControl::iid, marquee.putVoid())))
        return h;
    const int32_t d = MarqueeDirection(direction);
    if (d >= 0)
        marquee->SetDirection(d);
    marquee->SetStatic(staticText != 0 ? 1 : 0);
    marquee->SetTextBackground(1);
    double outer, inner;
    bool box;
    if (FadeZones(fadeMode, &outer, &inner, &box)) {
        marquee->SetFadeZones(outer, inner);
        if (!box)
            marquee->SetTextBackground(0);
    }
    const std::u16string family = com::toUtf16(fontName);
    marquee->SetFont(family.c_str(), fontSize, fontStyle);
    // Only the low byte of each component is passed: a component of 300 becomes 300 & 0xFF = 44.
    marquee->SetTextColor(textColor[0] & 0xFF, textColor[1] & 0xFF, textColor[2] & 0xFF, textColor[3] & 0xFF);
    marquee->SetBackColor(backColor[0] & 0xFF, backColor[1] & 0xFF, backColor[2] & 0xFF, backColor[3] & 0xFF);
    // Trims trailing spaces, tabs and line breaks from the text field itself, not from a copy.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    const std::u16string wide = com::toUtf16(text);
    marquee->AddText(wide.c_str(), 0.0, kEndless_s);
    marquee->SetSpeed(speed >= 1 && speed <= 9 ? speed : 5);
    // Writes back into the field: an x of 2500 becomes 0 and stays 0 for later calls.
    if (x > 2000)
        x = 0;
    marquee->SetPosition(x, y);
    return h;
}

HRESULT CBannerPreviewWnd::SetupVideoWindow(bool show)
{
    if (!m_graph)
        return E_POINTER;
    ComPtr<IVideoWindow> window;
    if (com::FAILED(m_graph->QueryInterface(IVideoWindow::iid, window.putVoid())))
        return E_NOINTERFACE;
    window->put_AutoShow(OAFALSE);
    if (!show) {
        window->put_Visible(OAFALSE);
        window->put_MessageDrain(nullptr);
        return window->put_Owner(nullptr);
    }
    window->put_Owner(owner.data());
    window->put_MessageDrain(owner.data());
    window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    window->SetWindowPosition(0, 0, width, height);
    window->put_Visible(OATRUE);
    window->put_BorderColor(0);
    return window->SetWindowForeground(OATRUE);
}

HRESULT CBannerPreviewWnd::Run()
{
    if (!m_graph)
        return E_POINTER;
    ComPtr<IMediaPosition> position;
    if (com::SUCCEEDED(m_graph->QueryInterface(IMediaPosition::iid, position.putVoid())))
        position->put_Rate(rate);
    ComPtr<IMediaControl> control;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        return E_NOINTERFACE;
    OAFilterState state;
    // Waits without limit for any pending state change to finish. A failure there is returned, but
    // Run's own result is not, and S_OK follows.
    HRESULT h = control->GetState(LONG(INFINITE), &state);
    if (com::FAILED(h))
        return h;
    control->Run();
    return S_OK;
}

void CBannerPreviewWnd::CloseGraph()
{
    if (!m_graph)
        return;
    SetupVideoWindow(false);
    ComPtr<IMediaControl> control;
    if (com::SUCCEEDED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        control->Stop();
    ComPtr<IEnumFilters> filters;
    // Takes a fresh enumerator each round and removes its first filter, because removing filters
    // invalidates an open enumeration. The loop ends when the graph is empty.
    for (;;) {
        if (com::FAILED(m_graph->EnumFilters(filters.put())))
            break;
        ComPtr<IBaseFilter> f;
        if (filters->Next(1, f.put(), nullptr) != S_OK)
            break;
        m_graph->RemoveFilter(f.get());
    }
    m_pictureSource.reset();
    m_marquee.reset();
    m_graph.reset();
}

} // namespace sorvik
