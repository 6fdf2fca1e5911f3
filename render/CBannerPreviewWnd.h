#pragma once
// A text banner over a picture or a plain colour: the picture source makes an endless stream of frames
// from a picture file or the back colour, the marquee filter draws the text over it, and the graph's
// video window shows the result as a child of the video owner. The owner copies its settings into the
// public members, then calls OpenImage and Run. Each OpenImage builds a fresh graph; the graph goes with
// CloseGraph, with the window, and with the object.
//
// Two hosts use it, and differ only in what BannerHost holds:
// - the manager's preview in the Text and RSS Text editors: a window of its own in the dialog, the
//   video owner, with 800 x 768 frames scaled into it;
// - the player's text zone: the zone window is the video owner and this object's own window is never
//   shown; the frames have the zone's size (m_nWidth x m_nHeight), and the graph gets a renderer of
//   its own before the marquee's output is rendered.
#include "Unknown.h"
#include "Interfaces.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

// What the two hosts of the banner do differently.
struct BannerHost {
    enum class Frames {
        Preview800x768, // 800 x 768 frames, the video window over this window's client area
        OwnerSize,      // frames of m_nWidth x m_nHeight, the video window the same size
    };
    enum class Renderer {
        GraphDefault, // rendering the marquee's output picks the renderer
        OwnAdded,     // a video renderer is added to the graph first
    };
    Frames frames;
    Renderer renderer;
    double duration_s; // how long the picture source and the text last: endless in practice

    static constexpr BannerHost ManagerPreview() { return {Frames::Preview800x768, Renderer::GraphDefault, 99999.0}; }
    static constexpr BannerHost PlayerZone() { return {Frames::OwnerSize, Renderer::OwnAdded, 199999.0}; }
};

class CBannerPreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CBannerPreviewWnd(QWidget* parent = nullptr, BannerHost host = BannerHost::ManagerPreview());
    ~CBannerPreviewWnd() override;

    // ---- Settings, set before OpenImage ----
    std::string m_strText; // trailing white space is removed when the text is added
    int32_t m_nStatic = 0; // 0 scroll, anything else stands still
    int32_t m_nSpeed = 5;  // 1 to 9 used as they are, anything else means 5
    int32_t m_nFade = 0;   // 0 none, 1 to 3 fading edges, 4 no text box
    int32_t m_nTextRed = 255, m_nTextGreen = 255, m_nTextBlue = 255, m_nTextAlpha = 255;
    int32_t m_nBackRed = 0, m_nBackGreen = 0, m_nBackBlue = 0, m_nBackAlpha = 255;
    int32_t m_nX = 0; // above 2000 becomes 0 (in the member too)
    int32_t m_nY = 0;
    int32_t m_nDirection = 0;            // 0 left, 1 right, 2 down, 3 up
    std::string m_strFontName;           // empty: the generic sans-serif family
    int32_t m_nFontSize = 40;            // pixels
    int32_t m_nFontStyle = 0;            // 0 regular, 1 bold, 2 italic, 3 bold italic, 4 underline
    QPointer<QWidget> m_pVideoOwner;     // the window the video is attached to (this one by default)
    int32_t m_nWidth = 0, m_nHeight = 0; // the owner's size: the frames' size for a player zone
    double m_dRate = 1.0;                // the playback rate handed to the graph when it runs

    // Builds the graph of the settings for the picture (empty: the back colour alone); returns the
    // result of attaching the video window, or the failing result of making the graph.
    com::HRESULT OpenImage(const std::string& picturePath);
    com::HRESULT Run();
    com::HRESULT SetupVideoWindow(bool attach);
    void CloseGraph();
    bool HasGraph() const { return bool(m_graph); }
    const std::string& PicturePath() const { return m_strPicture; }
    // The filters of the graph, one per name; null without a graph.
    media::IGraphBuilder* Graph() const { return m_graph.get(); }

    const BannerHost& Host() const { return m_host; }

    // The settings as the marquee filter takes them.
    static int32_t FilterDirection(int32_t setting); // -1: the filter's own
    static int32_t FilterSpeed(int32_t setting);
    struct FadeSetting {
        double outer = 0, inner = 0;
        bool textBox = true;
    };
    // The fade zones of a fade setting and whether the text keeps its box; nullopt: the filter's own.
    static std::optional<FadeSetting> FilterFade(int32_t setting);
    // The picture source's frame size for this host.
    QSize FrameSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    com::HRESULT AddBannerFilter();
    static com::HRESULT FindPin(media::IBaseFilter* filter, media::PIN_DIRECTION direction, int index,
                                com::ComPtr<media::IPin>& pin);

    BannerHost m_host;
    std::string m_strPicture;
    com::ComPtr<media::IGraphBuilder> m_graph;
    com::ComPtr<media::IBaseFilter> m_pictureSource;
    com::ComPtr<media::IBaseFilter> m_banner;
    QColor m_background{Qt::black};
};
