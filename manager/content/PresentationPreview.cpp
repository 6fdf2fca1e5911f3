/*
 * Builds a DirectShow filter graph for one PPTX package. The PPTX source filter, set up through
 * its IGlenvar interface, feeds a Video Mixing Renderer whose window is made a child of the owner
 * widget. The graph runs at once. Close stops the graph and detaches its video window before both
 * pointers are released. The destructor and each OpenPresentation call it first.
 */
#include "PresentationPreview.h"

#include "Activation.h"
#include "IGlenvar.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPresentation, "brivane.presentation")

using namespace media;
using com::ComPtr;

namespace {
constexpr com::CLSID kClsidPptxSource = com::guid("B8386ADB-9F63-4670-B4E5-D0A38819E062");
}

PresentationPreview::~PresentationPreview() { Close(); }

void PresentationPreview::Close()
{
    // Stopping first, then hiding the video window and clearing its owner, takes the renderer's
    // window off the owner widget before release.
    if (m_control)
        m_control->Stop();
    if (m_graph) {
        ComPtr<IVideoWindow> window;
        if (com::SUCCEEDED(m_graph->QueryInterface(IVideoWindow::iid, window.putVoid()))) {
            window->put_Visible(OAFALSE);
            window->put_Owner(nullptr);
        }
    }
    m_control.reset();
    m_graph.reset();
}

HRESULT PresentationPreview::OpenPresentation(const std::string& path, int width, int height)
{
    // The graph of an earlier package goes first: one presentation plays at a time.
    Close();
    ComPtr<IGraphBuilder> graph;
    HRESULT h = com::CreateInstance(CLSID_FilterGraph, graph);
    // Every early return leaves both members empty: Close has already cleared them, and the local
    // graph is released.
    if (com::FAILED(h))
        return h;
    ComPtr<IBaseFilter> source;
    if (com::FAILED(h = com::CreateInstance(kClsidPptxSource, source))) {
        qCWarning(lcPresentation) << "the PPTX source filter is not available:" << com::lastActivationError().c_str();
        return h;
    }
    const std::u16string sourceName = u"Pptx Source";
    if (com::FAILED(h = graph->AddFilter(source.get(), reinterpret_cast<LPCWSTR>(sourceName.c_str()))))
        return h;
    ComPtr<IGlenvar> settings;
    if (com::FAILED(h = source->QueryInterface(IGlenvar::iid, settings.putVoid())))
        return h;
    const std::u16string file = com::toUtf16(path);
    // The size, overlay, file and frame rate are set before Render, which builds the rest of the
    // graph from the source's output.
    settings->SetWidth(width);
    settings->SetHeight(height);
    settings->SetInfoOverlay(0);
    settings->SetFileName(reinterpret_cast<const com::WCHAR*>(file.c_str()));
    settings->SetFrameRate(30);
    ComPtr<IBaseFilter> renderer;
    if (com::FAILED(h = com::CreateInstance(CLSID_VideoMixingRenderer, renderer)))
        return h;
    const std::u16string rendererName = u"Video Renderer";
    if (com::FAILED(h = graph->AddFilter(renderer.get(), reinterpret_cast<LPCWSTR>(rendererName.c_str()))))
        return h;
    ComPtr<IEnumPins> pins;
    ComPtr<IPin> first;
    if (com::FAILED(h = source->EnumPins(pins.put())))
        return h;
    // Only the source's first pin is rendered; a source with no pins fails with E_FAIL.
    if (pins->Next(1, first.put(), nullptr) != com::S_OK)
        return com::E_FAIL;
    if (com::FAILED(h = graph->Render(first.get()))) {
        qCWarning(lcPresentation) << "the presentation cannot be shown:" << path.c_str();
        return h;
    }
    ComPtr<IVideoWindow> window;
    // With no owner, never set or already destroyed (QPointer clears itself), the graph still
    // runs, but its video window is not placed anywhere.
    if (m_owner && com::SUCCEEDED(graph->QueryInterface(IVideoWindow::iid, window.putVoid()))) {
        window->put_Owner(m_owner.data());
        window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        window->SetWindowPosition(0, 0, m_owner->width(), m_owner->height());
        window->put_MessageDrain(m_owner.data());
        window->put_Visible(OATRUE);
    }
    // A failed query leaves m_control empty and nothing runs. The graph is still kept, so Running
    // reports true.
    graph->QueryInterface(IMediaControl::iid, m_control.putVoid());
    m_graph = graph;
    if (m_control)
        m_control->Run();
    return com::S_OK;
}
