#pragma once
// The destination of a preview's video: the whole window, or with keep aspect the picture letterboxed
// (or pillarboxed) and centred in it. Shared by the media and capture previews.
#include "Interfaces.h"

namespace previewvideo {

void FitVideo(media::IGraphBuilder* graph, bool keepAspect);

} // namespace previewvideo
