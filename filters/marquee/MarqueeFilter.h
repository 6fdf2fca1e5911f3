// The marquee filter: draws one line of text over every RGB24 or RGB32 frame that passes, still
// or scrolling with copies side by side, on a box, faded towards the edges; the text shown
// depends on the frame's time.
#pragma once

#include "IMarqueeControl.h"
#include "TransInPlaceFilter.h"

#include <QFont>
#include <QImage>

#include <map>
#include <mutex>
#include <optional>
#include <string>

struct TextItem {
    std::u16string text;
    std::u16string verticalText; // every character followed by a line feed
    double start = 0;
    double stop = 0;
};

// Opacity of a column or row p along an axis of length L with the fade fractions.
double MarqueeEdgeOpacity(int64_t p, int64_t length, double outer, double inner);
// The room left of and right of a text in its box, in whole pixels, for a font of that pixel size (a
// sixth of it): the repeated copies of a moving text stand twice this apart.
inline double TextPadding(int fontPixelSize) { return double((fontPixelSize + 3) / 6); }
// True when the fractions give a fade at all on that length.
bool MarqueeFadeActive(int64_t length, double outer, double inner);
// The item with the smallest key whose window holds t (start < t < stop).
const TextItem* FindTextItem(const std::map<int32_t, TextItem>& timeline, double t);
std::u16string VerticalText(const std::u16string& text);

class CMarqueeFilter final : public media::CTransInPlaceFilter, public IMarqueeControl {
public:
    CMarqueeFilter(com::IUnknown* outer, com::HRESULT* hr);
    ~CMarqueeFilter() override;

    com::HRESULT QueryInterface(com::REFIID riid, void** ppv) override
    {
        return NonDelegatingQueryInterface(riid, ppv);
    }
    com::ULONG AddRef() override { return NonDelegatingAddRef(); }
    com::ULONG Release() override { return NonDelegatingRelease(); }
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, com::HRESULT* hr);

    com::HRESULT CheckInputType(const media::CMediaType* mt) override;
    com::HRESULT SetMediaType(media::PIN_DIRECTION dir, const media::CMediaType* mt) override;
    com::HRESULT Transform(media::IMediaSample* sample) override;

    com::HRESULT SetFont(com::LPCWSTR family, int32_t sizePixels, int32_t style) override;
    com::HRESULT SetDirection(int32_t direction) override;
    com::HRESULT SetSpeed(int32_t pixelsPerFrame) override;
    com::HRESULT SetTextBackground(int32_t on) override;
    com::HRESULT SetPosition(int32_t x, int32_t y) override;
    com::HRESULT SetTextColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) override;
    com::HRESULT SetBackColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) override;
    com::HRESULT SetFadeZones(double outer, double inner) override;
    com::HRESULT SetStatic(int32_t on) override;
    int32_t AddText(com::LPCWSTR text, double start, double stop) override;
    com::HRESULT RemoveText(int32_t key) override;

    // The text position now (for tests).
    std::pair<int32_t, int32_t> position();

    // Draws an item over a frame of the accepted format and moves the position (the core of
    // Transform, for tests and benchmarks). False when nothing could be drawn.
    bool drawItem(uint8_t* frame, size_t length, const TextItem& item);

private:
    bool ensureFont();

    std::mutex m_lock;
    bool m_textBackground = true;
    int32_t m_width = 0, m_height = 0;
    uint16_t m_bitCount = 0;
    QImage m_overlay; // premultiplied ARGB, top-down, the frame's size
    std::atomic<int32_t> m_speed{4};
    std::atomic<int32_t> m_direction{0};
    std::atomic<int32_t> m_static{0};
    std::optional<QFont> m_font; // made on first use: fonts need the GUI application
    std::u16string m_fontFamily = u"Arial";
    int32_t m_fontSize = 24;
    int32_t m_fontStyle = 1;
    int32_t m_x = 0, m_y = 0;
    uint32_t m_textColor = 0xFFFFFFFF;
    uint32_t m_backColor = 0xFFFF0000;
    double m_outerFade = 0.1, m_innerFade = 0.4;
    std::map<int32_t, TextItem> m_timeline;
    bool m_warnedNoGui = false;
};
