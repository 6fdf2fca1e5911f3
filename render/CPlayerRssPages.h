#pragma once
// The player's RSS pages: an RSS feed shown as a page in a web zone, or as one running text in a text
// zone. The feed is fetched asynchronously (RssFeedLoader, with a time-out), so the GUI thread never
// waits for the network; the feed is parsed and the page written on a pool thread, so a large feed
// never holds the screen either. The result arrives through a callback on the GUI thread.
//
// The page of zone n is "<n>.htm" in the player's temporary folder; a later feed for the same zone
// replaces it whole.
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class RssFeedLoader;

class CPlayerRssPages : public QObject {
    Q_OBJECT
public:
    // What became of one feed: `error` is empty when it was read (and its page written), else it says why
    // not, for that feed alone.
    // The page path (empty when the feed could not be read).
    using PageDone = std::function<void(const std::string& pagePath, const std::string& error)>;
    // The running text (empty when the feed could not be read, or was read and gave no text).
    using TextDone = std::function<void(const std::string& text, const std::string& error)>;

    explicit CPlayerRssPages(std::string tempFolder, QObject* parent = nullptr);
    ~CPlayerRssPages() override;

    void SetTimeout(int timeout_ms);

    // Colours are colour values (red in the low byte). Fetches the feed, writes the zone's page (even a
    // page that cannot be written gives its path, as the zone then shows nothing) and calls `done`.
    void BuildRssPage(int zone, const std::string& feedUrl, const std::string& headerHtml, uint32_t textColor,
                      uint32_t linkColor, int maxItems, const std::string& fontFace, int fontSize, PageDone done);
    // Fetches the feed and calls `done` with its items joined as the text mode says (0 titles and
    // descriptions, 1 titles, 2 descriptions), each title between the prefix and the suffix.
    void BuildRssText(int zone, const std::string& feedUrl, int textMode, int maxItems, const std::string& titlePrefix,
                      const std::string& titleSuffix, TextDone done);

    // The style block of a feed page.
    static std::string RssStyleBlock(const std::string& fontFace, int fontSize, uint32_t textColor, uint32_t linkColor);
    static std::string RssPagePath(const std::string& tempFolder, int zone);

    // Feeds being parsed on a pool thread.
    int Working() const { return m_working; }

private:
    void OffThread(std::function<std::string()> work, std::function<void(const std::string&)> then);

    std::string m_tempFolder;
    int m_working = 0;
    RssFeedLoader* m_loader;
};
