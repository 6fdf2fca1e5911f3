#include "FirstFrame.h"

namespace firstframe {

bool Ready(com::IUnknown* graphOrRenderer)
{
    if (!graphOrRenderer)
        return true;
    com::ComPtr<media::IBasicVideo2> video;
    if (com::FAILED(graphOrRenderer->QueryInterface(media::IBasicVideo2::iid, video.putVoid())) || !video)
        return true;
    media::LONG size = 0;
    // Without a buffer the renderer only tells the size of its frame, and fails while it has none; a
    // graph without a video renderer answers that it has no such interface.
    const com::HRESULT h = video->GetCurrentImage(&size, nullptr);
    return h == com::E_NOINTERFACE || (com::SUCCEEDED(h) && size > 0);
}

} // namespace firstframe
