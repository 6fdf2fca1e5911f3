// A renderer that takes any media type and discards the samples (tests, benchmarks).
#pragma once

#include "BaseRenderer.h"

namespace media {

class CNullRenderer final : public CBaseRenderer {
public:
    CNullRenderer(com::IUnknown* outer, HRESULT* hr);
    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);
};

} // namespace media
