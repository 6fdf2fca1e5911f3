#pragma once
// The player's capture window: live video of a capture device (found by its friendly name through the
// capture layer) in a child widget of the TV zone window, with the device's input, audio mute, analog
// video standard and TV channel. This is the player's build; the manager's preview has its own.
#include "CaptureDevice.h"
#include "Interfaces.h"

#include <QWidget>

#include <optional>
#include <string>

namespace capture {
class CCaptureSource;
}

namespace sorvik {

class CCapturePreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCapturePreviewWnd(QWidget* parent = nullptr);
    ~CCapturePreviewWnd() override;

    int32_t keepAspect = 0;
    int32_t countryCode = 852;
    int32_t channel = 0;

    // True when the picture runs and the tuner took the channel; false without the device, or without
    // a tuner (the picture then runs all the same).
    bool StartCapture(const std::string& deviceName, const std::string& audioName, int formatIndex, int input);
    void SetAudioMute(bool mute);
    void SetVideoStandard(int index);
    void SetChannel(int channel);
    media::HRESULT StopCapture();

    // The analog video standard of the table index 0 to 17 (0: none); nothing for other indexes.
    static std::optional<uint32_t> AnalogStandard(int index);

    bool HasGraph() const { return bool(m_graph); }
    media::IGraphBuilder* Graph() const { return m_graph.get(); }
    capture::Device* Device() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    media::HRESULT SetupVideoWindow(bool show);

    std::string m_deviceName;
    bool m_noVideoDevice = false;
    bool m_muted = false;
    bool m_firstDestination = true;
    media::LONG m_saved[4] = {};
    com::ComPtr<media::IGraphBuilder> m_graph;
    com::ComPtr<media::IBaseFilter> m_source;
    capture::CCaptureSource* m_capture = nullptr; // owned by m_source
};

} // namespace sorvik
