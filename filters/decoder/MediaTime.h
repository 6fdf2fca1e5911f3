// Time conversion between a stream's time base and 100-ns units, in extended precision and
// truncated, as every time of the decoder is computed.
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

namespace decoder {

inline constexpr int64_t UnitsPerSecond = 10'000'000;

inline int64_t StreamToUnits(int64_t t, AVRational tb)
{
    long double perUnit = static_cast<long double>(tb.den) / tb.num;
    return static_cast<int64_t>(static_cast<long double>(t) / perUnit * UnitsPerSecond);
}

inline int64_t UnitsToStream(int64_t t, AVRational tb)
{
    long double perUnit = static_cast<long double>(tb.den) / tb.num;
    return static_cast<int64_t>(static_cast<long double>(t) * perUnit / UnitsPerSecond);
}

} // namespace decoder
