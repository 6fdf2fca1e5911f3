// IMediaSeeking for a source pin or filter: keeps start, stop and rate and calls ChangeStart,
// ChangeStop and ChangeRate when they change. The class that derives from it supplies IUnknown.
#pragma once

#include "Interfaces.h"
#include "Sync.h"

namespace media {

class CSourceSeeking : public IMediaSeeking {
public:
    HRESULT GetCapabilities(DWORD* caps) override;
    HRESULT CheckCapabilities(DWORD* caps) override;
    HRESULT IsFormatSupported(const GUID* format) override;
    HRESULT QueryPreferredFormat(GUID* format) override;
    HRESULT GetTimeFormat(GUID* format) override;
    HRESULT IsUsingTimeFormat(const GUID* format) override;
    HRESULT SetTimeFormat(const GUID* format) override;
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                              const GUID* sourceFormat) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
    HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
    HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    HRESULT SetRate(double rate) override;
    HRESULT GetRate(double* rate) override;
    HRESULT GetPreroll(LONGLONG* preroll) override;

protected:
    // The lock must outlive this object; every getter and setter of the fields takes it.
    explicit CSourceSeeking(CCritSec* lock);
    virtual ~CSourceSeeking() = default;

    // Called after the lock is released; the result becomes SetPositions' or SetRate's return
    // value.
    virtual HRESULT ChangeStart() = 0;
    virtual HRESULT ChangeStop() = 0;
    virtual HRESULT ChangeRate() = 0;

    // Set by the derived class; reported by GetDuration and as the latest point of GetAvailable.
    REFERENCE_TIME m_rtDuration = 0;
    REFERENCE_TIME m_rtStart = 0;
    REFERENCE_TIME m_rtStop = 0;
    // Starts at 1.0; SetRate stores only positive values.
    double m_dRateSeeking = 1.0;
    // Fixed at construction unless a derived class changes it.
    DWORD m_dwSeekingCaps;
    CCritSec* m_pLock;
};

} // namespace media
