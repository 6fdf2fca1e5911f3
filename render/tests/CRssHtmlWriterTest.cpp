// The feed page and the running text built from feed documents.
#include "CPlayerRssPages.h"
#include "CRssHtmlWriter.h"
#include "GoldenPage.h"
#include "RssFeed.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <atomic>

namespace {

// Wraps the given item markup in an RSS 2.0 document with one channel; an empty string gives a
// feed with no items.
QByteArray Feed(const std::string& items)
{
    return QByteArray::fromStdString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                                     "<title>Channel</title><link>https://news.example.com/</link>" +
                                     items + "</channel></rss>\n");
}

// The parts are pasted in raw, so callers can pass entities or CDATA sections and have them reach
// the parser as written.
std::string Item(const std::string& title, const std::string& link, const std::string& description)
{
    return "<item><title>" + title + "</title><link>" + link + "</link><description>" + description +
           "</description></item>";
}

// The first item has an entity in its title and a script inside its CDATA description. The second
// has a CDATA title with a quote and a less-than sign, a non-web link and an escaped image
// carrying an event handler. The third has only a description.
const QByteArray kThreeItems = Feed(Item("Rain &amp; wind", "https://news.example.com/1",
                                         "<![CDATA[<p>Heavy <b>rain</b> <script>alert(1)</script></p>]]>") +
                                    Item("<![CDATA[Q&A: \"5 < 6\"]]>", "javascript:alert(2)",
                                         "&lt;img src=&quot;/i.png&quot; onerror=&quot;x()&quot;&gt;") +
                                    "<item><description>Only a description \xE2\x82\xAC</description></item>");

} // namespace

TEST(RssPage, GoldenPage)
{
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    // The style block takes a font name, a size and two colour values.
    writer.SetStyleBlock(CPlayerRssPages::RssStyleBlock("Verdana", 14, 0x0000FF, 0x00FF00));
    writer.SetBodyHeader("<div class=\"ChannelHeader\">News</div>");
    ASSERT_TRUE(writer.BuildHtml(kThreeItems));
    QTemporaryDir dir;
    const std::string path = dir.filePath("tempr.htm").toStdString();
    ASSERT_TRUE(writer.WriteFile(path));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(CompareWithGolden("rss_page.htm", bytes), "");
    ASSERT_GE(bytes.size(), 4u);
    // WriteFile writes the page as UTF-16 little-endian with a byte order mark: FF FE, then '<' as
    // two bytes.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
}

TEST(RssPage, ItemsAreEscapedFilteredAndLinkedToTheWebOnly)
{
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    ASSERT_TRUE(writer.BuildHtml(kThreeItems));
    const std::string page = writer.GetText();
    EXPECT_NE(page.find("<div class=\"title\"><A href=\"https://news.example.com/1\">Rain &amp; wind</A></div>\r\n"),
              std::string::npos);
    // The non-web link becomes an empty href, and the CDATA title's quote and less-than sign are
    // escaped.
    EXPECT_NE(page.find("<A href=\"\">Q&amp;A: &quot;5 &lt; 6&quot;</A>"), std::string::npos);
    EXPECT_NE(page.find("<p>Heavy <b>rain</b> </p>"), std::string::npos);
    // The image's relative address is resolved against the address given to SetUrl, and its event
    // handler is dropped.
    EXPECT_NE(page.find("<img src=\"https://news.example.com/i.png\">"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("alert("), std::string::npos);
    EXPECT_EQ(page.find("onerror"), std::string::npos);
    // An item without title and link: an empty anchor with an empty address.
    EXPECT_NE(
        page.find(
            "<A href=\"\"></A></div>\r\n<div class=\"description\">\r\nOnly a description \xE2\x82\xAC\r\n</div>"),
        std::string::npos);
}

// A page asked for no items has the head and the closing lines only; a feed without items gives no page
// at all (it would be blank), and says so.
TEST(RssPage, NoItemsGivesHeadAndClosingLinesOnly)
{
    CRssHtmlWriter writer;
    writer.SetStyleBlock("<style></style>");
    writer.SetBodyHeader("<h1>H</h1>");
    // With a limit of 0 no item is written, but the build still succeeds with the head and closing
    // lines.
    writer.m_maxItems = 0;
    ASSERT_TRUE(writer.BuildHtml(kThreeItems));
    EXPECT_EQ(writer.GetText(), "<html><head><style></style></head><body>\r\n<h1>H</h1>\r\n</body></html>\r\n");
    writer.m_maxItems = 100;
    // A document whose feed has no items fails, and ErrorText says why.
    EXPECT_FALSE(writer.BuildHtml(Feed("")));
    EXPECT_EQ(writer.ErrorText(), rssfeed::kNoItems);
}

TEST(RssPage, TheItemLimitKeepsTheFirstItems)
{
    std::string items;
    for (int i = 1; i <= 5; ++i)
        items += Item("T" + std::to_string(i), "http://x/" + std::to_string(i), "D" + std::to_string(i));
    CRssHtmlWriter writer;
    writer.m_maxItems = 3;
    // Mode 1 writes titles only, each between the two affixes, and the limit keeps items 1 to 3 in
    // document order.
    writer.m_showMode = 1;
    writer.SetTitleAffixes("[", "] ");
    ASSERT_TRUE(writer.BuildText(Feed(items)));
    EXPECT_EQ(writer.GetText(), "[T1] [T2] [T3] ");
}

struct TextModeCase {
    int mode;
    const char* text;
};

class RssTextModes : public ::testing::TestWithParam<TextModeCase> {};

// Mode 0 joins title and description, 1 titles only and 2 descriptions only; 7, outside these,
// acts as 0. A CDATA description is kept as raw markup in the text.
TEST_P(RssTextModes, JoinsItemsAsTheModeSays)
{
    CRssHtmlWriter writer;
    writer.m_showMode = GetParam().mode;
    writer.SetTitleAffixes("[", "] ");
    ASSERT_TRUE(writer.BuildText(Feed(Item("A", "", "first") + Item("B", "", "<![CDATA[<b>second</b>]]>"))));
    EXPECT_EQ(writer.GetText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Modes, RssTextModes,
                         ::testing::Values(TextModeCase{0, "[A] first[B] <b>second</b>"}, TextModeCase{1, "[A] [B] "},
                                           TextModeCase{2, "first<b>second</b>"},
                                           TextModeCase{7, "[A] first[B] <b>second</b>"}));

TEST(RssFeedDocument, FeedsInOtherCharsetsAndRdfFeeds)
{
    std::vector<RssItem> items;
    // The encoding named in the XML declaration is honoured, and titles come back as UTF-8.
    ASSERT_TRUE(rssfeed::ParseItems(QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?><rss><channel><item>"
                                               "<title>\xD6\xD0\xCE\xC4</title></item></channel></rss>"),
                                    100, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "\xE4\xB8\xAD\xE6\x96\x87");

    const QByteArray rdf =
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\">"
        "<channel><title>C</title></channel><item><title> Spaced  </title><link>http://a/</link></item>"
        "<item><title>Two</title></item></rdf:RDF>";
    // An RDF feed has its items beside the channel rather than inside it. ParseItems replaces the
    // vector's contents, so two items are left, not three. Titles are trimmed.
    ASSERT_TRUE(rssfeed::ParseItems(rdf, 100, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "Spaced");
    EXPECT_EQ(items[0].link, "http://a/");
}

TEST(RssFeedDocument, WhatIsNotAFeedDocumentFails)
{
    CRssHtmlWriter writer;
    // An HTML page is not a feed document, and an empty input fails as well.
    EXPECT_FALSE(writer.BuildHtml("<html><body>not xml<br></body></html>"));
    EXPECT_EQ(writer.ErrorText(), "Could not parse RSS feed. Rss Format Problem.");
    EXPECT_FALSE(writer.BuildText(""));
    // A later success keeps the error text of the failure before it.
    EXPECT_TRUE(writer.BuildText(Feed(Item("A", "", ""))));
    EXPECT_EQ(writer.ErrorText(), "Could not parse RSS feed. Rss Format Problem.");
}

TEST(RssFeedDocument, ExternalEntitiesAreNeverFetched)
{
    CRssHtmlWriter writer;
    // The entity points at a local file; the built text must not hold that file's lines.
    writer.BuildText(
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rss><item><title>&x;</title></item></rss>");
    EXPECT_EQ(writer.GetText().find("root:"), std::string::npos);
}

TEST(RssPage, AFileThatCannotBeWrittenIsReported)
{
    CRssHtmlWriter writer;
    ASSERT_TRUE(writer.BuildHtml(kThreeItems));
    // A folder that does not exist gives false and the error text below.
    EXPECT_FALSE(writer.WriteFile("/nonexistent-folder/tempr.htm"));
    EXPECT_EQ(writer.ErrorText(), "Could not open output html file");
}

TEST(PlayerRssPages, StyleBlockWithValidColours)
{
    // Semicolons, braces and colons are removed from the font name, so it cannot end the rule. The
    // value 0x0000FF is written as #FF0000: the low byte is red.
    const std::string style = CPlayerRssPages::RssStyleBlock("Arial; } body {display:none", 12, 0x0000FF, 0x808080);
    EXPECT_NE(style.find("body {font-family:Arial  body displaynone;font-size:12;color:#FF0000;}a:link{color:#993300;}"
                         "A:link{color:#808080;text-decoration: none;}"),
              std::string::npos);
    EXPECT_EQ(style.rfind("<style type=\"text/css\">", 0), 0u);
    // The page path is the folder, a slash, the number and ".htm".
    EXPECT_EQ(CPlayerRssPages::RssPagePath("/tmp/sorvik", 4), "/tmp/sorvik/4.htm");
}

// Feeds made to exhaust the parser: deep nesting is refused, long nested texts are read in one pass.
TEST(RssFeedLimits, DeepNestingIsRefusedAndNestedTextsAreReadOnce)
{
    std::vector<RssItem> items;
    std::string deep;
    for (int i = 0; i < 3000; ++i)
        deep += "<x>";
    deep += "text";
    for (int i = 0; i < 3000; ++i)
        deep += "</x>";
    // 3000 nested elements pass the parser's depth limit, so the whole document is refused.
    EXPECT_FALSE(rssfeed::ParseItems(Feed(Item("t", "l", deep)), 10, items));

    // Just inside the limit, with much text at every level: each text once in the description.
    std::string nested, expected;
    // Eight levels below the limit leave room for the feed's own enclosing elements. Each level's
    // chunk must appear exactly once, so outer levels do not repeat the text of inner ones.
    const int levels = rssfeed::kMaxDepth - 8;
    const std::string chunk(1000, 'a');
    for (int i = 0; i < levels; ++i)
        nested += "<x>" + chunk;
    for (int i = 0; i < levels; ++i)
        nested += "</x>";
    for (int i = 0; i < levels; ++i)
        expected += chunk;
    ASSERT_TRUE(rssfeed::ParseItems(Feed(Item("t", "l", nested)), 10, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].description, expected);

    // An item inside an item's description is an item of its own; the outer text holds the inner one.
    ASSERT_TRUE(rssfeed::ParseItems(Feed("<item><title>outer</title><description>a" + Item("inner", "il", "b") +
                                         "</description><title>second title</title></item>"),
                                    10, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "outer");
    EXPECT_EQ(items[0].description, "ainnerilb");
    EXPECT_EQ(items[1].title, "inner");
    EXPECT_EQ(items[1].description, "b");
}

namespace {

// Builds n copies of text, reserving the whole size first.
std::string Times(const std::string& text, size_t n)
{
    std::string out;
    out.reserve(text.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += text;
    return out;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search restarts one byte after each hit, so overlapping occurrences are counted too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// A page is bounded as a whole: items whose descriptions make many nodes fill it up to its bound, the
// items after it are left out, and each cut is named once (a title from the feed as printable text).
TEST(RssPage, APageIsBoundedAsAWholeAndNamesEachCut)
{
    // Each span gives two nodes, the element and its text: 9000 spans make 18000 nodes per item.
    const std::string heavy = "<![CDATA[" + Times("<span>s</span>", 9000) + "]]>"; // 18000 nodes each
    std::string items = Item("plain", "https://news.example.com/p", "<![CDATA[<p>ordinary</p>]]>");
    for (int i = 0; i < 5; ++i)
        items += Item("heavy&#10;FORGED LINE " + std::to_string(i), "https://news.example.com/h", heavy);
    items += Item("last", "https://news.example.com/l", "last words");
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    ASSERT_TRUE(writer.BuildHtml(Feed(items)));
    const std::string page = writer.GetText();
    EXPECT_NE(page.find("<p>ordinary</p>"), std::string::npos);
    // Each span is two nodes, so at most half of kPageNodes spans, plus one, can be on the page.
    EXPECT_LE(Count(page, "<span>"), CRssHtmlWriter::kPageNodes / 2 + 1);
    EXPECT_EQ(page.find("last words"), std::string::npos);
    ASSERT_FALSE(writer.Cuts().empty());
    for (const std::string& cut : writer.Cuts()) {
        EXPECT_EQ(cut.find('\n'), std::string::npos) << cut;
        // Every cut message starts with "feed", the address given to SetUrl and a colon.
        EXPECT_EQ(cut.rfind("feed https://news.example.com/rss.xml: ", 0), 0u) << cut;
    }
    EXPECT_NE(writer.Cuts().back().find("on left out"), std::string::npos) << writer.Cuts().back();
    EXPECT_NE(writer.Cuts().back().find("heavy\\nFORGED LINE"), std::string::npos) << writer.Cuts().back();
}

TEST(RssPage, AnOrdinaryPageHasNoCut)
{
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    ASSERT_TRUE(writer.BuildHtml(kThreeItems));
    EXPECT_TRUE(writer.Cuts().empty());
}

TEST(RssPage, AMakingGivenUpGivesNoPage)
{
    std::atomic<bool> abandon{true};
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    // The writer only holds the pointer, so the flag must outlive the build. Set beforehand, it
    // makes the build fail with kGivenUp instead of a page.
    writer.SetAbandon(&abandon);
    EXPECT_FALSE(writer.BuildHtml(Feed(Item("t", "", "<![CDATA[" + Times("<p>p</p>", 3000) + "]]>"))));
    EXPECT_EQ(writer.ErrorText(), CRssHtmlWriter::kGivenUp);
}

namespace {

// Counts code points, not bytes, by converting to UCS-4.
size_t Characters(const std::string& utf8) { return static_cast<size_t>(QString::fromStdString(utf8).toUcs4().size()); }

// Text survives a UTF-8 round trip unchanged only if no character was split.
bool WholeUtf8(const std::string& text) { return QString::fromStdString(text).toStdString() == text; }

} // namespace

// The running text is bounded in characters: each title and description, and the whole text; the cuts
// fall between characters, the affixes of a cut title stay, and one line of the log names the cut.
struct TextBoundCase {
    const char* name;
    int mode;
    int items;
    size_t titleChars;       // of "é" (two bytes each)
    size_t descriptionChars; // of "€" (three bytes each)
    size_t expectedChars;
    const char* cutSays; // "" for no cut
};

class RssTextBounds : public ::testing::TestWithParam<TextBoundCase> {};

TEST_P(RssTextBounds, TheTextIsCutBetweenCharactersAndNamed)
{
    const TextBoundCase& c = GetParam();
    std::string items;
    for (int i = 0; i < c.items; ++i)
        items += Item(Times("\xC3\xA9", c.titleChars), "", Times("\xE2\x82\xAC", c.descriptionChars));
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    writer.SetTitleAffixes("[", "]");
    // Only the titles or the descriptions are bounded, depending on the mode.
    writer.m_showMode = c.mode;
    ASSERT_TRUE(writer.BuildText(Feed(items)));
    const std::string text = writer.GetText();
    EXPECT_TRUE(WholeUtf8(text)) << c.name;
    EXPECT_EQ(Characters(text), c.expectedChars) << c.name;
    EXPECT_LE(Characters(text), CRssHtmlWriter::kTextChars) << c.name;
    if (std::string(c.cutSays).empty()) {
        // The stream after the check is evaluated only when the check fails, that is, when Cuts()
        // is not empty.
        EXPECT_TRUE(writer.Cuts().empty()) << c.name << ": " << writer.Cuts().front();
        return;
    }
    ASSERT_EQ(writer.Cuts().size(), 1u) << c.name;
    EXPECT_NE(writer.Cuts()[0].find(c.cutSays), std::string::npos) << c.name << ": " << writer.Cuts()[0];
    EXPECT_EQ(writer.Cuts()[0].rfind("feed https://news.example.com/rss.xml: running text cut: ", 0), 0u)
        << writer.Cuts()[0];
    if (c.mode == 1) {
        // A title cut at the bound keeps its closing affix, so the text still ends with "]".
        EXPECT_EQ(text.substr(text.size() - 1), "]") << "the suffix of a cut title stays";
    }
}

// From the messages in the table below, kTextItemChars is 8192 and kTextChars 65536.
constexpr size_t kItemBound = CRssHtmlWriter::kTextItemChars;
constexpr size_t kTextBound = CRssHtmlWriter::kTextChars;

// "ordinary": 3 items × (2 affix characters + 20 + 200) = 666 characters. "many items": in mode 2,
// 8 descriptions of 8000 give 64000, so item 9 is cut after 1536 characters to reach 65536 and
// items 10 to 20 are left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RssTextBounds,
    ::testing::Values(
        TextBoundCase{"ordinary", 0, 3, 20, 200, 3 * (2 + 20 + 200), ""},
        TextBoundCase{"a title at the bound", 1, 1, kItemBound, 0, 2 + kItemBound, ""},
        TextBoundCase{"a title past the bound", 1, 1, kItemBound + 1, 0, 2 + kItemBound,
                      "1 titles or descriptions cut to 8192 characters each"},
        TextBoundCase{"a huge description", 2, 1, 0, 3 * kItemBound, kItemBound,
                      "1 titles or descriptions cut to 8192 characters each"},
        TextBoundCase{"both of two items", 0, 2, kItemBound + 5, kItemBound + 5, 2 * (2 + 2 * kItemBound),
                      "4 titles or descriptions cut"},
        TextBoundCase{"many items past the whole text's bound", 2, 20, 0, 8000, kTextBound,
                      "the text holds 65536 characters at most: cut in item 9, the items after it left out"},
        TextBoundCase{"long items and the whole text", 0, 30, kItemBound * 2, kItemBound * 2, kTextBound,
                      "titles or descriptions cut to 8192 characters each; the text holds 65536 characters"}),
    [](const ::testing::TestParamInfo<TextBoundCase>& info) {
        // Characters that are not letters or digits become underscores, since gtest names allow
        // only those.
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A title is escaped, then cut to what the page has room for: never inside a character or inside a
// character reference.
struct EscapedCase {
    std::string text;
    size_t maxBytes;
    std::string expected;
    bool cut;
};

class RssEscapedTitle : public ::testing::TestWithParam<EscapedCase> {};

TEST_P(RssEscapedTitle, IsCutAfterEscapingAndNeverInsideAReference)
{
    const EscapedCase& c = GetParam();
    // cut starts as the opposite of the expected value, so the check catches an EscapedWithin that
    // never writes it.
    bool cut = !c.cut;
    const std::string escaped = CRssHtmlWriter::EscapedWithin(c.text, c.maxBytes, &cut);
    EXPECT_EQ(escaped, c.expected) << c.text << " within " << c.maxBytes;
    EXPECT_EQ(cut, c.cut) << c.text << " within " << c.maxBytes;
    EXPECT_LE(escaped.size(), c.maxBytes);
}

// "a&b" within 6 keeps "a&amp;", but within 5 only "a", since a reference is never cut. Three
// quotes would need 18 bytes, so within 13 only two fit. In "x'" the apostrophe's reference needs
// more than 4 bytes, so it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, RssEscapedTitle,
    ::testing::Values(EscapedCase{"plain", 5, "plain", false}, EscapedCase{"plain", 4, "plai", true},
                      EscapedCase{"a&b", 9, "a&amp;b", false}, EscapedCase{"a&b", 6, "a&amp;", true},
                      EscapedCase{"a&b", 5, "a", true}, EscapedCase{"a&b", 3, "a", true},
                      EscapedCase{"\"\"\"", 13, "&quot;&quot;", true},
                      EscapedCase{"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC", true},
                      EscapedCase{"<\xC3\xA9>", 7, "&lt;\xC3\xA9", true}, EscapedCase{"x'", 5, "x", true},
                      EscapedCase{"", 0, "", false}, EscapedCase{"ab", 0, "", true}));

// However an item's title, link or description is written, the page stays within its bytes, its items
// whole markup (no reference cut in two), and what was cut is named.
struct PageBytesCase {
    const char* name;
    std::string items;
    const char* cutSays;
};

class RssPageBytes : public ::testing::TestWithParam<PageBytesCase> {};

// Whatever the item holds, the page stays under kPageBytes and still ends with its closing lines.
TEST_P(RssPageBytes, ThePageHoldsItsBytesAtMost)
{
    const PageBytesCase& c = GetParam();
    CRssHtmlWriter writer;
    writer.SetUrl("https://news.example.com/rss.xml");
    ASSERT_TRUE(writer.BuildHtml(Feed(c.items + Item("after", "https://news.example.com/a", "after words"))));
    const std::string page = writer.GetText();
    EXPECT_LE(page.size(), CRssHtmlWriter::kPageBytes) << c.name;
    EXPECT_TRUE(WholeUtf8(page)) << c.name;
    EXPECT_EQ(page.substr(page.size() - 16), "</body></html>\r\n") << c.name;
    const size_t titleEnd = page.find("</A></div>");
    ASSERT_NE(titleEnd, std::string::npos) << c.name;
    // The last reference of the title, where a cut would fall, is whole.
    const size_t amp = page.rfind('&', titleEnd);
    if (amp != std::string::npos && amp > page.find("<A href")) {
        EXPECT_LT(page.find(';', amp), titleEnd) << c.name << ": " << page.substr(amp, titleEnd - amp);
    }
    // The item after the oversized one is always left out, and the cuts name it with the page's
    // byte bound.
    EXPECT_EQ(page.find("after words"), std::string::npos) << c.name;
    std::string cuts;
    for (const std::string& cut : writer.Cuts())
        cuts += cut + "\n";
    EXPECT_NE(cuts.find(c.cutSays), std::string::npos) << c.name << ":\n" << cuts;
    EXPECT_NE(cuts.find("\"after\" on left out: the page holds 2097152 bytes at most"), std::string::npos)
        << c.name << ":\n"
        << cuts;
}

// The ampersand case decodes to "x&", which escapes back to six bytes: 6 MB from a million copies.
// The link of 2.2 million characters alone passes the 2097152-byte bound. Each "&lt;" of the
// description decodes to one character, so the input alone is 3.6 MB.
INSTANTIATE_TEST_SUITE_P(
    Cases, RssPageBytes,
    ::testing::Values(
        // Each quotation mark becomes six bytes: 2.5 MB of them would pass the bound many times over.
        PageBytesCase{"quotes", Item(Times("\"", 2500000), "https://news.example.com/q", "short"),
                      "its title shown in part"},
        PageBytesCase{"ampersands", Item(Times("x&amp;", 1000000), "https://news.example.com/q", "short"),
                      "its title shown in part"},
        PageBytesCase{"a link", Item("t", "https://news.example.com/" + Times("a", 2200000), "short"),
                      "its link left out"},
        PageBytesCase{"a description", Item("t", "https://news.example.com/d", Times("&lt;", 900000)),
                      "shown in part: left out: the page holds"}),
    [](const ::testing::TestParamInfo<PageBytesCase>& info) {
        // The same name cleaning as for the text bounds.
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(RssFeedDocument, AReadingGivenUpStopsAndGivesNoText)
{
    std::string items;
    for (int i = 0; i < 2000; ++i)
        items += Item("t" + std::to_string(i), "", "d");
    std::atomic<bool> abandon{true};
    std::vector<RssItem> read;
    // A parse that is given up returns false and leaves no items, not a part of them.
    EXPECT_FALSE(rssfeed::ParseItems(Feed(items), 100, read, &abandon));
    EXPECT_TRUE(read.empty());
    CRssHtmlWriter writer;
    writer.SetAbandon(&abandon);
    EXPECT_FALSE(writer.BuildText(Feed(items)));
    EXPECT_EQ(writer.ErrorText(), CRssHtmlWriter::kGivenUp);
    // The flag is read anew at each build, so clearing it lets the next build succeed.
    abandon = false;
    EXPECT_TRUE(writer.BuildText(Feed(items)));
}
