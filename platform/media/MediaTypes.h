// Media types, format blocks and time units of the filter graph.
#pragma once

#include "Guid.h"
#include "Result.h"
#include "Strings.h"
#include "Unknown.h"

#include <cstddef>
#include <cstdint>

namespace media {

using com::BOOL;
using com::CLSID;
using com::FAILED;
using com::GUID;
using com::HRESULT;
using com::IID;
using com::REFCLSID;
using com::REFIID;
using com::SUCCEEDED;
using com::ULONG;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using LONGLONG = int64_t;
using LONG_PTR = intptr_t;

// Stream and clock times are 100-nanosecond units.
using REFERENCE_TIME = int64_t;
using REFTIME = double; // seconds, as IMediaPosition passes them
inline constexpr REFERENCE_TIME UNITS = 10'000'000;
inline constexpr REFERENCE_TIME MILLISECONDS = 10'000;

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate = 0;
    DWORD dwBitErrorRate = 0;
    REFERENCE_TIME AvgTimePerFrame = 0;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);

// VIDEOINFOHEADER with room for a palette or bit masks.
struct VIDEOINFO : VIDEOINFOHEADER {
    BYTE bmiColors[1024] = {};
};

struct VIDEOINFOHEADER2 {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate = 0;
    DWORD dwBitErrorRate = 0;
    REFERENCE_TIME AvgTimePerFrame = 0;
    DWORD dwInterlaceFlags = 0;
    DWORD dwCopyProtectFlags = 0;
    DWORD dwPictAspectRatioX = 0;
    DWORD dwPictAspectRatioY = 0;
    DWORD dwControlFlags = 0;
    DWORD dwReserved2 = 0;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER2) == 112);

inline constexpr DWORD AMINTERLACE_IsInterlaced = 0x1;

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Four-character codes as biCompression values.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d)
{
    return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}

// Media type identifiers.
inline constexpr GUID MEDIATYPE_Video = com::guid("73646976-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Audio = com::guid("73647561-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIATYPE_Stream = com::guid("E436EB83-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_NULL = com::GUID_NULL;
inline constexpr GUID MEDIASUBTYPE_RGB24 = com::guid("E436EB7D-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_RGB32 = com::guid("E436EB7E-524F-11CE-9F53-0020AF0BA770");
inline constexpr GUID MEDIASUBTYPE_UYVY = com::guid("59565955-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIASUBTYPE_YUY2 = com::guid("32595559-0000-0010-8000-00AA00389B71");
inline constexpr GUID MEDIASUBTYPE_PCM = com::guid("00000001-0000-0010-8000-00AA00389B71");
inline constexpr GUID FORMAT_None = com::guid("0F6417D6-C318-11D0-A43F-00A0C9223196");
inline constexpr GUID FORMAT_VideoInfo = com::guid("05589F80-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID FORMAT_VideoInfo2 = com::guid("F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA");
inline constexpr GUID FORMAT_WaveFormatEx = com::guid("05589F81-C356-11CE-BF01-00AA0055595A");
inline constexpr GUID TIME_FORMAT_NONE = com::GUID_NULL;
inline constexpr GUID TIME_FORMAT_MEDIA_TIME = com::guid("7B785574-8C82-11CF-BC0C-00AA00AC74F6");

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples = 0;
    BOOL bTemporalCompression = 0;
    ULONG lSampleSize = 0;
    GUID formattype;
    com::IUnknown* pUnk = nullptr;
    ULONG cbFormat = 0;
    BYTE* pbFormat = nullptr; // task memory, owned by the structure's holder
};

// Freeing and copying the format block of a media type (task memory).
void FreeMediaType(AM_MEDIA_TYPE& mt);
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source); // task memory; DeleteMediaType frees it
void DeleteMediaType(AM_MEDIA_TYPE* mt);

// A media type that owns its format block.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const GUID* major);
    CMediaType(const AM_MEDIA_TYPE& mt);
    CMediaType(const CMediaType& mt);
    CMediaType& operator=(const AM_MEDIA_TYPE& mt);
    CMediaType& operator=(const CMediaType& mt);
    ~CMediaType();

    // Same major type, subtype, format type and format bytes.
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }
    HRESULT Set(const AM_MEDIA_TYPE& mt);
    bool IsValid() const { return majortype != com::GUID_NULL; }
    bool IsPartiallySpecified() const;
    bool MatchesPartial(const CMediaType* partial) const;

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* t) { majortype = *t; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* t) { subtype = *t; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* t) { formattype = *t; }
    bool IsFixedSize() const { return bFixedSizeSamples != 0; }
    bool IsTemporalCompressed() const { return bTemporalCompression != 0; }
    ULONG GetSampleSize() const { return IsFixedSize() ? lSampleSize : 0; }
    void SetSampleSize(ULONG size);
    void SetVariableSize() { bFixedSizeSamples = 0; }
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    bool SetFormat(const BYTE* format, ULONG length);
    BYTE* AllocFormatBuffer(ULONG length); // zero-filled
    BYTE* ReallocFormatBuffer(ULONG length);
    void ResetFormatBuffer();
    void InitMediaType();
};

// The bitmap header of a video media type (VIDEOINFOHEADER or VIDEOINFOHEADER2), or null.
const BITMAPINFOHEADER* HeaderOf(const AM_MEDIA_TYPE& mt);
BITMAPINFOHEADER* HeaderOf(AM_MEDIA_TYPE& mt);
// Bytes of one row of a DIB (rows padded to four bytes) and of the whole image.
inline LONG DibStride(LONG width, WORD bitCount) { return ((width * bitCount + 31) / 32) * 4; }
inline int64_t DibSize(const BITMAPINFOHEADER& h)
{
    int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    return int64_t(DibStride(h.biWidth, h.biBitCount)) * rows;
}
inline int64_t GetBitmapSize(const BITMAPINFOHEADER* h) { return DibSize(*h); }

// An RGB video type: MEDIATYPE_Video, RGB24 or RGB32, FORMAT_VideoInfo, fixed samples of the DIB
// size. A negative height makes a top-down frame.
CMediaType MakeRgbVideoType(LONG width, LONG height, WORD bitCount, REFERENCE_TIME avgTimePerFrame = 0);
// A PCM audio type: MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_WaveFormatEx.
CMediaType MakePcmAudioType(WORD channels, DWORD sampleRate, WORD bitsPerSample);

} // namespace media
