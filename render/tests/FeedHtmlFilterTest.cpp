// Feed descriptions are parsed as a browser parses them and written again with kept elements and
// attributes only: nothing of a description can run script, style the page or reach past its item.
#include "FeedHtmlFilter.h"
#include "FeedHtmlOracle.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <vector>

namespace {

const char* kFeed = "https://news.example.com/feed/rss.xml";

struct FilterCase {
    const char* name;
    const char* html;
    const char* filtered;
};

class FeedHtml : public ::testing::TestWithParam<FilterCase> {};

} // namespace

TEST_P(FeedHtml, Filters)
{
    const std::string filtered = feedhtml::Filter(GetParam().html, kFeed);
    EXPECT_EQ(filtered, GetParam().filtered);
    EXPECT_EQ(feedhtmloracle::Check(filtered), "");
    // What the filter wrote, read again, is what it is.
    EXPECT_EQ(feedhtml::Filter(filtered, kFeed), filtered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedHtml,
    ::testing::Values(
        FilterCase{"MarkupStays", "<p>Rain <b>today</b> &amp; <i>tomorrow</i><br/></p>",
                   "<p>Rain <b>today</b> &amp; <i>tomorrow</i><br></p>"},
        FilterCase{"ScriptGoesWithItsContent", "a<script>alert(1)</script>b<SCRIPT src=x.js></SCRIPT >c", "abc"},
        FilterCase{"EventHandlersGo",
                   "<img src=\"https://img.example.com/a.png\" onerror=\"alert(1)\" ONLOAD=x alt='A \"q\"'>",
                   "<img src=\"https://img.example.com/a.png\" alt=\"A &quot;q&quot;\">"},
        FilterCase{"ScriptAddressesGo",
                   "<a href=\"javascript:alert(1)\">x</a><a href=\" JaVa&#x09;script&colon;alert(1)\">y</a>"
                   "<a href=\"&#106;avascript:alert(1)\">z</a>",
                   "<a>x</a><a>y</a><a>z</a>"},
        FilterCase{"RelativeAddressesResolveAgainstTheFeed", "<a href=\"/story/1?a=1&amp;b=2\">s</a><img src=pic.png>",
                   "<a href=\"https://news.example.com/story/1?a=1&amp;b=2\">s</a>"
                   "<img src=\"https://news.example.com/feed/pic.png\">"},
        FilterCase{"LocalFilesOnlyFromLocalFeeds",
                   "<img src=\"file:///etc/passwd\"><iframe src=\"/etc/passwd\"></iframe>", "<img>"},
        FilterCase{"DataPicturesOnly",
                   "<img src=\"data:image/png;base64,AAAA\"><a href=\"data:text/html,<script>\">d</a>"
                   "<img src=\"data:image/svg+xml,<svg onload=alert(1)>\">",
                   "<img src=\"data:image/png;base64,AAAA\"><a>d</a><img>"},
        FilterCase{
            "DocumentChangingElementsGo",
            "<meta http-equiv=refresh content=\"0;url=x\"><base href=\"http://evil/\"><link rel=stylesheet href=x>"
            "<object data=x>fallback</object>ok",
            "ok"},
        FilterCase{"StylesGo",
                   "<style>body{display:none}</style><p style=\"background:url(file:///etc/passwd)\" id=x>p</p>",
                   "<p>p</p>"},
        // The road the old filter left open: inside a select the parser reads a style's content as tags
        // (an input ends the select); the picture that comes out has lost its handler.
        FilterCase{"SelectIsReadAsABrowserReadsIt", "<select><style><input><img src=x onerror=alert(1)></style>after",
                   "<img src=\"https://news.example.com/feed/x\">after"},
        FilterCase{"TemplateGoesWithItsContent", "<template><img src=x onerror=alert(1)></template>ok", "ok"},
        // The end tag inside the attribute value is a value, not a tag: all of it stays inside the noscript.
        FilterCase{"NoscriptGoesWithItsContent",
                   "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>ok", ""},
        FilterCase{"SvgGoesWithItsContent", "<svg><style><img src=x onerror=alert(1)></style></svg>", ""},
        FilterCase{"SvgScriptGoes", "<svg><script>alert(1)</script><a xlink:href=\"javascript:alert(1)\">s</a></svg>t",
                   "t"},
        FilterCase{"MathGoesWithItsContent", "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", ""},
        FilterCase{"CommentsGo", "a<!-- <script>alert(1)</script> -->b<!-->c<!--->d<!--x--!>e", "abcde"},
        // Outside foreign content a CDATA section is a bogus comment up to the first ">".
        FilterCase{"CdataIsACommentInHtml", "<![CDATA[<img src=x onerror=alert(1)>]]>", "]]&gt;"},
        FilterCase{"EntitiesStayText", "&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; &#60;b&#62; &nbsp;",
                   "&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; &lt;b&gt; \xC2\xA0"},
        FilterCase{"UnclosedTagsAreClosed", "<b>bold <i>both", "<b>bold <i>both</i></b>"},
        FilterCase{"UnclosedTableIsClosed", "<table><tr><td>cell",
                   "<table><tbody><tr><td>cell</td></tr></tbody></table>"},
        FilterCase{"UnfinishedTagIsDropped", "text <img src=x onerror=alert(1)", "text "},
        FilterCase{"StrayAnglesAreText", "1 < 2 and 3 > 2 <3", "1 &lt; 2 and 3 &gt; 2 &lt;3"},
        FilterCase{"RawTextElementsGoWithTheirContent",
                   "<xmp><img src=x onerror=alert(1)></xmp><textarea><b>t</b></textarea>"
                   "<title>unclosed",
                   ""},
        FilterCase{"FramesGo",
                   "<iframe srcdoc=\"<script>alert(1)</script>\" src=\"https://v.example.com/e\">no frames</iframe>",
                   ""},
        FilterCase{"FormsKeepOnlyTheirText",
                   "<form action=https://evil.example/><input name=a><button>b</button>text</form>", "text"},
        FilterCase{"UnknownElementsKeepTheirContent", "<custom-el onclick=x>kept <blink>text</blink></custom-el>",
                   "kept text"},
        FilterCase{"QuotesInsideValues", "<a title='say \"hi\" > there' href=https://a.example/>t</a>",
                   "<a title=\"say &quot;hi&quot; &gt; there\" href=\"https://a.example/\">t</a>"},
        FilterCase{"PlainTextElementGoes", "<plaintext><b>x</b>", ""},
        // Found by fuzzing: the filter's output must read back as itself.
        // A control character by reference goes; one in the text is the parser's replacement character.
        FilterCase{"ControlCharactersGo",
                   "a&#x0e;b\x01"
                   "c\td&#x90;e<b title=\"&#x90;t&#xFDD0;\">f</b>",
                   "ab\xEF\xBF\xBD"
                   "c\tde<b title=\"t\">f</b>"},
        FilterCase{"WebAddressesNeedAHost", "<a href=\"https:?/e>example/\">x</a><img src=\"http:pic.png\">",
                   "<a>x</a><img>"}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FeedHtmlLocal, AFeedReadFromAFileKeepsItsLocalPictures)
{
    EXPECT_EQ(feedhtml::Filter("<img src=\"pics/a.png\"><a href=\"b.html\">b</a>", "/srv/feeds/local.xml"),
              "<img src=\"file:///srv/feeds/pics/a.png\"><a>b</a>");
}

TEST(FeedHtmlLimits, DeepAndLongDescriptionsStayLinearAndSafe)
{
    // Nested far deeper than any page: parsed and written again without recursion.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div><b>";
    deep += "x";
    const std::string filtered = feedhtml::Filter(deep, kFeed);
    EXPECT_EQ(feedhtmloracle::Check(filtered), "");
    EXPECT_NE(filtered.find('x'), std::string::npos);
    EXPECT_EQ(filtered.substr(filtered.size() - 6), "</div>");

    // More tags than any description needs: shown as characters, nothing parsed.
    std::string many;
    for (size_t i = 0; i <= feedhtml::kMaxTags; ++i)
        many += "<i>";
    const std::string escaped = feedhtml::Filter(many + "<script>", kFeed);
    EXPECT_EQ(escaped.find('<'), std::string::npos);
    EXPECT_EQ(escaped.substr(0, 9), "&lt;i&gt;");
}

TEST(FeedHtmlLinks, OnlyWebAddressesAreLinks)
{
    EXPECT_TRUE(feedhtml::IsWebLink("http://example.com/a"));
    EXPECT_TRUE(feedhtml::IsWebLink(" HTTPS://example.com/a "));
    EXPECT_FALSE(feedhtml::IsWebLink("javascript:alert(1)"));
    EXPECT_FALSE(feedhtml::IsWebLink("file:///etc/passwd"));
    EXPECT_FALSE(feedhtml::IsWebLink("/relative/path"));
    EXPECT_FALSE(feedhtml::IsWebLink(""));
}

TEST(FeedHtmlOracle, CatchesWhatMustNotPass)
{
    for (const char* bad : {"<script>", "<img onerror=\"x\">", "<a href=\"javascript:x\">", "<p style=\"x\">",
                            "<img src=\"data:image/svg+xml,x\">", "<b", "<b title=x>", "a < b"})
        EXPECT_NE(feedhtmloracle::Check(bad), "") << bad;
    EXPECT_EQ(feedhtmloracle::Check("<p title=\"a &gt; b\">x</p><img src=\"https://e.example/p.png\">"), "");
}

namespace {

std::string Repeat(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Different formatting elements, each of which the parser re-opens in every paragraph that follows.
std::string Formatting(int count)
{
    const char* names[] = {"b", "i", "u", "s", "em", "strong", "small", "big", "tt", "font", "code", "strike"};
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string("<") + names[i % 12] + " class=c" + std::to_string(i) + ">";
    return out;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Descriptions written to cost the parser (or the page's engine) far more than their size: each is shown
// up to where it passes a bound, or as text, with the reason; what came before stays; the markup written
// reads back to no more nodes than were counted, so the page's own parse stays as small.
TEST(FeedHtmlLimits, HostileDescriptionsAreShownUpToTheirBounds)
{
    struct Case {
        const char* name;
        std::string html;
        const char* why; // in the reason given
    };
    const std::vector<Case> cases = {
        {"999 formatting elements re-opened in 4000 paragraphs",
         "before<p>" + Formatting(999) + Repeat("</p><p>x", 4000), "more than 20000 nodes"},
        {"999 formatting elements re-opened in 9400 paragraphs",
         "before<p>" + Formatting(999) + Repeat("</p><p>x", 9400), "more than 20000 nodes"},
        {"one tag of 100000 attributes", "before<b " + Repeat("a=1 ", 100000) + ">after",
         "a tag of more than 1000 attributes"},
        {"attributes without blanks", "before<b " + Repeat("a=\"1\"", 5000) + ">after",
         "a tag of more than 1000 attributes"},
        {"attributes behind slashes", "before<b " + Repeat("a/", 5000) + ">after", "a tag of more than 1000 attributes"},
        {"more tags than any description", "before" + Repeat("<i>", 20001), "more than 20000 tags; shown as text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = PeakKilobytes();
        markup::HtmlOptions options;
        options.limits = feedhtml::ItemLimits();
        const feedhtml::Filtered filtered = feedhtml::FilterWithin(c.html, kFeed, options);
        EXPECT_LT(PeakKilobytes() - before, 300 * 1024) << "kB more at the peak";
        EXPECT_FALSE(filtered.abandoned);
        EXPECT_NE(filtered.cut.find(c.why), std::string::npos) << filtered.cut;
        EXPECT_EQ(filtered.html.rfind("before", 0), 0u) << filtered.html.substr(0, 200);
        EXPECT_LE(filtered.nodes, feedhtml::kMaxTags);
        EXPECT_EQ(feedhtmloracle::Check(filtered.html), "");
        // Read again as the page's engine reads it: no more than what was counted.
        markup::HtmlOptions again;
        again.fragment = true;
        again.limits.maxNodes = 10 * feedhtml::kMaxTags;
        again.limits.maxDepth = again.limits.maxNodes;
        again.limits.maxBytes = filtered.html.size();
        const auto reread = markup::ParseHtml(filtered.html, again);
        EXPECT_FALSE(reread->WasCut()) << reread->Why();
        EXPECT_LE(markup::CountNodes(reread->Root()), filtered.nodes + 64 + filtered.nodes / 8 + 1);
    }
}

// Markup whose written form a browser would grow when it reads it (elements it re-opens once their
// container is unwrapped) is shown as its text.
TEST(FeedHtmlLimits, MarkupThatWouldGrowWhenReadAgainIsShownAsText)
{
    const std::string html = "<p><marquee>" + Formatting(300) + Repeat("<p>x", 200);
    markup::HtmlOptions options;
    options.limits = feedhtml::ItemLimits();
    const feedhtml::Filtered filtered = feedhtml::FilterWithin(html, kFeed, options);
    EXPECT_NE(filtered.cut.find("grows when read again"), std::string::npos) << filtered.cut;
    EXPECT_EQ(filtered.html, Repeat("x", 200));
}

TEST(FeedHtmlLimits, AnOrdinaryDescriptionIsWhole)
{
    const std::string html = "<p>Rain <b>today</b></p>" + Repeat("<li><a href=\"/n\">news</a> of the day", 200);
    markup::HtmlOptions options;
    options.limits = feedhtml::ItemLimits();
    const feedhtml::Filtered filtered = feedhtml::FilterWithin(html, kFeed, options);
    EXPECT_EQ(filtered.cut, "");
    EXPECT_EQ(filtered.html, feedhtml::Filter(html, kFeed));
    EXPECT_NE(filtered.html.find("<p>Rain <b>today</b></p>"), std::string::npos);
    EXPECT_EQ(filtered.nodes, 4u + 200 * 4);
}

TEST(FeedHtmlLimits, AFilteringGivenUpWritesNothing)
{
    std::atomic<bool> abandon{true};
    markup::HtmlOptions options;
    options.limits = feedhtml::ItemLimits();
    options.abandon = &abandon;
    const feedhtml::Filtered filtered = feedhtml::FilterWithin(Repeat("<p>paragraph</p>", 3000), kFeed, options);
    EXPECT_TRUE(filtered.abandoned);
    EXPECT_EQ(filtered.html, "");
}
