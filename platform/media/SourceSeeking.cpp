/*
 * Implements IMediaSeeking over start, stop, duration and rate fields guarded by a lock the
 * derived class passes in. Media time in 100-ns units is the only time format. SetPositions and
 * SetRate update the fields under the lock, then call the derived class's ChangeStart, ChangeStop
 * or ChangeRate after it is released, so those hooks run without holding m_pLock.
 */
#include "SourceSeeking.h"

namespace media {

using namespace com;

// Current-position support is not among these caps; GetCurrentPosition returns E_NOTIMPL.
CSourceSeeking::CSourceSeeking(CCritSec* lock)
    : m_dwSeekingCaps(AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards | AM_SEEKING_CanSeekAbsolute |
                      AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration),
      m_pLock(lock)
{}

HRESULT CSourceSeeking::GetCapabilities(DWORD* caps)
{
    if (!caps)
        return E_POINTER;
    *caps = m_dwSeekingCaps;
    return S_OK;
}

HRESULT CSourceSeeking::CheckCapabilities(DWORD* caps)
{
    if (!caps)
        return E_POINTER;
    DWORD wanted = *caps;
    *caps &= m_dwSeekingCaps;
    // E.g. asking for CanSeekAbsolute plus CanGetCurrentPos leaves only CanSeekAbsolute and gives
    // S_FALSE; asking only for unsupported caps gives E_FAIL.
    return *caps == wanted ? S_OK : (*caps ? S_FALSE : E_FAIL);
}

HRESULT CSourceSeeking::IsFormatSupported(const GUID* format)
{
    if (!format)
        return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CSourceSeeking::QueryPreferredFormat(GUID* format)
{
    if (!format)
        return E_POINTER;
    *format = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
}

HRESULT CSourceSeeking::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

HRESULT CSourceSeeking::IsUsingTimeFormat(const GUID* format)
{
    if (!format)
        return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : S_FALSE;
}

HRESULT CSourceSeeking::SetTimeFormat(const GUID* format)
{
    if (!format)
        return E_POINTER;
    return *format == TIME_FORMAT_MEDIA_TIME ? S_OK : E_INVALIDARG;
}

HRESULT CSourceSeeking::GetDuration(LONGLONG* duration)
{
    if (!duration)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *duration = m_rtDuration;
    return S_OK;
}

HRESULT CSourceSeeking::GetStopPosition(LONGLONG* stop)
{
    if (!stop)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *stop = m_rtStop;
    return S_OK;
}

HRESULT CSourceSeeking::GetCurrentPosition(LONGLONG*) { return E_NOTIMPL; }

HRESULT CSourceSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                          const GUID* sourceFormat)
{
    if (!target)
        return E_POINTER;
    // A null format means the current format, which is media time.
    const GUID& tf = targetFormat ? *targetFormat : TIME_FORMAT_MEDIA_TIME;
    const GUID& sf = sourceFormat ? *sourceFormat : TIME_FORMAT_MEDIA_TIME;
    if (tf == TIME_FORMAT_MEDIA_TIME && sf == TIME_FORMAT_MEDIA_TIME) {
        *target = source;
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT CSourceSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    // Only the positioning bits choose the mode; AM_SEEKING_ReturnTime is checked separately. A
    // null pointer is an error only when its mode needs it.
    DWORD startBits = currentFlags & AM_SEEKING_PositioningBitsMask;
    DWORD stopBits = stopFlags & AM_SEEKING_PositioningBitsMask;
    if ((startBits && !current) || (stopBits && !stop))
        return E_POINTER;
    bool startChanged = false, stopChanged = false;
    {
        CAutoLock lock(m_pLock);
        // Absolute sets start and relative adds to it; any other mode leaves it unchanged. E.g.
        // start 20,000,000 plus a relative 5,000,000 gives 25,000,000 (2.5 s).
        if (startBits == AM_SEEKING_AbsolutePositioning) {
            m_rtStart = *current;
            startChanged = true;
        } else if (startBits == AM_SEEKING_RelativePositioning) {
            m_rtStart += *current;
            startChanged = true;
        }
        if (stopBits == AM_SEEKING_AbsolutePositioning) {
            m_rtStop = *stop;
            stopChanged = true;
        } else if (stopBits == AM_SEEKING_IncrementalPositioning) {
            m_rtStop = m_rtStart + *stop;
            stopChanged = true;
        } else if (stopBits == AM_SEEKING_RelativePositioning) {
            m_rtStop += *stop;
            stopChanged = true;
        }
        // ReturnTime writes the resulting positions back through the same pointers.
        if ((currentFlags & AM_SEEKING_ReturnTime) && current)
            *current = m_rtStart;
        if ((stopFlags & AM_SEEKING_ReturnTime) && stop)
            *stop = m_rtStop;
    }
    HRESULT h = S_OK;
    // ChangeStop runs only if ChangeStart succeeded; the first failure is returned.
    if (startChanged)
        h = ChangeStart();
    if (stopChanged && SUCCEEDED(h))
        h = ChangeStop();
    return h;
}

HRESULT CSourceSeeking::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    CAutoLock lock(m_pLock);
    if (current)
        *current = m_rtStart;
    if (stop)
        *stop = m_rtStop;
    return S_OK;
}

HRESULT CSourceSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest)
{
    CAutoLock lock(m_pLock);
    if (earliest)
        *earliest = 0;
    // The available range is always 0 to the duration.
    if (latest)
        *latest = m_rtDuration;
    return S_OK;
}

HRESULT CSourceSeeking::SetRate(double rate)
{
    // Zero and negative rates are refused; there is no upper bound.
    if (rate <= 0)
        return E_INVALIDARG;
    {
        CAutoLock lock(m_pLock);
        m_dRateSeeking = rate;
    }
    return ChangeRate();
}

HRESULT CSourceSeeking::GetRate(double* rate)
{
    if (!rate)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *rate = m_dRateSeeking;
    return S_OK;
}

HRESULT CSourceSeeking::GetPreroll(LONGLONG* preroll)
{
    if (!preroll)
        return E_POINTER;
    *preroll = 0;
    return S_OK;
}

} // namespace media
