/*
 * Maps each built-in class ID to its factory in the activation registry at static initialization.
 * Both video mixing renderer IDs share the plain video renderer's factory.
 */
#include "StockFilters.h"

#include "Activation.h"
#include "AudioRenderer.h"
#include "FileSource.h"
#include "FilterGraph.h"
#include "NullRenderer.h"
#include "SampleGrabber.h"
#include "SystemClock.h"
#include "VideoRenderer.h"

namespace media {

void RegisterStockFilters()
{
    com::RegisterBuiltinClass(CLSID_FilterGraph, &CFilterGraph::CreateInstance);
    com::RegisterBuiltinClass(CLSID_SystemClock, &CSystemClock::CreateInstance);
    com::RegisterBuiltinClass(CLSID_VideoRenderer, &CVideoRenderer::CreateInstance);
    com::RegisterBuiltinClass(CLSID_VideoMixingRenderer, &CVideoRenderer::CreateInstance);
    com::RegisterBuiltinClass(CLSID_VideoMixingRenderer9, &CVideoRenderer::CreateInstance);
    com::RegisterBuiltinClass(CLSID_DSoundRender, &CAudioRenderer::CreateInstance);
    com::RegisterBuiltinClass(CLSID_NullRenderer, &CNullRenderer::CreateInstance);
    com::RegisterBuiltinClass(CLSID_SampleGrabber, &CSampleGrabber::CreateInstance);
    com::RegisterBuiltinClass(CLSID_FileSource, &CFileSource::CreateInstance);
}

namespace {
struct AutoRegister {
    // Runs during this file's static initialization, before main; its order relative to statics in
    // other files is unspecified.
    AutoRegister() { RegisterStockFilters(); }
} g_autoRegister;
} // namespace

} // namespace media
