/*
 * Shows live video from a capture device inside this widget. StartCapture opens the device, wraps
 * it in a capture filter, renders its first pin into a video window owned by the widget and runs
 * the graph. It then applies the input, the mute and the tuner channel. The setters store their
 * value and apply it to the open device, if any. StopCapture tears the graph down, and resizing
 * re-lays the video window.
 */
#include "CCapturePreviewWnd.h"

#include "Activation.h"
#include "CaptureSource.h"
#include "VideoRenderer.h"

#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcCaptureWnd, "sorvik.capture", QtInfoMsg)

using namespace media;
using com::ComPtr;
using com::E_NOINTERFACE;
using com::E_POINTER;
using com::S_FALSE;
using com::S_OK;

namespace sorvik {

// paintEvent fills every pixel black, so Qt need not clear the background first.
CCapturePreviewWnd::CCapturePreviewWnd(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

CCapturePreviewWnd::~CCapturePreviewWnd() { StopCapture(); }

std::optional<uint32_t> CCapturePreviewWnd::AnalogStandard(int index) { return capture::AnalogStandardAt(index); }

capture::Device* CCapturePreviewWnd::Device() const { return m_capture ? &m_capture->device() : nullptr; }

bool CCapturePreviewWnd::StartCapture(const std::string& deviceName, const std::string& audioName, int, int input)
{
    (void)audioName; // the player adds no audio capture
    m_deviceName = deviceName;
    // A missing device is remembered in m_noVideoDevice, and the call fails before any graph is
    // made.
    std::unique_ptr<capture::Device> device = capture::OpenDevice(deviceName);
    if (!device) {
        m_noVideoDevice = true;
        qCWarning(lcCaptureWnd) << "no capture device named" << deviceName.c_str();
        return false;
    }
    // An existing graph is reused. A failure after this point leaves the graph as built so far
    // until StopCapture.
    if (!m_graph && com::FAILED(com::CreateInstance(CLSID_FilterGraph, m_graph)))
        return false;
    // 640 x 480 on a card that scales to many sizes; else its first format at most 640 wide, so a wide
    // card keeps its shape.
    const capture::FrameSize size = capture::ChooseZoneCaptureSize(device->FrameSizes());
    qCDebug(lcCaptureWnd) << "capture device" << deviceName.c_str() << "asked for" << size.width << "x" << size.height;
    HRESULT h = capture::CreateCaptureFilter(std::move(device), size.width, size.height, m_source.put());
    if (com::FAILED(h)) {
        qCWarning(lcCaptureWnd) << "capture device" << deviceName.c_str() << "does not start";
        return false;
    }
    // Points into the object m_source holds, so it is valid only while m_source is.
    m_capture = static_cast<capture::CCaptureSource*>(m_source.get());
    const std::u16string name = com::toUtf16(deviceName);
    if (com::FAILED(m_graph->AddFilter(m_source.get(), name.c_str())))
        return false;
    if (QString::fromStdString(deviceName).contains("Hauppauge", Qt::CaseInsensitive)) {
        // These cards get the mixing renderer by name, as their preview always had.
        ComPtr<IBaseFilter> renderer;
        if (com::SUCCEEDED(com::CreateInstance(CLSID_VideoMixingRenderer9, renderer)))
            m_graph->AddFilter(renderer.get(), u"Video Mixing Renderer 9");
    }
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> pin;
    // Only the source's first pin is rendered, and any failure here fails the whole start.
    if (com::FAILED(m_source->EnumPins(pins.put())) || pins->Next(1, pin.put(), nullptr) != S_OK ||
        com::FAILED(m_graph->Render(pin.get())))
        return false;
    SetupVideoWindow(true);
    ComPtr<IMediaControl> control;
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())) || com::FAILED(control->Run()))
        return false;

    capture::Device& dev = m_capture->device();
    if (input >= 0)
        dev.SelectInput(input);
    // Uses the stored mute, so a SetAudioMute made before the device opened still applies.
    dev.SetMute(m_muted);
    // Without a tuner the call returns false, although the graph is already running.
    if (!dev.HasTuner())
        return false; // the picture runs all the same
    // A channel with no frequency for the country code sets nothing, and the call still returns
    // true.
    if (const auto hz = capture::ChannelFrequencyHz(countryCode, channel))
        dev.SetFrequency(*hz);
    return true;
}

void CCapturePreviewWnd::SetAudioMute(bool mute)
{
    m_muted = mute;
    if (capture::Device* d = Device())
        d->SetMute(mute);
}

void CCapturePreviewWnd::SetVideoStandard(int index)
{
    // An unknown index, no open device, or a standard with no V4L2 value (0) changes nothing.
    const auto analog = AnalogStandard(index);
    capture::Device* d = Device();
    if (!analog || !d)
        return;
    if (const uint64_t v4l2 = capture::V4l2StandardFor(*analog))
        d->SetStandard(v4l2);
}

void CCapturePreviewWnd::SetChannel(int newChannel)
{
    // Stored even without a device or tuner, so the next StartCapture tunes to it.
    channel = newChannel;
    capture::Device* d = Device();
    if (!d || !d->HasTuner())
        return;
    if (const auto hz = capture::ChannelFrequencyHz(countryCode, channel))
        d->SetFrequency(*hz);
}

HRESULT CCapturePreviewWnd::StopCapture()
{
    // S_FALSE tells the caller there was nothing to stop.
    if (!m_graph)
        return S_FALSE;
    SetupVideoWindow(false);
    ComPtr<IMediaControl> control;
    if (com::SUCCEEDED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())))
        control->Stop();
    // Every filter leaves the graph, the capture source (and its device) last of all.
    ComPtr<IEnumFilters> filters;
    for (;;) {
        if (com::FAILED(m_graph->EnumFilters(filters.put())))
            break;
        ComPtr<IBaseFilter> f;
        if (filters->Next(1, f.put(), nullptr) != S_OK)
            break;
        m_graph->RemoveFilter(f.get());
    }
    // Cleared before m_source is released, since it points into that filter.
    m_capture = nullptr;
    m_source.reset();
    m_graph.reset();
    return S_OK;
}

HRESULT CCapturePreviewWnd::SetupVideoWindow(bool show)
{
    if (!m_graph)
        return E_POINTER;
    ComPtr<IVideoWindow> window;
    ComPtr<IBasicVideo2> video;
    // Both interfaces are needed; without either nothing is changed and E_NOINTERFACE is returned.
    if (com::FAILED(m_graph->QueryInterface(IVideoWindow::iid, window.putVoid())) ||
        com::FAILED(m_graph->QueryInterface(IBasicVideo2::iid, video.putVoid())))
        return E_NOINTERFACE;
    window->put_BorderColor(0);
    window->put_AutoShow(OAFALSE);
    if (!show) {
        window->put_Visible(OAFALSE);
        window->put_MessageDrain(nullptr);
        return window->put_Owner(nullptr);
    }
    window->put_Owner(this);
    window->put_MessageDrain(this);
    window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    window->SetWindowPosition(0, 0, width(), height());
    // Follows the widget, so a hidden widget keeps its video hidden.
    window->put_Visible(isHidden() ? OAFALSE : OATRUE);
    LONG dl, dt, dw, dh;
    // Reset to the default on every call, so after a resize the fit is computed from the new
    // default destination.
    video->SetDefaultDestinationPosition();
    video->GetDestinationPosition(&dl, &dt, &dw, &dh);
    // Only the first default destination after construction is kept in m_saved.
    if (m_firstDestination) {
        m_saved[0] = dl, m_saved[1] = dt, m_saved[2] = dw, m_saved[3] = dh;
        m_firstDestination = false;
    }
    if (keepAspect) {
        LONG sl, st, sw, sh;
        video->GetSourcePosition(&sl, &st, &sw, &sh);
        // Passes the source size and the default destination rectangle to KeepAspect and uses its
        // result as the destination.
        const RECT fit = KeepAspect(sw, sh, RECT{dl, dt, dl + dw, dt + dh});
        video->SetDestinationPosition(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top);
    } else {
        video->SetDestinationPosition(dl, dt, dw, dh);
    }
    return window->SetWindowForeground(OATRUE);
}

void CCapturePreviewWnd::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

void CCapturePreviewWnd::resizeEvent(QResizeEvent*)
{
    // Re-lays the video window to the new size, but only while a graph exists.
    if (m_graph)
        SetupVideoWindow(true);
}

} // namespace sorvik
