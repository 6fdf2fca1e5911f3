// The stock classes of the media layer, creatable by class identifier in every process that
// links it: the filter graph, the system clock, the video, audio and null renderers, the sample
// grabber and the FFmpeg file source.
#pragma once

#include "Interfaces.h"

namespace media {

// Registers the stock classes with the component layer (done when the library loads; calling it
// again does no harm).
void RegisterStockFilters();

} // namespace media
