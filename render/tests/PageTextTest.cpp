// Escaping of texts pasted into pages and the conversion to a page's charset.
#include "PageCharset.h"
#include "PageText.h"

#include <gtest/gtest.h>

TEST(PageText, EscapesMarkupInTextsAndAttributes)
{
    // Less-than, greater-than, ampersand and both quote marks become references. All other
    // characters, non-ASCII included, pass through unchanged.
    EXPECT_EQ(pagetext::EscapeText("<b>Tom & \"Jerry's\"</b>"), "&lt;b&gt;Tom &amp; &quot;Jerry&#39;s&quot;&lt;/b&gt;");
    // Attribute values also turn newline and tab into numeric references.
    EXPECT_EQ(pagetext::EscapeAttribute("a'b\"c\nd\te"), "a&#39;b&quot;c&#10;d&#9;e");
    EXPECT_EQ(pagetext::EscapeText("Ünïcode stays"), "Ünïcode stays");
}

TEST(PageText, PathsLoadTheFileTheyName)
{
    // The percent sign, hash and question mark are percent-encoded so they stay part of the file
    // name rather than reading as an escape, fragment or query. The quote becomes a reference, and
    // spaces stay as they are.
    EXPECT_EQ(pagetext::EscapePathAttribute("/media/a b/it's #1 100%?.jpg"), "/media/a b/it&#39;s %231 100%25%3F.jpg");
}

TEST(PageText, FontFamiliesCannotLeaveTheirDeclaration)
{
    EXPECT_EQ(pagetext::CssFontFamily("Times New Roman"), "Times New Roman");
    // Semicolons, braces, colons, angle brackets and slashes are dropped, while letters, spaces
    // and non-ASCII characters stay, so the name cannot close its rule or the style element.
    EXPECT_EQ(pagetext::CssFontFamily("Arial;} body{display:none} </STYLE><script>"),
              "Arial bodydisplaynone STYLEscript");
    EXPECT_EQ(pagetext::CssFontFamily("微软雅黑"), "微软雅黑");
}

TEST(PageText, ScriptStringsHoldTheirValue)
{
    // The backslash is doubled for the script string, then quotes and angle brackets become HTML
    // references for the surrounding attribute.
    EXPECT_EQ(pagetext::ScriptHtmlAttribute("a\"b\\c'</script>"), "a&quot;b\\\\c&#39;&lt;/script&gt;");
}

TEST(PageText, ColorValuesAreRedGreenBlue)
{
    // The low byte is red and the top byte is ignored: 0x00102030 gives 30, 20, 10.
    EXPECT_EQ(pagetext::ColorHex(0x000000FF), "FF0000");
    EXPECT_EQ(pagetext::ColorHex(0x00102030), "302010");
    EXPECT_EQ(pagetext::ColorHex(0xFF0A0B0C), "0C0B0A");
}

// A charset name, UTF-8 input and the exact bytes expected from the encoder.
struct CharsetCase {
    const char* charset;
    std::string text;
    std::string bytes;
};

class PageCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PageCharsetTest, EncodesOrWritesReferences)
{
    PageCharsetEncoder encoder(GetParam().charset);
    EXPECT_EQ(encoder.Encode(GetParam().text), GetParam().bytes);
}

// Characters the target charset cannot hold, and every non-ASCII character under an unknown
// charset name, become decimal references. ASCII stays as it is.
INSTANTIATE_TEST_SUITE_P(Charsets, PageCharsetTest,
                         ::testing::Values(CharsetCase{"iso-8859-1", "Caf\xC3\xA9 \xE2\x82\xAC 5", "Caf\xE9 &#8364; 5"},
                                           CharsetCase{"iso-8859-1", "\xE4\xB8\xAD", "&#20013;"},
                                           CharsetCase{"gb2312", "\xE4\xB8\xAD\xE6\x96\x87 \xE2\x82\xAC",
                                                       "\xD6\xD0\xCE\xC4 &#8364;"},
                                           CharsetCase{"big5", "\xE4\xB8\xAD", "\xA4\xA4"},
                                           CharsetCase{"euc-kr", "\xED\x95\x9C", "\xC7\xD1"},
                                           CharsetCase{"windows-874", "\xE0\xB8\x81", "\xA1"},
                                           // A stateful charset returns to ASCII before a reference and at the end.
                                           CharsetCase{"iso-2022-jp", "\xE6\x97\xA5\xC3\xA9\xE6\x97\xA5",
                                                       "\x1B$BF|\x1B(B&#233;\x1B$BF|\x1B(B"},
                                           // Bytes that are not UTF-8 count as U+FFFD.
                                           CharsetCase{"iso-8859-1",
                                                       "a\xFF"
                                                       "b",
                                                       "a&#65533;b"},
                                           CharsetCase{"no-such-charset", "\xC3\xA9t\xC3\xA9", "&#233;t&#233;"}));

TEST(PageCharset, DecodesFeedCharsets)
{
    std::string utf8;
    // Decoding writes UTF-8 into the out parameter and reports success. An unknown charset name
    // gives false.
    ASSERT_TRUE(pagecharset::DecodeToUtf8("\xD6\xD0", "gb2312", utf8));
    EXPECT_EQ(utf8, "\xE4\xB8\xAD");
    EXPECT_FALSE(pagecharset::DecodeToUtf8("x", "no-such-charset", utf8));
}
