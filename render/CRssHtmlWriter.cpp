#include "CRssHtmlWriter.h"

#include "AtomicFile.h"
#include "FeedHtmlFilter.h"
#include "PageText.h"
#include "RssFeed.h"
#include "TextRules.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcFeedPage, "suite.render.feed", QtInfoMsg)

void CRssHtmlWriter::SetTitleAffixes(const std::string& prefix, const std::string& suffix)
{
    m_titlePrefix = prefix;
    m_titleSuffix = suffix;
}

bool CRssHtmlWriter::BuildHtml(const QByteArray& feedDocument)
{
    m_cuts.clear();
    std::vector<RssItem> items;
    if (!rssfeed::ParseItems(feedDocument, m_maxItems, items)) {
        m_error = rssfeed::kParseFailed;
        return false;
    }
    const auto cut = [&](std::string text) {
        qCWarning(lcFeedPage).noquote() << QString::fromStdString(text);
        m_cuts.push_back(std::move(text));
    };
    const std::string feed = "feed " + PrintableText(m_url);
    const auto deadline = markup::Budget::Clock::now() + kPageTime;
    size_t nodes = 0;
    bool full = false; // an item was cut for want of the page's nodes
    std::string page = m_documentStart + m_styleBlock + "</head><body>\r\n" + m_bodyHeader;
    for (size_t i = 0; i < items.size(); ++i) {
        const RssItem& item = items[i];
        const std::string which = "item " + std::to_string(i + 1) + " \"" + PrintableText(CutToCharacters(item.title, 80)) + "\"";
        const bool late = markup::Budget::Clock::now() > deadline;
        if (full || nodes >= kPageNodes || page.size() >= kPageBytes || late) {
            const std::string why = late ? "the page is made in " + std::to_string(kPageTime.count()) + " ms at most"
                                    : page.size() >= kPageBytes
                                        ? "the page holds " + std::to_string(kPageBytes) + " bytes at most"
                                        : "the page's descriptions make " + std::to_string(kPageNodes) + " nodes at most";
            cut(feed + ": items from " + which + " on left out: " + why);
            break;
        }
        markup::HtmlOptions options;
        options.limits = feedhtml::ItemLimits();
        options.limits.maxNodes = std::min(options.limits.maxNodes, kPageNodes - nodes);
        options.abandon = m_abandon;
        options.deadline = deadline;
        const feedhtml::Filtered description = feedhtml::FilterWithin(item.description, m_url, options);
        if (description.abandoned || (m_abandon && m_abandon->load())) {
            m_error = kGivenUp;
            return false;
        }
        if (!description.cut.empty())
            cut(feed + ": " + which + " shown in part: " + description.cut);
        full = !description.cut.empty() && options.limits.maxNodes < feedhtml::ItemLimits().maxNodes;
        nodes += description.nodes;
        const std::string link = feedhtml::IsWebLink(item.link) ? item.link : std::string();
        page += "<div class=\"title\"><A href=\"" + pagetext::EscapeAttribute(link) + "\">" +
                pagetext::EscapeText(CutAtCharBoundary(item.title, kPageBytes)) + "</A></div>\r\n";
        page += "<div class=\"description\">\r\n" + description.html + "\r\n</div>";
    }
    page += "\r\n</body></html>\r\n";
    m_result = QString::fromStdString(page);
    return true;
}

bool CRssHtmlWriter::BuildText(const QByteArray& feedDocument)
{
    std::vector<RssItem> items;
    if (!rssfeed::ParseItems(feedDocument, m_maxItems, items)) {
        m_error = rssfeed::kParseFailed;
        return false;
    }
    std::string text;
    for (const RssItem& item : items) {
        switch (m_showMode) {
        case 1: text += m_titlePrefix + item.title + m_titleSuffix; break;
        case 2: text += item.description; break;
        default: text += m_titlePrefix + item.title + m_titleSuffix + item.description; break;
        }
    }
    m_result = QString::fromStdString(text);
    return true;
}

bool CRssHtmlWriter::WriteFile(const std::string& path)
{
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + static_cast<size_t>(m_result.size()) * 2);
    for (QChar c : m_result) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    if (!atomicfile::WriteFile(path, bytes)) {
        m_error = "Could not open output html file";
        return false;
    }
    return true;
}
