// The graph's reference clock: the monotonic system clock in 100-ns units.
#pragma once

#include "Interfaces.h"

namespace media {

class CSystemClock final : public IReferenceClock, public com::CUnknown {
public:
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetTime(REFERENCE_TIME* time) override;

    static REFERENCE_TIME now();
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);
};

} // namespace media
