/*
 * Plays 16-bit PCM samples through a Qt audio sink. DoRenderSample copies each sample's whole
 * frames, scales them by volume and balance, and pushes them into a PcmRing. That ring is a
 * bounded byte queue the sink pulls from on its own thread. OnStartStreaming builds an AudioOutput
 * for the pin's format and OnStopStreaming destroys it, while OnFlush and OnEndFlush abort and
 * then resume pending writes around clearing the queue. m_outputLock guards the output during
 * rendering, and abort is signalled before that lock is taken, so a write blocked on a full queue
 * lets go of it.
 */
#include "AudioRenderer.h"

#include <QAudioDevice>
#include <QDebug>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

namespace media {

using namespace com;

// Accepts only 16-bit PCM with one or two channels at 8000 to 192000 Hz and 2 bytes per channel
// per frame; stereo needs nBlockAlign 4.
std::optional<QAudioFormat> AudioFormatFor(const WAVEFORMATEX& wf)
{
    if (wf.wFormatTag != WAVE_FORMAT_PCM || wf.wBitsPerSample != 16)
        return std::nullopt;
    if (wf.nChannels < 1 || wf.nChannels > 2)
        return std::nullopt;
    if (wf.nSamplesPerSec < 8000 || wf.nSamplesPerSec > 192000)
        return std::nullopt;
    if (wf.nBlockAlign != wf.nChannels * 2)
        return std::nullopt;
    QAudioFormat f;
    f.setSampleRate(int(wf.nSamplesPerSec));
    f.setChannelCount(wf.nChannels);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

// Maps volume to 10^(volume/2000), so -2000 gives 0.1 and -4000 gives 0.01. Values of -10000 and
// below are silent, and 0 and above leave the level unchanged.
double GainOf(LONG volume)
{
    if (volume <= -10000)
        return 0.0;
    if (volume >= 0)
        return 1.0;
    return std::pow(10.0, double(volume) / 2000.0);
}

void ApplyVolume(int16_t* samples, size_t frames, int channels, LONG volume, LONG balance)
{
    double gain = GainOf(volume);
    double left = gain, right = gain;
    // Balance lowers only the other channel: balance 2000 leaves right at gain and multiplies left
    // by 0.1, and balance -2000 does the same to right.
    if (channels == 2) {
        if (balance > 0)
            left *= GainOf(-balance);
        else if (balance < 0)
            right *= GainOf(balance);
    }
    // At full gain on both sides the samples are left untouched.
    if (left == 1.0 && right == 1.0)
        return;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double g = (channels == 2 && c == 1) ? right : left;
            int16_t& s = samples[i * size_t(channels) + size_t(c)];
            // Samples are interleaved frame by frame. Gains never exceed 1, so the rounded product
            // stays in int16 range.
            s = int16_t(std::lround(s * g));
        }
    }
}

// PCM waiting for the sink: written by the renderer, read by the sink's thread.
class PcmRing final : public QIODevice {
public:
    // Opened read-only for the sink: data enters through push, and writeData refuses writes.
    explicit PcmRing(size_t capacity) : m_capacity(capacity) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        std::lock_guard lock(m_mutex);
        // Adds what QIODevice has buffered itself to what waits in the ring.
        return qint64(m_data.size()) + QIODevice::bytesAvailable();
    }
    // Blocks while the ring is full; false when the wait was abandoned. A sink that has taken
    // nothing for two seconds (the device or the sound server went away) no longer holds the
    // stream up: what it does not take is dropped.
    bool push(const char* data, size_t bytes)
    {
        std::unique_lock lock(m_mutex);
        while (bytes > 0) {
            while (!m_abort && m_data.size() >= m_capacity) {
                // Waits in 200 ms steps so the two-second stall check runs even when no reader
                // wakes it. On a stall the whole queue is dropped, which makes room.
                if (m_space.wait_for(lock, std::chrono::milliseconds(200)) == std::cv_status::timeout &&
                    std::chrono::steady_clock::now() - m_lastRead > std::chrono::seconds(2)) {
                    if (!m_stalled)
                        qWarning("audio renderer: the audio device takes no data; sound is dropped");
                    m_stalled = true;
                    m_data.clear();
                }
            }
            // Abort ends the push with false, and any part not yet queued is left out.
            if (m_abort)
                return false;
            // A chunk larger than the free room goes in pieces: with capacity 1000 and 300 queued,
            // 700 bytes go in now and the rest after the sink reads.
            size_t n = std::min(bytes, m_capacity - m_data.size());
            m_data.insert(m_data.end(), data, data + n);
            data += n;
            bytes -= n;
        }
        return true;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_data.clear();
        // Emptying frees room, so a blocked push is woken.
        m_space.notify_all();
    }
    void setAbort(bool abort)
    {
        std::lock_guard lock(m_mutex);
        m_abort = abort;
        m_space.notify_all();
    }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        std::lock_guard lock(m_mutex);
        // Any read, even of nothing, restarts the stall clock and lets the next stall be reported
        // again.
        m_lastRead = std::chrono::steady_clock::now();
        m_stalled = false;
        size_t n = std::min(size_t(max), m_data.size());
        std::copy_n(m_data.begin(), n, out);
        m_data.erase(m_data.begin(), m_data.begin() + qint64(n));
        m_space.notify_all();
        return qint64(n);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_space;
    std::deque<char> m_data;
    size_t m_capacity;
    bool m_abort = false;
    bool m_stalled = false;
    std::chrono::steady_clock::time_point m_lastRead = std::chrono::steady_clock::now();
};

// The sink and its thread.
class AudioOutput {
public:
    // bytesForDuration takes microseconds, so the ring holds half a second of audio. Without an
    // application object, a default output or support for the format, no thread starts and
    // hasDevice stays false.
    explicit AudioOutput(const QAudioFormat& format) : m_ring(size_t(format.bytesForDuration(500000)))
    {
        if (!QCoreApplication::instance())
            return;
        QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(format))
            return;
        m_thread.start();
        // The context lives on the sink thread so the lambdas run there. BlockingQueuedConnection
        // makes the constructor wait until the sink exists or has failed.
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, device, format] {
                m_sink = new QAudioSink(device, format);
                // The sink keeps 100 ms in its own buffer and pulls the rest from the ring.
                m_sink->setBufferSize(format.bytesForDuration(100000));
                m_sink->start(&m_ring);
                if (m_sink->error() != QAudio::NoError) {
                    delete m_sink;
                    m_sink = nullptr;
                }
            },
            Qt::BlockingQueuedConnection);
        // A failed sink leaves no thread running.
        if (!m_sink) {
            m_thread.quit();
            m_thread.wait();
        }
    }
    ~AudioOutput()
    {
        // Abort comes first so a push waiting for room returns. The sink is then stopped and
        // deleted on the thread that made it.
        m_ring.setAbort(true);
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                &m_context,
                [this] {
                    if (m_sink) {
                        m_sink->stop();
                        delete m_sink;
                        m_sink = nullptr;
                    }
                },
                Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
    }
    bool hasDevice() const { return m_sink != nullptr; }
    bool write(const char* data, size_t bytes) { return m_ring.push(data, bytes); }
    void flush() { m_ring.clear(); }
    void abort(bool a) { m_ring.setAbort(a); }

private:
    PcmRing m_ring;
    QThread m_thread;
    QObject m_context;
    QAudioSink* m_sink = nullptr;
};

CAudioRenderer::CAudioRenderer(com::IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(CLSID_DSoundRender, "audio renderer", outer, hr)
{}

CAudioRenderer::~CAudioRenderer() = default;

com::CUnknown* CAudioRenderer::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    return new (std::nothrow) CAudioRenderer(outer, hr);
}

HRESULT CAudioRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IBasicAudio::iid)
        return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAudioRenderer::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    if (mt->majortype != MEDIATYPE_Audio || mt->subtype != MEDIASUBTYPE_PCM || mt->formattype != FORMAT_WaveFormatEx ||
        mt->cbFormat < sizeof(WAVEFORMATEX) || !mt->pbFormat)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The format block is read only after checking that it is at least a WAVEFORMATEX in size.
    return AudioFormatFor(*reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat)) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void CAudioRenderer::OnStartStreaming()
{
    const CMediaType& mt = m_pInputPin->CurrentMediaType();
    if (!m_pInputPin->IsConnected() || !mt.pbFormat)
        return;
    auto format = AudioFormatFor(*reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat));
    if (!format)
        return;
    // Built before the lock is taken, so the sink start-up, which waits on another thread, runs
    // without holding m_outputLock; any earlier output is replaced.
    auto output = std::make_unique<AudioOutput>(*format);
    std::lock_guard lock(m_outputLock);
    m_output = std::move(output);
}

void CAudioRenderer::OnStopStreaming()
{
    // Takes the output out under the lock and destroys it when the method returns, after the lock
    // is released.
    std::unique_ptr<AudioOutput> old;
    {
        AudioOutput* current = m_output.get();
        if (current)
            current->abort(true); // frees a write waiting for room
        std::lock_guard lock(m_outputLock);
        old = std::move(m_output);
    }
}

void CAudioRenderer::OnFlush()
{
    // Abort comes before locking because DoRenderSample may hold the lock while blocked in write.
    // Writes stay refused until OnEndFlush.
    if (AudioOutput* current = m_output.get())
        current->abort(true);
    std::lock_guard lock(m_outputLock);
    if (m_output)
        m_output->flush();
}

void CAudioRenderer::OnEndFlush()
{
    std::lock_guard lock(m_outputLock);
    // Resumes writes after a flush.
    if (m_output)
        m_output->abort(false);
}

bool CAudioRenderer::hasDevice() const { return m_output && m_output->hasDevice(); }

HRESULT CAudioRenderer::DoRenderSample(IMediaSample* sample)
{
    std::lock_guard lock(m_outputLock);
    // With no device the sample is taken and dropped with S_OK.
    if (!m_output || !m_output->hasDevice())
        return S_OK;
    const CMediaType& mt = m_pInputPin->CurrentMediaType();
    auto* wf = reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    size_t bytes = size_t(std::max<LONG>(0, sample->GetActualDataLength()));
    // Only whole frames are played: 1003 bytes of stereo with nBlockAlign 4 become 1000 bytes, or
    // 250 frames.
    bytes -= bytes % wf->nBlockAlign;
    m_scratch.resize(bytes / 2);
    // Volume is applied to a copy, leaving the sample's own bytes unchanged.
    std::memcpy(m_scratch.data(), data, bytes);
    ApplyVolume(m_scratch.data(), bytes / wf->nBlockAlign, wf->nChannels, m_volume, m_balance);
    // A write refused after abort drops the rest of this sample, and the result is not reported.
    m_output->write(reinterpret_cast<const char*>(m_scratch.data()), bytes);
    return S_OK;
}

HRESULT CAudioRenderer::put_Volume(LONG volume)
{
    // The same range GainOf maps, from -10000 (silent) to 0 (full level).
    if (volume < -10000 || volume > 0)
        return E_INVALIDARG;
    m_volume = volume;
    return S_OK;
}

HRESULT CAudioRenderer::get_Volume(LONG* volume)
{
    if (!volume)
        return E_POINTER;
    *volume = m_volume;
    return S_OK;
}

HRESULT CAudioRenderer::put_Balance(LONG balance)
{
    // At 10000 the left channel is silent, and at -10000 the right.
    if (balance < -10000 || balance > 10000)
        return E_INVALIDARG;
    m_balance = balance;
    return S_OK;
}

HRESULT CAudioRenderer::get_Balance(LONG* balance)
{
    if (!balance)
        return E_POINTER;
    *balance = m_balance;
    return S_OK;
}

} // namespace media
