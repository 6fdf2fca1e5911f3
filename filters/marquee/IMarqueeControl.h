// Control interface of the marquee filter (Rollquist). Hosts create the filter by its class
// identifier, add it to their graph as "Banner Filter" between the picture source and the video
// renderer, and set it up through this interface. Times are seconds of stream time.
#pragma once

#include "Strings.h"
#include "Unknown.h"

#include <cstdint>

inline constexpr com::CLSID CLSID_MarqueeFilter = com::guid("6F492CA4-813D-4660-82B1-A50BD70C68EE");

class IMarqueeControl : public com::IUnknown {
public:
    static constexpr com::IID iid = com::guid("B4E39BCD-357E-4E86-BA74-21C0B46D68B0");
    // Font family, size in pixels, style bits: 1 bold, 2 italic, 4 underline, 8 strikeout.
    virtual com::HRESULT SetFont(com::LPCWSTR family, int32_t sizePixels, int32_t style) = 0;
    // 0 up, 1 down, 2 left, 3 right.
    virtual com::HRESULT SetDirection(int32_t direction) = 0;
    // Pixels moved per frame.
    virtual com::HRESULT SetSpeed(int32_t pixelsPerFrame) = 0;
    // Fill the text's rectangle with the background colour before the text is drawn.
    virtual com::HRESULT SetTextBackground(int32_t on) = 0;
    virtual com::HRESULT SetPosition(int32_t x, int32_t y) = 0;
    virtual com::HRESULT SetTextColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) = 0;
    virtual com::HRESULT SetBackColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) = 0;
    // Fractions of the frame's width (left, right) or height (up, down): invisible in the outer
    // band at both ends, rising to full opacity at the inner one. Both non-zero to fade.
    virtual com::HRESULT SetFadeZones(double outer, double inner) = 0;
    // Draw once at the position and never move.
    virtual com::HRESULT SetStatic(int32_t on) = 0;
    // Shows the text while start < stream time < stop; returns the item's key.
    virtual int32_t AddText(com::LPCWSTR text, double start, double stop) = 0;
    virtual com::HRESULT RemoveText(int32_t key) = 0;

protected:
    ~IMarqueeControl() = default;
};

inline constexpr com::IID IID_IMarqueeControl = IMarqueeControl::iid;
