#pragma once
// The manager's live preview of a video capture device, placed over a frame of an editor dialog. It
// lists the capture devices by friendly name (the machine's V4L2 cards and the built-in test-pattern
// device), builds a graph of the chosen device and the video renderer, lists the device's inputs by
// their connector names, selects an input, routes the tuner's sound (the card's audio mute), tunes
// channels through the country's channel plan, scans for channels with a signal and sets the analog
// video standard by its index in the editors' standard list.
//
// Failures end an operation quietly: no device, no tuner or a device that does not start leave the
// lists empty or partly filled and the window black.
#include "CaptureDevice.h"
#include "Interfaces.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QTreeWidget;

namespace capture {
class CCaptureSource;
}

class CCapturePreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCapturePreviewWnd(QWidget* parent = nullptr);
    ~CCapturePreviewWnd() override;

    // The current input is the device's tuner and the tuner answered.
    bool m_bTunerPresent = false;
    // Cut the card's sound instead of routing the tuner's sound to it.
    bool m_bAudioOff = false;
    // The system has no capture device.
    bool m_bNoDevice = false;
    // Letterbox the picture keeping the source's aspect ratio; set by the owner before a graph is built.
    int32_t m_bKeepAspect = 0;
    std::string m_strDeviceName;
    int32_t m_nCountryCode = capture::kDefaultCountryCode;
    int m_nChannel = 0;

    // Lists every device into `devices`, starts the preview of the one named (none for an empty name),
    // fills `inputs` when it is empty, selects the input and routes the sound; with the tuner as that
    // input, sets up the tuner.
    void StartPreview(QComboBox* devices, QComboBox* inputs, const std::string& deviceName, int inputIndex);
    // Tears the preview down and builds it again for the device, like StartPreview without listing
    // the devices. An input index of -1 selects no input.
    void SelectDevice(const std::string& deviceName, QComboBox* inputs, int inputIndex);
    // Tries every channel of the country's plan and returns those with a signal, in order (wait cursor).
    std::vector<int> ScanChannels();
    // The same, appending one row per channel to a list: its number as "%d" in the first column.
    void ScanChannels(QTreeWidget* list);
    void SetChannel(int channel);
    void SetAudioOff(bool off);
    void SetVideoStandard(int index);
    media::HRESULT SetupVideoWindow(bool attach);
    void TearDown();

    // The connector name of an input's physical type ("Unknown Type" for others).
    static const char* ConnectorName(int physicalType);

    // For tests.
    bool HasGraph() const { return bool(m_graph); }
    capture::Device* Device() const;
    media::IGraphBuilder* Graph() const { return m_graph.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Mode { Start, Select };
    void BuildPreview(QComboBox* devices, QComboBox* inputs, int inputIndex, Mode mode);
    bool RouteAudio();
    void FitVideo();

    com::ComPtr<media::IGraphBuilder> m_graph;
    com::ComPtr<media::IBaseFilter> m_source;
    capture::CCaptureSource* m_capture = nullptr; // owned by m_source
};
