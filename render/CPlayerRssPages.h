#pragma once
// The player's RSS pages: an RSS feed shown as a page in a web zone, or as one running text in a text
// zone. The feed is fetched asynchronously (RssFeedLoader, with a time-out), so the GUI thread never
// waits for the network; the feed is parsed and the page written on a pool thread, so a large feed
// never holds the screen either. The result arrives through a callback on the GUI thread.
//
// The page of zone n is "<n>.htm" in the player's temporary folder; a later feed for the same zone
// replaces it whole, and only once it has been made: the page is written beside it and put in its place
// on the GUI thread, so a page still being made for an earlier feed can never replace a later one.
//
// The making of a page can always be given up: a later feed for the same zone gives up the earlier one
// (which then gets no answer: its page would be moot), and so does the end of these pages, which waits
// only for what is being given up.
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class QThreadPool;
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
    using Flag = std::shared_ptr<std::atomic<bool>>;
    void OffThread(std::function<std::string()> work, std::function<void(const std::string&)> then);

    std::string m_tempFolder;
    int m_working = 0;
    uint64_t m_begun = 0;          // pages begun, for the names of the pages being written
    std::map<int, Flag> m_pages;   // the page being made for each zone, given up when set
    std::set<std::string> m_made;  // the files of pages being made, removed when given up
    QThreadPool* m_pool;           // where pages are made; its work ends with these pages
    RssFeedLoader* m_loader;
};
