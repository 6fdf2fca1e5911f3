/*
 * Decodes UTF-8 by hand and converts between charsets through iconv in both directions.
 * NextCodePoint walks UTF-8 one character at a time, and Encode falls back on it whenever iconv
 * stops. DecodeToUtf8 opens a converter for each call, while PageCharsetEncoder keeps one open for
 * its lifetime and resets it at the start of each Encode.
 */
#include "PageCharset.h"

#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

namespace pagecharset {

char32_t NextCodePoint(const std::string& s, size_t& pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte fixes the sequence length and its payload bits; minimum is the smallest value
    // that length may encode, so overlong forms can be refused.
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + length > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Example: C3 A9 gives (0x03<<6)|0x29 = 0xE9. C0 AF gives 0x2F, which is below 0x80, so it is
    // overlong and becomes U+FFFD.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

namespace {

iconv_t Open(const std::string& to, const std::string& from) { return iconv_open(to.c_str(), from.c_str()); }

bool Valid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

} // namespace

bool DecodeToUtf8(const std::string& bytes, const std::string& charset, std::string& utf8)
{
    iconv_t cd = Open("UTF-8", charset);
    if (!Valid(cd))
        return false;
    utf8.clear();
    // A first guess at the output size; if it is too small, iconv reports E2BIG and the loop
    // converts the rest into the emptied buffer.
    std::vector<char> buffer(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    bool ok = true;
    while (true) {
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        // The null-input call asks iconv to write any pending shift sequence; it is reached only
        // when the input is empty.
        const size_t r = inLeft ? iconv(cd, &in, &inLeft, &out, &outLeft) : iconv(cd, nullptr, nullptr, &out, &outLeft);
        utf8.append(buffer.data(), out);
        if (r != static_cast<size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // Any other error, such as an invalid or incomplete sequence, ends decoding with false;
        // utf8 keeps what was converted before it.
        ok = false;
        break;
    }
    iconv_close(cd);
    return ok;
}

} // namespace pagecharset

struct PageCharsetEncoder::Impl {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

// An empty charset leaves the -1 sentinel in place, so Known is false and Encode uses the ASCII
// fallback.
PageCharsetEncoder::PageCharsetEncoder(const std::string& charset) : m_impl(std::make_unique<Impl>())
{
    if (!charset.empty())
        m_impl->cd = iconv_open(charset.c_str(), "UTF-8");
}

PageCharsetEncoder::~PageCharsetEncoder()
{
    if (Known())
        iconv_close(m_impl->cd);
}

bool PageCharsetEncoder::Known() const { return m_impl->cd != reinterpret_cast<iconv_t>(-1); }

std::string PageCharsetEncoder::Encode(const std::string& utf8)
{
    std::string result;
    const auto reference = [&](char32_t cp) { result += "&#" + std::to_string(static_cast<uint32_t>(cp)) + ";"; };
    if (!Known()) {
        for (size_t pos = 0; pos < utf8.size();) {
            const char32_t cp = pagecharset::NextCodePoint(utf8, pos);
            if (cp < 0x80)
                result += static_cast<char>(cp);
            else
                reference(cp);
        }
        return result;
    }

    iconv_t cd = m_impl->cd;
    // Clears any shift state an earlier call left in the long-lived converter.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(utf8.size() * 4 + 64);
    const auto flushState = [&] {
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        iconv(cd, nullptr, nullptr, &out, &outLeft);
        result.append(buffer.data(), out);
    };
    size_t pos = 0;
    while (pos < utf8.size()) {
        char* in = const_cast<char*>(utf8.data()) + pos;
        size_t inLeft = utf8.size() - pos;
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        // errno is saved at once, because the append below may allocate and change it.
        const int error = errno;
        result.append(buffer.data(), out);
        pos = utf8.size() - inLeft;
        if (r != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        // A character the charset lacks, or bytes that are not UTF-8: back to the initial state, then
        // the character as a reference.
        flushState();
        // Example for iso-8859-1: "€" stops iconv with EILSEQ and is written as "&#8364;". A
        // truncated sequence at the end (EINVAL) gives "&#65533;" one byte at a time.
        reference(pagecharset::NextCodePoint(utf8, pos));
    }
    // Brings the charset back to its initial state, so each piece ends there and pieces can be
    // joined.
    flushState();
    return result;
}
