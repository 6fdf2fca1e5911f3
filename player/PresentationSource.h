#pragma once
// The PPTX source filter as the player's media window uses it: created by its class identifier, added
// to a graph as "Pptx Source" and set up for a package (size, file, 30 frames per second, no
// information line). Without the filter's plug-in the call fails and the zone stays black.
#include "Interfaces.h"

#include <string>

inline constexpr com::CLSID CLSID_PptxSourceFilter = com::guid("B8386ADB-9F63-4670-B4E5-D0A38819E062");

media::HRESULT AddPresentationSource(media::IGraphBuilder* graph, const std::string& path, int width, int height,
                                     com::ComPtr<media::IBaseFilter>& source);
