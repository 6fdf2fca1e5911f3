#pragma once
// The widths, in characters, to which the content table's writers cut their texts: one table for the
// writers and for the editors, whose text boxes hold no more than is stored, so that nothing typed or
// pasted is cut unseen.
#include <cstddef>

namespace contentwidth {

inline constexpr size_t kNameWidth = 50;          // strContentName (also channeldtl's)
inline constexpr size_t kDescWidth = 80;          // strDesc
inline constexpr size_t kLongTextWidth = 255;     // addresses, files, message and ticket texts, the clock's picture
inline constexpr size_t kTitleAffixWidth = 9;     // RSS text title prefix and suffix
inline constexpr size_t kChannelWidth = 10;       // strSelectChannel
inline constexpr size_t kChannelNameWidth = 200;  // channeldtl.strChannelName
inline constexpr size_t kShortTypeNameWidth = 15; // the Online Information save's type name

// A width as the widgets' lengths take it.
constexpr int Chars(size_t width) { return static_cast<int>(width); }

} // namespace contentwidth
