#pragma once
// How a window reads a feed for its preview: the feed is fetched without blocking (RssFeedLoader) and its
// page or running text is made on a pool thread (CRssHtmlWriter), so that neither a slow address nor a
// heavy document holds the window that asked.
//
// One reading at a time: a later Read gives the earlier one up, and so do Cancel and the end of the
// reader. A reading given up gets no answer; its making stops at the writer's next look at its flag, on
// its own thread, and what it made is dropped there: nothing waits for it, so a window can close while
// its feed is being read.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CRssHtmlWriter;
class QByteArray;
class RssFeedLoader;

class RssFeedReader : public QObject {
    Q_OBJECT
public:
    enum class Make { Page, Text };
    // Runs on this object's thread. When `error` is empty the writer holds the page or the text (Result,
    // Cuts); otherwise `error` says why not (the load's error text, or the writer's).
    using Done = std::function<void(CRssHtmlWriter& writer, const std::string& error)>;

    explicit RssFeedReader(QObject* parent = nullptr);
    ~RssFeedReader() override;

    void SetTimeout(int timeout_ms);
    // Fetches the feed at `address` and has the writer (set up by the caller: affixes, mode, style) make
    // the page or the text; `done` comes later, never from inside Read.
    void Read(const std::string& address, std::shared_ptr<CRssHtmlWriter> writer, Make make, Done done);
    // Gives up the reading asked for last.
    void Cancel();
    // A reading has been asked for and neither answered nor given up.
    bool Reading() const { return m_current != nullptr; }

    // Makings that run on a pool thread in this process now, given up or not.
    static int Making();
    // Runs on the pool thread at the start of every making (tests hold a making with it); empty for none.
    static void SetMakingHook(std::function<void()> hook);

signals:
    // Reading() changed: a reading began, or ended (answered or given up).
    void ReadingChanged(bool reading);

private:
    using Flag = std::shared_ptr<std::atomic<bool>>;
    void Finish(const Flag& flag);

    RssFeedLoader* m_loader;
    Flag m_current; // the reading asked for last, while it runs
};
