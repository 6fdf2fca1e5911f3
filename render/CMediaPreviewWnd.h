#pragma once
// The manager's preview window for video files and PowerPoint packages, placed over a frame of an
// editor dialog. A media file gets the graph the filter-graph layer builds for it (graph events to this
// window, seeking, volume, a letterboxed video window); it opens paused on its first frame. A package
// gets a graph of the PPTX source filter and the video renderer, whose video window belongs to the
// owner's chosen widget, running until the window goes.
//
// The owner hears of a file that played to its end through Command(completion command); a command
// routed to this window with the forwarded id goes on to the owner the same way. With dragging enabled
// and a format set, a mouse move with the left button down offers the drag value in that format.
//
// Waits on the graph's state are bounded (kStateWait_ms): a graph that does not settle in time is a
// failure (E_ABORT), the user interface never hangs on it.
#include "FilterGraph.h"
#include "Interfaces.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>

class CMediaPreviewWnd : public QWidget {
    Q_OBJECT
public:
    // The event type of the file graph's notifications (the window message WM_USER + 1).
    static constexpr int kGraphNotify = QEvent::User + 0x401;
    // The presentation graph's notifications.
    static constexpr int kPresentationNotify = QEvent::User + 0x402;
    static constexpr int kStateWait_ms = 2000;

    explicit CMediaPreviewWnd(QWidget* parent = nullptr);
    ~CMediaPreviewWnd() override;

    // Letterbox the video of a media file inside the window (read when a file is opened).
    int32_t m_bKeepAspect = 1;
    // The widget that gets the presentation's video window; this window when none is set.
    QWidget* m_pVideoOwner = nullptr;
    // A command with this id routed to the window goes on to the owner; 0: none.
    int m_nForwardCommand = 0;
    // Sent to the owner when a media file plays to its end; 0: none.
    int m_nCompletionCommand = 0;
    // The drag source: enabled flag, the four bytes offered and the format (a MIME type; empty: none).
    int32_t m_bDragEnabled = 0;
    uint32_t m_dragValue = 0;
    QString m_dragFormat;

    // ---- media file ----
    // Stops and closes the current file graph, then builds the graph of the file, paused at its start.
    // An empty path only closes (S_OK). The first failing step is returned; what was built stays
    // until the next OpenFile or CloseGraph.
    media::HRESULT OpenFile(const std::string& path);
    void CloseGraph();
    media::HRESULT Run();   // E_POINTER without a graph
    media::HRESULT Pause(); // E_NOINTERFACE without a graph
    media::HRESULT Stop();  // S_FALSE without a graph
    // S_FALSE and state 0 without a graph; E_ABORT when the graph does not settle in time.
    media::HRESULT GetState(media::OAFilterState* state);
    // 100-ns units; S_FALSE and 0 without a graph.
    media::HRESULT GetDuration(media::LONGLONG* duration);
    media::HRESULT GetCurrentPosition(media::LONGLONG* position);
    // Pauses unless paused, then seeks to the fraction (0 to 1) of the available length.
    media::HRESULT SeekToFraction(double fraction);
    // Pauses (its result not checked), then seeks to fraction × duration; while a slider is dragged.
    media::HRESULT SeekTo(double fraction, media::LONGLONG duration);
    // Hundredths of a decibel (-10000 silent .. 0 full); kept for the graphs opened later. S_FALSE
    // without a graph.
    media::HRESULT SetVolume(media::LONG volume);
    media::LONG Volume() const { return m_volume; }
    std::string GetFileName() const { return m_filePath; }
    // Attaches the file graph's video window to this window (letterboxed with keep aspect), or detaches it.
    media::HRESULT SetupVideoWindow(bool attach);

    // ---- presentation ----
    // Builds and runs the presentation graph of a package at the given frame size. A presentation
    // already open is closed first; the first failing step ends the call, and what it built is released.
    // A package that cannot be shown (no graph, or a package of which no slide can be read) shows no
    // frame: PresentationCannotShow says why.
    media::HRESULT OpenPresentation(const std::string& path, int width, int height);
    void ClosePresentation();
    // Creates a filter by its class and adds it to the presentation graph under the name; on a failing
    // creation `place` keeps what it held.
    media::HRESULT AddFilterByClsid(const com::CLSID& clsid, const char16_t* name,
                                    com::ComPtr<media::IBaseFilter>& place);

    // The command routing: a command equal to the forwarded id goes on to the owner.
    void RouteCommand(int command);

    // For tests and owners.
    media::IGraphBuilder* Graph() const { return m_graph.get(); }
    media::IGraphBuilder* PresentationGraph() const { return m_presentationGraph.get(); }
    bool HasSampleGrabber() const { return bool(m_sampleGrabber); }

signals:
    // A command for the owner (the completion command, or a forwarded one).
    void Command(int id);
    // The presentation opened last cannot be shown, and why, in words; its graph shows nothing.
    void PresentationCannotShow(const QString& why);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void OnGraphNotify();
    void OnPresentationNotify();
    void OnPlaybackComplete();
    void FitVideo();

    com::ComPtr<media::IGraphBuilder> m_presentationGraph;
    com::ComPtr<media::IMediaControl> m_presentationControl;
    com::ComPtr<media::IBaseFilter> m_presentationSource;
    com::ComPtr<media::IBaseFilter> m_presentationRenderer;
    com::ComPtr<media::IBaseFilter> m_sampleGrabber;
    com::ComPtr<media::IGraphBuilder> m_graph;
    std::string m_filePath;
    media::LONG m_volume = -10000;
};
