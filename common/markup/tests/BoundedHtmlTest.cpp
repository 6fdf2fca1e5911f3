/*
 * Checks where ScanHtml cuts markup built to hide tags from a naive count or to mimic them, that
 * ordinary markup is read whole, that hostile markup is cut with its opening text kept, that a set
 * abandon flag leaves no tree, and that a very deep tree is built and destroyed.
 */
#include "BoundedHtml.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <string>
#include <vector>

using markup::Exceeded;
using markup::Limits;

namespace {

// Small enough that each scan case passes its limit within a dozen tags.
Limits Small()
{
    Limits l;
    l.maxNodes = 10;
    l.maxAttributes = 3;
    l.maxDepth = 5;
    return l;
}

std::string Repeat(const std::string& text, size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// The text of the tree, in document order.
std::string TextOf(const GumboNode* root)
{
    std::string text;
    std::vector<const GumboNode*> stack = {root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        // Comments are left out, so the text of a comment never appears.
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)
            text += node->v.text.text;
        // Children are pushed in reverse so they pop in document order, and only plain elements
        // are walked.
        if (node->type == GUMBO_NODE_ELEMENT)
            for (unsigned i = node->v.element.children.length; i-- > 0;)
                stack.push_back(static_cast<const GumboNode*>(node->v.element.children.data[i]));
    }
    return text;
}

} // namespace

// Markup that hides its tags and attributes from a careless count is counted all the same; markup that
// only looks like tags (in a comment, a script, an attribute value) is not.
TEST(BoundedHtml, TheScanCountsWhatTheTokenizerReads)
{
    struct Case {
        const char* name;
        std::string html;
        Exceeded why;
        size_t at;
    };
    const std::string tooMany = "<b a b c d>"; // four attributes, one over
    // Each expected position is where the offending tag starts. For example, "<i></i>" is 7 bytes,
    // so the 11th start tag, one past 10 nodes, is at 70. With "<!-->" before each tag, the step
    // is 12 bytes and the cut is 10*12+5=125. The 6th "<div>" is at 25, at depth 6 against a limit
    // of 5.
    const std::vector<Case> cases = {
        {"blanks between attributes", "x" + tooMany, Exceeded::Attributes, 1},
        {"no blanks between quoted values", R"(<a a="1"b="2"c='3'd="4">)", Exceeded::Attributes, 0},
        {"slashes between names", "<a a/b/c/d>", Exceeded::Attributes, 0},
        {"an end tag's attributes", "<b></b a b c d>", Exceeded::Attributes, 3},
        {"after an empty comment <!-->", "<!-->" + tooMany + "-->", Exceeded::Attributes, 5},
        {"after <!--->", "<!--->" + tooMany, Exceeded::Attributes, 6},
        {"after a comment ended by --!>", "<!-- x --!>" + tooMany, Exceeded::Attributes, 11},
        {"in a style of foreign content", "<svg><style>" + tooMany + "</style></svg>", Exceeded::Attributes, 12},
        {"start tags past the nodes", Repeat("<i></i>", 11), Exceeded::Nodes, 70},
        {"start tags behind empty comments", Repeat("<!--><i></i>", 11), Exceeded::Nodes, 125},
        {"nesting", Repeat("<div>", 6), Exceeded::Depth, 25},
        {"in a comment", "<!-- " + tooMany + " -->", Exceeded::Nothing, std::string::npos},
        {"in a script", "<script>'" + tooMany + "'</script>", Exceeded::Nothing, std::string::npos},
        {"in an attribute's value", R"(<a title="a b c d e f">)", Exceeded::Nothing, std::string::npos},
        {"closed elements", Repeat("<div></div>", 10), Exceeded::Nothing, std::string::npos},
        {"void elements", Repeat("<br>", 10), Exceeded::Nothing, std::string::npos},
    };
    for (const Case& c : cases) {
        const markup::ScanCut cut = markup::ScanHtml(c.html, Small());
        EXPECT_EQ(cut.why, c.why) << c.name;
        EXPECT_EQ(cut.at, c.at) << c.name;
    }
}

TEST(BoundedHtml, OrdinaryMarkupIsReadWhole)
{
    const std::string html = "<p>One <b>bold</b> <a href=\"x.html\">link</a></p><!-- note --><ul><li>a<li>b</ul>";
    const auto tree = markup::ParseHtml(html, {});
    ASSERT_NE(tree->Root(), nullptr);
    EXPECT_FALSE(tree->WasCut()) << tree->Why();
    EXPECT_EQ(tree->Why(), "");
    EXPECT_EQ(tree->ReadBytes(), html.size());
    EXPECT_EQ(TextOf(tree->Root()), "One bold linkab");
    // Nodes counts every node the parser allocated, so it can only be at least the number of nodes
    // left in the tree.
    EXPECT_GE(tree->Nodes(), markup::CountNodes(tree->Root()));
}

// Each case is read up to about where it passes a limit; what comes before stays.
TEST(BoundedHtml, HostileMarkupIsReadUpToTheLimit)
{
    // Distinct class values keep the parser from dropping the repeated formatting elements as
    // duplicates, so each </p><p> re-opens all 400: 9000 paragraphs come to about 3.6 million
    // nodes.
    std::string formatting;
    for (int i = 0; i < 400; ++i)
        formatting += "<b class=c" + std::to_string(i) + ">";
    struct Case {
        const char* name;
        std::string html;
        Exceeded what;
    };
    const std::vector<Case> cases = {
        // Every paragraph re-opens every formatting element: few tags, millions of nodes.
        {"formatting re-opened in each paragraph", "before<p>" + formatting + Repeat("</p><p>x", 9000), Exceeded::Nodes},
        {"one tag of 100000 attributes",
         "before<b " + Repeat("a=1 ", 100000) + ">after", Exceeded::Attributes},
        {"100000 nested elements", "before" + Repeat("<span>", 100000), Exceeded::Depth},
        {"100000 tags", "before" + Repeat("<i></i>", 100000), Exceeded::Nodes},
    };
    for (const Case& c : cases) {
        Limits limits;
        limits.maxNodes = 20000;
        // The markup is read as a fragment, with 20000 nodes allowed.
        const auto tree = markup::ParseHtml(c.html, {limits, true});
        ASSERT_NE(tree->Root(), nullptr) << c.name << ": " << tree->Why();
        EXPECT_TRUE(tree->WasCut()) << c.name;
        EXPECT_EQ(tree->What(), c.what) << c.name << ": " << tree->Why();
        EXPECT_LT(tree->ReadBytes(), c.html.size()) << c.name;
        EXPECT_LE(markup::CountNodes(tree->Root()), limits.maxNodes) << c.name;
        // The text must start with "before", the content that comes ahead of the hostile part.
        EXPECT_EQ(TextOf(tree->Root()).rfind("before", 0), 0u) << c.name;
        EXPECT_NE(tree->Why().find("read up to byte"), std::string::npos) << tree->Why();
    }
}

TEST(BoundedHtml, AParseGivenUpLeavesNoTree)
{
    // Set before the parse starts, so the first clock sample, on the 32nd allocation, stops the
    // parse.
    std::atomic<bool> abandon{true};
    markup::HtmlOptions options;
    options.abandon = &abandon;
    const auto tree = markup::ParseHtml(Repeat("<p>paragraph</p>", 2000), options);
    EXPECT_EQ(tree->Root(), nullptr);
    EXPECT_EQ(tree->What(), Exceeded::Abandoned);
    EXPECT_EQ(tree->Why(), "not read: given up");
}

// The limits are raised so that all 100000 spans are read, and the tree's memory is then released
// by the arena's block list when the test ends.
TEST(BoundedHtml, ADeepTreeIsFreedWithoutRecursion)
{
    Limits limits;
    limits.maxNodes = 200000;
    limits.maxDepth = 200000;
    limits.maxGrowth = uint64_t(256) << 20;
    limits.maxTime = std::chrono::milliseconds(60000);
    const auto tree = markup::ParseHtml(Repeat("<span>", 100000), {limits, false});
    ASSERT_NE(tree->Root(), nullptr) << tree->Why();
    EXPECT_FALSE(tree->WasCut()) << tree->Why();
    // The html, head and body elements come in addition to the 100000 spans.
    EXPECT_GT(markup::CountNodes(tree->Root()), 100000u);
}
