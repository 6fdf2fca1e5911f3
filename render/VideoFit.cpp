#include "VideoFit.h"

#include "VideoRenderer.h"

namespace previewvideo {

void FitVideo(media::IGraphBuilder* graph, bool keepAspect)
{
    using namespace media;
    com::ComPtr<IBasicVideo2> video;
    if (!graph || com::FAILED(graph->QueryInterface(IBasicVideo2::iid, video.putVoid())))
        return;
    // The whole window first, so that turning keep aspect off gives the stretched picture back.
    video->SetDefaultDestinationPosition();
    if (!keepAspect)
        return;
    LONG sl = 0, st = 0, sw = 0, sh = 0, dl = 0, dt = 0, dw = 0, dh = 0;
    if (com::FAILED(video->GetSourcePosition(&sl, &st, &sw, &sh)) ||
        com::FAILED(video->GetDestinationPosition(&dl, &dt, &dw, &dh)) || sw <= 0 || sh <= 0)
        return;
    const RECT fit = KeepAspect(sw, sh, RECT{dl, dt, dl + dw, dt + dh});
    video->SetDestinationPosition(fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top);
}

} // namespace previewvideo
