/*
 * Binds the decoder engine to the filter graph. The filter owns one engine built from the build's
 * variant, hands Load and GetCurFile to it, creates the pins once a file is open, and gathers the
 * pins' connections for the engine's Pause and seeking calls. Stop is split around the base
 * class's stop so that the engine's two stop halves bracket the end of the pins' streaming
 * threads. The pins reach the engine through Engine(), so the engine has to outlive them, and the
 * destructor's order keeps that.
 */
#include "DecoderFilter.h"

#include "BuildVariant.h"
#include "DecoderPins.h"

#include "Strings.h"

using namespace media;
using com::E_OUTOFMEMORY;
using com::E_POINTER;
using com::HRESULT;
using com::S_OK;

com::CUnknown* CDecoderFilter::CreateInstance(com::IUnknown*, HRESULT* hr)
{
    // The outer object is not used, and a failed allocation returns null with E_OUTOFMEMORY.
    auto* filter = new (std::nothrow) CDecoderFilter(BuildVariant());
    if (hr)
        *hr = filter ? S_OK : E_OUTOFMEMORY;
    return filter;
}

CDecoderFilter::CDecoderFilter(const decoder::DecoderVariant& variant)
    : CSource("", nullptr, ObjectClassId), m_engine(variant)
{}

CDecoderFilter::~CDecoderFilter()
{
    // The pins stream through the engine: they go first, while it still stands.
    m_engine.BeginStop();
    // The loop ends only because each deleted pin takes itself off m_paStreams.
    while (!m_paStreams.empty())
        delete m_paStreams.back();
    m_audioPin = nullptr;
    m_videoPin = nullptr;
}

HRESULT CDecoderFilter::NonDelegatingQueryInterface(com::REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    CAutoLock lock(&m_filterLock);
    // Seeking asked of the filter is answered by the audio pin when there is one and otherwise by
    // the video pin; before any Load neither exists and the base class answers.
    if (riid == IFileSourceFilter::iid)
        return com::GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
    if (riid == IAMFilterMiscFlags::iid)
        return com::GetInterface(static_cast<IAMFilterMiscFlags*>(this), ppv);
    if (riid == IMediaSeeking::iid) {
        if (m_audioPin)
            return m_audioPin->NonDelegatingQueryInterface(riid, ppv);
        if (m_videoPin)
            return m_videoPin->NonDelegatingQueryInterface(riid, ppv);
    }
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

bool CDecoderFilter::AudioConnected() const { return m_audioPin && m_audioPin->IsConnected(); }

bool CDecoderFilter::VideoConnected() const { return m_videoPin && m_videoPin->IsConnected(); }

decoder::SeekPins CDecoderFilter::SeekingPins()
{
    decoder::SeekPins pins;
    pins.audio = m_audioPin;
    pins.video = m_videoPin;
    pins.audioConnected = AudioConnected();
    pins.videoConnected = VideoConnected();
    FILTER_STATE state = State_Stopped;
    // Waits up to 2000 ms for the state, and both paused and running count as not stopped.
    GetState(2000, &state);
    pins.filterStopped = state == State_Stopped;
    return pins;
}

HRESULT CDecoderFilter::Load(com::LPCWSTR fileName, const AM_MEDIA_TYPE*)
{
    if (!fileName)
        return E_POINTER;
    CAutoLock lock(pStateLock());
    // The connection state is read before loading, from the pins of the previous load.
    const bool connected = AudioConnected() || VideoConnected();
    HRESULT h = m_engine.Load(com::toUtf8(fileName), connected);
    if (FAILED(h))
        return h;
    HRESULT pinResult = S_OK;
    // Pins are built only after the engine has opened the file, because their constructor reads
    // its duration as the default stop. The video pin is always made; the audio pin only when the
    // file kept an audio decoder.
    m_videoPin = new (std::nothrow) CDecoderVideoPin(&pinResult, this);
    if (!m_videoPin || FAILED(pinResult))
        return E_OUTOFMEMORY;
    if (m_engine.HasAudioStream()) {
        m_audioPin = new (std::nothrow) CDecoderAudioPin(&pinResult, this);
        if (!m_audioPin || FAILED(pinResult))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDecoderFilter::GetCurFile(com::LPWSTR* fileName, AM_MEDIA_TYPE*)
{
    if (!fileName)
        return E_POINTER;
    *fileName = nullptr;
    std::string path;
    HRESULT h = m_engine.GetCurFile(&path);
    if (FAILED(h))
        return h;
    *fileName = com::CoTaskStrDup(com::toUtf16(path));
    return *fileName ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDecoderFilter::Pause()
{
    CAutoLock lock(pStateLock());
    // The engine is prepared only on the step from stopped with a file loaded; a pause from
    // running goes straight to the base class.
    if (IsStopped() && m_engine.IsLoaded()) {
        decoder::StreamingSetup setup;
        setup.videoConnected = VideoConnected();
        setup.audioConnected = AudioConnected();
        if (setup.videoConnected) {
            // A subtype outside the three rows leaves videoFormatRow empty.
            int row = CDecoderVideoPin::FormatRow(m_videoPin->CurrentMediaType());
            if (row >= 0)
                setup.videoFormatRow = row;
        }
        if (setup.audioConnected)
            setup.audioConnection = m_audioPin->ConnectionFormat();
        // The engine comes first because CSource::Pause from stopped starts the pins' streaming
        // threads, and these decode through the engine at once.
        HRESULT h = m_engine.Pause(setup);
        if (FAILED(h))
            return h;
    }
    return CSource::Pause();
}

HRESULT CDecoderFilter::Stop()
{
    CAutoLock lock(pStateLock());
    // The order follows the engine's two halves: BeginStop while the pins' threads still run, the
    // base Stop to end them, and FinishStop once they have ended. The result returned is the base
    // Stop's.
    m_engine.BeginStop();
    HRESULT h = CSource::Stop();
    m_engine.FinishStop();
    return h;
}
