/*
 * A renderer that accepts uncompressed RGB24 or RGB32 video. It shows the frames in a Qt widget
 * and serves the IVideoWindow and IBasicVideo2 interfaces. SetMediaType records the frame size,
 * average frame time and picture aspect ratio. On the streaming thread, DoRenderSample converts
 * each sample into a top-down RGB32 image and swaps it into the shared VideoFrameStore under the
 * store's mutex, then asks for a repaint. The source and destination rectangles are kept in the
 * same store for painting. The widget is created when the renderer is made visible or given an
 * owner, and the window methods that touch it refuse to run off the GUI thread.
 */
#include "VideoRenderer.h"

#include <QCoreApplication>
#include <QThread>

#include <cstring>
#include <new>
#include <utility>

namespace media {

using namespace com;

// Example: a 640x480 source in {0,0,1000,500} gives 500*640 < 1000*480, so the width shrinks to
// round(500*640/480) = 667 and is centred at left 0+(1000-667)/2 = 166. The result is
// {166,0,833,500}.
RECT KeepAspect(LONG sw, LONG sh, RECT d)
{
    LONG dl = d.left, dt = d.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // Non-positive sizes leave the destination unchanged, which also avoids dividing by zero.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return d;
    // Products are taken in 64 bits and rounded to nearest by adding half the divisor.
    auto mulDiv = [](int64_t a, int64_t b, int64_t c) { return LONG((a * b + c / 2) / c); };
    if (int64_t(dh) * sw < int64_t(dw) * sh) {
        LONG w = mulDiv(dh, sw, sh);
        LONG l = dl + (dw - w) / 2;
        return {l, dt, l + w, dt + dh};
    }
    LONG h = mulDiv(sh, dw, sw);
    LONG t = dt + (dh - h) / 2;
    return {dl, t, dl + dw, t + h};
}

CVideoRenderer::CVideoRenderer(com::IUnknown* outer, HRESULT* hr)
    : CBaseRenderer(CLSID_VideoRenderer, "video renderer", outer, hr), m_store(std::make_shared<VideoFrameStore>())
{}

CVideoRenderer::~CVideoRenderer()
{
    if (m_widget)
        m_widget->deleteLater();
}

com::CUnknown* CVideoRenderer::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    return new (std::nothrow) CVideoRenderer(outer, hr);
}

HRESULT CVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IVideoWindow::iid)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (ppv && (riid == IBasicVideo::iid || riid == IBasicVideo2::iid))
        return GetInterface(static_cast<IBasicVideo2*>(this), ppv);
    return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CVideoRenderer::CheckMediaType(const CMediaType* mt)
{
    if (!mt)
        return E_POINTER;
    if (mt->majortype != MEDIATYPE_Video)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (mt->subtype != MEDIASUBTYPE_RGB32 && mt->subtype != MEDIASUBTYPE_RGB24)
        return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER* h = HeaderOf(*mt);
    if (!h)
        return VFW_E_TYPE_NOT_ACCEPTED;
    // The header's bit count must match the subtype, 32 or 24.
    WORD bits = mt->subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
    if (h->biBitCount != bits || (h->biCompression != BI_RGB && h->biCompression != BI_BITFIELDS))
        return VFW_E_TYPE_NOT_ACCEPTED;
    // Width must be 1 to 16384. Height must be nonzero with a magnitude of at most 16384; a
    // negative height marks a top-down image.
    if (h->biWidth <= 0 || h->biWidth > 16384 || h->biHeight == 0 || h->biHeight < -16384 || h->biHeight > 16384)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

HRESULT CVideoRenderer::SetMediaType(const CMediaType* mt)
{
    const BITMAPINFOHEADER* h = HeaderOf(*mt);
    m_width = h->biWidth;
    // The stored height is always positive; the row order is read from the header's sign at render
    // time.
    m_height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    m_aspectX = m_width;
    m_aspectY = m_height;
    m_avgTimePerFrame = 0;
    if (mt->formattype == FORMAT_VideoInfo) {
        m_avgTimePerFrame = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat)->AvgTimePerFrame;
    } else {
        auto* v2 = reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat);
        m_avgTimePerFrame = v2->AvgTimePerFrame;
        // A picture aspect ratio replaces the pixel dimensions only when both of its parts are
        // nonzero.
        if (v2->dwPictAspectRatioX && v2->dwPictAspectRatioY) {
            m_aspectX = LONG(v2->dwPictAspectRatioX);
            m_aspectY = LONG(v2->dwPictAspectRatioY);
        }
    }
    return S_OK;
}

HRESULT CVideoRenderer::DoRenderSample(IMediaSample* sample)
{
    const CMediaType& mt = m_pInputPin->CurrentMediaType();
    const BITMAPINFOHEADER* h = HeaderOf(mt);
    if (!h)
        return E_UNEXPECTED;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    LONG w = h->biWidth, rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    LONG stride = DibStride(w, h->biBitCount);
    if (int64_t(sample->GetActualDataLength()) < int64_t(stride) * rows)
        return S_OK; // a short sample (a flush under way) shows nothing
    // With a positive height the first stored row is the bottom one, so output row y reads source
    // row rows-1-y.
    bool bottomUp = h->biHeight > 0;
    // The image last shown is reused unless the widget still holds it (a paint under way): then
    // the spare one is. Only a change of size makes new ones.
    if (!m_back.isDetached())
        std::swap(m_back, m_spare);
    // A new image is made only on a size change, or when the chosen image is still shared.
    if (m_back.width() != w || m_back.height() != rows || !m_back.isDetached())
        m_back = QImage(w, rows, QImage::Format_RGB32);
    QImage& image = m_back;
    for (LONG y = 0; y < rows; ++y) {
        const BYTE* src = data + size_t(bottomUp ? rows - 1 - y : y) * size_t(stride);
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
        if (h->biBitCount == 32) {
            // 32-bit rows are copied as they are into the RGB32 image.
            std::memcpy(dst, src, size_t(w) * 4);
        } else {
            for (LONG x = 0; x < w; ++x)
                dst[x] = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
        }
    }
    {
        std::lock_guard lock(m_store->mutex);
        // After the swap, m_back holds the frame shown before, ready to be reused by the next
        // sample.
        std::swap(m_store->frame, m_back);
    }
    m_store->requestRepaint();
    return S_OK;
}

void CVideoRenderer::OnStartStreaming()
{
    // With AutoShow the window appears when the graph leaves the stopped state.
    if (m_autoShow == OAFALSE || !m_widget)
        return;
    m_visible = OATRUE;
    // The widget is touched directly only on the GUI thread. Otherwise the call is queued to it,
    // and the QPointer copy skips a widget destroyed meanwhile.
    if (onGuiThread())
        m_widget->setVisible(true);
    else
        QMetaObject::invokeMethod(
            m_widget.data(),
            [w = m_widget] {
                if (w)
                    w->setVisible(true);
            },
            Qt::QueuedConnection);
}

QImage CVideoRenderer::currentFrame() const
{
    std::lock_guard lock(m_store->mutex);
    return m_store->frame;
}

bool CVideoRenderer::onGuiThread() const
{
    auto* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread, so the methods that need one return
    // VFW_E_WRONG_STATE.
    return app && QThread::currentThread() == app->thread();
}

void CVideoRenderer::applyWindow()
{
    if (!m_widget)
        return;
    if (!m_windowRect.isNull())
        m_widget->setGeometry(m_windowRect);
    // While a message drain is set, the widget lets mouse events pass through.
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, m_drain != nullptr);
    m_widget->setVisible(m_visible != OAFALSE);
    {
        std::lock_guard lock(m_store->mutex);
        // The colour is read with red in the low byte. Example: 0x0000FF is red and 0xFF0000 is
        // blue.
        m_store->border = QColor(m_border & 0xFF, (m_border >> 8) & 0xFF, (m_border >> 16) & 0xFF);
    }
    m_widget->update();
}

HRESULT CVideoRenderer::put_WindowStyle(LONG style)
{
    m_style = style;
    return S_OK;
}

HRESULT CVideoRenderer::get_WindowStyle(LONG* style)
{
    if (!style)
        return E_POINTER;
    *style = m_style;
    return S_OK;
}

HRESULT CVideoRenderer::put_AutoShow(LONG autoShow)
{
    m_autoShow = autoShow;
    return S_OK;
}

HRESULT CVideoRenderer::get_AutoShow(LONG* autoShow)
{
    if (!autoShow)
        return E_POINTER;
    *autoShow = m_autoShow;
    return S_OK;
}

HRESULT CVideoRenderer::put_Visible(LONG visible)
{
    // Runs only on the GUI thread, because it may create and show a widget.
    if (!onGuiThread())
        return VFW_E_WRONG_STATE;
    m_visible = visible ? OATRUE : OAFALSE;
    if (m_visible && !m_widget) {
        // No owner: a window of its own.
        m_widget = new VideoWidget(m_store, nullptr);
        m_widget->setWindowTitle(QStringLiteral("Video"));
        if (m_windowRect.isNull())
            m_windowRect = QRect(0, 0, m_width > 0 ? m_width : 320, m_height > 0 ? m_height : 240);
    }
    applyWindow();
    return S_OK;
}

HRESULT CVideoRenderer::get_Visible(LONG* visible)
{
    if (!visible)
        return E_POINTER;
    *visible = m_visible;
    return S_OK;
}

HRESULT CVideoRenderer::put_Owner(OAHWND owner)
{
    if (!onGuiThread())
        return VFW_E_WRONG_STATE;
    m_owner = owner;
    if (owner) {
        // A given owner makes the widget its child, creating the widget if needed. A null owner
        // hides the widget and deletes it later.
        if (!m_widget)
            m_widget = new VideoWidget(m_store, owner);
        else
            m_widget->setParent(owner);
        applyWindow();
    } else if (m_widget) {
        m_widget->hide();
        m_widget->deleteLater();
        m_widget = nullptr;
    }
    return S_OK;
}

HRESULT CVideoRenderer::get_Owner(OAHWND* owner)
{
    if (!owner)
        return E_POINTER;
    *owner = m_owner.data();
    return S_OK;
}

HRESULT CVideoRenderer::put_MessageDrain(OAHWND drain)
{
    m_drain = drain;
    // Off the GUI thread the value is only stored, and it takes effect at the next applyWindow.
    if (onGuiThread())
        applyWindow();
    return S_OK;
}

HRESULT CVideoRenderer::get_MessageDrain(OAHWND* drain)
{
    if (!drain)
        return E_POINTER;
    *drain = m_drain.data();
    return S_OK;
}

HRESULT CVideoRenderer::put_BorderColor(LONG color)
{
    m_border = color;
    if (onGuiThread())
        applyWindow();
    return S_OK;
}

HRESULT CVideoRenderer::get_BorderColor(LONG* color)
{
    if (!color)
        return E_POINTER;
    *color = m_border;
    return S_OK;
}

HRESULT CVideoRenderer::SetWindowForeground(LONG focus)
{
    if (!onGuiThread())
        return VFW_E_WRONG_STATE;
    if (m_widget) {
        m_widget->raise();
        if (focus)
            m_widget->setFocus();
    }
    return S_OK;
}

HRESULT CVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height)
{
    if (width < 0 || height < 0)
        return E_INVALIDARG;
    if (!onGuiThread())
        return VFW_E_WRONG_STATE;
    m_windowRect = QRect(left, top, width, height);
    applyWindow();
    return S_OK;
}

HRESULT CVideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    // Reads the live widget's geometry when a widget exists; otherwise returns the stored
    // rectangle.
    QRect r = m_widget ? m_widget->geometry() : m_windowRect;
    *left = r.x();
    *top = r.y();
    *width = r.width();
    *height = r.height();
    return S_OK;
}

HRESULT CVideoRenderer::NotifyOwnerMessage(OAHWND, LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT CVideoRenderer::get_AvgTimePerFrame(REFTIME* time)
{
    if (!time)
        return E_POINTER;
    if (!m_pInputPin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    *time = double(m_avgTimePerFrame) / UNITS;
    return S_OK;
}

HRESULT CVideoRenderer::GetVideoSize(LONG* width, LONG* height)
{
    if (!width || !height)
        return E_POINTER;
    if (!m_pInputPin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    *width = m_width;
    *height = m_height;
    return S_OK;
}

HRESULT CVideoRenderer::SetSourcePosition(LONG left, LONG top, LONG width, LONG height)
{
    // The rectangle must lie wholly inside the frame. Example: for 640x480, (0,0,640,480) passes
    // but (1,0,640,480) fails, since 1+640 > 640.
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + width > m_width || top + height > m_height)
        return E_INVALIDARG;
    {
        std::lock_guard lock(m_store->mutex);
        m_store->source = QRect(left, top, width, height);
    }
    m_store->requestRepaint();
    return S_OK;
}

HRESULT CVideoRenderer::GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    if (!m_pInputPin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard lock(m_store->mutex);
    // An empty stored source stands for the whole frame.
    QRect r = m_store->source.isEmpty() ? QRect(0, 0, m_width, m_height) : m_store->source;
    *left = r.x();
    *top = r.y();
    *width = r.width();
    *height = r.height();
    return S_OK;
}

HRESULT CVideoRenderer::SetDefaultSourcePosition()
{
    std::lock_guard lock(m_store->mutex);
    m_store->source = QRect();
    return S_OK;
}

HRESULT CVideoRenderer::SetDestinationPosition(LONG left, LONG top, LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    {
        std::lock_guard lock(m_store->mutex);
        m_store->destination = QRect(left, top, width, height);
    }
    m_destinationSet = true;
    m_store->requestRepaint();
    return S_OK;
}

HRESULT CVideoRenderer::GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    std::lock_guard lock(m_store->mutex);
    QRect r = m_store->destination;
    // An empty destination means the whole client area of the widget, or the stored window size
    // when no widget exists.
    if (r.isEmpty()) {
        QRect w = m_widget ? m_widget->rect() : QRect(QPoint(0, 0), m_windowRect.size());
        r = w;
    }
    *left = r.x();
    *top = r.y();
    *width = r.width();
    *height = r.height();
    return S_OK;
}

HRESULT CVideoRenderer::SetDefaultDestinationPosition()
{
    {
        std::lock_guard lock(m_store->mutex);
        m_store->destination = QRect();
    }
    m_destinationSet = false;
    m_store->requestRepaint();
    return S_OK;
}

HRESULT CVideoRenderer::GetCurrentImage(LONG* bufferSize, LONG* dib)
{
    if (!bufferSize)
        return E_POINTER;
    QImage frame = currentFrame();
    if (frame.isNull())
        return E_UNEXPECTED;
    LONG w = frame.width(), h = frame.height();
    // The header is followed by 4 bytes per pixel with no row padding; a 2x2 frame needs the
    // header plus 16 bytes.
    LONG need = LONG(sizeof(BITMAPINFOHEADER)) + w * 4 * h;
    // A null buffer asks only for the size needed.
    if (!dib) {
        *bufferSize = need;
        return S_OK;
    }
    // A buffer smaller than the size needed is refused, and its size is not updated.
    if (*bufferSize < need)
        return E_OUTOFMEMORY;
    BITMAPINFOHEADER bih;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(w * 4 * h);
    auto* out = reinterpret_cast<BYTE*>(dib);
    std::memcpy(out, &bih, sizeof bih);
    out += sizeof bih;
    for (LONG y = 0; y < h; ++y)
        std::memcpy(out + size_t(h - 1 - y) * size_t(w) * 4, frame.constScanLine(y), size_t(w) * 4);
    *bufferSize = need;
    return S_OK;
}

HRESULT CVideoRenderer::GetPreferredAspectRatio(LONG* x, LONG* y)
{
    if (!x || !y)
        return E_POINTER;
    if (!m_pInputPin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    *x = m_aspectX;
    *y = m_aspectY;
    return S_OK;
}

} // namespace media
