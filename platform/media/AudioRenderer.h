// The audio renderer: 16-bit PCM, mono or stereo, played through Qt's audio sink on a thread of
// its own. Volume and balance are applied to the samples. Without an audio device the samples are
// consumed at their time and dropped, so graphs with sound still run on machines without one.
#pragma once

#include "BaseRenderer.h"

#include <QAudioFormat>

#include <memory>
#include <optional>

namespace media {

class AudioOutput;

// The sink format for a PCM format the renderer accepts; none for anything else.
std::optional<QAudioFormat> AudioFormatFor(const WAVEFORMATEX& wf);
// Scales 16-bit samples in place: volume in hundredths of a decibel (-10000 silent .. 0), balance
// -10000 (left only) .. 10000 (right only), applied to the weaker side as a volume.
void ApplyVolume(int16_t* samples, size_t frames, int channels, LONG volume, LONG balance);
// The linear gain of a volume in hundredths of a decibel.
double GainOf(LONG volume);

class CAudioRenderer final : public CBaseRenderer, public IBasicAudio {
public:
    CAudioRenderer(com::IUnknown* outer, HRESULT* hr);
    ~CAudioRenderer() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;
    void OnStartStreaming() override;
    void OnStopStreaming() override;
    void OnFlush() override;
    void OnEndFlush() override;
    REFERENCE_TIME RenderLead() const override { return 200 * MILLISECONDS; }

    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;
    HRESULT put_Balance(LONG balance) override;
    HRESULT get_Balance(LONG* balance) override;

    // True while samples go to a device (false: no device, samples are dropped).
    bool hasDevice() const;

private:
    std::mutex m_outputLock; // the streaming thread's writes against start and stop
    std::unique_ptr<AudioOutput> m_output;
    std::atomic<LONG> m_volume{0};
    std::atomic<LONG> m_balance{0};
    std::vector<int16_t> m_scratch;
};

} // namespace media
