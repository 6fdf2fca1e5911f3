/*
 * Shows a live preview from a capture device and controls its tuner, input, audio and video
 * standard. StartPreview and SelectDevice both go through BuildPreview, which opens the named
 * device, wraps it in a capture source filter, renders its first pin into a graph, attaches the
 * video window and runs the graph, then fills the input list and checks for a tuner. m_capture
 * points into m_source, so the two are set and cleared together; the tuner and audio methods reach
 * the device through it. TearDown stops the graph and releases everything, and it runs before each
 * rebuild and on destruction.
 */
#include "CCapturePreviewWnd.h"

#include "Activation.h"
#include "CaptureSource.h"
#include "VideoFit.h"

#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QPainter>
#include <QTreeWidget>

Q_LOGGING_CATEGORY(lcCapturePreview, "suite.preview.capture")

using namespace media;
using com::ComPtr;
using com::E_NOINTERFACE;
using com::E_POINTER;
using com::S_OK;

namespace {

// The wait cursor for the life of a scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Must match the text ConnectorName gives for type 1, because inputs are recognised by their text
// in the combo box.
constexpr const char* kVideoTuner = "Video Tuner";

} // namespace

CCapturePreviewWnd::CCapturePreviewWnd(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

CCapturePreviewWnd::~CCapturePreviewWnd() { TearDown(); }

capture::Device* CCapturePreviewWnd::Device() const { return m_capture ? &m_capture->device() : nullptr; }

// Turns a connector type number into the text shown in the input combo box; 1 to 13 are video
// types, 4096 to 4105 audio, and any other number gives "Unknown Type".
const char* CCapturePreviewWnd::ConnectorName(int type)
{
    switch (type) {
    case 1: return "Video Tuner";
    case 2: return "Video Composite";
    case 3: return "S-Video";
    case 4: return "Video RGB";
    case 5: return "Video YRYBY";
    case 6: return "Video Serial Digital";
    case 7: return "Video Parallel Digital";
    case 8: return "Video SCSI";
    case 9: return "Video AUX";
    case 10: return "Video 1394";
    case 11: return "Video USB";
    case 12: return "Video Decoder";
    case 13: return "Video Encoder";
    case 4096: return "Audio Tuner";
    case 4097: return "Audio Line";
    case 4098: return "Audio Microphone";
    case 4099: return "Audio AES/EBU Digital";
    case 4100: return "Audio S/PDIF";
    case 4101: return "Audio SCSI";
    case 4102: return "Audio AUX";
    case 4103: return "Audio 1394";
    case 4104: return "Audio USB";
    case 4105: return "Audio Decoder";
    default: return "Unknown Type";
    }
}

void CCapturePreviewWnd::StartPreview(QComboBox* devices, QComboBox* inputs, const std::string& deviceName,
                                      int inputIndex)
{
    m_strDeviceName = deviceName;
    BuildPreview(devices, inputs, inputIndex, Mode::Start);
}

// Unlike StartPreview, this drops the current preview before the device is looked up, and the
// device list is not touched.
void CCapturePreviewWnd::SelectDevice(const std::string& deviceName, QComboBox* inputs, int inputIndex)
{
    m_strDeviceName = deviceName;
    TearDown();
    BuildPreview(nullptr, inputs, inputIndex, Mode::Select);
}

void CCapturePreviewWnd::BuildPreview(QComboBox* devices, QComboBox* inputs, int inputIndex, Mode mode)
{
    const std::vector<std::string> names = capture::ListVideoDevices();
    // With no devices at all, the device combo stays unfilled and m_bNoDevice makes ScanChannels
    // return nothing.
    m_bNoDevice = names.empty();
    if (m_bNoDevice)
        return;
    if (devices)
        for (const std::string& name : names)
            devices->addItem(QString::fromStdString(name));
    if (m_strDeviceName.empty())
        return;
    // The earlier preview is only torn down once the new device opens, so an unknown name leaves
    // the old preview running.
    std::unique_ptr<capture::Device> device = capture::OpenDevice(m_strDeviceName);
    if (!device) {
        qCInfo(lcCapturePreview) << "no capture device named" << m_strDeviceName.c_str();
        return;
    }
    TearDown();
    if (com::FAILED(com::CreateInstance(CLSID_FilterGraph, m_graph)))
        return;
    // The device is moved into the filter; from here on it is reached only through m_capture.
    if (com::FAILED(capture::CreateCaptureFilter(std::move(device), 640, 480, m_source.put()))) {
        qCWarning(lcCapturePreview) << "capture device" << m_strDeviceName.c_str() << "does not start";
        TearDown();
        return;
    }
    m_capture = static_cast<capture::CCaptureSource*>(m_source.get());
    // The device filter keeps its friendly name in the graph.
    const std::u16string name = com::toUtf16(m_strDeviceName);
    if (com::FAILED(m_graph->AddFilter(m_source.get(), reinterpret_cast<LPCWSTR>(name.c_str())))) {
        TearDown();
        return;
    }
    ComPtr<IBaseFilter> renderer;
    // The renderer is optional; Render of the source's first pin below builds whatever chain is
    // needed to show it.
    if (com::SUCCEEDED(com::CreateInstance(CLSID_VideoMixingRenderer9, renderer)))
        m_graph->AddFilter(renderer.get(), reinterpret_cast<LPCWSTR>(u"Video Mixing Renderer 9"));
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> pin;
    if (com::FAILED(m_source->EnumPins(pins.put())) || pins->Next(1, pin.put(), nullptr) != S_OK ||
        com::FAILED(m_graph->Render(pin.get()))) {
        TearDown();
        return;
    }
    SetupVideoWindow(true);
    ComPtr<IMediaControl> control;
    // A graph that fails to run keeps its window but gets no inputs, input choice, audio routing
    // or tuner check.
    if (com::FAILED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid())) || com::FAILED(control->Run()))
        return;

    capture::Device& dev = m_capture->device();
    const std::vector<capture::Input> deviceInputs = dev.Inputs();
    // Inputs are added only to an empty combo, so a rebuild does not list them twice.
    if (inputs && inputs->count() == 0)
        for (const capture::Input& in : deviceInputs)
            inputs->addItem(QString::fromLatin1(ConnectorName(in.physicalType)));
    if (inputIndex >= 0 && inputIndex < int(deviceInputs.size()))
        dev.SelectInput(inputIndex);
    const bool audioRouted = RouteAudio();

    // In Start mode the requested input must be the tuner; in Select mode the first listed input
    // must be the tuner and some item must be current.
    const bool tunerInput =
        inputs && (mode == Mode::Start
                       ? inputIndex >= 0 && inputIndex < inputs->count() && inputs->itemText(inputIndex) == kVideoTuner
                       : inputs->count() > 0 && inputs->itemText(0) == kVideoTuner && inputs->currentIndex() >= 0);
    if (!tunerInput)
        return;
    // When audio routing fails on a tuner input, the tuner is marked absent.
    if (!audioRouted) {
        m_bTunerPresent = false;
        return;
    }
    if (!dev.HasTuner())
        return;
    const capture::ChannelRange range = capture::ChannelRangeOf(m_nCountryCode);
    // The tuner counts as present only when the country's channel range is non-empty, e.g. first
    // 2, last 69.
    m_bTunerPresent = range.first <= range.last;
}

bool CCapturePreviewWnd::RouteAudio()
{
    capture::Device* d = Device();
    // False without a device or when SetMute fails.
    return d && d->SetMute(m_bAudioOff);
}

void CCapturePreviewWnd::SetAudioOff(bool off)
{
    m_bAudioOff = off;
    RouteAudio();
}

void CCapturePreviewWnd::SetVideoStandard(int index)
{
    capture::Device* d = Device();
    const auto analog = capture::AnalogStandardAt(index);
    if (!d || !analog)
        return;
    // A zero standard value for the chosen analog standard is not applied.
    if (const uint64_t v4l2 = capture::V4l2StandardFor(*analog))
        d->SetStandard(v4l2);
}

void CCapturePreviewWnd::SetChannel(int channel)
{
    WaitCursor wait;
    // The channel is remembered even when there is no tuner to tune.
    m_nChannel = channel;
    capture::Device* d = Device();
    if (!d || !d->HasTuner())
        return;
    if (const auto hz = capture::ChannelFrequencyHz(m_nCountryCode, channel))
        d->SetFrequency(*hz);
}

std::vector<int> CCapturePreviewWnd::ScanChannels()
{
    std::vector<int> found;
    capture::Device* d = Device();
    if (m_bNoDevice || !m_graph || !d || !d->HasTuner())
        return found;
    WaitCursor wait;
    const capture::ChannelRange range = capture::ChannelRangeOf(m_nCountryCode);
    // Tunes each channel in turn and keeps those whose frequency is known, tunes and shows a
    // signal; the device is left on the last channel tried.
    for (int channel = range.first; channel <= range.last; ++channel) {
        const auto hz = capture::ChannelFrequencyHz(m_nCountryCode, channel);
        if (hz && d->SetFrequency(*hz) && d->SignalPresent())
            found.push_back(channel);
    }
    return found;
}

void CCapturePreviewWnd::ScanChannels(QTreeWidget* list)
{
    for (int channel : ScanChannels())
        if (list)
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(channel), QString()}));
}

HRESULT CCapturePreviewWnd::SetupVideoWindow(bool attach)
{
    if (!m_graph)
        return E_POINTER;
    ComPtr<IVideoWindow> window;
    ComPtr<IBasicVideo2> video;
    if (com::FAILED(m_graph->QueryInterface(IVideoWindow::iid, window.putVoid())) ||
        com::FAILED(m_graph->QueryInterface(IBasicVideo2::iid, video.putVoid())))
        return E_NOINTERFACE;
    // Only the final call's result is returned; the earlier setters' results are ignored.
    window->put_AutoShow(OAFALSE);
    if (!attach) {
        window->put_Visible(OAFALSE);
        window->put_MessageDrain(nullptr);
        return window->put_Owner(nullptr);
    }
    window->put_Owner(this);
    window->put_MessageDrain(this);
    window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    window->SetWindowPosition(0, 0, width(), height());
    // The video window follows this widget's visibility instead of being forced visible.
    window->put_Visible(isVisible() ? OATRUE : OAFALSE);
    // The video is fitted once the window has its position, so the fit uses the current size.
    FitVideo();
    window->put_BorderColor(0);
    return window->SetWindowForeground(OATRUE);
}

void CCapturePreviewWnd::FitVideo() { previewvideo::FitVideo(m_graph.get(), m_bKeepAspect != 0); }

void CCapturePreviewWnd::TearDown()
{
    m_bTunerPresent = false;
    // Even without a graph, the source and the device pointer into it are released.
    if (!m_graph) {
        m_capture = nullptr;
        m_source.reset();
        return;
    }
    SetupVideoWindow(false);
    ComPtr<IMediaControl> control;
    if (com::SUCCEEDED(m_graph->QueryInterface(IMediaControl::iid, control.putVoid()))) {
        // A live graph settles at once; the wait is bounded all the same.
        OAFilterState state = State_Running;
        control->GetState(2000, &state);
        if (state != State_Stopped)
            control->Stop();
    }
    // Every filter leaves the graph; the capture source (and its device) goes last.
    ComPtr<IEnumFilters> filters;
    for (;;) {
        // The enumerator is made afresh on each pass, so removals never invalidate it.
        if (com::FAILED(m_graph->EnumFilters(filters.put())))
            break;
        ComPtr<IBaseFilter> f;
        if (filters->Next(1, f.put(), nullptr) != S_OK)
            break;
        m_graph->RemoveFilter(f.get());
    }
    // Cleared before the source goes, because it points into the source.
    m_capture = nullptr;
    m_source.reset();
    m_graph.reset();
}

void CCapturePreviewWnd::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

void CCapturePreviewWnd::resizeEvent(QResizeEvent*)
{
    if (!m_graph)
        return;
    // Keeps the video window the size of this widget, then fits the video into it again.
    ComPtr<IVideoWindow> window;
    if (com::SUCCEEDED(m_graph->QueryInterface(IVideoWindow::iid, window.putVoid())))
        window->SetWindowPosition(0, 0, width(), height());
    FitVideo();
}
