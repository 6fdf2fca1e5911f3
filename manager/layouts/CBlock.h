#pragma once
// The shapes of the zone editor: a zone is drawn as a filled rectangle with its number in the middle
// (CRectBlock). The rounded rectangle and the ellipse exist as registered classes only; they fill from
// the shared ZoneBrushTable. Every shape stores and loads its brush index and rectangle (18 bytes).
#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPainter;

// A rectangle with the edges left, top, right, bottom (width = right - left).
struct BlockRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    friend bool operator==(const BlockRect&, const BlockRect&) = default;
};

// The nine solid colours of the rounded and elliptic shapes, indexed 0 to 8.
namespace ZoneBrushTable {
const std::array<QColor, 9>& Colours();
// Index outside 0..8 gives grey.
QColor Colour(int index);
} // namespace ZoneBrushTable

// A store or load of shapes: little-endian bytes.
class BlockArchive {
public:
    BlockArchive() = default; // storing
    explicit BlockArchive(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)), m_loading(true) {}
    bool IsLoading() const { return m_loading; }
    void WriteU16(uint16_t v);
    void WriteI32(int32_t v);
    // Reading past the end raises std::out_of_range.
    uint16_t ReadU16();
    int32_t ReadI32();
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_loading = false;
};

class CBlock {
public:
    virtual ~CBlock() = default;
    virtual const char* ClassName() const = 0;
    // Draws the shape at its rectangle; the painter's state is as before afterwards.
    virtual void Draw(QPainter& painter) const = 0;
    // The brush index (low 16 bits) and the rectangle.
    virtual void Serialize(BlockArchive& archive);

    int32_t m_nBrush = 2;
    int32_t m_bTopMost = 0;
    std::string m_strLabel;
    BlockRect m_rect{50, 50, 100, 100};
    QColor m_color;

    // The registered shape classes by name ("CRectBlock", "CRoundBlock", "CElipBlock"); null for others.
    static std::unique_ptr<CBlock> CreateObject(const std::string& className);
    static std::vector<std::string> RegisteredClasses();
};

class CRectBlock : public CBlock {
public:
    const char* ClassName() const override { return "CRectBlock"; }
    // Filled with its colour, outlined with the painter's pen, its label centred in the painter's pen
    // colour in bold 15-point Arial.
    void Draw(QPainter& painter) const override;
    void Serialize(BlockArchive& archive) override { CBlock::Serialize(archive); }
    // The label font's pixel height at a resolution: 15 points.
    static int LabelPixelHeight(int dotsPerInchY);
};

class CRoundBlock : public CBlock {
public:
    const char* ClassName() const override { return "CRoundBlock"; }
    void Draw(QPainter& painter) const override;
    void Serialize(BlockArchive& archive) override { CBlock::Serialize(archive); }
};

class CElipBlock : public CBlock {
public:
    const char* ClassName() const override { return "CElipBlock"; }
    void Draw(QPainter& painter) const override;
    void Serialize(BlockArchive& archive) override { CBlock::Serialize(archive); }
};
