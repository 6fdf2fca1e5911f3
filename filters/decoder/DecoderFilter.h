// The decoder source filter: a push source with a video pin ("Video") and, when the file has
// audio, an audio pin ("Audio"), that opens a file given to IFileSourceFilter::Load and decodes it
// through the decoder engine. It enters a graph only through its file-extension registration.
#pragma once

#include "DecoderEngine.h"

#include "Interfaces.h"
#include "Source.h"

class CDecoderAudioPin;
class CDecoderVideoPin;

class CDecoderFilter final : public media::CSource, public media::IFileSourceFilter, public media::IAMFilterMiscFlags {
public:
    // The class the filter object reports through GetClassID (both builds).
    static constexpr com::CLSID ObjectClassId = com::guid("FE362404-72E4-4AC9-A097-DEFEFA5B1086");

    static com::CUnknown* CreateInstance(com::IUnknown* outer, com::HRESULT* hr);
    explicit CDecoderFilter(const decoder::DecoderVariant& variant);
    ~CDecoderFilter() override;

    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override;

    // IFileSourceFilter
    com::HRESULT Load(com::LPCWSTR fileName, const media::AM_MEDIA_TYPE* mt) override;
    com::HRESULT GetCurFile(com::LPWSTR* fileName, media::AM_MEDIA_TYPE* mt) override;
    // IAMFilterMiscFlags
    com::ULONG GetMiscFlags() override { return media::AM_FILTER_MISC_FLAGS_IS_SOURCE; }
    // IMediaFilter
    com::HRESULT Pause() override;
    com::HRESULT Stop() override;

    decoder::DecoderEngine& Engine() { return m_engine; }
    media::CCritSec* FilterLock() { return &m_filterLock; }
    CDecoderAudioPin* AudioPin() const { return m_audioPin; }
    CDecoderVideoPin* VideoPin() const { return m_videoPin; }
    bool AudioConnected() const;
    bool VideoConnected() const;
    // The pins as seeking drives them.
    decoder::SeekPins SeekingPins();

private:
    decoder::DecoderEngine m_engine;
    media::CCritSec m_filterLock;
    CDecoderAudioPin* m_audioPin = nullptr;
    CDecoderVideoPin* m_videoPin = nullptr;
};
