/*
 * Manages AM_MEDIA_TYPE values whose format block comes from CoTaskMemAlloc and whose pUnk holds a
 * counted reference. The free functions copy, free, create and delete such values. CMediaType
 * wraps one, owns its block and reference, and releases both in its destructor. Its Set frees the
 * current contents before copying. The two builders at the end fill a CMediaType with an RGB video
 * or PCM audio format.
 */
#include "MediaTypes.h"

#include <cstring>

namespace media {

void FreeMediaType(AM_MEDIA_TYPE& mt)
{
    if (mt.pbFormat) {
        com::CoTaskMemFree(mt.pbFormat);
        mt.pbFormat = nullptr;
    }
    mt.cbFormat = 0;
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

// The struct is copied whole first, then pbFormat is replaced by a fresh copy so the two types
// never share a block, and pUnk gains its own reference.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    if (!target || !source)
        return com::E_POINTER;
    if (target == source)
        return com::S_OK;
    *target = *source;
    if (source->cbFormat && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(com::CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            target->cbFormat = 0;
            return com::E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->pbFormat = nullptr;
        target->cbFormat = 0;
    }
    if (target->pUnk)
        target->pUnk->AddRef();
    return com::S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* mt = static_cast<AM_MEDIA_TYPE*>(com::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!mt)
        return nullptr;
    // Placement new value-initializes the struct, so with a null source the caller gets a zeroed
    // type.
    new (mt) AM_MEDIA_TYPE();
    if (source && com::FAILED(CopyMediaType(mt, source))) {
        com::CoTaskMemFree(mt);
        return nullptr;
    }
    return mt;
}

void DeleteMediaType(AM_MEDIA_TYPE* mt)
{
    if (!mt)
        return;
    FreeMediaType(*mt);
    com::CoTaskMemFree(mt);
}

CMediaType::CMediaType() { InitMediaType(); }

CMediaType::CMediaType(const GUID* major)
{
    InitMediaType();
    majortype = *major;
}

// The base is value-initialized first so CopyMediaType writes over null fields; its result is not
// checked here.
CMediaType::CMediaType(const AM_MEDIA_TYPE& mt) : AM_MEDIA_TYPE() { CopyMediaType(this, &mt); }

CMediaType::CMediaType(const CMediaType& mt) : AM_MEDIA_TYPE() { CopyMediaType(this, &mt); }

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& mt)
{
    Set(mt);
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& mt)
{
    Set(mt);
    return *this;
}

CMediaType::~CMediaType() { FreeMediaType(*this); }

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& mt)
{
    // Without this check, FreeMediaType would drop the block it is about to copy from.
    if (&mt == this)
        return com::S_OK;
    FreeMediaType(*this);
    HRESULT h = CopyMediaType(this, &mt);
    // After a failed copy the type falls back to the defaults of InitMediaType rather than holding
    // a part-copied value.
    if (com::FAILED(h))
        InitMediaType();
    return h;
}

// Sample size, temporal compression and pUnk take no part in equality; only the three GUIDs and
// the format bytes do.
bool CMediaType::operator==(const CMediaType& o) const
{
    return majortype == o.majortype && subtype == o.subtype && formattype == o.formattype && cbFormat == o.cbFormat &&
           (cbFormat == 0 || std::memcmp(pbFormat, o.pbFormat, cbFormat) == 0);
}

bool CMediaType::IsPartiallySpecified() const { return majortype == com::GUID_NULL || formattype == com::GUID_NULL; }

// `p` is the pattern: each GUID_NULL field in it is a wildcard. A pattern with only majortype set
// to video matches every video type whatever its subtype or format.
bool CMediaType::MatchesPartial(const CMediaType* p) const
{
    if (p->majortype != com::GUID_NULL && majortype != p->majortype)
        return false;
    if (p->subtype != com::GUID_NULL && subtype != p->subtype)
        return false;
    if (p->formattype != com::GUID_NULL) {
        if (formattype != p->formattype || cbFormat != p->cbFormat)
            return false;
        if (cbFormat && std::memcmp(pbFormat, p->pbFormat, cbFormat) != 0)
            return false;
    }
    return true;
}

void CMediaType::SetSampleSize(ULONG size)
{
    // A size of zero marks samples as variable in size.
    if (size == 0) {
        SetVariableSize();
    } else {
        bFixedSizeSamples = 1;
        lSampleSize = size;
    }
}

bool CMediaType::SetFormat(const BYTE* format, ULONG length)
{
    if (!AllocFormatBuffer(length))
        return false;
    if (length)
        std::memcpy(pbFormat, format, length);
    return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length)
{
    // A length of zero clears the block and returns null.
    if (length == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    // A block of the same size is reused and zeroed. Otherwise the new block is allocated before
    // the old one is freed, so a failed allocation leaves the old format in place.
    if (cbFormat == length && pbFormat) {
        std::memset(pbFormat, 0, length);
        return pbFormat;
    }
    auto* p = static_cast<BYTE*>(com::CoTaskMemAlloc(length));
    if (!p)
        return nullptr;
    std::memset(p, 0, length);
    ResetFormatBuffer();
    pbFormat = p;
    cbFormat = length;
    return p;
}

BYTE* CMediaType::ReallocFormatBuffer(ULONG length)
{
    // At least one byte is allocated so a zero length still yields a pointer. Bytes up to the
    // smaller length are kept: shrinking from 88 to 40 keeps the first 40.
    auto* p = static_cast<BYTE*>(com::CoTaskMemAlloc(length ? length : 1));
    if (!p)
        return nullptr;
    std::memset(p, 0, length);
    if (pbFormat)
        std::memcpy(p, pbFormat, std::min(cbFormat, length));
    ResetFormatBuffer();
    pbFormat = p;
    cbFormat = length;
    return p;
}

void CMediaType::ResetFormatBuffer()
{
    if (pbFormat)
        com::CoTaskMemFree(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

void CMediaType::InitMediaType()
{
    majortype = com::GUID_NULL;
    subtype = com::GUID_NULL;
    formattype = com::GUID_NULL;
    // Defaults describe fixed-size samples of one byte with no format block.
    bFixedSizeSamples = 1;
    bTemporalCompression = 0;
    lSampleSize = 1;
    pUnk = nullptr;
    pbFormat = nullptr;
    cbFormat = 0;
}

const BITMAPINFOHEADER* HeaderOf(const AM_MEDIA_TYPE& mt)
{
    if (!mt.pbFormat)
        return nullptr;
    // The size checks keep the returned header inside the allocated block.
    if (mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
    if (mt.formattype == FORMAT_VideoInfo2 && mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
    return nullptr;
}

BITMAPINFOHEADER* HeaderOf(AM_MEDIA_TYPE& mt)
{
    return const_cast<BITMAPINFOHEADER*>(HeaderOf(static_cast<const AM_MEDIA_TYPE&>(mt)));
}

CMediaType MakeRgbVideoType(LONG width, LONG height, WORD bitCount, REFERENCE_TIME avgTimePerFrame)
{
    CMediaType mt(&MEDIATYPE_Video);
    // A bitCount of 32 gives RGB32; any other value gives RGB24.
    mt.SetSubtype(bitCount == 32 ? &MEDIASUBTYPE_RGB32 : &MEDIASUBTYPE_RGB24);
    mt.SetFormatType(&FORMAT_VideoInfo);
    mt.SetTemporalCompression(0);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    vih->AvgTimePerFrame = avgTimePerFrame;
    vih->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih->bmiHeader.biWidth = width;
    vih->bmiHeader.biHeight = height;
    vih->bmiHeader.biPlanes = 1;
    vih->bmiHeader.biBitCount = bitCount;
    vih->bmiHeader.biCompression = BI_RGB;
    vih->bmiHeader.biSizeImage = DWORD(DibSize(vih->bmiHeader));
    // Each sample holds exactly one frame of biSizeImage bytes.
    mt.SetSampleSize(vih->bmiHeader.biSizeImage);
    return mt;
}

CMediaType MakePcmAudioType(WORD channels, DWORD sampleRate, WORD bitsPerSample)
{
    CMediaType mt(&MEDIATYPE_Audio);
    mt.SetSubtype(&MEDIASUBTYPE_PCM);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    wf->wFormatTag = WAVE_FORMAT_PCM;
    wf->nChannels = channels;
    wf->nSamplesPerSec = sampleRate;
    wf->wBitsPerSample = bitsPerSample;
    // With 2 channels of 16 bits, a block is 4 bytes; at 48000 Hz that is 192000 bytes a second,
    // and each sample is one 4-byte block.
    wf->nBlockAlign = WORD(channels * bitsPerSample / 8);
    wf->nAvgBytesPerSec = wf->nBlockAlign * sampleRate;
    wf->cbSize = 0;
    mt.SetSampleSize(wf->nBlockAlign);
    return mt;
}

} // namespace media
