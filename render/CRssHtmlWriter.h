#pragma once
// CRssHtmlWriter turns the items of an RSS feed into one of two outputs: the feed page (RssNewsPage), an
// HTML page that a web view shows for RSS feed content, written as UTF-16LE with a byte-order mark; or
// one running text of the items for the text zones and the banner preview.
//
// A writer is used for one feed. Loading the feed is not its business: RssFeedLoader fetches the
// document without blocking, BuildHtml/BuildText take the fetched bytes, and CPlayerRssPages (the
// player) and RssFeedReader (the editors' previews) wire the two, making off the thread that draws.
// Item titles and links are escaped; a link that is not an http or https address is left out;
// descriptions keep their markup after FeedHtmlFilter has removed scripts and event handlers.
//
// A page is bounded as a whole, besides each description (FeedHtmlFilter): the nodes its descriptions
// make, its size (everything written counted as written, escaped) and the time its making takes. A
// description or a title over its bounds is shown in part (a title never cut inside a character or a
// character reference), and the items after the page's bounds are left out; each such cut is one line
// of the log. The running text is bounded too: each title and description, and the whole text, in
// characters; a text cut is one line of the log. Making either can be given up from another thread
// (SetAbandon).
#include <QString>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

class QByteArray;

class CRssHtmlWriter {
public:
    // RssShowMode of BuildText: 0 title and description, 1 title only, 2 description only; any other
    // value behaves as 0.
    int m_showMode = 0;
    // At most this many items are used.
    int m_maxItems = 100;

    void SetUrl(const std::string& address) { m_url = address; }
    void SetTitleAffixes(const std::string& prefix, const std::string& suffix);
    // Head content of the page (the caller's style block).
    void SetStyleBlock(const std::string& html) { m_styleBlock = html; }
    // HTML written right after the body opens (the content's channel header).
    void SetBodyHeader(const std::string& html) { m_bodyHeader = html; }

    const std::string& Url() const { return m_url; }

    // What the descriptions of one page may make, all together; what the page may weigh; how long its
    // making may take.
    static constexpr size_t kPageNodes = 50000;
    static constexpr size_t kPageBytes = size_t(2) << 20;
    static constexpr std::chrono::milliseconds kPageTime{8000};
    // What each title and each description of the running text may hold, and the whole text, in
    // characters. The banner lays the whole text out for every frame it draws, and a line of 64 Ki
    // characters takes about an hour to scroll past at any readable speed.
    static constexpr size_t kTextItemChars = 8192;
    static constexpr size_t kTextChars = 65536;
    // Once `flag` holds true, BuildHtml and BuildText give up (false, with the error text kGivenUp). It
    // must outlive the build.
    void SetAbandon(const std::atomic<bool>* flag) { m_abandon = flag; }
    static constexpr const char* kGivenUp = "Feed page given up";
    // The cuts of the last BuildHtml or BuildText, one text each (also written to the log).
    const std::vector<std::string>& Cuts() const { return m_cuts; }

    // Build the page or the text from the feed document; false with the error text set when the
    // document is not a feed that can be read. The page of a feed that has no item is not made either
    // (rssfeed::kNoItems): it would be blank.
    bool BuildHtml(const QByteArray& feedDocument);
    bool BuildText(const QByteArray& feedDocument);
    // Records a failure to fetch the feed (what the loader reported) as the error text.
    void SetLoadError(const std::string& error) { m_error = error; }

    // Writes the built page: FF FE, then the result in UTF-16LE, replacing the file whole. False with
    // "Could not open output html file" when the file cannot be written.
    bool WriteFile(const std::string& path);
    // The result as UTF-8 text.
    std::string GetText() const { return m_result.toStdString(); }
    const QString& Result() const { return m_result; }
    // The reason of the last failure; a later success does not clear it.
    const std::string& ErrorText() const { return m_error; }

    // A text escaped as element content and cut to at most `maxBytes` bytes, never inside a character
    // or a character reference; `cut` tells whether anything was left out.
    static std::string EscapedWithin(const std::string& text, size_t maxBytes, bool* cut = nullptr);

private:
    std::string m_titlePrefix;
    std::string m_titleSuffix;
    std::string m_url;
    std::string m_styleBlock;
    std::string m_bodyHeader;
    std::string m_documentStart = "<html><head>";
    std::string m_error;
    QString m_result;
    const std::atomic<bool>* m_abandon = nullptr;
    std::vector<std::string> m_cuts;
};
