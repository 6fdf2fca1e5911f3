// 128-bit class and interface identifiers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace com {

// Data1, Data2 and Data3 are numbers; the text form prints them first, then the eight Data4 bytes
// in order.
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
    friend constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    // Orders field by field, comparing numbers as integers and Data4 byte by byte, which is the
    // strict order std::map keys need.
    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1)
            return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2)
            return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3)
            return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return a.Data4[i] < b.Data4[i];
        return false;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr CLSID CLSID_NULL{};

namespace detail {
// Returns -1 for any character that is not a hex digit, which the parser treats as a failure.
constexpr int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
constexpr std::optional<GUID> parseGuid(std::string_view s)
{
    // Braces are stripped only when both are present on a 38-character string. The bare
    // 36-character form passes through as it is.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return std::nullopt;
    uint8_t bytes[16] = {};
    int n = 0;
    // Once the four fixed dash positions are checked, dashes are skipped and every other position
    // must start a pair of hex digits, so 32 digits give exactly 16 bytes.
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '-') {
            ++i;
            continue;
        }
        int hi = hexValue(s[i]), lo = hexValue(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[n++] = uint8_t(hi << 4 | lo);
        i += 2;
    }
    GUID g;
    // The first eight digits are read as one big-endian number, so "B8386ADB-..." gives Data1 =
    // 0xB8386ADB. Data4 keeps the last eight bytes in text order.
    g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    g.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return g;
}
} // namespace detail

// A GUID from its text form, at compile time: guid("B8386ADB-9F63-4670-B4E5-D0A38819E062").
consteval GUID guid(const char* text)
{
    std::string_view s(text);
    auto g = detail::parseGuid(s);
    if (!g)
        throw "malformed GUID literal";
    return *g;
}

// Registry form: "{B8386ADB-9F63-4670-B4E5-D0A38819E062}" (upper-case digits, braces).
std::string toString(const GUID& g);
// Accepts the registry form and the bare 36-character form, in either case.
std::optional<GUID> fromString(std::string_view text);
// A fresh random (version 4) identifier.
GUID newGuid();

} // namespace com

// Lets GUID be the key of std::unordered_map, as in the built-in class table.
template <>
struct std::hash<com::GUID> {
    size_t operator()(const com::GUID& g) const noexcept
    {
        // Packs the first three fields into one 64-bit word and the eight Data4 bytes into
        // another. The first word is multiplied before the XOR so the two words are not combined
        // symmetrically.
        uint64_t a = uint64_t(g.Data1) << 32 | uint64_t(g.Data2) << 16 | g.Data3;
        uint64_t b = 0;
        for (int i = 0; i < 8; ++i)
            b = b << 8 | g.Data4[i];
        return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};
