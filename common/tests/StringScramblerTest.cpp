#include "StringScrambler.h"

#include <gtest/gtest.h>

#include <set>

using namespace scrambler;

TEST(StringScrambler, AlphabetsPairOneToOne)
{
    const std::string plain = kPlainAlphabet, scrambled = kScrambledAlphabet;
    ASSERT_EQ(plain.size(), kAlphabetSize);
    ASSERT_EQ(scrambled.size(), kAlphabetSize);
    EXPECT_EQ(std::set<char>(plain.begin(), plain.end()).size(), kAlphabetSize);
    EXPECT_EQ(std::set<char>(scrambled.begin(), scrambled.end()), std::set<char>(plain.begin(), plain.end()));
}

TEST(StringScrambler, RoundTripsEveryAlphabetCharacterAndPassesOthers)
{
    std::string text = kPlainAlphabet;
    text += "\t\xc3\xa9\xe2\x82\xac"; // a tab and UTF-8 bytes pass unchanged
    auto scrambled = ScrambleText(text);
    ASSERT_TRUE(scrambled);
    EXPECT_NE(*scrambled, text);
    EXPECT_EQ(scrambled->substr(kAlphabetSize), text.substr(kAlphabetSize));
    EXPECT_EQ(UnscrambleText(*scrambled), text);
    EXPECT_EQ(ScrambleText("192.168.0.10"), ScrambleText("192.168.0.10")); // results are values
}

TEST(StringScrambler, RefusesEmptyAndTooLongTexts)
{
    EXPECT_FALSE(ScrambleText(""));
    EXPECT_FALSE(UnscrambleText(""));
    EXPECT_TRUE(ScrambleText(std::string(1023, 'a')));
    EXPECT_FALSE(ScrambleText(std::string(1024, 'a')));
    EXPECT_FALSE(UnscrambleText(std::string(1024, 'a')));
}

TEST(StringScrambler, NoNameCharacterBecomesWhatASettingsLineWouldEat)
{
    // Blanks, quotes, "=" and ";" are trimmed, stripped or split by a settings file line: only those
    // characters themselves scramble to them.
    const std::string plain = kPlainAlphabet;
    for (char c : plain) {
        const std::string out = ScrambleString(std::string(1, c), kPlainAlphabet, kScrambledAlphabet);
        if (std::string(" \"'=;").find(c) != std::string::npos)
            EXPECT_EQ(out[0], c);
        else
            EXPECT_EQ(std::string(" \"'=;").find(out[0]), std::string::npos) << "'" << c << "' -> '" << out << "'";
    }
    // Stored unit addresses still read: digits and "." keep their mappings.
    EXPECT_EQ(ScrambleText("0123456789."), "4wkH/x.2JvR");
}
