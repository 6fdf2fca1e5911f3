/*
 * Draws timed text over RGB24 or RGB32 video frames in place. Transform takes the sample's start
 * time in seconds, picks the first timeline item whose open interval holds it and hands the frame
 * to drawItem. drawItem renders the text with Qt into a premultiplied ARGB overlay the size of the
 * frame, repeating it along the scroll axis so the copies fill it. It then optionally fades near
 * the edges, composites "over" onto the frame's B, G and R bytes, and moves the position by the
 * speed. The overlay only exists after SetMediaType on the input, and Transform holds m_lock
 * throughout drawing while most setters take it too.
 */
#include "MarqueeFilter.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using namespace media;
using namespace com;

// Bands are g = length × outer and i = length × inner pixels, truncated, at both ends. With length
// 1000, outer 0.1 and inner 0.2: g = 100, i = 200; p = 150 gives 0.5, p = 500 gives 1, p = 850
// gives 1 - 50/100 = 0.5, and p = 950 gives 0.
double MarqueeEdgeOpacity(int64_t p, int64_t length, double outer, double inner)
{
    int64_t g = int64_t(double(length) * outer);
    int64_t i = int64_t(double(length) * inner);
    if (i <= g)
        return 1.0; // no band to rise across: no fade
    if (p > length - g)
        return 0.0;
    if (p > length - i)
        return 1.0 - double(p - (length - i)) / double(i - g);
    if (p > i)
        return 1.0;
    if (p > g)
        return double(p - g) / double(i - g);
    return 0.0;
}

// Both fractions must be non-zero and the inner band must still be wider after truncation: length
// 10, outer 0.1, inner 0.15 gives 1 and 1, so no fade.
bool MarqueeFadeActive(int64_t length, double outer, double inner)
{
    if (outer == 0.0 || inner == 0.0)
        return false;
    return int64_t(double(length) * inner) > int64_t(double(length) * outer);
}

// Items are visited in ascending key order, so where intervals overlap the lowest key wins. Bounds
// are exclusive, so nothing is chosen at t == start.
const TextItem* FindTextItem(const std::map<int32_t, TextItem>& timeline, double t)
{
    for (auto& [key, item] : timeline)
        if (item.start < t && t < item.stop)
            return &item;
    return nullptr;
}

// A newline follows every character, so "ab" becomes "a\nb\n" and the text stacks for up and down
// scrolling.
std::u16string VerticalText(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // A surrogate pair is one character.
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            out.push_back(text[++i]);
        out.push_back(u'\n');
    }
    return out;
}

CMarqueeFilter::CMarqueeFilter(com::IUnknown* outer, HRESULT* hr)
    : CTransInPlaceFilter("marquee", outer, CLSID_MarqueeFilter, hr, true)
{}

CMarqueeFilter::~CMarqueeFilter() = default;

// The constructor reports through hr; E_OUTOFMEMORY is set only when the allocation itself fails.
com::CUnknown* CMarqueeFilter::CreateInstance(com::IUnknown* outer, HRESULT* hr)
{
    auto* f = new (std::nothrow) CMarqueeFilter(outer, hr);
    if (!f && hr)
        *hr = E_OUTOFMEMORY;
    return f;
}

HRESULT CMarqueeFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IMarqueeControl::iid)
        return GetInterface(static_cast<IMarqueeControl*>(this), ppv);
    return CTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

// The header's bit count must match the subtype. Width must be 1..16384, and height non-zero
// within ±16384, its sign giving the row order.
HRESULT CMarqueeFilter::CheckInputType(const CMediaType* mt)
{
    if (!mt || mt->majortype != MEDIATYPE_Video || mt->formattype != FORMAT_VideoInfo)
        return VFW_E_TYPE_NOT_ACCEPTED;
    WORD bits;
    if (mt->subtype == MEDIASUBTYPE_RGB24)
        bits = 24;
    else if (mt->subtype == MEDIASUBTYPE_RGB32)
        bits = 32;
    else
        return VFW_E_TYPE_NOT_ACCEPTED;
    const BITMAPINFOHEADER* h = HeaderOf(*mt);
    if (!h || h->biBitCount != bits || h->biWidth <= 0 || h->biWidth > 16384 || h->biHeight == 0 ||
        h->biHeight > 16384 || h->biHeight < -16384)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

// The output type is ignored. The overlay has |height| rows and starts transparent; if it cannot
// be made it stays null, and Transform then returns E_POINTER whenever an item is due.
HRESULT CMarqueeFilter::SetMediaType(PIN_DIRECTION dir, const CMediaType* mt)
{
    if (dir != PINDIR_INPUT)
        return S_OK;
    const BITMAPINFOHEADER* h = HeaderOf(*mt);
    std::lock_guard lock(m_lock);
    m_width = h->biWidth;
    m_height = h->biHeight;
    m_bitCount = h->biBitCount;
    m_overlay = QImage(m_width, std::abs(m_height), QImage::Format_ARGB32_Premultiplied);
    if (m_overlay.isNull())
        return E_OUTOFMEMORY;
    m_overlay.fill(0);
    return S_OK;
}

// The font is built lazily and kept until SetFont resets it. Without a QGuiApplication a warning
// is given once and drawing is skipped. The size is clamped to 1..4096.
bool CMarqueeFilter::ensureFont()
{
    if (m_font)
        return true;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (!m_warnedNoGui)
            qWarning("marquee: no GUI application in this process; text cannot be drawn");
        m_warnedNoGui = true;
        return false;
    }
    QFont f;
    if (!m_fontFamily.empty())
        f.setFamilies({QString::fromStdU16String(m_fontFamily)});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::clamp(m_fontSize, 1, 4096));
    f.setBold(m_fontStyle & 1);
    f.setItalic(m_fontStyle & 2);
    f.setUnderline(m_fontStyle & 4);
    f.setStrikeOut(m_fontStyle & 8);
    m_font = f;
    return true;
}

std::pair<int32_t, int32_t> CMarqueeFilter::position()
{
    std::lock_guard lock(m_lock);
    return {m_x, m_y};
}

namespace {
// Clamping to ±2e9 before the cast keeps the conversion within int32_t's range.
int32_t trunc32(double v)
{
    if (v > 2e9)
        return 2000000000;
    if (v < -2e9)
        return -2000000000;
    return int32_t(v);
}

// Start of the copies along an axis: back from the position in steps of one text extent until at
// or before 0, then forward while before the end.
std::vector<int32_t> copyStarts(int32_t position, double extent, int32_t axis)
{
    std::vector<int32_t> starts;
    double u = position;
    // Example: position 1000, extent 100, axis 320 gives 1000 - 600 = 400. Stepping back reaches
    // 0, and the starts are 0, 100, 200, 300, covering up to 400 ≥ 320.
    if (u > axis + extent) // far out: jump close first
        u -= std::floor((u - axis) / extent) * extent;
    // Example: position -1000, extent 100, axis 320 gives -1000 + 600 = -400; the do loop then
    // steps once to -500 before walking forward.
    if (u < -2 * extent - axis)
        u += std::floor((-u - axis) / extent) * extent;
    int32_t v = trunc32(u);
    do {
        v = trunc32(v - extent);
    } while (v > 0);
    while (v < axis) {
        starts.push_back(v);
        v = trunc32(v + extent);
    }
    return starts;
}
} // namespace

// Returns false without drawing or moving when there is no overlay or font, the buffer is shorter
// than stride × height, or the text measures under a pixel.
bool CMarqueeFilter::drawItem(uint8_t* frame, size_t length, const TextItem& item)
{
    if (m_overlay.isNull() || !ensureFont())
        return false;
    const int w = m_width, h = std::abs(m_height);
    // A positive height means bottom-up rows in memory, while the overlay is always top-down. Only
    // bytes 0..2 (B, G, R) of each pixel are written, so RGB32's fourth byte stays untouched.
    const bool bottomUp = m_height > 0;
    const int bpp = m_bitCount / 8;
    const size_t stride = size_t(DibStride(w, m_bitCount));
    if (length < stride * size_t(h))
        return false;
    const int dir = m_direction;
    // A direction outside 0..3 draws a single copy at the position, as static does.
    const bool moving = !m_static && dir >= 0 && dir <= 3;
    const bool vertical = dir == 0 || dir == 1;
    QString text = QString::fromStdU16String(vertical ? item.verticalText : item.text);
    QFontMetricsF metrics(*m_font, &m_overlay);
    QRectF measured = metrics.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    // A text's box is its advance with a sixth of the font size of room on either side, the text
    // drawn inside that room: the repeated copies keep that gap between them.
    const double pad = text.isEmpty() ? 0.0 : TextPadding(m_font->pixelSize());
    const double W = measured.width() + 2 * pad, H = measured.height();
    // The negated tests also reject NaN sizes.
    if (!((vertical ? H : W) >= 1.0) || !(W > 0) || !(H > 0))
        return false; // narrower than a pixel: nothing to draw

    std::vector<QPointF> copies;
    if (!moving) {
        copies.push_back(QPointF(m_x, m_y));
    } else if (!vertical) {
        for (int32_t u : copyStarts(m_x, W, w))
            copies.push_back(QPointF(u, m_y));
    } else {
        for (int32_t v : copyStarts(m_y, H, h))
            copies.push_back(QPointF(m_x, v));
    }

    // The part of the frame the copies can touch.
    QRectF area;
    for (const QPointF& c : copies)
        area |= QRectF(c, QSizeF(W, H));
    QRect band = area.toAlignedRect().intersected(QRect(0, 0, w, h));
    if (!band.isEmpty()) {
        // Only the band is cleared, and only the band is read back below, so earlier text there
        // cannot remain.
        for (int y = band.top(); y <= band.bottom(); ++y)
            std::memset(reinterpret_cast<uint32_t*>(m_overlay.scanLine(y)) + band.left(), 0, size_t(band.width()) * 4);
        {
            QPainter p(&m_overlay);
            p.setClipRect(band);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(*m_font);
            p.setPen(QColor::fromRgba(m_textColor));
            QColor back = QColor::fromRgba(m_backColor);
            for (const QPointF& c : copies) {
                QRectF r(c, QSizeF(W, H));
                if (m_textBackground)
                    p.fillRect(r, back);
                // The text starts pad pixels in; the remaining width is the gap before the next
                // copy.
                p.drawText(r.adjusted(pad, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
            }
        }

        // Edge fade: columns for left and right, rows (as they lie in memory) for up and down.
        const bool fade = MarqueeFadeActive(vertical ? h : w, m_outerFade, m_innerFade);
        std::vector<uint16_t> factor; // opacity x 256 per column or per picture row
        if (fade) {
            int n = vertical ? h : w;
            factor.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                // For a bottom-up vertical scroll, opacity is taken at the memory row h - 1 - i,
                // so the fade follows rows as they lie in memory.
                int memoryIndex = (vertical && bottomUp) ? h - 1 - i : i;
                double o = MarqueeEdgeOpacity(memoryIndex, n, m_outerFade, m_innerFade);
                // Full opacity becomes 256, so a × 256 >> 8 leaves the pixel unchanged.
                factor[size_t(i)] = uint16_t(std::lround(o * 256.0));
            }
        }
        // Premultiplied "over" onto the frame.
        for (int y = band.top(); y <= band.bottom(); ++y) {
            auto* ov = reinterpret_cast<const uint32_t*>(m_overlay.constScanLine(y));
            uint8_t* row = frame + size_t(bottomUp ? h - 1 - y : y) * stride;
            for (int x = band.left(); x <= band.right(); ++x) {
                uint32_t px = ov[x];
                if (px == 0)
                    continue;
                uint32_t a = px >> 24, r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
                if (fade) {
                    uint32_t f = factor[size_t(vertical ? y : x)];
                    // All four channels are scaled alike to keep the pixel premultiplied.
                    a = a * f >> 8;
                    r = r * f >> 8;
                    g = g * f >> 8;
                    b = b * f >> 8;
                    if (a == 0 && r == 0 && g == 0 && b == 0)
                        continue;
                }
                uint8_t* d = row + size_t(x) * size_t(bpp);
                // Over: dst = src + dst × (255 - a) / 255, rounded. With a = 128, b = 64 and d =
                // 200: 64 + (25400 + 127) / 255 = 164.
                uint32_t inv = 255 - a;
                d[0] = uint8_t(std::min<uint32_t>(255, b + (d[0] * inv + 127) / 255));
                d[1] = uint8_t(std::min<uint32_t>(255, g + (d[1] * inv + 127) / 255));
                d[2] = uint8_t(std::min<uint32_t>(255, r + (d[2] * inv + 127) / 255));
            }
        }
    }

    // Up lowers y and down raises it; left lowers x and right raises it. Then a position past a
    // frame edge is stepped back by one text extent, at most 64 steps per edge: with w = 320 and W
    // = 100, x = -330 becomes -230.
    if (moving) {
        const int32_t speed = m_speed;
        switch (dir) {
        case 0: m_y = trunc32(double(m_y) - speed); break;
        case 1: m_y = trunc32(double(m_y) + speed); break;
        case 2: m_x = trunc32(double(m_x) - speed); break;
        case 3: m_x = trunc32(double(m_x) + speed); break;
        }
        // The copies look the same after a shift by one text extent, so the wrap is not seen.
        for (int guard = 0; m_x < -w && guard < 64; ++guard)
            m_x = trunc32(m_x + W);
        for (int guard = 0; m_x > w && guard < 64; ++guard)
            m_x = trunc32(m_x - W);
        for (int guard = 0; m_y < -h && guard < 64; ++guard)
            m_y = trunc32(m_y + H);
        for (int guard = 0; m_y > h && guard < 64; ++guard)
            m_y = trunc32(m_y - H);
    }
    return true;
}

HRESULT CMarqueeFilter::Transform(IMediaSample* sample)
{
    REFERENCE_TIME start = 0, stop = 0;
    if (FAILED(sample->GetTime(&start, &stop)))
        return S_OK; // no time: no item to choose, the frame passes as it is
    // Reference time is in 100 ns units: a start of 25,000,000 is 2.5 s.
    double t = double(start) * 1e-7;
    std::lock_guard lock(m_lock);
    const TextItem* item = FindTextItem(m_timeline, t);
    if (!item)
        return S_OK;
    if (m_overlay.isNull())
        return E_POINTER;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // A drawing failure is logged and the frame still passes with S_OK.
    try {
        drawItem(data, size_t(std::max<LONG>(0, sample->GetActualDataLength())), *item);
    } catch (const std::exception& e) {
        qWarning("marquee: drawing failed: %s", e.what());
    } catch (...) {
        qWarning("marquee: drawing failed");
    }
    return S_OK;
}

// A null family becomes an empty one, which leaves Qt's default family; clearing m_font makes the
// next draw rebuild it.
HRESULT CMarqueeFilter::SetFont(LPCWSTR family, int32_t sizePixels, int32_t style)
{
    std::lock_guard lock(m_lock);
    m_fontFamily = family ? std::u16string(family, wcslen16(family)) : std::u16string();
    m_fontSize = sizePixels;
    m_fontStyle = style;
    m_font.reset();
    return S_OK;
}

HRESULT CMarqueeFilter::SetDirection(int32_t direction)
{
    m_direction = direction;
    return S_OK;
}

HRESULT CMarqueeFilter::SetSpeed(int32_t pixelsPerFrame)
{
    m_speed = pixelsPerFrame;
    return S_OK;
}

HRESULT CMarqueeFilter::SetTextBackground(int32_t on)
{
    std::lock_guard lock(m_lock);
    // Only the low byte counts, so 0x100 means off.
    m_textBackground = (on & 0xFF) != 0;
    return S_OK;
}

HRESULT CMarqueeFilter::SetPosition(int32_t x, int32_t y)
{
    std::lock_guard lock(m_lock);
    m_x = x;
    m_y = y;
    return S_OK;
}

// Only each value's low byte is kept: (255, 0, 0, 128) packs to 0x80FF0000, the ARGB order
// QColor::fromRgba reads.
static uint32_t packArgb(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return uint32_t(a & 0xFF) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

HRESULT CMarqueeFilter::SetTextColor(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    std::lock_guard lock(m_lock);
    m_textColor = packArgb(red, green, blue, alpha);
    return S_OK;
}

HRESULT CMarqueeFilter::SetBackColor(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    std::lock_guard lock(m_lock);
    m_backColor = packArgb(red, green, blue, alpha);
    return S_OK;
}

HRESULT CMarqueeFilter::SetFadeZones(double outer, double inner)
{
    std::lock_guard lock(m_lock);
    m_outerFade = outer;
    m_innerFade = inner;
    return S_OK;
}

HRESULT CMarqueeFilter::SetStatic(int32_t on)
{
    m_static = on;
    return S_OK;
}

// The key is one above the largest key present, or 0 when empty. Removing the highest key frees it
// again: with keys 0, 1, 2 and 2 removed, the next item gets 2. The vertical form is made here
// once.
int32_t CMarqueeFilter::AddText(LPCWSTR text, double start, double stop)
{
    std::lock_guard lock(m_lock);
    int32_t key = m_timeline.empty() ? 0 : m_timeline.rbegin()->first + 1;
    TextItem item;
    item.text = text ? std::u16string(text, wcslen16(text)) : std::u16string();
    item.verticalText = VerticalText(item.text);
    item.start = start;
    item.stop = stop;
    m_timeline[key] = std::move(item);
    return key;
}

// An unknown key changes nothing and still returns S_OK.
HRESULT CMarqueeFilter::RemoveText(int32_t key)
{
    std::lock_guard lock(m_lock);
    m_timeline.erase(key);
    return S_OK;
}
