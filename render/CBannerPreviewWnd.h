#pragma once
// The manager's preview of a text banner: the picture source makes an endless stream of 800 × 768
// frames from a picture file or a plain colour, the marquee filter draws the text over it, and the
// graph's video window shows the result as a child of this window. The Text and RSS Text editors copy
// their settings into the public members, then call OpenImage and Run. Each OpenImage builds a fresh
// graph; the graph goes with CloseGraph, with the window, and with the object.
#include "Unknown.h"
#include "Interfaces.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <string>

class CBannerPreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CBannerPreviewWnd(QWidget* parent = nullptr);
    ~CBannerPreviewWnd() override;

    // ---- Settings, set before OpenImage ----
    std::string m_strText;      // trailing white space is removed when the text is added
    int32_t m_nStatic = 0;      // 0 scroll, anything else stands still
    int32_t m_nSpeed = 5;       // 1 to 9 used as they are, anything else means 5
    int32_t m_nFade = 0;        // 0 none, 1 to 3 fading edges, 4 no text box
    int32_t m_nTextRed = 255, m_nTextGreen = 255, m_nTextBlue = 255, m_nTextAlpha = 255;
    int32_t m_nBackRed = 0, m_nBackGreen = 0, m_nBackBlue = 0, m_nBackAlpha = 255;
    int32_t m_nX = 0;           // above 2000 becomes 0 (in the member too)
    int32_t m_nY = 0;
    int32_t m_nDirection = 0;   // 0 left, 1 right, 2 down, 3 up
    std::string m_strFontName;  // empty: the generic sans-serif family
    int32_t m_nFontSize = 40;   // pixels
    int32_t m_nFontStyle = 0;   // 0 regular, 1 bold, 2 italic, 3 bold italic, 4 underline
    QWidget* m_pVideoOwner = nullptr; // the window the video is attached to (this one by default)
    int32_t m_nWidth = 0, m_nHeight = 0; // the owner's computed size; not used here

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

    // The playback rate handed to the graph when it runs.
    static constexpr double kRate = 1.0;
    // The settings as the marquee filter takes them.
    static int32_t FilterDirection(int32_t setting); // -1: the filter's own
    static int32_t FilterSpeed(int32_t setting);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    com::HRESULT AddBannerFilter();
    static com::HRESULT FindPin(media::IBaseFilter* filter, media::PIN_DIRECTION direction, int index,
                                com::ComPtr<media::IPin>& pin);

    std::string m_strPicture;
    com::ComPtr<media::IGraphBuilder> m_graph;
    com::ComPtr<media::IBaseFilter> m_pictureSource;
    com::ComPtr<media::IBaseFilter> m_banner;
    QColor m_background{Qt::black};
};
