/*
 * Accepts every media type whose major type is set and drops each sample the base renderer hands
 * it. The stock filter list creates it through CreateInstance.
 */
#include "NullRenderer.h"

#include <new>

namespace media {

CNullRenderer::CNullRenderer(com::IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(CLSID_NullRenderer, "null renderer", outer, hr)
{}

HRESULT CNullRenderer::CheckMediaType(const CMediaType* mt)
{
    return mt && mt->majortype != com::GUID_NULL ? com::S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CNullRenderer::DoRenderSample(IMediaSample*) { return com::S_OK; }

com::CUnknown* CNullRenderer::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    // With nothrow, a failed allocation yields null instead of throwing.
    return new (std::nothrow) CNullRenderer(outer, hr);
}

} // namespace media
