// The slide model of a PPTX package: slides with an advance time, a background colour, at most
// one picture and one text object. Positions and sizes are EMU on a 9,144,000 x 6,858,000 page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSldObject {
public:
    enum Type : int32_t { Picture = 1, Text = 2 };
    explicit CSldObject(int32_t type) : type(type) {}
    virtual ~CSldObject() = default;
    int32_t type;
    int32_t x = 0, y = 0;   // top-left corner, EMU
    int32_t cx = 0, cy = 0; // size, EMU
};

// The bytes of a picture file, shared by every slide that shows the same picture.
class PictureBytes {
public:
    PictureBytes() = default;
    explicit PictureBytes(std::shared_ptr<const std::vector<uint8_t>> bytes) : m_bytes(std::move(bytes)) {}
    const uint8_t* data() const { return m_bytes ? m_bytes->data() : nullptr; }
    size_t size() const { return m_bytes ? m_bytes->size() : 0; }
    bool empty() const { return size() == 0; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    const std::shared_ptr<const std::vector<uint8_t>>& Shared() const { return m_bytes; }

private:
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
};

class CSldImage final : public CSldObject {
public:
    CSldImage() : CSldObject(Picture) {}
    // The picture file's bytes; false (and no data) when there is none.
    bool LoadData(std::vector<uint8_t> bytes);
    bool ShareData(std::shared_ptr<const std::vector<uint8_t>> bytes);
    int32_t size = 0;
    PictureBytes data;
};

struct TextRun {
    std::u16string text;
    std::u16string typeface;
    int32_t size = 0;    // points
    uint32_t colour = 0; // 0xRRGGBB
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    int32_t alignment = 0; // 0 near, 1 centre
};

struct TextParagraph {
    std::u16string bullet;
    std::vector<TextRun> runs;
    // The paragraph's left margin (every line) and its first line's indent from that margin, in EMU, as
    // its properties give them (marL, indent); absent when they do not.
    std::optional<int32_t> marginLeft;
    std::optional<int32_t> indent;
};

class CSldText final : public CSldObject {
public:
    CSldText() : CSldObject(Text) {}
    std::vector<TextParagraph> paragraphs;
};

class Slide {
public:
    std::vector<std::unique_ptr<CSldObject>> objects;
    int32_t index = -1;
    int32_t advanceTime = -1;       // ms; 0 = never by itself
    uint32_t background = 0xFFFFFF; // 0xRRGGBB
};

class SlideList {
public:
    void SetKiosk(bool kiosk) { m_kiosk = kiosk; }
    bool GetKiosk() const { return m_kiosk; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop; }
    Slide* SlideAt(size_t i) const { return i < m_slides.size() ? m_slides[i].get() : nullptr; }
    size_t Count() const { return m_slides.size(); }
    void Append(std::unique_ptr<Slide> slide) { m_slides.push_back(std::move(slide)); }
    void Clear() { m_slides.clear(); }

private:
    std::vector<std::unique_ptr<Slide>> m_slides;
    bool m_kiosk = false;
    bool m_loop = false;
};

// The blank slide of a package that has none: white, no objects, advance time -1.
std::unique_ptr<Slide> BlankSlide();
