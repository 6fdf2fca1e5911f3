/*
 * Adds the source filter to a graph and configures it for one package. Each step stops at the
 * first failing HRESULT and returns it. `source` keeps the created filter even when a later step
 * fails, and a build without the settings interface returns E_NOINTERFACE after the filter has
 * been added.
 */
#include "PresentationSource.h"

#include "Activation.h"

#if SORVIK_HAVE_GLENVAR
#include "IGlenvar.h"
#endif

using namespace media;

HRESULT AddPresentationSource(IGraphBuilder* graph, const std::string& path, int width, int height,
                              com::ComPtr<IBaseFilter>& source)
{
    // A null graph fails before any filter is created.
    if (!graph)
        return com::E_POINTER;
    HRESULT h = com::CreateInstance(CLSID_PptxSourceFilter, source);
    if (com::FAILED(h))
        return h;
    const std::u16string name = u"Pptx Source";
    if (com::FAILED(h = graph->AddFilter(source.get(), reinterpret_cast<LPCWSTR>(name.c_str()))))
        return h;
#if SORVIK_HAVE_GLENVAR
    com::ComPtr<IGlenvar> settings;
    if (com::FAILED(h = source->QueryInterface(IGlenvar::iid, settings.putVoid())))
        return h;
    const std::u16string file = com::toUtf16(path);
    settings->SetWidth(width);
    settings->SetHeight(height);
    settings->SetFileName(reinterpret_cast<const com::WCHAR*>(file.c_str()));
    settings->SetFrameRate(30);
    settings->SetInfoOverlay(0);
    return com::S_OK;
#else
    (void)path;
    (void)width;
    (void)height;
    return com::E_NOINTERFACE;
#endif
}
