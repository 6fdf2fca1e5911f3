#include "SlideRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

bool SlideRenderer::Setup(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height < 0 ? -height : height;
    m_drawn = -1;
    m_drawnBlank = false;
    m_canvas = QImage(m_width, m_height, QImage::Format_RGB32);
    m_frame = QImage();
    return !m_canvas.isNull();
}

std::string SlideRenderer::InfoLineText(int32_t frameNumber, int32_t slideIndex, int64_t startTime)
{
    int32_t ms = int32_t(startTime / 10'000);
    int hours = (ms / 3'600'000) % 24, minutes = (ms / 60'000) % 60, seconds = (ms / 1'000) % 60;
    char text[128];
    std::snprintf(text, sizeof text, "Frame number: %07d, Slide number: %02d, Stream time: %02d:%02d:%02d", frameNumber,
                  slideIndex, hours, minutes, seconds);
    return text;
}

static bool haveFonts() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

void SlideRenderer::DrawPicture(QPainter& p, const CSldImage& image)
{
    if (image.size == 0)
        return;
    QRect r(ScaleX(image.x, m_width), ScaleY(image.y, m_height), ScaleX(image.cx, m_width), ScaleY(image.cy, m_height));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(image.data.data()),
                                               qsizetype(std::min<size_t>(image.data.size(), INT32_MAX)));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (full.isValid() && double(full.width()) * full.height() > MaxPicturePixels)
        return; // more than any frame needs: not decoded
    // A picture larger than its place is decoded at the size it is drawn, where its format can.
    if (full.isValid() && (full.width() > r.width() || full.height() > r.height()))
        reader.setScaledSize(r.size());
    QImage picture;
    if (!reader.read(&picture))
        return; // undecodable: nothing drawn
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, picture);
}

namespace {

// The text box's layout, as presentation programs lay out the writer's packages: positions in
// points of the 720 x 540 point page, scaled to the frame.
constexpr double kPageWidth_pt = 720.0, kPageHeight_pt = 540.0;
constexpr double kEmuPerPoint = 12'700.0;
// The text box's default insets.
constexpr double kInsetLeft_pt = 7.2, kInsetRight_pt = 7.2, kInsetTop_pt = 3.6;
// A bullet paragraph's left margin and its first line's indent from it where the paragraph does not
// give them: the writer's values.
constexpr double kBulletMargin_pt = 22.5, kBulletIndent_pt = 22.5;
// One line is 1.2 times the largest font size on it (single line spacing), the font's descent below
// the baseline and the rest above it.
constexpr double kLineSpacing = 1.2;
// The size and face of text without its own (an empty paragraph, a blank grid cell).
constexpr double kDefaultSize_pt = 18.0;

struct Piece {
    QString text;
    QFont font;
    QColor colour;
    double size_px = 0;
    double width = 0;
    double trailing = 0;     // the width of the spaces it ends in
    bool breakAfter = false; // ends in a space: a line may break after it
};

Piece MakePiece(const QString& text, const QFont& font, const QFontMetricsF& metrics, const QColor& colour,
                double size_px)
{
    Piece piece{text, font, colour, size_px};
    piece.width = metrics.horizontalAdvance(text);
    int spaces = 0;
    while (spaces < text.size() && text[text.size() - 1 - spaces] == u' ')
        ++spaces;
    if (spaces > 0)
        piece.trailing = piece.width - metrics.horizontalAdvance(text.left(text.size() - spaces));
    piece.breakAfter = spaces > 0;
    return piece;
}

struct Line {
    std::vector<Piece> pieces;
    double width = 0; // without the trailing spaces
    double ascent = 0, descent = 0;
};

// Characters below a space (a line's carriage return) take no room and draw nothing.
QString Printable(const std::u16string& text)
{
    QString s;
    for (char16_t c : text)
        if (c >= 0x20 && c != 0x7F)
            s.append(QChar(c));
    return s;
}

} // namespace

QFont SlideRenderer::TextFont(const std::u16string& typeface, double size_pt, bool bold, bool italic,
                              bool underline) const
{
    const double sx = m_width / kPageWidth_pt, sy = m_height / kPageHeight_pt;
    QFont font;
    font.setFamilies({QString::fromStdU16String(typeface.empty() ? u"Arial" : typeface)});
    font.setStyleHint(QFont::SansSerif);
    // Fractional sizes and unhinted advances: the characters of a line sit where the page puts them.
    font.setPointSizeF(std::clamp(size_pt, 1.0, 4000.0) * sy * 72.0 / m_canvas.logicalDpiY());
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    if (sy > 0 && std::abs(sx / sy - 1.0) > 0.01)
        font.setStretch(std::clamp(int(std::lround(100.0 * sx / sy)), 1, 4000)); // a stretched page
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void SlideRenderer::DrawText(QPainter& p, const CSldText& text)
{
    if (!haveFonts())
        return;
    const double sx = m_width / kPageWidth_pt, sy = m_height / kPageHeight_pt;
    const double boxLeft = text.x / kEmuPerPoint * sx, boxTop = text.y / kEmuPerPoint * sy;
    const double boxWidth = text.cx / kEmuPerPoint * sx;
    const double left = boxLeft + kInsetLeft_pt * sx;
    const double right = std::max(left + 1, boxLeft + boxWidth - kInsetRight_pt * sx);
    const QFont defaultFont = TextFont(u"Arial", kDefaultSize_pt, false, false, false);

    auto lineMetrics = [&](const QFont& font, double size_px, Line& line) {
        QFontMetricsF m(font, p.device());
        line.descent = std::max(line.descent, m.descent());
        line.ascent = std::max(line.ascent, kLineSpacing * size_px - m.descent());
    };

    double y = boxTop + kInsetTop_pt * sy;
    for (const TextParagraph& para : text.paragraphs) {
        if (y > m_height)
            break; // lines only go down: nothing after this shows

        const bool centred = !para.runs.empty() && para.runs.front().alignment == 1;
        // Every line starts at the paragraph's left margin, the first one indented from it (a bullet
        // stands at the first line's start); a hanging indent reaches back at most to the box's inset.
        const bool bulleted = !para.bullet.empty();
        const double margin_pt = para.marginLeft ? *para.marginLeft / kEmuPerPoint : (bulleted ? kBulletMargin_pt : 0);
        const double indent_pt = para.indent ? *para.indent / kEmuPerPoint : (bulleted ? kBulletIndent_pt : 0);
        const double margin = left + std::clamp(margin_pt, 0.0, kPageWidth_pt) * sx;
        const double start = std::max(left, margin + std::clamp(indent_pt, -kPageWidth_pt, kPageWidth_pt) * sx);

        // The paragraph as pieces of text in one style, cut after every space.
        std::vector<Piece> pieces;
        if (!para.bullet.empty() && !para.runs.empty()) {
            // The bullet stands in the first run's face and size, and the text follows it.
            const TextRun& first = para.runs.front();
            const QFont font = TextFont(first.typeface, first.size, false, false, false);
            pieces.push_back(MakePiece(Printable(para.bullet), font, QFontMetricsF(font, p.device()),
                                       QColor::fromRgb(first.colour), first.size * sy));
            pieces.back().breakAfter = false;
        }
        for (const TextRun& run : para.runs) {
            const QFont font = TextFont(run.typeface, run.size, run.bold != 0, run.italic != 0, run.underline != 0);
            const QFontMetricsF metrics(font, p.device());
            const QString s = Printable(run.text);
            int from = 0;
            for (int k = 1; k <= s.size(); ++k) {
                if (k < s.size() && !(s[k - 1] == u' ' && s[k] != u' '))
                    continue;
                pieces.push_back(
                    MakePiece(s.mid(from, k - from), font, metrics, QColor::fromRgb(run.colour), run.size * sy));
                from = k;
            }
        }

        // Lines: a word that would pass the right edge starts the next line.
        std::vector<Line> lines(1);
        double x = start;
        size_t k = 0;
        while (k < pieces.size()) {
            size_t end = k; // the word: pieces up to one that may break after it
            double wordWidth = 0;
            while (true) {
                wordWidth += pieces[end].width;
                if (pieces[end].breakAfter || end + 1 == pieces.size())
                    break;
                ++end;
            }
            const double inkWidth = wordWidth - pieces[end].trailing;
            if (!lines.back().pieces.empty() && x + inkWidth > right) {
                lines.emplace_back();
                x = margin;
            }
            for (size_t i = k; i <= end; ++i) {
                lines.back().pieces.push_back(pieces[i]);
                x += pieces[i].width;
            }
            lines.back().width = x - (lines.size() == 1 ? start : margin) - pieces[end].trailing;
            k = end + 1;
        }

        for (size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            for (const Piece& piece : line.pieces)
                lineMetrics(piece.font, piece.size_px, line);
            if (line.pieces.empty())
                lineMetrics(defaultFont, kDefaultSize_pt * sy, line);
            const double baseline = y + line.ascent;
            const double lineStart = i == 0 ? start : margin;
            x = centred ? lineStart + ((right - lineStart) - line.width) / 2 : lineStart;
            for (const Piece& piece : line.pieces) {
                p.setFont(piece.font);
                p.setPen(piece.colour);
                p.drawText(QPointF(x, baseline), piece.text);
                x += piece.width;
            }
            y = baseline + line.descent;
        }
    }
}

void SlideRenderer::DrawSlide(const Slide* slide)
{
    m_canvas.fill(slide ? QColor::fromRgb(slide->background) : QColor(Qt::white));
    if (!slide)
        return;
    QPainter p(&m_canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& object : slide->objects) {
        if (!object)
            continue;
        if (object->type == CSldObject::Picture)
            DrawPicture(p, static_cast<const CSldImage&>(*object));
        else if (object->type == CSldObject::Text)
            DrawText(p, static_cast<const CSldText&>(*object));
    }
}

void SlideRenderer::ComposeFrame(const Slide* slide, int32_t frameNumber, int64_t startTime, uint8_t* sample,
                                 size_t length)
{
    if (m_canvas.isNull() || !sample)
        return;
    if (slide ? (m_drawnBlank || slide->index != m_drawn) : !m_drawnBlank) {
        DrawSlide(slide);
        m_drawn = slide ? slide->index : -1;
        m_drawnBlank = slide == nullptr;
    }
    const QImage* source = &m_canvas;
    if (m_overlay && haveFonts()) {
        m_frame = m_canvas.copy();
        QPainter p(&m_frame);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Calibri"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(20);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, m_width, m_height), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(InfoLineText(frameNumber, slide ? slide->index : 0, startTime)));
        p.end();
        source = &m_frame;
    }
    const size_t stride = size_t(m_width) * 4;
    if (length < stride * size_t(m_height))
        return;
    for (int32_t i = 0; i < m_height; ++i)
        std::memcpy(sample + size_t(m_height - 1 - i) * stride, source->constScanLine(i), stride);
}
