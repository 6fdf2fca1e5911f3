/*
 * A reference clock that reports the monotonic steady clock in 100-ns ticks, reachable as IUnknown
 * or IReferenceClock.
 */
#include "SystemClock.h"

#include <chrono>
#include <new>

namespace media {

using namespace com;

HRESULT CSystemClock::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && (riid == IID_IUnknown || riid == IReferenceClock::iid))
        return GetInterface(static_cast<IReferenceClock*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

REFERENCE_TIME CSystemClock::now()
{
    using namespace std::chrono;
    // The steady clock's epoch is unspecified, so only differences between readings mean anything.
    return duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(steady_clock::now().time_since_epoch()).count();
}

HRESULT CSystemClock::GetTime(REFERENCE_TIME* time)
{
    if (!time)
        return E_POINTER;
    *time = now();
    return S_OK;
}

com::CUnknown* CSystemClock::CreateInstance(com::IUnknown*, HRESULT* hr)
{
    *hr = S_OK;
    return new (std::nothrow) CSystemClock;
}

} // namespace media
