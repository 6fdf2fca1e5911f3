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

// What became of the package last given to SetFileName, a second interface of the filter beside
// IGlenvar (whose methods stay as they are). A package of which no slide can be read (not a package,
// refused, or over a bound on its first slide) gives no frame at all, so a host's window keeps what it
// showed; the filter reports it to the graph once (EC_ERRORABORT) and says why here.
class IPackageState : public com::IUnknown {
public:
    static constexpr com::IID iid = com::guid("1322FF16-86CE-4DB3-B21A-7B994CE43D22");
    // S_OK when the package's slides are shown (or no package was given), S_FALSE while it is being
    // read, E_FAIL when it shows nothing: `reason` (when not null) then gets why, in words, cut to
    // `size` characters with its terminating zero.
    virtual com::HRESULT GetPackageState(com::WCHAR* reason, int32_t size) = 0;

protected:
    ~IPackageState() = default;
};
