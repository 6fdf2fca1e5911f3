#include "ColorText.h"

#include <algorithm>
#include <cstdio>

namespace {

int Clamp(int v) { return std::clamp(v, 0, 255); }

// A channel read from a colour text keeps the low eight bits of its number, as the colour value
// built from it always did ("300" reads as 44); texts the suite writes never hold such numbers.
int Channel(int v) { return static_cast<uint8_t>(v); }

// Decimal value of the leading digits of text[pos, pos+3) (like atoi: optional blanks and sign).
int DecimalPart(const std::string& text, size_t pos)
{
    if (pos >= text.size())
        return 0;
    std::string part = text.substr(pos, 3);
    size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
        value = value * 10 + (part[i] - '0');
    return negative ? -value : value;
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
    return Rgb{static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>((value >> 16) & 0xFF)};
}
