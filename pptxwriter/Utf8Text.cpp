/*
 * Validates UTF-8 one sequence at a time through DecodeAt, which every conversion here shares: a
 * byte that starts no valid sequence becomes U+FFFD, and decoding resumes at the next byte.
 * SplitCharacters, Repair and ForXml differ only in what they keep of each sequence.
 * AppendCodePoint encodes one code point and puts U+FFFD in place of surrogates and values above
 * U+10FFFF.
 */
#include "Utf8Text.h"

namespace utf8text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid sequence at text[pos] and its code point; 0 when invalid.
size_t DecodeAt(std::string_view text, size_t pos, char32_t& cp)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Lead bytes C0, C1 and F5 to FF are refused, a truncated sequence fails the length test, and
    // the min test refuses overlong forms: C3 A9 gives length 2 and (0x03 << 6) | 0x29 = U+00E9,
    // while E0 80 80 decodes to 0, which is below 0x800, and fails.
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > text.size())
        return 0;
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool AllowedInXml(char32_t cp)
{
    if (cp < 0x20)
        return cp == 0x09 || cp == 0x0A || cp == 0x0D;
    return cp != 0xFFFE && cp != 0xFFFF;
}

} // namespace

void AppendCodePoint(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    // U+20AC takes the three-byte branch and comes out as E2, 82, AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<std::string> SplitCharacters(std::string_view text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        const size_t len = DecodeAt(text, pos, cp);
        if (len == 0) {
            std::string bad;
            AppendCodePoint(bad, kReplacement);
            out.push_back(std::move(bad));
            // Only one byte is skipped, so E2 followed by "A" yields U+FFFD and then "A"; the
            // replacement does not swallow the letter.
            ++pos;
        } else {
            out.emplace_back(text.substr(pos, len));
            pos += len;
        }
    }
    return out;
}

std::string Repair(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        const size_t len = DecodeAt(text, pos, cp);
        if (len == 0) {
            AppendCodePoint(out, kReplacement);
            ++pos;
        } else {
            out.append(text.substr(pos, len));
            pos += len;
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // A high surrogate and the low one after it combine: D83D DE00 gives 0x10000 + (0x3D
            // << 10) + 0x200 = U+1F600.
            AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendCodePoint(out, u); // an unpaired surrogate turns into U+FFFD here
        }
    }
    return out;
}

std::string ForXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp;
        const size_t len = DecodeAt(text, pos, cp);
        if (len == 0) {
            AppendCodePoint(out, kReplacement);
            ++pos;
            continue;
        }
        // A forbidden code point is dropped rather than replaced, so "A", U+0001, "B" becomes
        // "AB"; only invalid bytes turn into U+FFFD.
        if (AllowedInXml(cp))
            out.append(text.substr(pos, len));
        pos += len;
    }
    return out;
}

} // namespace utf8text
