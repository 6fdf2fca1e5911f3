#pragma once
// Writes a tiny uncompressed Flash movie for the tests: a stage of the given size in pixels whose one
// frame is a rectangle of one colour covering the whole stage.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace swffile {

class BitWriter {
public:
    void Bits(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_acc = uint8_t(m_acc << 1 | ((value >> i) & 1));
            if (++m_used == 8)
                Flush();
        }
    }
    void Signed(int32_t value, int count)
    {
        Bits(uint32_t(value) & ((count == 32) ? 0xFFFFFFFFu : ((1u << count) - 1)), count);
    }
    void Align()
    {
        if (m_used) {
            m_acc = uint8_t(m_acc << (8 - m_used));
            Flush();
        }
    }
    void Byte(uint8_t b)
    {
        Align();
        m_out.push_back(char(b));
    }
    void U16(uint16_t v)
    {
        Byte(uint8_t(v));
        Byte(uint8_t(v >> 8));
    }
    void Rect(int32_t xmax, int32_t ymax)
    {
        const int n = 16; // enough for any test stage, signed
        Bits(n, 5);
        Signed(0, n);
        Signed(xmax, n);
        Signed(0, n);
        Signed(ymax, n);
        Align();
    }
    QByteArray Take()
    {
        Align();
        return m_out;
    }

private:
    void Flush()
    {
        m_out.push_back(char(m_acc));
        m_acc = 0;
        m_used = 0;
    }
    QByteArray m_out;
    uint8_t m_acc = 0;
    int m_used = 0;
};

inline QByteArray SwfTag(int code, const QByteArray& body)
{
    QByteArray t;
    if (body.size() < 63) {
        const uint16_t h = uint16_t(code << 6 | body.size());
        t.append(char(h & 0xFF)).append(char(h >> 8));
    } else {
        const uint16_t h = uint16_t(code << 6 | 0x3F);
        t.append(char(h & 0xFF)).append(char(h >> 8));
        const uint32_t n = uint32_t(body.size());
        for (int i = 0; i < 4; ++i)
            t.append(char(n >> (8 * i)));
    }
    return t + body;
}

inline bool WriteColourMovie(const QString& path, int widthPx, int heightPx, uint8_t r, uint8_t g, uint8_t b)
{
    const int32_t w = widthPx * 20, h = heightPx * 20; // twips
    QByteArray body;
    {
        BitWriter head;
        head.Rect(w, h);
        head.U16(0x1800); // 24 frames per second
        head.U16(1);      // one frame
        body += head.Take();
    }
    body += SwfTag(9, QByteArray("\x00\x00\x00", 3)); // black stage background
    {
        BitWriter shape;
        shape.U16(1); // character id
        shape.Rect(w, h);
        shape.Byte(1);    // one fill style
        shape.Byte(0x00); // solid
        shape.Byte(r);
        shape.Byte(g);
        shape.Byte(b);
        shape.Byte(0);    // no line styles
        shape.Byte(0x10); // 1 fill bit, 0 line bits
        // style change: move to (0, 0), fill style 1
        shape.Bits(0, 1);
        shape.Bits(0b00101, 5);
        shape.Bits(1, 5);
        shape.Signed(0, 1);
        shape.Signed(0, 1);
        shape.Bits(1, 1);
        const int n = 17;
        auto edge = [&](bool vertical, int32_t delta) {
            shape.Bits(1, 1);
            shape.Bits(1, 1);
            shape.Bits(n - 2, 4);
            shape.Bits(0, 1);
            shape.Bits(vertical ? 1 : 0, 1);
            shape.Signed(delta, n);
        };
        edge(false, w);
        edge(true, h);
        edge(false, -w);
        edge(true, -h);
        shape.Bits(0, 6); // end of shape
        body += SwfTag(2, shape.Take());
    }
    {
        QByteArray place;
        place.append(char(0x02));              // has character
        place.append(char(1)).append(char(0)); // depth 1
        place.append(char(1)).append(char(0)); // character 1
        body += SwfTag(26, place);
    }
    body += SwfTag(1, {});
    body += SwfTag(0, {});

    QByteArray file("FWS");
    file.append(char(8));
    const uint32_t length = uint32_t(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char(length >> (8 * i)));
    file += body;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

} // namespace swffile

// The zone tests name it from their own namespace.
namespace zonetest {
using swffile::WriteColourMovie;
}
