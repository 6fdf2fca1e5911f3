// Feed descriptions keep their markup without scripts, event handlers or addresses that are not web
// addresses.
#include "FeedHtmlFilter.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(feedhtml::Filter(GetParam().html, kFeed), GetParam().filtered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedHtml,
    ::testing::Values(
        FilterCase{"MarkupStays", "<p>Rain <b>today</b> &amp; <i>tomorrow</i><br/></p>",
                   "<p>Rain <b>today</b> &amp; <i>tomorrow</i><br></p>"},
        FilterCase{"ScriptGoesWithItsContent", "a<script>alert(1)</script>b<SCRIPT src=x.js></SCRIPT >c", "abc"},
        FilterCase{"EventHandlersGo", "<img src=\"https://img.example.com/a.png\" onerror=\"alert(1)\" ONLOAD=x alt='A \"q\"'>",
                   "<img src=\"https://img.example.com/a.png\" alt=\"A &quot;q&quot;\">"},
        FilterCase{"ScriptAddressesGo", "<a href=\"javascript:alert(1)\">x</a><a href=\" JaVa&#x09;script&colon;alert(1)\">y</a>",
                   "<a>x</a><a>y</a>"},
        FilterCase{"RelativeAddressesResolveAgainstTheFeed", "<a href=\"/story/1?a=1&amp;b=2\">s</a><img src=pic.png>",
                   "<a href=\"https://news.example.com/story/1?a=1&amp;b=2\">s</a>"
                   "<img src=\"https://news.example.com/feed/pic.png\">"},
        FilterCase{"LocalFilesOnlyFromLocalFeeds", "<img src=\"file:///etc/passwd\"><iframe src=\"/etc/passwd\"></iframe>",
                   "<img><iframe src=\"https://news.example.com/etc/passwd\"></iframe>"},
        FilterCase{"DataPicturesOnly", "<img src=\"data:image/png;base64,AAAA\"><a href=\"data:text/html,<script>\">d</a>",
                   "<img src=\"data:image/png;base64,AAAA\"><a>d</a>"},
        FilterCase{"DocumentChangingElementsGo", "<meta http-equiv=refresh content=\"0;url=x\"><base href=\"http://evil/\"><object data=x>fallback</object>",
                   "fallback"},
        FilterCase{"CommentsGo", "a<!-- <script>alert(1)</script> -->b<!-->c<!--->d", "abcd"},
        FilterCase{"StrayAnglesAreText", "1 < 2 and 3 > 2 <3", "1 &lt; 2 and 3 > 2 &lt;3"},
        FilterCase{"SrcdocGoes", "<iframe srcdoc=\"<script>alert(1)</script>\" src=\"https://v.example.com/e\">no frames</iframe>",
                   "<iframe src=\"https://v.example.com/e\"></iframe>"},
        // Inside raw text the browser sees no tags; outside it, the next tag is a real one.
        FilterCase{"RawTextStaysRawText", "<style>p{color:red}</style ><textarea><img onerror=x></textarea>",
                   "<style>p{color:red}</style><textarea><img onerror=x></textarea>"},
        FilterCase{"RawTextIsClosedBeforeTheEnd", "<title>unclosed", "<title>unclosed</title>"},
        // SVG wrappers go, so a style inside is an ordinary raw-text style.
        FilterCase{"SvgBreakoutStaysText", "<svg><style><img src=x onerror=alert(1)></style></svg>",
                   "<style><img src=x onerror=alert(1)></style>"},
        FilterCase{"UnfinishedTagIsDropped", "text <img src=x onerror=alert(1)", "text "},
        FilterCase{"QuotesInsideValues", "<a title='say \"hi\" > there' href=https://a.example/>t</a>",
                   "<a title=\"say &quot;hi&quot; > there\" href=\"https://a.example/\">t</a>"},
        FilterCase{"PlainTextElementGoes", "<plaintext><b>x</b>", "<b>x</b>"}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FeedHtmlLocal, AFeedReadFromAFileKeepsItsLocalPictures)
{
    EXPECT_EQ(feedhtml::Filter("<img src=\"pics/a.png\"><a href=\"b.html\">b</a>", "/srv/feeds/local.xml"),
              "<img src=\"file:///srv/feeds/pics/a.png\"><a>b</a>");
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
