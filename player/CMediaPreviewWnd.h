#pragma once
// The player's media window: shows a media file, a PPTX presentation or a live network stream through
// the filter graph, in a child widget of the video zone window. The file and network graphs are opened
// without running; the zone window runs them and polls the position to loop or stop a clip. A network
// stream reconnects by timer after it is lost, when the zone asks for it.
//
// This is the player's build of the media preview window; the manager's preview has its own.
#include "FilterGraph.h"
#include "INetworkSourceControl.h"
#include "Interfaces.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace sorvik {

class CMediaPreviewWnd;

// Hands the network source's events to the window as posted events (any thread may call Notify).
class MediaSourceCallback final : public MediaSourceCallbackBase {
public:
    explicit MediaSourceCallback(CMediaPreviewWnd* window) : m_window(window) {}
    void Notify(int32_t event) override;

private:
    CMediaPreviewWnd* m_window;
};

class CMediaPreviewWnd : public QWidget {
    Q_OBJECT
public:
    // Event types that stand for the window messages of the graph and of the network source.
    static constexpr int kGraphEvent = 0x401 + 1000;          // QEvent::User range
    static constexpr int kMediaSourceEvent = 0x8001 - 0x7000; // 4097 + event code in the event's data

    explicit CMediaPreviewWnd(QWidget* parent = nullptr);
    ~CMediaPreviewWnd() override;

    // Set by the zone window before anything is opened.
    int32_t keepAspect = 1;
    int32_t reconnectEnabled = 0;
    int32_t reconnectInterval_s = 0;
    // Seconds of silence after which the network source reports the stream lost.
    int32_t streamTimeout_s = 5;

    media::HRESULT OpenFile(const std::string& path);
    media::HRESULT OpenPresentation(std::string path);
    media::HRESULT OpenNetworkSource(const std::string& addressText, int32_t port);
    media::HRESULT SetVolume(media::LONG volume);
    media::HRESULT Run();
    media::HRESULT Pause();
    media::HRESULT GetState(media::OAFilterState* state);
    media::HRESULT GetPositions(media::LONGLONG* current, media::LONGLONG* stop);
    media::HRESULT SetPosition(media::LONGLONG position);
    void CloseGraph();

    // The file or presentation cannot be shown (a file that is missing or no media, a package of which
    // no slide can be read, a filter that is not there): nothing will come, and the zone keeps what it
    // showed. The one line that says why has been written (here or by the presentation's filter).
    bool CannotShow() const;

    // For tests and logs.
    bool HasGraph() const { return bool(m_graph); }
    bool HasPresentationGraph() const { return bool(m_presentationGraph); }
    media::IGraphBuilder* PresentationGraph() const { return m_presentationGraph.get(); }
    bool ReconnectPending() const { return m_reconnectTimer != 0; }
    int ReconnectTimerInterval_ms() const { return m_reconnectTimerInterval_ms; }
    const std::string& NetworkAddress() const { return m_networkAddress; }
    int32_t NetworkPort() const { return m_networkPort; }
    media::IGraphBuilder* Graph() const { return m_graph.get(); }
    // The address value a text of four dotted numbers stands for (a << 24 | b << 16 | c << 8 | d).
    static bool ParseAddress(const std::string& text, uint32_t* address);

    // The graph events and the network source's events, as the window's message handlers.
    void OnGraphEvent();
    void OnMediaSourceEvent(int32_t event);
    void OnReconnectTimer();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    media::HRESULT SetupVideoWindow(media::IGraphBuilder* graph, bool show);
    void FitVideo(media::IGraphBuilder* graph);
    void ReleaseNetworkSource();
    media::HRESULT FindFreePin(media::IBaseFilter* filter, media::PIN_DIRECTION direction, media::IPin** pin);
    media::HRESULT RenderNetworkSource();

    // presentation graph
    com::ComPtr<media::IGraphBuilder> m_presentationGraph;
    com::ComPtr<media::IBaseFilter> m_presentationSource;
    com::ComPtr<media::IBaseFilter> m_presentationRenderer;
    com::ComPtr<media::IMediaControl> m_presentationControl;
    com::ComPtr<media::IMediaEventEx> m_presentationEvents;
    std::string m_presentationPath;
    bool m_cannotShow = false; // opening failed, and was logged

    int m_reconnectTimer = 0;
    int m_reconnectTimerInterval_ms = 0;
    com::ComPtr<media::IBaseFilter> m_networkSource;
    std::string m_networkAddress;
    int32_t m_networkPort = 0;
    std::vector<std::unique_ptr<MediaSourceCallback>> m_callbacks; // the last one is registered
    bool m_networkRendered = false;
    bool m_runRequested = false;

    com::ComPtr<media::IGraphBuilder> m_graph;
    media::LONG m_volume = -10000;
    std::string m_filePath;
    std::string m_addressText;
};

} // namespace sorvik
