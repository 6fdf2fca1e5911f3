#pragma once
// Writes a tiny Flash movie for the tests: a stage of the given size in pixels whose one frame is a
// rectangle of one colour covering the whole stage; uncompressed, or compressed as zlib (CWS) or LZMA (ZWS).
#include <QByteArray>
#include <QFile>
#include <QString>

#include <lzma.h>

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

// The colour movie's tags, its frames' scripts (DoAction, one list of actions a frame, empty for none)
// and ShowFrame each, in a file at `path`: `fps` frames a second, the rectangle placed on the first frame.
inline bool WriteScriptMovie(const QString& path, int widthPx, int heightPx, uint8_t r, uint8_t g, uint8_t b,
                             const std::vector<QByteArray>& frameScripts, int fps = 24);

inline bool WriteColourMovie(const QString& path, int widthPx, int heightPx, uint8_t r, uint8_t g, uint8_t b)
{
    return WriteScriptMovie(path, widthPx, heightPx, r, g, b, {QByteArray()});
}

// The bytes of such a movie, uncompressed.
inline QByteArray ScriptMovie(int widthPx, int heightPx, uint8_t r, uint8_t g, uint8_t b,
                              const std::vector<QByteArray>& frameScripts, int fps = 24)
{
    const int32_t w = widthPx * 20, h = heightPx * 20; // twips
    QByteArray body;
    {
        BitWriter head;
        head.Rect(w, h);
        head.U16(uint16_t(fps << 8)); // frames per second (8.8 fixed point)
        head.U16(uint16_t(frameScripts.size()));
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
    for (const QByteArray& script : frameScripts) {
        if (!script.isEmpty())
            body += SwfTag(12, script + QByteArray(1, '\0')); // DoAction, its actions ended by 0
        body += SwfTag(1, {});                               // ShowFrame
    }
    body += SwfTag(0, {});

    QByteArray file("FWS");
    file.append(char(8));
    const uint32_t length = uint32_t(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char(length >> (8 * i)));
    file += body;
    return file;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool WriteScriptMovie(const QString& path, int widthPx, int heightPx, uint8_t r, uint8_t g, uint8_t b,
                             const std::vector<QByteArray>& frameScripts, int fps)
{
    return WriteBytes(path, ScriptMovie(widthPx, heightPx, r, g, b, frameScripts, fps));
}

// An uncompressed movie (its bytes) compressed with zlib: "CWS", its version and length kept.
inline QByteArray ZlibMovie(const QByteArray& plain)
{
    return "CWS" + plain.mid(3, 5) + qCompress(plain.mid(8), 9).mid(4); // qCompress puts a length first
}

// An uncompressed movie compressed with LZMA: "ZWS", its version and length, the compressed length, the
// LZMA properties and the compressed data.
inline QByteArray LzmaMovie(const QByteArray& plain)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&z, &options) != LZMA_OK)
        return {};
    const QByteArray content = plain.mid(8);
    QByteArray out(content.size() + 1024, '\0');
    z.next_in = reinterpret_cast<const uint8_t*>(content.constData());
    z.avail_in = size_t(content.size());
    z.next_out = reinterpret_cast<uint8_t*>(out.data());
    z.avail_out = size_t(out.size());
    const lzma_ret done = lzma_code(&z, LZMA_FINISH);
    out.resize(qsizetype(size_t(out.size()) - z.avail_out));
    lzma_end(&z);
    if (done != LZMA_STREAM_END || out.size() < 13)
        return {};
    // The .lzma header: 5 bytes of properties, then 8 of length; the movie keeps the properties only.
    const QByteArray data = out.mid(13);
    QByteArray file = "ZWS" + plain.mid(3, 5);
    for (int i = 0; i < 4; ++i)
        file.append(char(uint32_t(data.size()) >> (8 * i)));
    return file + out.left(5) + data;
}

// An uncompressed movie's header (version 8, its file length right) followed by `size` - 8 bytes of
// garbage (a fixed pseudo-random sequence).
inline bool WriteHeaderAndGarbage(const QString& path, int size)
{
    QByteArray bytes("FWS\x08", 4);
    for (int i = 0; i < 4; ++i)
        bytes.append(char(uint32_t(size) >> (8 * i)));
    for (uint32_t x = 2463534242u; bytes.size() < size;) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.append(char(x >> 24));
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Frame scripts (AVM1 actions) for the movies of the tests.
namespace avm1 {
inline QByteArray Action(uint8_t code, const QByteArray& data = {})
{
    QByteArray a(1, char(code));
    if (code >= 0x80) {
        a.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
        a += data;
    }
    return a;
}
inline QByteArray Int32(int32_t v)
{
    QByteArray d;
    for (int i = 0; i < 4; ++i)
        d.append(char(uint32_t(v) >> (8 * i)));
    return d;
}
inline QByteArray PushString(const char* s) { return Action(0x96, QByteArray(1, '\0') + s + QByteArray(1, '\0')); }
inline QByteArray PushInt(int32_t v) { return Action(0x96, QByteArray(1, '\7') + Int32(v)); }
inline QByteArray Jump(int16_t offset) { return Action(0x99, Int32(offset).left(2)); }
inline QByteArray If(int16_t offset) { return Action(0x9D, Int32(offset).left(2)); }
inline QByteArray GetVariable() { return Action(0x1C); }
inline QByteArray SetVariable() { return Action(0x1D); }
// getURL(url, target) with a constant address: a target "_levelN" loads the movie at `url` into level N.
inline QByteArray GetUrl(const QByteArray& url, const QByteArray& target)
{
    return Action(0x83, url + QByteArray(1, '\0') + target + QByteArray(1, '\0'));
}
// loadMovieNum(url, level) with a constant address.
inline QByteArray LoadMovieNum(const QByteArray& url, int level)
{
    return GetUrl(url, "_level" + QByteArray::number(level));
}
// loadVariablesNum(url, level): the address's answer read as variables into level N (GetURL2 with its
// variables flag; the address and the target on the stack).
inline QByteArray LoadVariablesNum(const QByteArray& url, int level)
{
    return PushString(url.constData()) + PushString(("_level" + QByteArray::number(level)).constData()) +
           Action(0x9A, QByteArray(1, char(0x80)));
}
// _level0.n++ (taken as a whole number, so it starts at 1).
inline QByteArray CountUp()
{
    return PushString("_level0.n") + PushString("_level0.n") + GetVariable() + Action(0x18) + Action(0x50) +
           SetVariable(); // ToInteger, Increment
}
// _level0._url.
inline QByteArray OwnUrl() { return PushString("_level0") + PushInt(15) + Action(0x22); } // GetProperty _url
// _level0.n++; loadMovieNum(_level0._url, _level0.n): a movie that loads itself into the next level,
// every copy loaded doing the same.
inline QByteArray LoadItselfIntoNextLevel()
{
    const QByteArray target =
        PushString("_level") + PushString("_level0.n") + GetVariable() + Action(0x21); // StringAdd
    return CountUp() + OwnUrl() + target + Action(0x9A, QByteArray(1, '\0')); // GetURL2: load a movie into a level
}
// _level0.n++; loadMovieNum(base + path + "?n=" + _level0.n, 1), base being the movie's own address up to
// "/movie/" (the server it was loaded from): a movie that asks its server for `path`, at a new address every
// time.
inline QByteArray LoadFromItsServer(const char* path)
{
    // _level0._url.substr(0, _level0._url.indexOf("/movie/")): each call's arguments pushed last first,
    // then their number, the object and the method's name (CallMethod).
    const QByteArray at = PushString("/movie/") + PushInt(1) + OwnUrl() + PushString("indexOf") + Action(0x52);
    const QByteArray base = at + PushInt(0) + PushInt(2) + OwnUrl() + PushString("substr") + Action(0x52);
    const QByteArray url = base + PushString(path) + Action(0x21) + PushString("?n=") + Action(0x21) +
                           PushString("_level0.n") + GetVariable() + Action(0x21);
    return CountUp() + url + PushString("_level1") + Action(0x9A, QByteArray(1, '\0'));
}

// A frame script that never ends: a jump to itself.
inline QByteArray LoopForever() { return Jump(-5); }
// keep = [] (the first frame of a movie that keeps what it makes).
inline QByteArray NewKeep() { return PushString("keep") + PushInt(0) + Action(0x42) + SetVariable(); }
// `arrays` times: keep.push(an array of 1,000 elements). What old movies that leak do at every frame.
inline QByteArray KeepArrays(int arrays)
{
    QByteArray array = Action(0x96, QByteArray(1000, '\2') + QByteArray(1, '\7') + Int32(1000)) + Action(0x42);
    const QByteArray body = array + PushInt(1) + PushString("keep") + GetVariable() + PushString("push") +
                            Action(0x52) + Action(0x17) // CallMethod, Pop
                            + PushString("i") + PushString("i") + GetVariable() + Action(0x50) + SetVariable();
    const QByteArray test = PushString("i") + GetVariable() + PushInt(arrays) + Action(0x48) + Action(0x12); // i<n, not
    QByteArray loop = test + If(int16_t(body.size() + 5)) + body;
    loop += Jump(int16_t(-(loop.size() + 5)));
    return PushString("i") + PushInt(0) + SetVariable() + loop;
}
// Plays on from frame `index` (0 for the first).
inline QByteArray GotoAndPlay(uint16_t index)
{
    return Action(0x81, Int32(index).left(2)) + Action(0x06);
}
} // namespace avm1

} // namespace swffile

// The zone tests name it from their own namespace.
namespace zonetest {
using swffile::WriteColourMovie;
}
