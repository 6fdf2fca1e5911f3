// One description straight into the filter: the output keeps the filter's promises, and so does the
// output filtered again; read again as the page's engine reads it, it makes no more nodes than the filter
// counted; and the filtering costs no more than its bounds allow (time, the process's growth).
#include "FeedHtmlFilter.h"
#include "FeedHtmlOracle.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* feed = data[0] & 1 ? "/srv/feeds/local.xml" : "https://news.example.com/feed/rss.xml";
    const fuzzsupport::Cost cost(uint64_t(300) << 20, 2 * feedhtml::ItemLimits().maxTime + std::chrono::seconds(6));
    markup::HtmlOptions options;
    options.limits = feedhtml::ItemLimits();
    const feedhtml::Filtered result = feedhtml::FilterWithin(html, feed, options);
    const std::string& filtered = result.html;
    if (const std::string problem = feedhtmloracle::Check(filtered); !problem.empty())
        fuzzsupport::Broken(problem + " in: " + filtered);
    if (result.nodes > options.limits.maxNodes)
        fuzzsupport::Broken(std::to_string(result.nodes) + " nodes written");
    // Read again, without the filter's bounds: no more than about what was written.
    markup::HtmlOptions unbounded;
    unbounded.fragment = true;
    unbounded.limits.maxNodes = 10 * options.limits.maxNodes;
    unbounded.limits.maxDepth = unbounded.limits.maxNodes;
    unbounded.limits.maxBytes = filtered.size() + 1;
    unbounded.limits.maxGrowth = uint64_t(1) << 30;
    const auto reread = markup::ParseHtml(filtered, unbounded);
    const size_t rereadNodes = markup::CountNodes(reread->Root());
    if (reread->WasCut() || rereadNodes > result.nodes + 64 + result.nodes / 8 + 1)
        fuzzsupport::Broken(std::to_string(result.nodes) + " nodes written, " + std::to_string(rereadNodes) +
                            " read again (" + reread->Why() + ") from: " + filtered);
    cost.Check("the filter");
    // Read again (as the browser reads the page), the markup keeps the promises too. It need not be
    // the same markup: elements unwrapped from unknown ones may nest where the parser closes them.
    const std::string again = feedhtml::Filter(filtered, feed);
    if (const std::string problem = feedhtmloracle::Check(again); !problem.empty())
        fuzzsupport::Broken(problem + " after a second filtering: " + again);
    return 0;
}
