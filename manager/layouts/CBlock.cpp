/*
 * Paints, stores and creates the zone editor's shapes. Each CBlock holds a brush index, a
 * rectangle, a label, a colour and an on-top flag, but Serialize writes or reads only the brush
 * and the rectangle. It does this through BlockArchive, whose little-endian byte buffer is filled
 * by the Write calls or consumed in order by the Read calls. CreateObject builds a shape from its
 * class name through a name-to-factory map. The rectangle shape paints with its own colour and
 * label, while the rounded and elliptic shapes fill from ZoneBrushTable by brush index.
 */
#include "CBlock.h"

#include <QFont>
#include <QPainter>
#include <QPaintDevice>

#include <stdexcept>

namespace ZoneBrushTable {

const std::array<QColor, 9>& Colours()
{
    // Built once, on the first call; entry 8 is also what Colour falls back to.
    static const std::array<QColor, 9> table = {
        QColor(255, 255, 255), QColor(0, 0, 0),     QColor(255, 0, 0),   QColor(0, 255, 0),     QColor(0, 0, 255),
        QColor(255, 255, 0),   QColor(0, 255, 255), QColor(255, 0, 255), QColor(127, 127, 127),
    };
    return table;
}

QColor Colour(int index)
{
    // The range check is done on an int, so a negative index is caught before the size_t cast; 9
    // and -1 both give entry 8.
    if (index < 0 || index >= static_cast<int>(Colours().size()))
        return Colours()[8];
    return Colours()[static_cast<size_t>(index)];
}

} // namespace ZoneBrushTable

void BlockArchive::WriteU16(uint16_t v)
{
    m_bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void BlockArchive::WriteI32(int32_t v)
{
    // Going through uint32_t keeps the shifts well defined for negative values; -2 is written as
    // the bytes FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>((u >> (8 * i)) & 0xFF));
}

uint16_t BlockArchive::ReadU16()
{
    // The check comes before any byte is read, so a short buffer throws without moving m_pos.
    if (m_pos + 2 > m_bytes.size())
        throw std::out_of_range("shape archive ends early");
    const uint16_t v = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

int32_t BlockArchive::ReadI32()
{
    if (m_pos + 4 > m_bytes.size())
        throw std::out_of_range("shape archive ends early");
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(m_bytes[m_pos + static_cast<size_t>(i)]) << (8 * i);
    m_pos += 4;
    return static_cast<int32_t>(u);
}

void CBlock::Serialize(BlockArchive& archive)
{
    if (archive.IsLoading()) {
        // The field order must match the store branch below: brush, left, top, right, bottom,
        // which is 18 bytes in all.
        m_nBrush = archive.ReadU16();
        m_rect.left = archive.ReadI32();
        m_rect.top = archive.ReadI32();
        m_rect.right = archive.ReadI32();
        m_rect.bottom = archive.ReadI32();
    } else {
        // Only the low 16 bits survive: a brush of -1 is stored as 0xFFFF and loads back as 65535,
        // which Colour turns into entry 8.
        archive.WriteU16(static_cast<uint16_t>(m_nBrush & 0xFFFF));
        archive.WriteI32(m_rect.left);
        archive.WriteI32(m_rect.top);
        archive.WriteI32(m_rect.right);
        archive.WriteI32(m_rect.bottom);
    }
}

namespace {
using Factory = std::function<std::unique_ptr<CBlock>()>;
const std::map<std::string, Factory>& Registry()
{
    // Because this is a std::map, RegisteredClasses lists the names sorted: CElipBlock,
    // CRectBlock, CRoundBlock.
    static const std::map<std::string, Factory> classes = {
        {"CRectBlock", [] { return std::make_unique<CRectBlock>(); }},
        {"CRoundBlock", [] { return std::make_unique<CRoundBlock>(); }},
        {"CElipBlock", [] { return std::make_unique<CElipBlock>(); }},
    };
    return classes;
}

// QRect's bottom-right corner is inclusive, hence the -1: edges 50..100 give a QRect from (50,50)
// to (99,99), which is 50 pixels wide.
QRect ToQRect(const BlockRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
} // namespace

std::unique_ptr<CBlock> CBlock::CreateObject(const std::string& className)
{
    const auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second();
}

std::vector<std::string> CBlock::RegisteredClasses()
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : Registry())
        names.push_back(name);
    return names;
}

// Converts points to pixels at 72 points per inch, truncating: 96 dpi gives 20 and 120 dpi gives
// 25.
int CRectBlock::LabelPixelHeight(int dotsPerInchY) { return (15 * dotsPerInchY) / 72; }

void CRectBlock::Draw(QPainter& painter) const
{
    painter.save();
    // 96 dpi is assumed when the painter has no device.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(LabelPixelHeight(dpi));
    font.setBold(true);
    painter.setFont(font);
    painter.setBrush(m_color);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Outlined with the current pen like a GDI rectangle: the outline lies inside right and bottom.
    const QRect r = ToQRect(m_rect);
    painter.drawRect(r.adjusted(0, 0, -1, -1).normalized());
    if (!m_strLabel.empty())
        painter.drawText(QRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height()),
                         Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, QString::fromStdString(m_strLabel));
    painter.restore();
}

void CRoundBlock::Draw(QPainter& painter) const
{
    painter.save();
    painter.setBrush(ZoneBrushTable::Colour(m_nBrush));
    painter.drawRoundedRect(ToQRect(m_rect), 15, 15);
    painter.restore();
}

void CElipBlock::Draw(QPainter& painter) const
{
    painter.save();
    painter.setBrush(ZoneBrushTable::Colour(m_nBrush));
    painter.drawEllipse(ToQRect(m_rect));
    painter.restore();
}
