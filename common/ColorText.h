#pragma once
// ColorText: a colour stored as nine decimal digits, red, green and blue, three zero-padded digits each.
#include <cstdint>
#include <string>

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "005010200" for (5, 10, 200). Channels are clamped to 0..255.
std::string ColorToString(Rgb colour);

// Reads a colour column: red from characters 1-3 when the text is longer than 3 characters, green from
// 4-6 when longer than 7, blue from 7-9 when longer than 8; a channel not taken is 0, so an empty text
// reads as black. Each part is a plain decimal conversion (leading digits; anything else gives 0).
Rgb StringToColor(const std::string& text);

// The configuration row's and the scheduler's reading: each present part of three characters converts,
// a missing part gives 0.
Rgb ConfigStringToColor(const std::string& text);

// The 32-bit colour value the records carry: red in the low byte, then green, then blue.
uint32_t ToColorRef(Rgb colour);
Rgb FromColorRef(uint32_t value);
