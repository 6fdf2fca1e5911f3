#include "SlideRenderer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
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

static bool haveFonts()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void SlideRenderer::DrawPicture(QPainter& p, const CSldImage& image)
{
    if (image.size == 0)
        return;
    QImage picture;
    if (!picture.loadFromData(image.data.data(), int(image.data.size())))
        return; // undecodable: nothing drawn
    QRect r(ScaleX(image.x, m_width), ScaleY(image.y, m_height), ScaleX(image.cx, m_width), ScaleY(image.cy, m_height));
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, picture);
}

void SlideRenderer::DrawText(QPainter& p, const CSldText& text)
{
    if (!haveFonts())
        return;
    const double left = ScaleX(text.x, m_width), top = ScaleY(text.y, m_height);
    const double boxWidth = ScaleX(text.cx, m_width), boxHeight = ScaleY(text.cy, m_height);
    double y = top, lineHeight = 0;
    // The layout width is the scaled width less the scaled left edge; where that leaves no room
    // the text is not wrapped.
    const double layoutWidth = boxWidth - left;
    const int wrap = layoutWidth > 0 ? Qt::TextWordWrap : 0;
    auto layoutRect = [&](double yy) { return QRectF(left, yy, layoutWidth > 0 ? layoutWidth : 1e6, boxHeight > 0 ? boxHeight : 1e6); };
    for (const TextParagraph& para : text.paragraphs) {
        double x = left;
        for (size_t j = 0; j < para.runs.size(); ++j) {
            const TextRun& run = para.runs[j];
            QRectF R = layoutRect(y);
            QColor colour = QColor::fromRgb(run.colour);
            QFont font;
            font.setFamilies({QString::fromStdU16String(run.typeface)});
            font.setStyleHint(QFont::SansSerif);
            font.setPixelSize(std::clamp(run.size, 1, 2048)); // the point value taken as pixels
            if (!para.bullet.empty() && j == 0) {
                QFont plain = font;
                QString bullet = QString::fromStdU16String(para.bullet);
                QRectF measured = QFontMetricsF(plain, p.device()).boundingRect(R, Qt::AlignLeft | Qt::AlignTop | wrap, bullet);
                double width = measured.width() * (run.size / 15.0);
                p.setFont(plain);
                p.setPen(colour);
                p.drawText(QRectF(measured.left(), measured.top(), width, measured.height()),
                           Qt::AlignLeft | Qt::AlignTop, bullet);
                x += width;
            }
            font.setBold(run.bold != 0);
            font.setItalic(run.italic != 0);
            font.setUnderline(run.underline != 0);
            QFontMetricsF metrics(font, p.device());
            QString s = QString::fromStdU16String(run.text);
            int align = (run.alignment == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | wrap;
            QRectF B = metrics.boundingRect(R, align, s);
            double width = B.width();
            // Runs of one character each (the writer's character grids) sit closer together.
            if (s.size() == 1 && s[0] != u' ')
                width -= metrics.boundingRect(R, align, QStringLiteral(" ")).width() + 1;
            lineHeight = B.height();
            p.setFont(font);
            p.setPen(colour);
            if (run.alignment == 1)
                p.drawText(R, align, s);
            else
                p.drawText(QRectF(x, y, std::max(x + width, width), boxHeight > 0 ? boxHeight : 1e6), align, s);
            x += width;
        }
        y += lineHeight;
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

void SlideRenderer::ComposeFrame(const Slide* slide, int32_t frameNumber, int64_t startTime, uint8_t* sample, size_t length)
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
