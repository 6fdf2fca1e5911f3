/*
 * Turns a fetched feed document into the feed page or the running text, and writes the page out.
 * Both builds clear the cuts, parse the items, then add each item in turn while they track what
 * the output may still hold; once a bound is reached, the rest is left out. Each cut is logged and
 * kept in m_cuts, and each failure sets m_error. WriteFile writes the last built result, so a
 * build comes first.
 */
#include "CRssHtmlWriter.h"

#include "AtomicFile.h"
#include "FeedHtmlFilter.h"
#include "PageText.h"
#include "RssFeed.h"
#include "TextRules.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcFeedPage, "suite.render.feed", QtInfoMsg)

void CRssHtmlWriter::SetTitleAffixes(const std::string& prefix, const std::string& suffix)
{
    m_titlePrefix = prefix;
    m_titleSuffix = suffix;
}

namespace {

// How the page ends; its bound counts it.
const std::string kPageEnd = "\r\n</body></html>\r\n";

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx); "é", stored as C3 A9, counts
// as 1.
size_t CharacterCount(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

std::string CRssHtmlWriter::EscapedWithin(const std::string& text, size_t maxBytes, bool* cut)
{
    // Escaping never makes a text shorter: the first maxBytes bytes hold all of it that can fit.
    const std::string head = CutAtCharBoundary(text, maxBytes);
    std::string escaped = pagetext::EscapeText(head);
    bool shortened = head.size() < text.size();
    // Example: the escaped text "a&lt;b" with maxBytes 4 ends at 4, on ';'; the '&' at 1 has its
    // ';' at 4, not before the cut, so the text becomes "a".
    if (escaped.size() > maxBytes) {
        shortened = true;
        size_t end = maxBytes;
        // escaped[end] exists because escaped is longer than maxBytes; the loop backs up to a lead
        // byte so that no UTF-8 sequence is split.
        while (end > 0 && (static_cast<unsigned char>(escaped[end]) & 0xC0) == 0x80)
            --end;
        // Every '&' of the escaped text begins a reference that ends with ';': one that the cut would
        // split goes whole.
        const size_t amp = end > 0 ? escaped.rfind('&', end - 1) : std::string::npos;
        if (amp != std::string::npos && escaped.find(';', amp) >= end)
            end = amp;
        escaped.resize(end);
    }
    if (cut)
        *cut = shortened;
    return escaped;
}

bool CRssHtmlWriter::BuildHtml(const QByteArray& feedDocument)
{
    m_cuts.clear();
    std::vector<RssItem> items;
    // One item at least is read, to tell a feed without items (its page would be blank) from a page
    // asked to show none.
    if (!rssfeed::ParseItems(feedDocument, std::max(m_maxItems, 1), items, m_abandon)) {
        // A parse that stops because of the abandon flag reports kGivenUp, not a parse failure.
        m_error = m_abandon && m_abandon->load() ? kGivenUp : rssfeed::kParseFailed;
        return false;
    }
    if (items.empty()) {
        m_error = rssfeed::kNoItems;
        return false;
    }
    // With m_maxItems at 0 or below, the page holds only its start, the style block, the body
    // header and its end.
    if (m_maxItems <= 0)
        items.clear();
    const auto cut = [&](std::string text) {
        qCWarning(lcFeedPage).noquote() << QString::fromStdString(text);
        m_cuts.push_back(std::move(text));
    };
    const std::string feed = "feed " + PrintableText(m_url);
    const std::string bytesBound = "the page holds " + std::to_string(kPageBytes) + " bytes at most";
    // The same deadline bounds each description's filtering through options.deadline, so one slow
    // description cannot outlast the page.
    const auto deadline = markup::Budget::Clock::now() + kPageTime;
    size_t nodes = 0;
    bool full = false;  // an item was cut for want of the page's nodes
    bool spent = false; // something was cut for want of the page's bytes
    std::string page = m_documentStart + m_styleBlock + "</head><body>\r\n" + m_bodyHeader;
    // What the page may still take, its end counted.
    const auto room = [&] {
        // kPageEnd is reserved ahead, so the closing tags always fit; 0 once the page is at or
        // over kPageBytes.
        const size_t used = page.size() + kPageEnd.size();
        return used < kPageBytes ? kPageBytes - used : 0;
    };
    static const std::string kTitleStart = "<div class=\"title\"><A href=\"";
    static const std::string kLinkEnd = "\">";
    static const std::string kTitleEnd = "</A></div>\r\n<div class=\"description\">\r\n";
    static const std::string kDescriptionEnd = "\r\n</div>";
    // The fixed markup that each item adds around its link, title and description; an item is
    // written only when more than this is left.
    const size_t frame = kTitleStart.size() + kLinkEnd.size() + kTitleEnd.size() + kDescriptionEnd.size();
    for (size_t i = 0; i < items.size(); ++i) {
        const RssItem& item = items[i];
        const std::string which =
            "item " + std::to_string(i + 1) + " \"" + PrintableText(CutToCharacters(item.title, 80)) + "\"";
        const bool late = markup::Budget::Clock::now() > deadline;
        // The reason is chosen in this order: time first, then bytes, then nodes.
        if (full || spent || nodes >= kPageNodes || room() <= frame || late) {
            const std::string why = late ? "the page is made in " + std::to_string(kPageTime.count()) + " ms at most"
                                    : spent || room() <= frame ? bytesBound
                                                               : "the page's descriptions make " +
                                                                     std::to_string(kPageNodes) + " nodes at most";
            cut(feed + ": items from " + which + " on left out: " + why);
            break;
        }
        // The title, its link and the description share what is left of the page, in that order; each
        // is counted as it is written, escaped.
        size_t left = room() - frame;
        std::string link = feedhtml::IsWebLink(item.link) ? pagetext::EscapeAttribute(item.link) : std::string();
        // A link is left out whole rather than cut, since part of an address would lead somewhere
        // else.
        if (link.size() > left) {
            cut(feed + ": " + which + ": its link left out: " + bytesBound);
            link.clear();
            spent = true;
        }
        left -= link.size();
        bool titleCut = false;
        const std::string title = EscapedWithin(item.title, left, &titleCut);
        if (titleCut) {
            cut(feed + ": " + which + ": its title shown in part: " + bytesBound);
            spent = true;
        }
        left -= title.size();

        markup::HtmlOptions options;
        options.limits = feedhtml::ItemLimits();
        // The loop stops once nodes reaches kPageNodes, so this subtraction cannot wrap around.
        options.limits.maxNodes = std::min(options.limits.maxNodes, kPageNodes - nodes);
        options.limits.maxBytes = std::min<uint64_t>(options.limits.maxBytes, left);
        options.abandon = m_abandon;
        options.deadline = deadline;
        feedhtml::Filtered description;
        // With no bytes left, a non-empty description is left out without being filtered.
        if (left > 0 && !item.description.empty()) {
            description = feedhtml::FilterWithin(item.description, m_url, options);
        } else if (!item.description.empty()) {
            description.cut = "left out: " + bytesBound;
            spent = true;
        }
        // Checked after the filter as well, since the flag may be set while it runs.
        if (description.abandoned || (m_abandon && m_abandon->load())) {
            m_error = kGivenUp;
            return false;
        }
        if (description.html.size() > left) {
            // What the filter writes may be longer than what it read (escaped text).
            description.html.clear();
            description.nodes = 0;
            description.cut = "left out: " + bytesBound;
            spent = true;
        }
        if (!description.cut.empty())
            cut(feed + ": " + which + " shown in part: " + description.cut);
        // A cut made while the page's remaining nodes were tighter than the item's own limit means
        // the page ran out of nodes, so later items go; a cut under the item's own limit stops
        // nothing.
        full = !description.cut.empty() && options.limits.maxNodes < feedhtml::ItemLimits().maxNodes;
        nodes += description.nodes;
        page += kTitleStart + link + kLinkEnd + title + kTitleEnd + description.html + kDescriptionEnd;
    }
    page += kPageEnd;
    m_result = QString::fromStdString(page);
    return true;
}

bool CRssHtmlWriter::BuildText(const QByteArray& feedDocument)
{
    m_cuts.clear();
    std::vector<RssItem> items;
    // Unlike BuildHtml, a feed without items is not an error here: the text is simply empty.
    if (!rssfeed::ParseItems(feedDocument, m_maxItems, items, m_abandon)) {
        m_error = m_abandon && m_abandon->load() ? kGivenUp : rssfeed::kParseFailed;
        return false;
    }
    size_t longParts = 0; // titles and descriptions cut to kTextItemChars
    const auto bounded = [&](const std::string& part) {
        std::string kept = CutToCharacters(part, kTextItemChars);
        if (kept.size() < part.size())
            ++longParts;
        return kept;
    };
    std::string text;
    size_t characters = 0;
    size_t cutInItem = 0; // the item in which the text reached kTextChars, from 1
    for (size_t i = 0; i < items.size(); ++i) {
        const RssItem& item = items[i];
        std::string part;
        switch (m_showMode) {
        case 1: part = m_titlePrefix + bounded(item.title) + m_titleSuffix; break;
        case 2: part = bounded(item.description); break;
        default: part = m_titlePrefix + bounded(item.title) + m_titleSuffix + bounded(item.description); break;
        }
        const size_t count = CharacterCount(part);
        // Example: with 65000 characters written and a part of 1000, only 536 are added, cutInItem
        // records the item, and the loop ends.
        if (characters + count > kTextChars) {
            text += CutToCharacters(part, kTextChars - characters);
            cutInItem = i + 1;
            break;
        }
        text += part;
        characters += count;
    }
    // All of the text's cuts are reported together as a single log line.
    if (longParts > 0 || cutInItem > 0) {
        std::string why;
        if (longParts > 0)
            why = std::to_string(longParts) + " titles or descriptions cut to " + std::to_string(kTextItemChars) +
                  " characters each";
        if (cutInItem > 0)
            why += std::string(why.empty() ? "" : "; ") + "the text holds " + std::to_string(kTextChars) +
                   " characters at most: cut in item " + std::to_string(cutInItem) + ", the items after it left out";
        std::string line = "feed " + PrintableText(m_url) + ": running text cut: " + why;
        qCWarning(lcFeedPage).noquote() << QString::fromStdString(line);
        m_cuts.push_back(std::move(line));
    }
    m_result = QString::fromStdString(text);
    return true;
}

bool CRssHtmlWriter::WriteFile(const std::string& path)
{
    // The byte-order mark of UTF-16LE; each UTF-16 unit follows it with its low byte first, so a
    // surrogate pair is written as its two units.
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + static_cast<size_t>(m_result.size()) * 2);
    for (QChar c : m_result) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    // The file is replaced whole, so a failed write leaves the old page in place.
    if (!atomicfile::WriteFile(path, bytes)) {
        m_error = "Could not open output html file";
        return false;
    }
    return true;
}
