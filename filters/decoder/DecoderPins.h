// The decoder filter's output pins. Each streams on its own thread, decoding through the filter's
// engine, and offers IMediaSeeking; the filter hands out the audio pin's (else the video pin's).
#pragma once

#include "DecoderEngine.h"

#include "Interfaces.h"
#include "Source.h"
#include "SourceSeeking.h"

class CDecoderFilter;

// What the two pins share: seeking, the streaming loop that delivers nothing while a seek or Stop
// is under way, and the commands that a seek sends to the streaming thread.
class CDecoderPin : public media::CSourceStream, public media::CSourceSeeking, public decoder::PinControl {
public:
    CDecoderPin(com::HRESULT* hr, CDecoderFilter* filter, com::LPCWSTR name, decoder::PinKind kind);
    ~CDecoderPin() override;

    com::HRESULT QueryInterface(com::REFIID riid, void** ppv) override
    {
        return NonDelegatingQueryInterface(riid, ppv);
    }
    com::ULONG AddRef() override { return media::CBasePin::AddRef(); }
    com::ULONG Release() override { return media::CBasePin::Release(); }
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override;

    // IMediaSeeking
    com::HRESULT GetDuration(media::LONGLONG* duration) override;
    com::HRESULT GetCurrentPosition(media::LONGLONG* current) override;

    com::HRESULT OnThreadStartPlay() override;
    com::HRESULT DoBufferProcessingLoop() override;

    // decoder::PinControl
    bool HasStreamingThread() override { return ThreadExists(); }
    void BeginFlushDownstream() override { DeliverBeginFlush(); }
    void EndFlushDownstream() override { DeliverEndFlush(); }
    void StopWorker() override { StopThread(); }
    void RunWorker() override { Run(); }

protected:
    // FillBuffer's answer when there is nothing to deliver (a seek or Stop is under way).
    static constexpr com::HRESULT NothingToDeliver = 2;

    com::HRESULT ChangeStart() override;
    com::HRESULT ChangeStop() override;
    com::HRESULT ChangeRate() override { return com::S_OK; }

    decoder::DecoderEngine& Engine();
    CDecoderFilter* m_decoderFilter;
    decoder::PinKind m_kind;
    media::CCritSec m_pinLock;
    media::CCritSec m_seekLock;
};

class CDecoderVideoPin final : public CDecoderPin {
public:
    CDecoderVideoPin(com::HRESULT* hr, CDecoderFilter* filter);

    com::HRESULT GetMediaType(int position, media::CMediaType* mt) override;
    com::HRESULT CheckMediaType(const media::CMediaType* mt) override;
    com::HRESULT DecideBufferSize(media::IMemAllocator* allocator, media::ALLOCATOR_PROPERTIES* request) override;
    com::HRESULT BreakConnect() override;
    com::HRESULT FillBuffer(media::IMediaSample* sample) override;
    // IQualityControl: the renderer reports how late video is.
    com::HRESULT Notify(media::IBaseFilter* sender, media::Quality q) override;

    // The row of the output formats that a media type's subtype names, or -1.
    static int FormatRow(const media::AM_MEDIA_TYPE& mt);

private:
    void TakeLayout(const media::AM_MEDIA_TYPE& mt);
    bool m_formatPending = true;
};

class CDecoderAudioPin final : public CDecoderPin {
public:
    CDecoderAudioPin(com::HRESULT* hr, CDecoderFilter* filter);

    com::HRESULT GetMediaType(int position, media::CMediaType* mt) override;
    com::HRESULT CheckMediaType(const media::CMediaType* mt) override;
    com::HRESULT DecideBufferSize(media::IMemAllocator* allocator, media::ALLOCATOR_PROPERTIES* request) override;
    com::HRESULT FillBuffer(media::IMediaSample* sample) override;
    com::HRESULT Notify(media::IBaseFilter*, media::Quality) override { return com::S_OK; }

    // The connection's format when it is a readable PCM format block.
    std::optional<decoder::AudioFormat> ConnectionFormat() const;
};
