/*
 * Implements the file-preview items. CPictureStatic keeps a file's path, caption and selection,
 * and can delete the file when the item is destroyed. CThumbnailStatic loads a BMP, scales it once
 * into its box while keeping the aspect ratio, and paints it inside a drawn frame with the name
 * below. SetBoxSize must come before LoadImage, because the box decides the stored thumbnail's
 * size and the framed picture area. MulDiv does the rounded scaling used both when loading and
 * when painting.
 */
#include "CPictureStatic.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <filesystem>

namespace {
// Reads a 0x00BBGGRR value: the low byte is red, the next green and the third blue.
QColor FromColorRef(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

QFont ArialPixels(int px)
{
    // The size is set in pixels rather than points, so the text has a fixed pixel height.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    return f;
}
} // namespace

int MulDiv(int a, int b, int c)
{
    // A zero divisor returns -1 instead of dividing.
    if (c == 0)
        return -1;
    // long double holds the product of two ints before dividing, and the result is rounded half
    // away from zero. For example, 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3.
    const long double v = static_cast<long double>(a) * b / c;
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
}

CPictureStatic::CPictureStatic(QWidget* parent)
    : QWidget(parent), m_captionFont(ArialPixels(10)), m_secondFont(ArialPixels(12))
{}

CPictureStatic::~CPictureStatic()
{
    // The error_code overload keeps a failed removal from throwing inside a destructor; the
    // failure is ignored.
    if (m_bDeleteOnDestroy && !m_strPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_strPath, ec);
    }
}

void CPictureStatic::SetSelected(bool selected)
{
    if (selected == m_bSelected)
        return;
    m_bSelected = selected;
    update();
}

std::string CPictureStatic::FileNameOf(const std::string& path)
{
    // Both separators are accepted, so paths of either style work; a path without either is
    // returned whole.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string CPictureStatic::CaptionOf(const std::string& path)
{
    // The stem is cut before the name is taken, so a path of four characters or fewer gives an
    // empty caption. For example, "a/b/shop.bmp" gives "shop".
    const std::string stem = path.size() > 4 ? path.substr(0, path.size() - 4) : std::string();
    return FileNameOf(stem);
}

// Sized to the frame at once, so a new item has its frame size before it is placed.
CThumbnailStatic::CThumbnailStatic(QWidget* parent) : CPictureStatic(parent) { resize(m_nFrameWidth, m_nFrameHeight); }

void CThumbnailStatic::SetBoxSize(int width, int height)
{
    // The box is only stored here; the next LoadImage scales to it, and the framed paint places
    // the picture in it.
    m_nBoxWidth = width;
    m_nBoxHeight = height;
}

int CThumbnailStatic::LoadImage(const std::string& path)
{
    // The old picture and name are cleared and a repaint is queued first, so a failed load shows
    // an empty frame.
    m_thumbnail = QImage();
    m_strFileName.clear();
    update();

    // The path and caption are stored before any check, so even an empty path or a failed load
    // leaves them set.
    m_strPath = path;
    m_strCaption = CaptionOf(path);
    if (path.empty())
        return kNothingToLoad;

    m_strFileName = FileNameOf(path);
    const QFileInfo info(QString::fromStdString(path));
    m_nFileSize = info.exists() ? static_cast<uint64_t>(info.size()) : 0;

    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    // The format is read from the file's content, not its extension, and anything that is not BMP
    // fails.
    if (reader.format() != "bmp")
        return kLoadFailed;
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return kLoadFailed;

    int width = picture.width();
    int height = picture.height();
    // With a box set, the picture is scaled until it touches the box on its limiting side. For
    // example, 200x100 into 80x60: since 100*80 < 200*60, the width is 80 and the height
    // MulDiv(80, 100, 200) = 40. Without a box, the picture keeps its own size.
    if (m_nBoxWidth != 0 && m_nBoxHeight != 0) {
        if (static_cast<int64_t>(picture.height()) * m_nBoxWidth <
            static_cast<int64_t>(picture.width()) * m_nBoxHeight) {
            width = m_nBoxWidth;
            height = MulDiv(m_nBoxWidth, picture.height(), picture.width());
        } else {
            height = m_nBoxHeight;
            width = MulDiv(m_nBoxHeight, picture.width(), picture.height());
        }
    }
    // Each side is at least one pixel, since a very thin picture could round to zero.
    m_thumbnail =
        picture.scaled(std::max(1, width), std::max(1, height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (m_thumbnail.isNull())
        return kLoadFailed;
    update();
    return kLoaded;
}

// These constants are in the 0x00BBGGRR order that FromColorRef reads.
QColor CThumbnailStatic::BackgroundColour(bool selected) { return FromColorRef(selected ? 0xBFBFAA : 0xFFFFFF); }
QColor CThumbnailStatic::FrameColour(bool selected) { return FromColorRef(selected ? 0x557F00 : 0xA0A0A0); }

void CThumbnailStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = m_nFrameWidth;
    const int H = m_nFrameHeight;
    const QColor back = BackgroundColour(m_bSelected);
    QRect picture = rect();

    const auto polyline = [&](const QColor& colour, std::initializer_list<QPoint> points) {
        // Pen width 0 is Qt's cosmetic pen, which stays one pixel wide.
        p.setPen(QPen(colour, 0));
        const std::vector<QPoint> v(points);
        p.drawPolyline(v.data(), static_cast<int>(v.size()));
    };

    if (m_bFramed) {
        // The background is inset three pixels, leaving the frame's cut corners unfilled.
        p.fillRect(rect().adjusted(3, 3, -3, -3), back);
        polyline(
            FromColorRef(0x8080FF),
            {{4, 0}, {W - 5, 0}, {W - 1, 4}, {W - 1, H - 5}, {W - 5, H - 1}, {4, H - 1}, {0, H - 5}, {0, 4}, {4, 0}});
        polyline(Qt::black, {{W - 5, 1},
                             {W - 2, 4},
                             {W - 2, H - 5},
                             {W - 5, H - 2},
                             {4, H - 2},
                             {1, H - 5},
                             {1, H - 6},
                             {4, H - 3},
                             {W - 6, H - 3},
                             {W - 6, H - 4},
                             {W - 4, H - 6},
                             {W - 4, H - 5},
                             {W - 5, H - 4},
                             {W - 5, H - 3},
                             {W - 3, H - 5},
                             {W - 3, 4},
                             {W - 6, 1},
                             {W - 5, 1}});
        polyline(FrameColour(m_bSelected), {{4, 1},
                                            {W - 7, 1},
                                            {W - 4, 4},
                                            {W - 4, H - 7},
                                            {W - 7, H - 4},
                                            {4, H - 4},
                                            {1, H - 7},
                                            {1, 4},
                                            {4, 1},
                                            {4, 2},
                                            {W - 6, 2},
                                            {W - 5, 4},
                                            {W - 5, H - 7},
                                            {W - 7, H - 5},
                                            {4, H - 5},
                                            {2, H - 7},
                                            {2, 4},
                                            {4, 2}});
        // The picture area sits at (14, 7) with the box size, and a black one-pixel border is
        // drawn around it.
        picture = QRect(QPoint(14, 7), QSize(m_nBoxWidth, m_nBoxHeight));
        p.fillRect(picture.adjusted(-1, -1, 1, 1), Qt::black);
    } else {
        // Unframed, the whole item is black and the picture is fitted to all of it.
        p.fillRect(picture, Qt::black);
    }

    if (!m_thumbnail.isNull() && picture.width() > 0 && picture.height() > 0) {
        const int tw = m_thumbnail.width();
        const int th = m_thumbnail.height();
        QRect target;
        // The stored thumbnail is fitted into the picture area by comparing cross products, which
        // keeps its aspect and centres it. For example, with an 80x60 area and an 80x40 thumbnail:
        // since 80*40 < 80*60, h = 40 and the top moves down (60 - 40) / 2 = 10.
        if (static_cast<int64_t>(picture.width()) * th < static_cast<int64_t>(tw) * picture.height()) {
            const int h = MulDiv(picture.width(), th, tw);
            target = QRect(picture.left(), picture.top() + (picture.height() - h) / 2, picture.width(), h);
        } else {
            const int w = MulDiv(picture.height(), tw, th);
            target = QRect(picture.left() + (picture.width() - w) / 2, picture.top(), w, picture.height());
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_thumbnail);
    }

    if (m_bFramed && !m_strFileName.empty() && m_bShowCaption) {
        const QRect textRect(QPoint(13, 70), QPoint(99, 82));
        const QString name = QString::fromStdString(m_strFileName);
        // Like CaptionOf, the text drops the last four characters, and it is elided at the right
        // to fit the 87-pixel-wide text box.
        const QString text = name.size() > 4 ? name.left(name.size() - 4) : QString();
        p.setFont(m_captionFont);
        p.setPen(Qt::black);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
                   QFontMetrics(m_captionFont).elidedText(text, Qt::ElideRight, textRect.width()));
    }
}
