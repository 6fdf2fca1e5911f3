// One description straight into the filter: the output keeps the filter's promises, and so does the
// output filtered again.
#include "FeedHtmlFilter.h"
#include "FeedHtmlOracle.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* feed = data[0] & 1 ? "/srv/feeds/local.xml" : "https://news.example.com/feed/rss.xml";
    const std::string filtered = feedhtml::Filter(html, feed);
    if (const std::string problem = feedhtmloracle::Check(filtered); !problem.empty())
        fuzzsupport::Broken(problem + " in: " + filtered);
    // Read again (as the browser reads the page), the markup keeps the promises too. It need not be
    // the same markup: elements unwrapped from unknown ones may nest where the parser closes them.
    const std::string again = feedhtml::Filter(filtered, feed);
    if (const std::string problem = feedhtmloracle::Check(again); !problem.empty())
        fuzzsupport::Broken(problem + " after a second filtering: " + again);
    return 0;
}
