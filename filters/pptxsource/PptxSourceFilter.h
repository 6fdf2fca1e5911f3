// The PPTX source filter: a PowerPoint package as an endless stream of 32-bit RGB frames of the
// size the host sets (bottom-up), one slide after the other by their advance times.
//
// A package is read on a thread of the pin's own, never on the host's: SetFileName returns at once,
// and the slides are swapped in between two frames when the reading ends. Until the first package is
// read the pin delivers no frame (the host's window keeps what it showed); a later one replaces the
// slides on show when it is read. A package of which no slide could be read gives no frame either: the
// graph hears of it once (EC_ERRORABORT) and IPackageState says why. A newer package, ClearSlides and the pin's end stop a reading that
// is still going, which ends within a fraction of a second whatever the package holds.
#pragma once

#include "IGlenvar.h"
#include "PptxDocument.h"
#include "SlideClock.h"
#include "SlideRenderer.h"
#include "Source.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CFilter;

class CPin final : public media::CSourceStream {
public:
    CPin(com::HRESULT* hr, CFilter* filter);
    ~CPin() override;

    com::HRESULT GetMediaType(int position, media::CMediaType* mt) override;
    com::HRESULT CheckMediaType(const media::CMediaType* mt) override;
    com::HRESULT SetMediaType(const media::CMediaType* mt) override;
    com::HRESULT DecideBufferSize(media::IMemAllocator* allocator, media::ALLOCATOR_PROPERTIES* request) override;
    com::HRESULT OnThreadCreate() override;
    com::HRESULT FillBuffer(media::IMediaSample* sample) override;
    com::HRESULT Notify(media::IBaseFilter* sender, media::Quality q) override { return com::E_FAIL; }
    com::HRESULT DoBufferProcessingLoop() override;

    // IGlenvar, forwarded by the filter.
    com::HRESULT SetWidth(int32_t width);
    com::HRESULT SetHeight(int32_t height);
    com::HRESULT SetFrameRate(int32_t fps);
    com::HRESULT SetFileName(com::LPCWSTR path);
    com::HRESULT SetInfoOverlay(int32_t on);
    com::HRESULT PreviousSlide();
    com::HRESULT NextSlide();
    com::HRESULT ClearSlides();

    // For tests: a clock with another tick source, the slide list (once the package being read is
    // in), whether a package is being read.
    void SetTickSource(SlideClock::TickSource ticks);
    size_t SlideCount();
    bool Kiosk();
    bool Loading();
    // Waits up to `wait` for the package being read; true when none is.
    bool WaitForPackage(std::chrono::milliseconds wait);
    // IPackageState, forwarded by the filter.
    com::HRESULT GetPackageState(com::WCHAR* reason, int32_t size);
    // Runs on the reading thread before each package is read (a test holds a reading with it).
    void SetBeforeRead(std::function<void(std::stop_token)> hook) { m_beforeRead = std::move(hook); }

    static constexpr int32_t MaxSide = 16384;

private:
    // Stops the reading of a package, if one is going, and waits for its thread.
    void StopLoading();

    PptxDocument m_document;
    SlideList m_slides;
    SlideClock m_clock;
    SlideRenderer m_renderer;
    std::atomic<int64_t> m_frameDuration{333'333};
    std::recursive_mutex m_streamLock;
    int32_t m_frameCounter = 0;
    std::atomic<int32_t> m_width{1024};
    std::atomic<int32_t> m_height{768};
    std::atomic<int32_t> m_frameRate{30};
    std::mutex m_loadLock; // guards m_loading
    std::condition_variable m_loadDone;
    bool m_loading = false;
    std::string m_unshown;       // why the package read last shows nothing (guarded by m_loadLock)
    uint64_t m_packagesRead = 0; // packages whose reading ended (guarded by m_loadLock)
    std::function<void(std::stop_token)> m_beforeRead;
    std::jthread m_loader; // last: stopped and joined before the rest goes
};

class CFilter final : public media::CSource, public IGlenvar, public IPackageState {
public:
    CFilter(com::IUnknown* outer, com::HRESULT* hr);
    ~CFilter() override;

    com::HRESULT QueryInterface(com::REFIID riid, void** ppv) override
    {
        return NonDelegatingQueryInterface(riid, ppv);
    }
    com::ULONG AddRef() override { return NonDelegatingAddRef(); }
    com::ULONG Release() override { return NonDelegatingRelease(); }
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, com::HRESULT* hr);

    com::HRESULT SetWidth(int32_t width) override { return m_pin->SetWidth(width); }
    com::HRESULT SetHeight(int32_t height) override { return m_pin->SetHeight(height); }
    com::HRESULT SetFrameRate(int32_t fps) override { return m_pin->SetFrameRate(fps); }
    com::HRESULT SetFileName(com::LPCWSTR path) override { return m_pin->SetFileName(path); }
    com::HRESULT SetInfoOverlay(int32_t on) override { return m_pin->SetInfoOverlay(on); }
    com::HRESULT PreviousSlide() override { return m_pin->PreviousSlide(); }
    com::HRESULT NextSlide() override { return m_pin->NextSlide(); }
    com::HRESULT ClearSlides() override { return m_pin->ClearSlides(); }
    com::HRESULT GetPackageState(com::WCHAR* reason, int32_t size) override
    {
        return m_pin->GetPackageState(reason, size);
    }

    CPin* pin() { return m_pin; }

private:
    CPin* m_pin = nullptr;
};
