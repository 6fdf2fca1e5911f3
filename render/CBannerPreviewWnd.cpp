/*
 * Shows a text banner over a picture or a plain colour through a media filter graph: OpenImage
 * closes any earlier graph, adds the picture source, adds the marquee filter set up from the
 * public settings, connects the two and renders the marquee's output, then attaches the video
 * window. Run then sets the rate and starts the graph, and CloseGraph undoes all of it. The static
 * Filter* helpers turn the stored settings into the values the marquee filter takes. BannerHost
 * picks the frame size, the video window's area and whether a renderer is added by hand.
 */
#include "CBannerPreviewWnd.h"

#include "Activation.h"
#include "FilterGraph.h"
#include "IImageSourceControl.h"
#include "IMarqueeControl.h"

#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcBanner, "suite.banner", QtInfoMsg)

using namespace media;
using com::ComPtr;
using com::HRESULT;

namespace {

constexpr int32_t kPreviewFrameWidth = 800;
constexpr int32_t kPreviewFrameHeight = 768;
constexpr int32_t kFramesPerSecond = 25;

// Converts through QString, so UTF-8 text becomes the UTF-16 that the filter interfaces take.
std::u16string Wide(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

// Strips trailing spaces, tabs, CR and LF only: "News \r\n" becomes "News", and text made only of
// white space becomes empty.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

} // namespace

CBannerPreviewWnd::CBannerPreviewWnd(QWidget* parent, BannerHost host) : QWidget(parent), m_host(host)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pVideoOwner = this;
}

CBannerPreviewWnd::~CBannerPreviewWnd() { CloseGraph(); }

// Maps the stored direction onto the marquee filter's numbering, e.g. setting 2 (down) gives 1;
// any other setting gives -1, and then no direction is set.
int32_t CBannerPreviewWnd::FilterDirection(int32_t setting)
{
    switch (setting) {
    case 0: return 2; // left
    case 1: return 3; // right
    case 2: return 1; // down
    case 3: return 0; // up
    default: return -1;
    }
}

// Setting 7 stays 7, while 0 or 12 fall back to 5.
int32_t CBannerPreviewWnd::FilterSpeed(int32_t setting) { return setting >= 1 && setting <= 9 ? setting : 5; }

// Setting 2, for example, gives outer 0.1 and inner 0.4 with the box kept. Setting 4 gives zero
// fade zones and turns the text box off. Any other setting gives nullopt, and then no fade call is
// made.
std::optional<CBannerPreviewWnd::FadeSetting> CBannerPreviewWnd::FilterFade(int32_t setting)
{
    switch (setting) {
    case 0: return FadeSetting{0.0, 0.0, true};
    case 1: return FadeSetting{0.01, 0.4, true};
    case 2: return FadeSetting{0.1, 0.4, true};
    case 3: return FadeSetting{0.2, 0.4, true};
    case 4: return FadeSetting{0.0, 0.0, false}; // the text without a box
    default: return std::nullopt;
    }
}

QSize CBannerPreviewWnd::FrameSize() const
{
    // For a player zone the owner's size is used as it stands, so it must be set before OpenImage;
    // zero stays zero.
    if (m_host.frames == BannerHost::Frames::OwnerSize)
        return QSize(m_nWidth, m_nHeight);
    return QSize(kPreviewFrameWidth, kPreviewFrameHeight);
}

HRESULT CBannerPreviewWnd::FindPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, ComPtr<IPin>& pin)
{
    // Cleared first, so any failure leaves the caller with no pin.
    pin.reset();
    if (!filter)
        return com::E_POINTER;
    ComPtr<IEnumPins> pins;
    const HRESULT hr = filter->EnumPins(pins.put());
    if (hr != com::S_OK)
        return hr;
    IPin* p = nullptr;
    // Each pin is attached so that its reference is released on the next turn unless it is kept.
    while (pins->Next(1, &p, nullptr) == com::S_OK) {
        auto candidate = ComPtr<IPin>::attach(p);
        PIN_DIRECTION d;
        candidate->QueryDirection(&d);
        // The index counts only pins of the wanted direction: index 1 picks the second output pin,
        // whatever input pins come before it.
        if (d == direction && index-- == 0) {
            pin = candidate;
            return com::S_OK;
        }
    }
    return com::E_FAIL;
}

HRESULT CBannerPreviewWnd::OpenImage(const std::string& picturePath)
{
    // A graph that is already open is torn down before the new one is built, so each call starts
    // from nothing.
    if (m_graph) {
        ComPtr<IMediaControl> control;
        if (m_graph.as(control) != com::S_OK)
            return com::E_NOINTERFACE;
        CloseGraph();
    }
    m_strPicture = picturePath;
    HRESULT hr = CreateFilterGraph(m_graph.put());
    if (hr != com::S_OK)
        return hr;

    // The picture source: an endless stream of the picture (or the back colour).
    if (!m_pictureSource)
        if (com::CreateInstance(CLSID_ImageSourceFilter, m_pictureSource) != com::S_OK)
            qCWarning(lcBanner) << "the picture source filter is not available";
    // Without the source the graph is built anyway; its output pin is then not found and the
    // connection below is skipped.
    if (m_pictureSource) {
        m_graph->AddFilter(m_pictureSource.get(), u"My Image Source");
        ComPtr<IImageSourceControl> settings;
        if (m_pictureSource.as(settings) == com::S_OK) {
            const QSize frame = FrameSize();
            settings->SetDuration(m_host.duration_s);
            settings->SetFrameRate(kFramesPerSecond);
            settings->SetSize(frame.width(), frame.height());
            // Only the low eight bits of each colour reach the filter: 300 becomes 44.
            settings->SetFillColor(m_nBackRed & 0xFF, m_nBackGreen & 0xFF, m_nBackBlue & 0xFF);
        }
        ComPtr<IFileSourceFilter> file;
        if (m_pictureSource.as(file) == com::S_OK) {
            const std::u16string path = Wide(m_strPicture);
            file->Load(path.c_str(), nullptr);
        }
    }
    // A missing marquee filter ends the build with its creation result, and the video window is
    // not attached.
    hr = AddBannerFilter();
    if (hr != com::S_OK)
        return hr;

    ComPtr<IPin> out, in, bannerOut;
    FindPin(m_pictureSource.get(), PINDIR_OUTPUT, 0, out);
    FindPin(m_banner.get(), PINDIR_INPUT, 0, in);
    // Connect and Render results are not checked; only the video window's result is returned.
    if (out && in)
        m_graph->Connect(out.get(), in.get());
    // The player zone's renderer must be in the graph before Render, so that rendering the
    // marquee's output can use it.
    if (m_host.renderer == BannerHost::Renderer::OwnAdded) {
        ComPtr<IBaseFilter> renderer;
        if (com::CreateInstance(CLSID_VideoMixingRenderer, renderer) == com::S_OK)
            m_graph->AddFilter(renderer.get(), u"My Video Renderer9");
    }
    FindPin(m_banner.get(), PINDIR_OUTPUT, 0, bannerOut);
    if (bannerOut)
        m_graph->Render(bannerOut.get());
    return SetupVideoWindow(true);
}

HRESULT CBannerPreviewWnd::AddBannerFilter()
{
    HRESULT hr = com::CreateInstance(CLSID_MarqueeFilter, m_banner);
    if (hr != com::S_OK) {
        qCWarning(lcBanner) << "the marquee filter is not available";
        return hr;
    }
    // This result is what the method returns, even when the control interface below is missing and
    // no setting is applied.
    hr = m_graph->AddFilter(m_banner.get(), u"Banner Filter");
    ComPtr<IMarqueeControl> marquee;
    if (m_banner.as(marquee) != com::S_OK)
        return hr;

    if (const int32_t direction = FilterDirection(m_nDirection); direction >= 0)
        marquee->SetDirection(direction);
    marquee->SetStatic(m_nStatic == 0 ? 0 : 1);
    // The text box is switched on first, so only a fade setting that asks for no box turns it off.
    marquee->SetTextBackground(1);
    if (const std::optional<FadeSetting> fade = FilterFade(m_nFade)) {
        marquee->SetFadeZones(fade->outer, fade->inner);
        if (!fade->textBox)
            marquee->SetTextBackground(0);
    }
    const std::u16string face = Wide(m_strFontName);
    marquee->SetFont(face.c_str(), m_nFontSize, m_nFontStyle);
    marquee->SetTextColor(m_nTextRed & 0xFF, m_nTextGreen & 0xFF, m_nTextBlue & 0xFF, m_nTextAlpha & 0xFF);
    marquee->SetBackColor(m_nBackRed & 0xFF, m_nBackGreen & 0xFF, m_nBackBlue & 0xFF, m_nBackAlpha & 0xFF);
    // The trimmed text is stored back into the member, and the text is shown from time 0 for the
    // host's whole duration.
    m_strText = TrimRight(m_strText);
    const std::u16string text = Wide(m_strText);
    marquee->AddText(text.c_str(), 0.0, m_host.duration_s);
    marquee->SetSpeed(FilterSpeed(m_nSpeed));
    // For example, m_nX of 2500 becomes 0 before the position is set.
    if (m_nX > 2000)
        m_nX = 0;
    marquee->SetPosition(m_nX, m_nY);
    return hr;
}

HRESULT CBannerPreviewWnd::Run()
{
    if (!m_graph)
        return com::E_POINTER;
    ComPtr<IMediaPosition> position;
    // The rate is handed over before the graph starts; a graph without IMediaPosition runs at its
    // own rate.
    if (m_graph.as(position) == com::S_OK)
        position->put_Rate(m_dRate);
    ComPtr<IMediaControl> control;
    if (m_graph.as(control) != com::S_OK)
        return com::E_NOINTERFACE;
    OAFilterState state = 0;
    // Waits without limit for any pending state change to finish; only a negative result stops the
    // run.
    const HRESULT hr = control->GetState(static_cast<LONG>(INFINITE), &state);
    if (hr < 0)
        return hr;
    return control->Run();
}

HRESULT CBannerPreviewWnd::SetupVideoWindow(bool attach)
{
    if (!m_graph)
        return com::E_POINTER;
    ComPtr<IVideoWindow> video;
    ComPtr<IBasicVideo2> basic;
    if (m_graph.as(video) != com::S_OK || m_graph.as(basic) != com::S_OK)
        return com::E_NOINTERFACE;
    HRESULT hr = com::S_OK;
    if (attach) {
        // Falls back to this window when the QPointer owner has been destroyed.
        QWidget* owner = m_pVideoOwner ? m_pVideoOwner : this;
        if ((hr = video->put_AutoShow(OAFALSE)) < 0)
            return hr;
        // The results of put_Owner and put_Visible are ignored; the other calls stop the attach at
        // the first negative result.
        video->put_Owner(owner);
        if ((hr = video->put_MessageDrain(owner)) < 0)
            return hr;
        if ((hr = video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS)) < 0)
            return hr;
        // The preview's video fills this window; a zone's fills the zone (this window is never shown).
        const QSize area = m_host.frames == BannerHost::Frames::OwnerSize ? FrameSize() : size();
        if ((hr = video->SetWindowPosition(0, 0, area.width(), area.height())) < 0)
            return hr;
        video->put_Visible(OATRUE);
        if ((hr = video->put_BorderColor(0)) < 0)
            return hr;
        return video->SetWindowForeground(OATRUE);
    }
    // On detach the window is hidden, then the message drain and the owner are dropped, so the
    // video window no longer points at a widget.
    if ((hr = video->put_AutoShow(OAFALSE)) < 0)
        return hr;
    if ((hr = video->put_Visible(OAFALSE)) < 0)
        return hr;
    if ((hr = video->put_MessageDrain(nullptr)) < 0)
        return hr;
    return video->put_Owner(nullptr);
}

void CBannerPreviewWnd::CloseGraph()
{
    if (!m_graph)
        return;
    // The video window is detached from its owner before the graph stops and its filters leave.
    SetupVideoWindow(false);
    ComPtr<IMediaControl> control;
    if (m_graph.as(control) == com::S_OK)
        control->Stop();
    // Every filter leaves the graph; the enumeration starts again after each removal.
    for (;;) {
        ComPtr<IEnumFilters> filters;
        if (m_graph->EnumFilters(filters.put()) != com::S_OK)
            break;
        IBaseFilter* f = nullptr;
        if (filters->Next(1, &f, nullptr) != com::S_OK)
            break;
        auto filter = ComPtr<IBaseFilter>::attach(f);
        if (m_graph->RemoveFilter(filter.get()) != com::S_OK)
            break;
    }
    m_pictureSource.reset();
    m_banner.reset();
    m_graph.reset();
    // Repaints so that the background colour replaces the last video frame.
    update();
}

void CBannerPreviewWnd::paintEvent(QPaintEvent*)
{
    // Without a graph the window shows its background colour; with one the video window paints.
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, the whole rectangle must be painted here.
    painter.fillRect(rect(), m_background);
}
