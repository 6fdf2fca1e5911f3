#pragma once
// Whether a filter graph or a filter has a picture on show: its video renderer has received its first
// frame. The zone windows of video, TV and text come into their zones with it.
#include "Interfaces.h"

namespace firstframe {

// True once the video renderer of the graph (or the renderer filter itself) holds a frame; true too for
// a graph without video, which has no frame to wait for.
bool Ready(com::IUnknown* graphOrRenderer);

} // namespace firstframe
