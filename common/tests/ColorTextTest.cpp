#include "ColorText.h"

#include <gtest/gtest.h>

TEST(ColorText, FormatsThreeZeroPaddedChannels)
{
    EXPECT_EQ(ColorToString({5, 10, 200}), "005010200");
    EXPECT_EQ(ColorToString({128, 128, 255}), "128128255");
    EXPECT_EQ(ColorToString({0, 0, 0}), "000000000");
}

TEST(ColorText, ReadsChannelsOnlyWhenTheTextIsLongEnough)
{
    struct Case {
        const char* text;
        Rgb expected;
    } cases[] = {
        {"005010200", {5, 10, 200}}, {"000255000", {0, 255, 0}},  {"", {0, 0, 0}},
        {"255", {0, 0, 0}},                                       // red only when longer than 3
        {"2550", {255, 0, 0}},       {"25510020", {255, 100, 0}}, // blue only when longer than 8
        {"2551002", {255, 0, 0}},                                 // green only when longer than 7
        {"abcdefghi", {0, 0, 0}},    {"300000999", {44, 0, 231}}, // the low eight bits of each number
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToColor(c.text), c.expected) << c.text;
}

TEST(ColorText, RoundTrips)
{
    for (Rgb c : {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{1, 22, 133}})
        EXPECT_EQ(StringToColor(ColorToString(c)), c);
}
