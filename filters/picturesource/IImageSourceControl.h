// Control interface of the picture source filter (Lettrane). Hosts create the filter by its
// class identifier, add it to their graph as "My Image Source", set it up through this interface
// and give it the picture through IFileSourceFilter::Load (an empty name: a plain fill colour).
#pragma once

#include "Unknown.h"

#include <cstdint>

inline constexpr com::CLSID CLSID_ImageSourceFilter = com::guid("A04A9A3F-D42D-40A1-9BA7-1A590F507324");

class IImageSourceControl : public com::IUnknown {
public:
    static constexpr com::IID iid = com::guid("A8B58A1E-8475-4F9E-BB4C-D9D007BEDDE0");
    // The stream ends after this many seconds; never set: endless.
    virtual com::HRESULT SetDuration(double seconds) = 0;
    // Frames per second, read for every frame; 0 or below means 25.
    virtual com::HRESULT SetFrameRate(int32_t fps) = 0;
    // Frame size for the next Load.
    virtual com::HRESULT SetSize(int32_t width, int32_t height) = 0;
    // The colour of the frame when the next Load gets an empty name (low byte of each value).
    virtual com::HRESULT SetFillColor(int32_t red, int32_t green, int32_t blue) = 0;

protected:
    ~IImageSourceControl() = default;
};

inline constexpr com::IID IID_IImageSourceControl = IImageSourceControl::iid;
