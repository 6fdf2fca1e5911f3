/*
 * Checks the text helpers. Byte and character cuts never leave half a UTF-8 sequence, and
 * leading-number parsing clamps to the int32 range. Colours pack with red in the low byte, and
 * control bytes are escaped while UTF-8 passes through.
 */
#include "ColorText.h"
#include "TextRules.h"

#include <gtest/gtest.h>

TEST(TextRules, CutNeverSplitsACharacter)
{
    const std::string e = "\xC3\xA9";        // é, two bytes
    const std::string euro = "\xE2\x82\xAC"; // €, three bytes
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"},      {"abcdef", 3, "abc"}, {"ab" + e, 3, "ab"}, {"ab" + e, 4, "ab" + e},
        {euro + euro, 5, euro}, {euro, 2, ""},        {"", 0, ""},
    };
    // Two euros take 6 bytes, so a limit of 5 keeps the first 3 and drops the partial second
    // instead of leaving 2 stray bytes.
    for (const auto& c : cases)
        EXPECT_EQ(CutAtCharBoundary(c.text, c.max), c.expected) << c.text << " / " << c.max;
}

TEST(TextRules, CutToCharactersCountsCharactersNotBytes)
{
    const std::string e = "\xC3\xA9";            // é, two bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // a four-byte character
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"}, {"abcdef", 3, "abc"}, {e + e + e, 2, e + e}, {"a" + clef + "b", 2, "a" + clef},
        {e, 0, ""},        {"", 3, ""},
    };
    // The four-byte character counts as one, so a limit of 2 keeps "a" and that character, 5
    // bytes.
    for (const auto& c : cases)
        EXPECT_EQ(CutToCharacters(c.text, c.max), c.expected) << c.text << " / " << c.max;
}

TEST(TextRules, LeadingDecimalReadsLikeAtoi)
{
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"12", 12},
        {"12pt", 12},
        {"", 0},
        {"pt", 0},
        {"  -7", -7},
        {"+3x", 3},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    // Leading blanks and one sign are read, reading stops at the first non-digit, and values past
    // int32 clamp to its ends.
    for (const auto& c : cases)
        EXPECT_EQ(LeadingDecimal(c.text), c.expected) << c.text;
}

TEST(TextRules, ColorRefHoldsRedInTheLowByte)
{
    // {1,2,3} packs blue 3 into the highest of the three bytes, giving 0x030201.
    EXPECT_EQ(ToColorRef({255, 0, 0}), 0x0000FFu);
    EXPECT_EQ(ToColorRef({1, 2, 3}), 0x030201u);
    EXPECT_EQ(FromColorRef(0x00FF00), (Rgb{0, 255, 0}));
}

TEST(TextRules, PrintableTextEscapesControlCharacters)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"a\nb.jpg", "a\\nb.jpg"},
        {"x\r\n2026-01-01 forged line", "x\\r\\n2026-01-01 forged line"},
        {std::string("t\tz\x1b[31m\x7f\0", 10), "t\\tz\\x1B[31m\\x7F\\x00"},
        {"caf\xc3\xa9", "caf\xc3\xa9"}, // UTF-8 stays
    };
    // The explicit length 10 keeps the final NUL, which comes out as \x00; CR and LF become \r and
    // \n, so the output stays on one line.
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.in), c.out) << c.out;
}
