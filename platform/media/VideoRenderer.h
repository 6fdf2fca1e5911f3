// The video renderer: RGB24 and RGB32 frames (bottom-up or top-down) shown in a video window, a
// child widget of the owner the host gives (IVideoWindow), scaled into its destination rectangle
// (IBasicVideo2). The window's methods are called on the GUI thread.
#pragma once

#include "BaseRenderer.h"
#include "VideoWidget.h"

#include <QImage>

#include <memory>

namespace media {

class CVideoRenderer final : public CBaseRenderer, public IVideoWindow, public IBasicVideo2 {
public:
    CVideoRenderer(com::IUnknown* outer, HRESULT* hr);
    ~CVideoRenderer() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); }
    ULONG AddRef() override { return NonDelegatingAddRef(); }
    ULONG Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);

    HRESULT CheckMediaType(const CMediaType* mt) override;
    HRESULT SetMediaType(const CMediaType* mt) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;
    void OnStartStreaming() override;

    // IVideoWindow
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT get_WindowStyle(LONG* style) override;
    HRESULT put_AutoShow(LONG autoShow) override;
    HRESULT get_AutoShow(LONG* autoShow) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT get_Visible(LONG* visible) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT get_Owner(OAHWND* owner) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT get_MessageDrain(OAHWND* drain) override;
    HRESULT put_BorderColor(LONG color) override;
    HRESULT get_BorderColor(LONG* color) override;
    HRESULT SetWindowForeground(LONG focus) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam) override;
    // IBasicVideo2
    HRESULT get_AvgTimePerFrame(REFTIME* time) override;
    HRESULT GetVideoSize(LONG* width, LONG* height) override;
    HRESULT SetSourcePosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetDefaultSourcePosition() override;
    HRESULT SetDestinationPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
    HRESULT SetDefaultDestinationPosition() override;
    HRESULT GetCurrentImage(LONG* bufferSize, LONG* dib) override;
    HRESULT GetPreferredAspectRatio(LONG* x, LONG* y) override;

    // The frame on show (top-down RGB32), for hosts and tests.
    QImage currentFrame() const;

private:
    bool onGuiThread() const;
    void applyWindow();

    std::shared_ptr<VideoFrameStore> m_store;
    // The image the next frame is written into (streaming thread); it trades places with the
    // shown one, so frames reuse their images instead of allocating one each. A paint holds at most
    // one image at a time, so of the back and the spare one is always free: three images at most.
    QImage m_back;
    QImage m_spare;
    QPointer<VideoWidget> m_widget;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_drain;
    LONG m_style = WS_CHILD | WS_CLIPSIBLINGS;
    LONG m_autoShow = OATRUE;
    LONG m_visible = OAFALSE;
    LONG m_border = 0;
    QRect m_windowRect;
    bool m_destinationSet = false;
    LONG m_width = 0, m_height = 0;
    REFERENCE_TIME m_avgTimePerFrame = 0;
    LONG m_aspectX = 0, m_aspectY = 0;
};

// The destination rectangle that keeps the source's aspect ratio inside the given one, centred
// (letter-box or pillar-box), as the hosts' video windows compute it.
RECT KeepAspect(LONG sourceWidth, LONG sourceHeight, RECT destination);

} // namespace media
