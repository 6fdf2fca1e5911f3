/*
 * Implements the filter's output pins. CDecoderPin joins a source stream with the seeking
 * interface: seeking changes are copied under the pin's seek lock and passed to the engine. Its
 * buffer loop replaces the base loop, so a fill that yields nothing during a seek or Stop waits on
 * the engine instead of delivering. The video pin offers the formats the variant lists, hands the
 * connection's bitmap header or a sample's new media type to the engine before decoding into each
 * sample, and forwards quality messages. The audio pin offers PCM, reports its connection format
 * for Pause and decodes into buffers of one fixed size.
 */
#include "DecoderPins.h"

#include "DecoderFilter.h"
#include "OutputFormats.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace media;
using com::E_FAIL;
using com::E_INVALIDARG;
using com::E_POINTER;
using com::HRESULT;
using com::S_FALSE;
using com::S_OK;
using decoder::DecodeStatus;
using decoder::PinKind;

// ---------------------------------------------------------------- both pins

CDecoderPin::CDecoderPin(HRESULT* hr, CDecoderFilter* filter, com::LPCWSTR name, PinKind kind)
    : CSourceStream("", hr, filter, name), CSourceSeeking(&m_seekLock), m_decoderFilter(filter), m_kind(kind)
{
    // The stop position defaults to the engine's duration, read here at construction, so the
    // filter builds pins only after the engine has a file.
    m_rtDuration = filter->Engine().GetDuration();
    m_rtStop = m_rtDuration;
}

CDecoderPin::~CDecoderPin() = default;

decoder::DecoderEngine& CDecoderPin::Engine() { return m_decoderFilter->Engine(); }

// The pin answers IMediaSeeking itself through its seeking base, and the filter forwards its own
// seeking requests here.
HRESULT CDecoderPin::NonDelegatingQueryInterface(com::REFIID riid, void** ppv)
{
    if (riid == IMediaSeeking::iid)
        return com::GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

// Asks the engine each time instead of returning m_rtDuration, which was fixed when the pin was
// built.
HRESULT CDecoderPin::GetDuration(LONGLONG* duration)
{
    if (!duration)
        return E_POINTER;
    *duration = Engine().GetDuration();
    return S_OK;
}

// The position depends on which pins are connected, so both states are read afresh on each call.
HRESULT CDecoderPin::GetCurrentPosition(LONGLONG* current)
{
    if (!current)
        return E_POINTER;
    *current = Engine().GetCurrentPosition(m_decoderFilter->AudioConnected(), m_decoderFilter->VideoConnected());
    return S_OK;
}

HRESULT CDecoderPin::ChangeStart()
{
    REFERENCE_TIME start;
    {
        // The start is copied under the seek lock, and the lock is released before the engine
        // seeks. The engine stops and restarts the pins' streaming threads, and a restarted
        // thread's OnThreadStartPlay takes this same lock.
        CAutoLock lock(&m_seekLock);
        start = m_rtStart;
    }
    return Engine().ChangeStart(m_kind, start, m_decoderFilter->SeekingPins());
}

HRESULT CDecoderPin::ChangeStop()
{
    REFERENCE_TIME stop;
    {
        CAutoLock lock(&m_seekLock);
        stop = m_rtStop;
    }
    // The engine clamps the stop to the file's length, while the pin's own m_rtStop keeps the
    // value that was asked for.
    Engine().ChangeStop(stop);
    return S_OK;
}

HRESULT CDecoderPin::OnThreadStartPlay()
{
    REFERENCE_TIME start, stop;
    {
        CAutoLock lock(&m_seekLock);
        start = m_rtStart;
        stop = m_rtStop;
    }
    // Each run of the streaming loop opens a new segment from the current start and stop, always
    // at rate 1.0.
    DeliverNewSegment(start, stop, 1.0);
    return S_OK;
}

// The base loop, except that a fill with nothing to deliver (a seek or Stop under way) hands the
// buffer back and waits for the flush to end or a command to come.
HRESULT CDecoderPin::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    DWORD command;
    do {
        while (!CheckRequest(&command)) {
            IMediaSample* sample = nullptr;
            // Without a buffer the loop sleeps 1 ms and tries again; CheckRequest is polled each
            // round, so a command still ends the wait.
            HRESULT h = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
            if (FAILED(h)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            h = FillBuffer(sample);
            if (h == S_OK) {
                h = Deliver(sample);
                sample->Release();
                // A refused delivery ends the loop quietly, with no end of stream and no error
                // event.
                if (h != S_OK)
                    return S_OK;
            } else if (h == NothingToDeliver) {
                sample->Release();
                Engine().WaitForFlushEnd(m_kind, 5);
            } else if (h == S_FALSE) {
                sample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                // Any other failure also sends end of stream, then reports EC_ERRORABORT with the
                // code.
                sample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, h, 0);
                return h;
            }
        }
        // Run and pause are answered and streaming resumes. Any other command except stop gets
        // E_UNEXPECTED, and stop leaves the loop.
        if (command == CMD_RUN || command == CMD_PAUSE)
            Reply(S_OK);
        else if (command != CMD_STOP)
            Reply(DWORD(com::E_UNEXPECTED));
    } while (command != CMD_STOP);
    return S_FALSE;
}

// ---------------------------------------------------------------- video

CDecoderVideoPin::CDecoderVideoPin(HRESULT* hr, CDecoderFilter* filter)
    : CDecoderPin(hr, filter, u"Video", PinKind::Video)
{}

int CDecoderVideoPin::FormatRow(const AM_MEDIA_TYPE& mt)
{
    // Rows 0, 1 and 2 follow the order of the subtype table in GetMediaType and index the output
    // formats. Non-video types and other subtypes give -1.
    if (mt.majortype != MEDIATYPE_Video)
        return -1;
    if (mt.subtype == MEDIASUBTYPE_RGB32)
        return 0;
    if (mt.subtype == MEDIASUBTYPE_UYVY)
        return 1;
    if (mt.subtype == MEDIASUBTYPE_YUY2)
        return 2;
    return -1;
}

HRESULT CDecoderVideoPin::GetMediaType(int position, CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    decoder::DecoderEngine& engine = Engine();
    // The variant decides which row a position offers and whether it uses VIDEOINFOHEADER2. A
    // result other than S_OK ends the list and is passed on unchanged.
    decoder::VideoTypeOffer offer = decoder::VideoMediaTypeAt(engine.variant(), position);
    if (offer.result != S_OK)
        return offer.result;
    decoder::VideoFrameFormat frame;
    HRESULT h = engine.GetVideoFrameFormat(&frame);
    if (FAILED(h))
        return h;
    REFERENCE_TIME perFrame = 0;
    // A missing frame rate leaves the frame time 0.
    engine.GetAvgTimePerFrame(&perFrame);
    const decoder::VideoOutputFormat& row = decoder::VideoOutputFormats[size_t(offer.row)];
    static const GUID* subtypes[] = {&MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_UYVY, &MEDIASUBTYPE_YUY2};

    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Video);
    mt->SetSubtype(subtypes[offer.row]);
    mt->SetTemporalCompression(0);
    // The sample size comes from the engine for the row's pixel format, not from the decoder's
    // I420 size.
    const ULONG sampleSize = engine.VideoSampleSize(offer.row);
    mt->SetSampleSize(sampleSize);

    BITMAPINFOHEADER header;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = frame.width;
    // The height keeps its sign while the rectangles use its magnitude, so a height of -480 gives
    // a source rectangle 480 rows high.
    header.biHeight = frame.height;
    header.biPlanes = 1;
    header.biBitCount = row.bitCount;
    header.biCompression = row.compression;
    header.biSizeImage = sampleSize;
    // The VIDEOINFOHEADER2 form also carries the picture aspect ratio and marks the stream as
    // interlaced.
    if (offer.videoInfo2) {
        VIDEOINFOHEADER2 v2;
        v2.rcSource = RECT{0, 0, frame.width, frame.height < 0 ? -frame.height : frame.height};
        v2.rcTarget = v2.rcSource;
        v2.AvgTimePerFrame = perFrame;
        v2.dwInterlaceFlags = AMINTERLACE_IsInterlaced;
        int32_t x = 0, y = 0;
        engine.GetPictureAspectRatio(&x, &y);
        v2.dwPictAspectRatioX = DWORD(x);
        v2.dwPictAspectRatioY = DWORD(y);
        v2.bmiHeader = header;
        mt->SetFormatType(&FORMAT_VideoInfo2);
        if (!mt->SetFormat(reinterpret_cast<const BYTE*>(&v2), sizeof v2))
            return com::E_OUTOFMEMORY;
    } else {
        VIDEOINFOHEADER v;
        v.AvgTimePerFrame = perFrame;
        v.bmiHeader = header;
        mt->SetFormatType(&FORMAT_VideoInfo);
        if (!mt->SetFormat(reinterpret_cast<const BYTE*>(&v), sizeof v))
            return com::E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDecoderVideoPin::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    return FormatRow(*mt) >= 0 ? S_OK : S_FALSE;
}

HRESULT CDecoderVideoPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request)
        return E_POINTER;
    // Sizes come from the connection's header, not from the engine.
    const BITMAPINFOHEADER* header = HeaderOf(m_mt);
    if (!header)
        return E_FAIL;
    // A header that leaves the image size out gets the size of its rows.
    int64_t size = header->biSizeImage;
    // Example: a stride of 2560 bytes and a height of -480 give 1,228,800 bytes.
    if (size == 0) {
        const int64_t rows = header->biHeight < 0 ? -int64_t(header->biHeight) : header->biHeight;
        size = int64_t(decoder::RowStride(header->biBitCount, header->biWidth)) * rows;
    }
    ALLOCATOR_PROPERTIES wanted = *request;
    // Two buffers unless the downstream pin asks for a count.
    wanted.cBuffers = request->cBuffers > 0 ? request->cBuffers : 2;
    // The scaler writes whole vector blocks: a row whose width is not a multiple of its block runs a
    // few bytes past its end, beyond the buffer for the last row in memory. The slack takes them.
    wanted.cbBuffer = LONG(size) + 64;
    ALLOCATOR_PROPERTIES actual;
    HRESULT h = allocator->SetProperties(&wanted, &actual);
    if (FAILED(h))
        return h;
    // Only the buffer size is checked, so fewer buffers than asked are accepted.
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CDecoderVideoPin::BreakConnect()
{
    // A new connection has to give its layout to the engine again, so the next fill takes it from
    // m_mt.
    m_formatPending = true;
    return CSourceStream::BreakConnect();
}

void CDecoderVideoPin::TakeLayout(const AM_MEDIA_TYPE& mt)
{
    const BITMAPINFOHEADER* header = HeaderOf(mt);
    // A type without a readable bitmap header leaves the engine's layout as it was.
    if (!header)
        return;
    decoder::VideoFrameFormat layout;
    layout.width = header->biWidth;
    layout.height = header->biHeight;
    layout.bitCount = header->biBitCount;
    layout.compression = header->biCompression;
    layout.sizeImage = header->biSizeImage;
    Engine().SetVideoLayout(layout);
}

HRESULT CDecoderVideoPin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    AM_MEDIA_TYPE* changed = nullptr;
    // A media type attached to the sample wins over the connection's, and both paths clear the
    // pending flag. The layout is set before decoding because the engine writes rows by the stride
    // and orientation it takes from it.
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        TakeLayout(*changed);
        DeleteMediaType(changed);
        m_formatPending = false;
    } else if (m_formatPending) {
        TakeLayout(m_mt);
        m_formatPending = false;
    }
    BYTE* buffer = nullptr;
    if (FAILED(sample->GetPointer(&buffer)) || !buffer)
        return E_POINTER;
    const LONG size = sample->GetSize();
    REFERENCE_TIME start = 0, stop = 0;
    DecodeStatus status = Engine().DecodeVideoSample(buffer, size_t(size), &start, &stop);
    // End of stream maps to S_FALSE and flushing to NothingToDeliver, which the buffer loop
    // handles.
    if (status == DecodeStatus::EndOfStream)
        return S_FALSE;
    if (status == DecodeStatus::Flushing)
        return NothingToDeliver;
    sample->SetActualDataLength(size);
    sample->SetTime(&start, &stop);
    // Every video sample is a sync point and never preroll; only one that starts at 0 is marked as
    // a discontinuity.
    sample->SetSyncPoint(1);
    sample->SetDiscontinuity(start == 0);
    sample->SetPreroll(0);
    return S_OK;
}

HRESULT CDecoderVideoPin::Notify(IBaseFilter*, Quality q)
{
    // Lateness goes to the engine, and S_OK tells the sender the message was handled here.
    Engine().NotifyQualityLate(q.Late);
    return S_OK;
}

// ---------------------------------------------------------------- audio

CDecoderAudioPin::CDecoderAudioPin(HRESULT* hr, CDecoderFilter* filter)
    : CDecoderPin(hr, filter, u"Audio", PinKind::Audio)
{}

HRESULT CDecoderAudioPin::GetMediaType(int position, CMediaType* mt)
{
    CAutoLock lock(m_decoderFilter->FilterLock());
    if (!mt)
        return E_POINTER;
    decoder::DecoderEngine& engine = Engine();
    decoder::AudioFormat source;
    HRESULT h = engine.GetAudioFormat(&source);
    if (FAILED(h))
        return h;
    // The offer depends on the source's channels and rate and on the position. A result other than
    // S_OK is passed on and ends the list.
    decoder::AudioTypeOffer offer = decoder::AudioMediaTypeAt(engine.variant(), source, position);
    if (offer.result != S_OK)
        return offer.result;
    mt->InitMediaType();
    mt->SetType(&MEDIATYPE_Audio);
    mt->SetSubtype(&MEDIASUBTYPE_PCM);
    mt->SetFormatType(&FORMAT_WaveFormatEx);
    mt->SetTemporalCompression(0);
    // The sample size is one second of the source format, whatever format is offered.
    mt->SetSampleSize(source.avgBytesPerSec);
    WAVEFORMATEX wfx;
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = offer.format.channels;
    wfx.nSamplesPerSec = offer.format.samplesPerSec;
    wfx.nAvgBytesPerSec = offer.format.avgBytesPerSec;
    wfx.nBlockAlign = offer.format.blockAlign;
    wfx.wBitsPerSample = offer.format.bitsPerSample;
    wfx.cbSize = offer.format.cbSize;
    // A block that announces extra bytes carries them (zero), so that no reader runs past its end.
    BYTE* block = mt->AllocFormatBuffer(ULONG(sizeof wfx + wfx.cbSize));
    if (!block)
        return com::E_OUTOFMEMORY;
    std::memcpy(block, &wfx, sizeof wfx);
    return S_OK;
}

HRESULT CDecoderAudioPin::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    // Any PCM format is accepted; the engine later picks its conversion mode from the connection's
    // format.
    return mt->majortype == MEDIATYPE_Audio && mt->formattype == FORMAT_WaveFormatEx && mt->subtype == MEDIASUBTYPE_PCM
               ? S_OK
               : S_FALSE;
}

HRESULT CDecoderAudioPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    CAutoLock lock(m_decoderFilter->FilterLock());
    if (!allocator || !request)
        return E_POINTER;
    ALLOCATOR_PROPERTIES wanted = *request;
    // Five buffers unless a count is asked, each of the audio converter's fixed sample size.
    wanted.cBuffers = request->cBuffers > 0 ? request->cBuffers : 5;
    wanted.cbBuffer = LONG(decoder::AudioConverter::SampleSize);
    ALLOCATOR_PROPERTIES actual;
    HRESULT h = allocator->SetProperties(&wanted, &actual);
    if (FAILED(h))
        return h;
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
}

std::optional<decoder::AudioFormat> CDecoderAudioPin::ConnectionFormat() const
{
    const AM_MEDIA_TYPE& mt = m_mt;
    // At least the 16 bytes before cbSize must be present. With 16 or 17 bytes only those are
    // copied and cbSize is taken as 0.
    if (mt.formattype != FORMAT_WaveFormatEx || !mt.pbFormat || mt.cbFormat < 16)
        return std::nullopt;
    WAVEFORMATEX wfx;
    std::memcpy(&wfx, mt.pbFormat, std::min<size_t>(sizeof wfx, mt.cbFormat));
    if (mt.cbFormat < sizeof wfx)
        wfx.cbSize = 0;
    decoder::AudioFormat f;
    f.formatTag = wfx.wFormatTag;
    f.channels = wfx.nChannels;
    f.samplesPerSec = wfx.nSamplesPerSec;
    f.avgBytesPerSec = wfx.nAvgBytesPerSec;
    f.blockAlign = wfx.nBlockAlign;
    f.bitsPerSample = wfx.wBitsPerSample;
    f.cbSize = wfx.cbSize;
    return f;
}

HRESULT CDecoderAudioPin::FillBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    BYTE* buffer = nullptr;
    if (FAILED(sample->GetPointer(&buffer)) || !buffer)
        return E_POINTER;
    // length goes in as the buffer size and comes back as the bytes written, which become the
    // sample's data length.
    size_t length = size_t(sample->GetSize());
    REFERENCE_TIME start = 0, stop = 0;
    DecodeStatus status = Engine().DecodeAudioSample(buffer, length, &length, &start, &stop);
    if (status == DecodeStatus::EndOfStream)
        return S_FALSE;
    if (status == DecodeStatus::Flushing)
        return NothingToDeliver;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(1);
    sample->SetActualDataLength(LONG(length));
    return S_OK;
}
