// Control interface of the PPTX source filter (Glenvar). Hosts create the filter by its class
// identifier, add it to their graph as "Pptx Source", call SetWidth, SetHeight, SetInfoOverlay,
// SetFileName and SetFrameRate before they connect and run the graph, and may step the show.
#pragma once

#include "Strings.h"
#include "Unknown.h"

#include <cstdint>

inline constexpr com::CLSID CLSID_PptxSource = com::guid("B8386ADB-9F63-4670-B4E5-D0A38819E062");

class IGlenvar : public com::IUnknown {
public:
    static constexpr com::IID iid = com::guid("1A967730-1637-47B4-9E1D-178B17589788");
    virtual com::HRESULT SetWidth(int32_t width) = 0;
    virtual com::HRESULT SetHeight(int32_t height) = 0;
    // Frames per second; 0 or below is refused (E_INVALIDARG) and the rate stays.
    virtual com::HRESULT SetFrameRate(int32_t fps) = 0;
    // Loads a package; the show starts again at its first slide.
    virtual com::HRESULT SetFileName(com::LPCWSTR path) = 0;
    // Non-zero: an information line over every frame (the default).
    virtual com::HRESULT SetInfoOverlay(int32_t on) = 0;
    virtual com::HRESULT PreviousSlide() = 0;
    virtual com::HRESULT NextSlide() = 0;
    virtual com::HRESULT ClearSlides() = 0;

protected:
    ~IGlenvar() = default;
};

inline constexpr com::IID IID_IGlenvar = IGlenvar::iid;
