/*
 * Unit tests for GUID parsing, formatting and generation, and for the UTF-8/UTF-16 conversions and
 * task-memory string copies, checked through round trips and through inputs that must be refused.
 */
#include "Guid.h"
#include "Strings.h"

#include <gtest/gtest.h>

using namespace com;

TEST(Guid, ParsesAndFormatsTheRegistryForm)
{
    // Lower-case text without braces parses in a constant expression, and toString gives it back
    // in upper case inside braces.
    constexpr GUID g = guid("b8386adb-9f63-4670-b4e5-d0a38819e062");
    EXPECT_EQ(g.Data1, 0xB8386ADBu);
    EXPECT_EQ(g.Data2, 0x9F63);
    EXPECT_EQ(g.Data3, 0x4670);
    EXPECT_EQ(g.Data4[0], 0xB4);
    EXPECT_EQ(g.Data4[7], 0x62);
    EXPECT_EQ(toString(g), "{B8386ADB-9F63-4670-B4E5-D0A38819E062}");
    EXPECT_EQ(fromString("{B8386ADB-9F63-4670-B4E5-D0A38819E062}"), g);
    EXPECT_EQ(fromString("B8386ADB-9F63-4670-B4E5-D0A38819E062"), g);
}

TEST(Guid, RefusesMalformedTexts)
{
    // The cases are an empty text, one digit short, no dashes, a non-hex digit, no closing brace
    // and the wrong brackets; each must give no value.
    for (const char* bad : {"", "{B8386ADB-9F63-4670-B4E5-D0A38819E06}", "B8386ADB9F634670B4E5D0A38819E062",
                            "{B8386ADB-9F63-4670-B4E5-D0A38819E0G2}", "{B8386ADB-9F63-4670-B4E5-D0A38819E062",
                            "(B8386ADB-9F63-4670-B4E5-D0A38819E062)"})
        EXPECT_FALSE(fromString(bad).has_value()) << bad;
}

TEST(Guid, NewIdentifiersAreVersionFourAndDistinct)
{
    GUID a = newGuid(), b = newGuid();
    EXPECT_NE(a, b);
    // The top four bits of Data3 hold the version, and the top two bits of Data4[0] hold the
    // variant 10.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_EQ(fromString(toString(a)), a);
}

TEST(Strings, Utf16RoundTripKeepsEveryPlane)
{
    std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \"../x\"";
    std::u16string wide = toUtf16(text);
    // The count is 5 for "Café ", 2 for "€ ", 2 for the emoji and 7 for the quoted rest with its
    // leading space.
    EXPECT_EQ(wide.size(), 16u); // the emoji takes a surrogate pair
    EXPECT_EQ(toUtf8(wide), text);
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(nullptr)), "");
    // Broken UTF-8 becomes replacement characters, never a read past the end.
    EXPECT_EQ(toUtf16("\xE2\x82"), std::u16string(u"\uFFFD\uFFFD"));
    char16_t* copy = CoTaskStrDup(u"abc");
    EXPECT_EQ(std::u16string(copy), u"abc");
    CoTaskMemFree(copy);
}
