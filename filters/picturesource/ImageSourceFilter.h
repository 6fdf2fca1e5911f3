// The picture source filter: one still picture (or a fill colour) as an endless stream of
// 24-bit RGB frames of the size the host sets, bottom-up.
#pragma once

#include "IImageSourceControl.h"
#include "Source.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CImageSourceFilter;

class CImageSourcePin final : public media::CSourceStream {
public:
    CImageSourcePin(com::HRESULT* hr, CImageSourceFilter* filter);

    com::HRESULT GetMediaType(media::CMediaType* mt) override;
    com::HRESULT CheckMediaType(const media::CMediaType* mt) override;
    com::HRESULT DecideBufferSize(media::IMemAllocator* allocator, media::ALLOCATOR_PROPERTIES* request) override;
    com::HRESULT OnThreadCreate() override;
    com::HRESULT FillBuffer(media::IMediaSample* sample) override;
    com::HRESULT Notify(media::IBaseFilter* sender, media::Quality q) override { return com::E_NOTIMPL; }

private:
    friend class CImageSourceFilter;
    CImageSourceFilter* m_filter;
    media::CCritSec m_streamLock;
    media::REFERENCE_TIME m_streamTime = 0;
    std::atomic<media::REFERENCE_TIME> m_duration{-1};
};

class CImageSourceFilter final : public media::CSource, public media::IFileSourceFilter, public IImageSourceControl {
public:
    CImageSourceFilter(com::IUnknown* outer, com::HRESULT* hr);
    ~CImageSourceFilter() override;

    com::HRESULT QueryInterface(com::REFIID riid, void** ppv) override
    {
        return NonDelegatingQueryInterface(riid, ppv);
    }
    com::ULONG AddRef() override { return NonDelegatingAddRef(); }
    com::ULONG Release() override { return NonDelegatingRelease(); }
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, com::HRESULT* hr);

    // IFileSourceFilter
    com::HRESULT Load(com::LPCWSTR fileName, const media::AM_MEDIA_TYPE* mt) override;
    com::HRESULT GetCurFile(com::LPWSTR* fileName, media::AM_MEDIA_TYPE* mt) override;
    // IImageSourceControl
    com::HRESULT SetDuration(double seconds) override;
    com::HRESULT SetFrameRate(int32_t fps) override;
    com::HRESULT SetSize(int32_t width, int32_t height) override;
    com::HRESULT SetFillColor(int32_t red, int32_t green, int32_t blue) override;

    static constexpr int32_t MaxSide = 16384;

private:
    friend class CImageSourcePin;

    CImageSourcePin* m_pin = nullptr;
    std::mutex m_frameLock; // the prepared frame and its type, against a Load during streaming
    media::CMediaType m_mediaType;
    std::shared_ptr<const std::vector<uint8_t>> m_frame;
    std::u16string m_fileName;
    std::atomic<int32_t> m_frameRate{30};
    int32_t m_width = 320, m_height = 240;
    int32_t m_red = 0, m_green = 0, m_blue = 0;
};

// The prepared frame: the picture (or the colour) stretched to width x |height|, transparent
// parts white, as a 24-bit DIB (rows padded to 4 bytes; bottom-up for a positive height).
// An unreadable picture gives a black frame; ok tells whether the picture was read.
std::vector<uint8_t> PrepareImageFrame(const std::u16string& fileName, int32_t width, int32_t height, uint32_t fillRgb,
                                       bool* ok);
