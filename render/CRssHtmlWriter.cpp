#include "CRssHtmlWriter.h"

#include "AtomicFile.h"
#include "FeedHtmlFilter.h"
#include "PageText.h"
#include "RssFeed.h"

#include <QByteArray>

#include <vector>

void CRssHtmlWriter::SetTitleAffixes(const std::string& prefix, const std::string& suffix)
{
    m_titlePrefix = prefix;
    m_titleSuffix = suffix;
}

bool CRssHtmlWriter::BuildHtml(const QByteArray& feedDocument)
{
    std::vector<RssItem> items;
    if (!rssfeed::ParseItems(feedDocument, m_maxItems, items)) {
        m_error = rssfeed::kParseFailed;
        return false;
    }
    std::string page = m_documentStart + m_styleBlock + "</head><body>\r\n" + m_bodyHeader;
    for (const RssItem& item : items) {
        const std::string link = feedhtml::IsWebLink(item.link) ? item.link : std::string();
        page += "<div class=\"title\"><A href=\"" + pagetext::EscapeAttribute(link) + "\">" +
                pagetext::EscapeText(item.title) + "</A></div>\r\n";
        page += "<div class=\"description\">\r\n" + feedhtml::Filter(item.description, m_url) + "\r\n</div>";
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
