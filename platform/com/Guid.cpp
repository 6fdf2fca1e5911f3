/*
 * Converts identifiers to and from the registry text form and makes random version-4 ones. Parsing
 * is shared with the compile-time guid() through detail::parseGuid. newGuid draws from a
 * per-thread 64-bit Mersenne Twister seeded once from std::random_device.
 */
#include "Guid.h"

#include <cstdio>
#include <random>

namespace com {

std::string toString(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::optional<GUID> fromString(std::string_view text) { return detail::parseGuid(text); }

GUID newGuid()
{
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    uint64_t a = engine(), b = engine();
    GUID g;
    g.Data1 = uint32_t(a >> 32);
    g.Data2 = uint16_t(a >> 16);
    // Version nibble 4 in Data3 and variant bits 10 in Data4[0] mark the random UUID form.
    g.Data3 = uint16_t((a & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = uint8_t(b >> (56 - 8 * i));
    g.Data4[0] = uint8_t((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

} // namespace com
