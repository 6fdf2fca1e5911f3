#pragma once
// The player's banner: a graph of the picture source (a picture, or a plain colour) and the marquee
// filter (the text, scrolling or standing), shown in a video window owned by the text zone window.
// It has no window of its own. This is the player's build; the manager's preview has its own.
#include "Interfaces.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace sorvik {

class CBannerPreviewWnd {
public:
    CBannerPreviewWnd() = default;
    ~CBannerPreviewWnd();
    CBannerPreviewWnd(const CBannerPreviewWnd&) = delete;
    CBannerPreviewWnd& operator=(const CBannerPreviewWnd&) = delete;

    // Filled by the text zone window before OpenImage.
    std::string text;
    int32_t staticText = 0;
    int32_t speed = 5;
    int32_t width = 0, height = 0;
    int32_t fadeMode = 0;
    int32_t textColor[4] = {255, 255, 255, 255};
    int32_t backColor[4] = {0, 0, 0, 255};
    int32_t x = 0, y = 0;
    int32_t direction = 0;
    std::string fontName;
    int32_t fontSize = 12;
    int32_t fontStyle = 0;
    QPointer<QWidget> owner;
    double rate = 1.0;

    // Builds the graph for the picture (empty: the background colour) and shows its video; not run.
    media::HRESULT OpenImage(const std::string& picturePath);
    media::HRESULT Run();
    void CloseGraph();
    media::IGraphBuilder* Graph() const { return m_graph.get(); }

    // The marquee's direction for the item's direction setting (0 left, 1 right, 2 down, 3 up).
    static int32_t MarqueeDirection(int32_t direction);
    // The fade zones of a fade mode, and whether the text keeps its box; false: nothing is set.
    static bool FadeZones(int32_t mode, double* outer, double* inner, bool* textBox);

private:
    media::HRESULT AddBannerFilter();
    media::HRESULT SetupVideoWindow(bool show);

    com::ComPtr<media::IGraphBuilder> m_graph;
    com::ComPtr<media::IBaseFilter> m_pictureSource;
    com::ComPtr<media::IBaseFilter> m_marquee;
    std::string m_picturePath;
};

} // namespace sorvik
