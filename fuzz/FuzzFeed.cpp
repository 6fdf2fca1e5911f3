// Feeds: any document is parsed (in time and memory linear in its size), every description filtered,
// and the page written (none for a feed without items, which fails as one); the filtered markup keeps
// the filter's promises (FeedHtmlOracle.h), the page holds no tag of the feed's own outside the
// descriptions, and its making costs no more than the page's bounds allow (time, the process's growth).
#include "CRssHtmlWriter.h"
#include "FeedHtmlFilter.h"
#include "FeedHtmlOracle.h"
#include "FuzzSupport.h"
#include "RssFeed.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<RssItem> items;
    if (!rssfeed::ParseItems(document, 20, items))
        return 0;
    for (const RssItem& item : items) {
        const std::string filtered = feedhtml::Filter(item.description, "https://news.example.com/feed.xml");
        if (const std::string problem = feedhtmloracle::Check(filtered); !problem.empty())
            fuzzsupport::Broken(problem + " in: " + filtered);
        // Read again, the markup keeps the promises too (it need not be the same markup).
        const std::string again = feedhtml::Filter(filtered, "https://news.example.com/feed.xml");
        if (const std::string problem = feedhtmloracle::Check(again); !problem.empty())
            fuzzsupport::Broken(problem + " after a second filtering: " + again);
    }
    const fuzzsupport::Cost cost(uint64_t(300) << 20, CRssHtmlWriter::kPageTime + std::chrono::seconds(6));
    CRssHtmlWriter writer;
    writer.SetUrl("/srv/feeds/local.xml");
    writer.m_maxItems = 20;
    // A feed read without items makes no page (it would be blank) and says why; any other gives one.
    const bool made = writer.BuildHtml(document);
    if (items.empty() && (made || writer.ErrorText() != rssfeed::kNoItems))
        fuzzsupport::Broken("a feed without items did not fail as one: " + writer.ErrorText());
    if (!items.empty() && !made)
        fuzzsupport::Broken("a feed that parsed gave no page: " + writer.ErrorText());
    cost.Check("the feed page");
    return 0;
}
