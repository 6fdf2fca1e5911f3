#pragma once
// Reading the items of an RSS feed document: every element named "item" anywhere in the document, in
// document order, with the text of its first "title", "link" and "description" children (a missing
// child gives the empty text). The text of an element is the text of everything inside it, with
// entities and CDATA sections resolved, trimmed at both ends. No external entity or DTD is fetched.
// Time and memory grow linearly with the document; a document nested deeper than kMaxDepth is refused.
#include <atomic>
#include <string>
#include <vector>

class QByteArray;

struct RssItem {
    std::string title;
    std::string link;
    std::string description;
};

namespace rssfeed {

// The error texts of a failed feed, as the feed's users show them.
inline constexpr const char* kLoadFailed = "Could not load RSS feed. Connectivity or URL problem.";
inline constexpr const char* kParseFailed = "Could not parse RSS feed. Rss Format Problem.";
// A feed read whole that has no item to show (an Atom feed, an empty channel): its page would be blank.
inline constexpr const char* kNoItems = "The feed was read without items.";

// No feed nests its elements this deep; a deeper document is not read.
inline constexpr int kMaxDepth = 256;

// At most `maxItems` items (none for 0 or less). False when the bytes are not a well-formed XML
// document (in any charset its declaration names that iconv knows) or nest deeper than kMaxDepth.
// Once `abandon` holds true the reading stops (false, no items), so a thread that gives a document up
// need not wait for the whole of it to be read.
bool ParseItems(const QByteArray& document, int maxItems, std::vector<RssItem>& items,
                const std::atomic<bool>* abandon = nullptr);

} // namespace rssfeed
