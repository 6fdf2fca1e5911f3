#include "FlashMovieFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>

namespace flashruntime {

namespace {
// What follows a movie's header, as far as the check reads it: at most kMovieLook_B bytes. `whole`: the
// content ends within them (a compressed stream that breaks or ends early ends there too).
struct Content {
    QByteArray bytes;
    bool whole = true;
};

constexpr int kChunk_B = 64 * 1024;

Content Plain(QIODevice& file)
{
    Content c;
    c.bytes = file.read(kMovieLook_B);
    c.whole = file.atEnd() || file.read(1).isEmpty();
    return c;
}

// Runs a decoder over the file, a chunk at a time, until it has given kMovieLook_B of content, its stream
// ends or breaks, or kCompressedRead_B of the file has been read. The decoder gives `Feed(bytes)` (new input,
// kept alive here while it is used), `Step()` (decodes; false once the stream ends or breaks), `InputUsed()`
// and `OutputLeft()`.
template <typename Decoder>
void Decode(QIODevice& file, Decoder& decoder, Content& c)
{
    int64_t taken = 0;
    QByteArray in;
    bool going = true;
    while (going && decoder.OutputLeft() > 0) {
        if (decoder.InputUsed()) {
            in = taken < kCompressedRead_B ? file.read(kChunk_B) : QByteArray();
            if (in.isEmpty()) {
                // The file ends before the stream does (cut short), or the read bound is reached.
                c.whole = taken < kCompressedRead_B;
                return;
            }
            taken += in.size();
            decoder.Feed(in);
        }
        going = decoder.Step();
    }
    if (going)
        c.whole = false; // as far as the check looks; more may follow
    // A broken stream ends the content where it broke.
}

Content Inflated(QIODevice& file)
{
    Content c;
    struct Zlib {
        z_stream z{};
        void Feed(QByteArray& in)
        {
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(in.size());
        }
        bool Step()
        {
            const int status = inflate(&z, Z_NO_FLUSH);
            return status == Z_OK || (status == Z_BUF_ERROR && z.avail_in == 0); // the latter wants more input
        }
        bool InputUsed() const { return z.avail_in == 0; }
        size_t OutputLeft() const { return z.avail_out; }
    } d;
    if (inflateInit(&d.z) != Z_OK)
        return c;
    c.bytes.resize(qsizetype(kMovieLook_B));
    d.z.next_out = reinterpret_cast<Bytef*>(c.bytes.data());
    d.z.avail_out = uInt(kMovieLook_B);
    Decode(file, d, c);
    c.bytes.resize(qsizetype(kMovieLook_B - d.z.avail_out));
    inflateEnd(&d.z);
    return c;
}

Content Unlzma(QIODevice& file)
{
    Content c;
    // After the header: the compressed length (4 bytes, not needed), the LZMA properties (5 bytes), the data.
    const QByteArray head = file.read(9);
    if (head.size() < 9)
        return c;
    // The decoder reads the properties as an .lzma file gives them, followed by the content's length
    // (unknown here). Never more than what the check decompresses is looked back at, so the dictionary the
    // movie asks for is held to that: a movie cannot make the check take more memory.
    QByteArray props = head.mid(4, 5);
    uint32_t dictionary = 0;
    for (int i = 0; i < 4; ++i)
        dictionary |= uint32_t(uchar(props[1 + i])) << (8 * i);
    dictionary = std::clamp<uint32_t>(dictionary, 4096, uint32_t(kMovieLook_B));
    for (int i = 0; i < 4; ++i)
        props[1 + i] = char((dictionary >> (8 * i)) & 0xFF);
    QByteArray start = props + QByteArray(8, '\xFF');
    struct Lzma {
        lzma_stream z = LZMA_STREAM_INIT;
        void Feed(const QByteArray& in)
        {
            z.next_in = reinterpret_cast<const uint8_t*>(in.constData());
            z.avail_in = size_t(in.size());
        }
        bool Step()
        {
            const lzma_ret status = lzma_code(&z, LZMA_RUN);
            return status == LZMA_OK || (status == LZMA_BUF_ERROR && z.avail_in == 0);
        }
        bool InputUsed() const { return z.avail_in == 0; }
        size_t OutputLeft() const { return z.avail_out; }
    } d;
    if (lzma_alone_decoder(&d.z, uint64_t(kMovieLook_B) * 4) != LZMA_OK)
        return c;
    c.bytes.resize(qsizetype(kMovieLook_B));
    d.z.next_out = reinterpret_cast<uint8_t*>(c.bytes.data());
    d.z.avail_out = size_t(kMovieLook_B);
    d.Feed(start);
    Decode(file, d, c);
    c.bytes.resize(qsizetype(size_t(kMovieLook_B) - d.z.avail_out));
    lzma_end(&d.z);
    return c;
}

// Whether the content's first frame is there whole: its tags up to the first ShowFrame (or End) lie within
// it. Content not read whole is judged only as far as it was read.
bool FirstFrameWhole(const Content& c)
{
    const int64_t size = c.bytes.size();
    const auto byte = [&c](int64_t at) { return int64_t(uchar(c.bytes[qsizetype(at)])); };
    if (size == 0)
        return !c.whole;
    // Past what was read: cut when nothing follows, not judged when more does.
    const bool beyond = c.whole;
    // The stage rectangle (5 bits of field size, then four fields), the frame rate and the frame count.
    const int fieldBits = int(byte(0) >> 3);
    int64_t at = (5 + 4 * fieldBits + 7) / 8 + 4;
    for (;;) {
        if (at + 2 > size)
            return !beyond;
        const int64_t header = byte(at) | byte(at + 1) << 8;
        const int64_t code = header >> 6;
        int64_t length = header & 0x3F;
        at += 2;
        if (length == 0x3F) {
            if (at + 4 > size)
                return !beyond;
            length = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
            at += 4;
        }
        at += length;
        // ShowFrame (the first frame is whole) or End.
        if (code == 1 || code == 0 || at > size)
            return at <= size || !beyond;
    }
}
} // namespace

bool IsFlashMovie(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(3);
    return head == "FWS" || head == "CWS" || head == "ZWS";
}

QString MovieProblemOf(QIODevice& file)
{
    const QByteArray head = file.read(8);
    if (!(head.startsWith("FWS") || head.startsWith("CWS") || head.startsWith("ZWS")))
        return QStringLiteral("it is not a Flash movie");
    const Content content = head.startsWith("FWS")   ? Plain(file)
                            : head.startsWith("CWS") ? Inflated(file)
                                                     : Unlzma(file);
    if (FirstFrameWhole(content))
        return {};
    return head.startsWith("FWS")
               ? QStringLiteral("its first frame cannot be read (garbage after its header, or cut short)")
               : QStringLiteral("its first frame cannot be read (its compressed content is broken, or cut short)");
}

QString MovieProblem(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read");
    return MovieProblemOf(f);
}

} // namespace flashruntime
