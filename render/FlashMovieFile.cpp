#include "FlashMovieFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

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
// ends or breaks, or kCompressedRead_B of the file has been read (the decoders: Zlib, Lzma below).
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

// The decoders Decode and ContentStream run: zlib (CWS) and LZMA (ZWS). Each gives Feed(bytes) (new input,
// kept alive by the caller while it is used), Step() (decodes; false once the stream ends or breaks),
// InputUsed(), OutputLeft() and Out(at, size) (where the next output goes).
struct Zlib {
    z_stream z{};
    bool started = false;
    Zlib() { started = inflateInit(&z) == Z_OK; }
    ~Zlib()
    {
        if (started)
            inflateEnd(&z);
    }
    Zlib(const Zlib&) = delete;
    Zlib& operator=(const Zlib&) = delete;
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
    void Out(char* at, size_t size)
    {
        z.next_out = reinterpret_cast<Bytef*>(at);
        z.avail_out = uInt(size);
    }
};

struct Lzma {
    lzma_stream z = LZMA_STREAM_INIT;
    bool started = false;
    QByteArray start; // the stream's header, as the decoder reads it
    // Reads the movie's LZMA header from `file` (after the movie's own): the compressed length (4 bytes, not
    // needed), the LZMA properties (5 bytes). The decoder reads the properties as an .lzma file gives them,
    // followed by the content's length (unknown here). The dictionary the movie asks for is held to
    // `dictionaryBound`: what is decompressed never looks back further than that, and a movie cannot make the
    // reader take more memory.
    Lzma(QIODevice& file, uint32_t dictionaryBound)
    {
        const QByteArray head = file.read(9);
        if (head.size() < 9)
            return;
        QByteArray props = head.mid(4, 5);
        uint32_t dictionary = 0;
        for (int i = 0; i < 4; ++i)
            dictionary |= uint32_t(uchar(props[1 + i])) << (8 * i);
        dictionary = std::clamp<uint32_t>(dictionary, 4096, dictionaryBound);
        for (int i = 0; i < 4; ++i)
            props[1 + i] = char((dictionary >> (8 * i)) & 0xFF);
        start = props + QByteArray(8, '\xFF');
        started = lzma_alone_decoder(&z, uint64_t(dictionaryBound) * 4) == LZMA_OK;
        if (started)
            Feed(start);
    }
    ~Lzma()
    {
        if (started)
            lzma_end(&z);
    }
    Lzma(const Lzma&) = delete;
    Lzma& operator=(const Lzma&) = delete;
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
    void Out(char* at, size_t size)
    {
        z.next_out = reinterpret_cast<uint8_t*>(at);
        z.avail_out = size;
    }
};

template <typename Decoder>
Content Decoded(QIODevice& file, Decoder& d)
{
    Content c;
    if (!d.started)
        return c;
    c.bytes.resize(qsizetype(kMovieLook_B));
    d.Out(c.bytes.data(), size_t(kMovieLook_B));
    Decode(file, d, c);
    c.bytes.resize(qsizetype(size_t(kMovieLook_B) - d.OutputLeft()));
    return c;
}

Content Inflated(QIODevice& file)
{
    Zlib d;
    return Decoded(file, d);
}

Content Unlzma(QIODevice& file)
{
    // Never more than what the check decompresses is looked back at.
    Lzma d(file, uint32_t(kMovieLook_B));
    return Decoded(file, d);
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

// A movie's content read in order, a chunk at a time (what follows its 8-byte header, decompressed), never
// past kScriptLook_B of it.
class ContentStream {
public:
    virtual ~ContentStream() = default;
    // Reads the next `n` bytes into `to`, or skips them (`to` null). False: the content ends or breaks before,
    // or they lie past the bound.
    bool Take(char* to, int64_t n)
    {
        if (n < 0 || m_at + n > kScriptLook_B)
            return false;
        m_at += n;
        while (n > 0) {
            if (m_used == m_have) {
                // Far enough to skip without reading, where the source can.
                if (!to && n > kChunk_B) {
                    if (const Skipped skipped = Skip(n); skipped != Skipped::Cannot)
                        return skipped == Skipped::Done;
                }
                m_used = 0;
                m_have = Fill(m_buffer);
                if (m_have <= 0)
                    return false;
            }
            const int64_t part = std::min(n, m_have - m_used);
            if (to) {
                std::copy_n(m_buffer.constData() + m_used, part, to);
                to += part;
            }
            m_used += part;
            n -= part;
        }
        return true;
    }
    int64_t At() const { return m_at; }

protected:
    enum class Skipped { Done, Cannot, Ends };
    // Puts the next chunk of content at the start of `buffer`; how much (0: the content has ended or broken).
    virtual int64_t Fill(QByteArray& buffer) = 0;
    // Skips the next `n` bytes of the source without reading them, where it can.
    virtual Skipped Skip(int64_t) { return Skipped::Cannot; }

private:
    QByteArray m_buffer{kChunk_B, '\0'};
    int64_t m_at = 0, m_have = 0, m_used = 0;
};

class PlainStream : public ContentStream {
public:
    explicit PlainStream(QIODevice& file) : m_file(file) {}

protected:
    int64_t Fill(QByteArray& buffer) override { return std::max<int64_t>(m_file.read(buffer.data(), buffer.size()), 0); }
    // A file is skipped over (a large movie is mostly bitmaps, sounds and shapes, read by the tag).
    Skipped Skip(int64_t n) override
    {
        if (m_file.isSequential())
            return Skipped::Cannot;
        const qint64 next = m_file.pos() + n;
        return next <= m_file.size() && m_file.seek(next) ? Skipped::Done : Skipped::Ends;
    }

private:
    QIODevice& m_file;
};

// Decompressed a chunk at a time, reading no more than `readBound` of the file.
template <typename Decoder>
class DecodedStream : public ContentStream {
public:
    DecodedStream(QIODevice& file, Decoder& decoder, int64_t readBound)
        : m_file(file), m_decoder(decoder), m_readBound(readBound), m_going(decoder.started)
    {}

protected:
    int64_t Fill(QByteArray& buffer) override
    {
        m_decoder.Out(buffer.data(), size_t(buffer.size()));
        while (m_going && m_decoder.OutputLeft() > 0) {
            if (m_decoder.InputUsed()) {
                m_in = m_taken < m_readBound ? m_file.read(kChunk_B) : QByteArray();
                if (m_in.isEmpty()) {
                    m_going = false; // the file ends before the stream does, or the read bound is reached
                    break;
                }
                m_taken += m_in.size();
                m_decoder.Feed(m_in);
            }
            m_going = m_decoder.Step();
        }
        return int64_t(buffer.size()) - int64_t(m_decoder.OutputLeft());
    }

private:
    QIODevice& m_file;
    Decoder& m_decoder;
    const int64_t m_readBound;
    QByteArray m_in;
    int64_t m_taken = 0;
    bool m_going = false;
};

// Walks the content's tags, and its sprites', to its End tag, for anything that runs as a script.
Scripts ScriptsIn(ContentStream& content)
{
    const auto take = [&content](int n, uchar* to) { return content.Take(reinterpret_cast<char*>(to), n); };
    uchar b[6] = {};
    // The stage rectangle (5 bits of field size, then four fields), the frame rate and the frame count.
    if (!take(1, b))
        return Scripts::Unknown;
    if (!content.Take(nullptr, (5 + 4 * (b[0] >> 3) + 7) / 8 - 1 + 4))
        return Scripts::Unknown;
    // Where the sprites being walked end (a sprite's tags lie within its own).
    std::vector<int64_t> sprites;
    constexpr size_t kSpriteDepth = 4;
    for (;;) {
        if (!sprites.empty() && content.At() == sprites.back()) {
            sprites.pop_back(); // a sprite without its End tag
            continue;
        }
        if (!take(2, b))
            return Scripts::Unknown;
        const int code = (b[0] | b[1] << 8) >> 6;
        int64_t length = b[0] & 0x3F;
        if (length == 0x3F) {
            if (!take(4, b))
                return Scripts::Unknown;
            length = int64_t(b[0]) | int64_t(b[1]) << 8 | int64_t(b[2]) << 16 | int64_t(b[3]) << 24;
        }
        const int64_t end = content.At() + length;
        if (!sprites.empty() && end > sprites.back())
            return Scripts::Unknown; // a tag that runs past its sprite
        switch (code) {
        case 0: // End: of the movie, or of a sprite
            if (sprites.empty())
                return Scripts::None;
            if (!content.Take(nullptr, sprites.back() - content.At()))
                return Scripts::Unknown;
            sprites.pop_back();
            continue;
        case 12: // DoAction
        case 59: // DoInitAction
        case 72: // DoABC (without flags)
        case 82: // DoABC
        case 7:  // DefineButton (its actions follow its records)
            return Scripts::Some;
        case 34: // DefineButton2: its id, flags and the offset of its actions (0: none)
            if (length < 5 || !take(5, b))
                return Scripts::Unknown;
            if (b[3] | b[4])
                return Scripts::Some;
            break;
        case 26: // PlaceObject2, PlaceObject3: their first flag says they have clip actions
        case 70:
            if (length < 1 || !take(1, b))
                return Scripts::Unknown;
            if (b[0] & 0x80)
                return Scripts::Some;
            break;
        case 39: // DefineSprite: its id and frame count, then its tags
            if (length < 4 || sprites.size() >= kSpriteDepth || !take(4, b))
                return Scripts::Unknown;
            sprites.push_back(end);
            continue;
        case 57: // ImportAssets, ImportAssets2: what another movie brings may have scripts
        case 71:
            return Scripts::Unknown;
        default: break;
        }
        if (!content.Take(nullptr, end - content.At()))
            return Scripts::Unknown;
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

Scripts MovieScriptsOf(QIODevice& file)
{
    const QByteArray head = file.read(8);
    if (head.startsWith("FWS")) {
        PlainStream content(file);
        return ScriptsIn(content);
    }
    if (head.startsWith("CWS")) {
        Zlib decoder;
        DecodedStream content(file, decoder, kScriptRead_B);
        return ScriptsIn(content);
    }
    if (head.startsWith("ZWS")) {
        Lzma decoder(file, kScriptDictionary_B);
        DecodedStream content(file, decoder, kScriptLzmaRead_B);
        return ScriptsIn(content);
    }
    return Scripts::Unknown;
}

Scripts MovieScripts(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return Scripts::Unknown;
    return MovieScriptsOf(f);
}

QString MovieProblem(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read");
    return MovieProblemOf(f);
}

} // namespace flashruntime
