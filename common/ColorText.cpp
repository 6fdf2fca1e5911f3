#include "ColorText.h"

#include "TextRules.h"

#include <algorithm>
#include <cstdio>

namespace {

int Clamp(int v) { return std::clamp(v, 0, 255); }

// A channel read from a colour text keeps the low eight bits of its number, as the colour value
// built from it always did ("300" reads as 44); texts the suite writes never hold such numbers.
int Channel(int v) { return static_cast<uint8_t>(v); }

// Decimal value of the leading digits of text[pos, pos+3), read like atoi.
int DecimalPart(const std::string& text, size_t pos)
{
    return pos < text.size() ? LeadingDecimal(text.substr(pos, 3)) : 0;
}

} // namespace

std::string ColorToString(Rgb colour)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d%03d%03d", Clamp(colour.red), Clamp(colour.green), Clamp(colour.blue));
    return buf;
}

Rgb StringToColor(const std::string& text)
{
    Rgb c;
    if (text.size() > 3)
        c.red = Channel(DecimalPart(text, 0));
    if (text.size() > 7)
        c.green = Channel(DecimalPart(text, 3));
    if (text.size() > 8)
        c.blue = Channel(DecimalPart(text, 6));
    return c;
}

Rgb ConfigStringToColor(const std::string& text)
{
    return Rgb{Channel(DecimalPart(text, 0)), Channel(DecimalPart(text, 3)), Channel(DecimalPart(text, 6))};
}

uint32_t ToColorRef(Rgb colour)
{
    return static_cast<uint32_t>(Clamp(colour.red)) | (static_cast<uint32_t>(Clamp(colour.green)) << 8) |
           (static_cast<uint32_t>(Clamp(colour.blue)) << 16);
}

Rgb FromColorRef(uint32_t value)
{
    return Rgb{static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
               static_cast<int>((value >> 16) & 0xFF)};
}
