// The stock file source: opens a media file with FFmpeg, reads and decodes it on a reader thread
// of its own, and pushes RGB32 video (pin "Video") and 16-bit PCM audio (pin "Audio", at most two
// channels, the file's sample rate) on the pins' streaming threads. Interlaced video is
// de-interlaced. Seeking (IMediaSeeking on the filter) restarts the stream times at 0.
// The graph uses it for files whose extension no plug-in registered as its source filter.
#pragma once

#include "Source.h"
#include "SourceSeeking.h"

#include <memory>
#include <thread>

namespace media {

class FileReader;
class CFileVideoPin;
class CFileAudioPin;

class CFileSource final : public CSource, public IFileSourceFilter, public IAMFilterMiscFlags, public CSourceSeeking {
public:
    CFileSource(com::IUnknown* outer, HRESULT* hr);
    ~CFileSource() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);

    // IFileSourceFilter
    HRESULT Load(LPCWSTR fileName, const AM_MEDIA_TYPE* mt) override;
    HRESULT GetCurFile(LPWSTR* fileName, AM_MEDIA_TYPE* mt) override;
    // IAMFilterMiscFlags
    ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }

    HRESULT Stop() override;
    HRESULT Pause() override;

    // Decoding threads of the video decoder (0: as many as the machine has).
    static void SetDecoderThreads(int threads);

    FileReader* reader() { return m_reader.get(); }

protected:
    HRESULT ChangeStart() override;
    HRESULT ChangeStop() override;
    HRESULT ChangeRate() override { return com::S_OK; }

private:
    friend class CFileVideoPin;
    friend class CFileAudioPin;
    void restartReader();

    CCritSec m_seekLock;
    std::u16string m_fileName;
    std::unique_ptr<FileReader> m_reader;
    CFileVideoPin* m_video = nullptr;
    CFileAudioPin* m_audio = nullptr;
};

} // namespace media
