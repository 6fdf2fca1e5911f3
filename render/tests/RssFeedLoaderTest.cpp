// Feeds fetched from a test server on 127.0.0.1 without blocking the GUI thread, with a time-out.
#include "CPlayerRssPages.h"
#include "FeedServer.h"
#include "GoldenPage.h"
#include "RssFeed.h"
#include "RssFeedLoader.h"
#include "TestWatchdog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

// Two items: the first has a link, an escaped ampersand in its title and a CDATA description with
// an onclick attribute. The second has only a title.
const QByteArray kFeed = "<?xml version=\"1.0\"?><rss><channel><item><title>First &amp; best</title>"
                         "<link>https://news.example.com/1</link><description><![CDATA[<p onclick=\"x()\">Body</p>]]>"
                         "</description></item><item><title>Second</title></item></channel></rss>";

// Runs the event loop until `done` holds or the suite's bound of a wait for what comes within `limit_ms`
// on a quiet machine passes.
template <typename Pred>
bool WaitFor(Pred done, int limit_ms = 10000)
{
    // The caller's limit passes through the suite's wait bound before use.
    limit_ms = suitetest::WaitBound_ms(limit_ms);
    QEventLoop loop;
    QTimer poll;
    // Polls the predicate every 5 ms from inside the loop and quits as soon as it holds.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // Ends the loop at the limit whether or not the predicate held.
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    poll.start(5);
    // Skips the loop when the predicate already holds, so no poll interval is waited for.
    if (!done())
        loop.exec();
    // Checked once more, so a loop ended by the time limit returns false unless the condition
    // holds by then.
    return done();
}

class FeedPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // /slow.xml has an empty body and its third field set; the tests use it where a load is
        // meant to time out.
        m_server.Set("/feed.xml", {200, kFeed});
        m_server.Set("/broken.xml", {200, "<html>not a feed"});
        m_server.Set("/slow.xml", {200, {}, true});
    }

    // Builds the page of a feed for a zone and waits for its callback. The result is the
    // callback's path, which is empty when no page was made; the result stays unset only if the
    // wait runs out.
    std::optional<std::string> Page(const std::string& url, int zone = 4, std::string* error = nullptr)
    {
        std::optional<std::string> result;
        // The colours appear with their bytes reversed: 0x0000FF shows in the page as #FF0000, and
        // 0xFF0000 as #0000FF.
        m_pages.BuildRssPage(zone, url, "<div class=\"ChannelHeader\">Head</div>", 0x0000FF, 0xFF0000, 10, "Arial", 12,
                             [&](const std::string& path, const std::string& why) {
                                 result = path;
                                 if (error)
                                     *error = why;
                             });
        // The callback must come later through the event loop, not from within BuildRssPage.
        EXPECT_FALSE(result.has_value()) << "the page must not be built inside the call";
        WaitFor([&] { return result.has_value(); });
        return result;
    }
    // The running text of the feed and what became of it.
    std::pair<std::string, std::string> Text(const std::string& url)
    {
        std::optional<std::pair<std::string, std::string>> result;
        // With 1 here, the expected text is the titles, each between "[" and "] ". The file test
        // passes 2 and gets the description instead.
        m_pages.BuildRssText(3, url, 1, 100, "[", "] ",
                             [&](const std::string& text, const std::string& error) { result.emplace(text, error); });
        EXPECT_TRUE(WaitFor([&] { return result.has_value(); }));
        // value_or gives an empty pair when the wait ran out; the EXPECT above has already
        // reported that case.
        return result.value_or(std::pair<std::string, std::string>{});
    }

    FeedServer m_server;
    // Must come before m_pages, which takes its path at construction. Destruction in reverse order
    // ends the pages before the directory and the server go.
    QTemporaryDir m_temp;
    CPlayerRssPages m_pages{m_temp.path().toStdString()};
};

} // namespace

TEST_F(FeedPages, FeedPageFromTheServer)
{
    const auto path = Page(m_server.Url("/feed.xml"));
    ASSERT_TRUE(path.has_value());
    // The page is named after its zone, inside the directory given to CPlayerRssPages.
    EXPECT_EQ(*path, m_temp.filePath("4.htm").toStdString());
    const std::string bytes = ReadBytes(*path);
    ASSERT_GT(bytes.size(), 2u);
    // The file starts with FF FE and holds UTF-16 little-endian text. The decoding below skips
    // those two bytes and counts in 16-bit units.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const QString page =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(page.contains("color:#FF0000;}a:link{color:#993300;}A:link{color:#0000FF;")) << page.toStdString();
    EXPECT_TRUE(page.contains("<A href=\"https://news.example.com/1\">First &amp; best</A>"));
    // The page keeps the paragraph but not its onclick attribute.
    EXPECT_TRUE(page.contains("<p>Body</p>"));
    EXPECT_TRUE(page.contains("<div class=\"ChannelHeader\">Head</div>"));
}

TEST_F(FeedPages, ASecondFeedForTheZoneReplacesItsPage)
{
    m_server.Set("/other.xml", {200, "<rss><item><title>Other</title></item></rss>"});
    // Both builds for zone 4 name the same file, so the second overwrites the first.
    ASSERT_EQ(Page(m_server.Url("/feed.xml")), m_temp.filePath("4.htm").toStdString());
    ASSERT_EQ(Page(m_server.Url("/other.xml")), m_temp.filePath("4.htm").toStdString());
    const std::string bytes = ReadBytes(m_temp.filePath("4.htm").toStdString());
    const QString page =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(page.contains("Other"));
    EXPECT_FALSE(page.contains("Second"));
}

TEST_F(FeedPages, FeedsThatCannotBeReadGiveNoPage)
{
    // A 300 ms time-out lets /slow.xml fail quickly.
    m_pages.SetTimeout(300);
    // Feeds read whole without an item give no page either: it would be blank.
    m_server.Set("/atom.xml",
                 {200, "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>A</title>"
                       "<entry><title>Entry</title><summary>Text</summary></entry></feed>"});
    m_server.Set("/empty.xml", {200, "<rss><channel><title>Nothing yet</title></channel></rss>"});
    m_server.Set("/failing.xml", {500, "<rss><channel><item><title>Error page</title></item></channel></rss>"});
    // A missing route, HTML, a time-out, Atom, item-less RSS and a 500 status each answer with an
    // empty path.
    for (const char* path : {"/missing.xml", "/broken.xml", "/slow.xml", "/atom.xml", "/empty.xml", "/failing.xml"}) {
        const auto page = Page(m_server.Url(path), 7);
        ASSERT_TRUE(page.has_value()) << path;
        EXPECT_EQ(*page, "") << path;
    }
    // No failed build leaves a page behind for the zone.
    EXPECT_FALSE(QFile::exists(m_temp.filePath("7.htm")));
    std::string error;
    Page(m_server.Url("/missing.xml"), 7, &error);
    // rfind from position 0 is a starts-with test; the message may go on with details.
    EXPECT_EQ(error.rfind("Could not load RSS feed. Connectivity or URL problem.", 0), 0u) << error;
    for (const char* path : {"/atom.xml", "/empty.xml"}) {
        Page(m_server.Url(path), 7, &error);
        // An Atom feed and an RSS channel without items both report kNoItems.
        EXPECT_EQ(error, rssfeed::kNoItems) << path;
    }
    // An ftp address and an empty address also answer through the callback, with an empty path.
    EXPECT_EQ(Page("ftp://127.0.0.1/feed.xml", 7), std::optional<std::string>(""));
    EXPECT_EQ(Page("", 7), std::optional<std::string>(""));
}

TEST_F(FeedPages, RunningTextFromTheServer)
{
    // In the running text, the title's &amp; is decoded to a plain ampersand, and there is no
    // error.
    EXPECT_EQ(Text(m_server.Url("/feed.xml")), std::make_pair(std::string("[First & best] [Second] "), std::string()));
}

// Each feed's answer says what became of that feed, whatever the feeds before it did: a feed read
// without items has no running text and no error, though one that could not be read came just before it.
TEST_F(FeedPages, EachFeedTellsItsOwnOutcome)
{
    m_server.Set("/quiet.xml", {200, "<?xml version=\"1.0\"?><rss><channel><title>Quiet</title></channel></rss>"});
    struct Case {
        const char* path;
        std::string text;
        std::string errorStart; // empty: read
    };
    // Each item-less feed follows a failure, so an error left over from the previous load would
    // show up as a non-empty error.
    const std::vector<Case> cases = {
        {"/missing.xml", "", "Could not load RSS feed. Connectivity or URL problem."},
        {"/quiet.xml", "", ""},
        {"/broken.xml", "", "Could not"},
        {"/quiet.xml", "", ""},
        {"/feed.xml", "[First & best] [Second] ", ""},
    };
    for (const Case& c : cases) {
        const auto [text, error] = Text(m_server.Url(c.path));
        EXPECT_EQ(text, c.text) << c.path;
        // An empty errorStart means the feed was read, so the error must be empty too.
        if (c.errorStart.empty())
            EXPECT_EQ(error, "") << c.path;
        else
            EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.path << ": " << error;
    }
    // A page of the feed without items would be blank: none is made, and it says why.
    std::string error = "unset";
    EXPECT_EQ(Page(m_server.Url("/quiet.xml"), 5, &error), "");
    EXPECT_EQ(error, rssfeed::kNoItems);
}

TEST_F(FeedPages, AFeedFromAFile)
{
    // The name holds a space, and a file path rather than a URL is given as the feed.
    const QString file = m_temp.filePath("local feed.xml");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kFeed);
    out.close();
    std::optional<std::string> text;
    // Mode 2 yields the first item's description as written, onclick included, unlike the page.
    // The second item has no description and adds nothing.
    m_pages.BuildRssText(3, file.toStdString(), 2, 100, "", "",
                         [&](const std::string& t, const std::string&) { text = t; });
    ASSERT_TRUE(WaitFor([&] { return text.has_value(); }));
    EXPECT_EQ(*text, "<p onclick=\"x()\">Body</p>");
}

TEST_F(FeedPages, TheGuiThreadRunsWhileAFeedIsSlow)
{
    // With a 400 ms time-out, the slow feed answers with an empty path.
    m_pages.SetTimeout(400);
    int ticks = 0;
    QTimer gui;
    QObject::connect(&gui, &QTimer::timeout, [&] { ++ticks; });
    // Ticks counted during Page show that the event loop kept running while the load was pending.
    gui.start(10);
    const auto page = Page(m_server.Url("/slow.xml"));
    EXPECT_EQ(page, std::optional<std::string>(""));
    EXPECT_GT(ticks, 0);
}

namespace {

// A feed whose every description re-opens hundreds of formatting elements in each of thousands of
// paragraphs: millions of nodes to a parser without bounds.
QByteArray HeavyFeed(int items)
{
    std::string formatting;
    // 999 formatting elements, each with a class of its own.
    for (int i = 0; i < 999; ++i)
        formatting += "<b class=c" + std::to_string(i) + ">";
    std::string paragraphs;
    // 4000 paragraph breaks. Re-opening the 999 elements in each would come to about four million
    // elements per description.
    for (int i = 0; i < 4000; ++i)
        paragraphs += "</p><p>x";
    std::string feed = "<?xml version=\"1.0\"?><rss><channel>";
    for (int i = 0; i < items; ++i)
        feed += "<item><title>Heavy " + std::to_string(i) + "</title><description><![CDATA[before<p>" + formatting +
                paragraphs + "]]></description></item>";
    return QByteArray::fromStdString(feed + "</channel></rss>");
}

std::vector<std::string> PartFiles(const QTemporaryDir& dir)
{
    // Collects the names ending in .part, the files of pages not yet finished. The tests expect
    // none to be left.
    std::vector<std::string> parts;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        if (name.endsWith(".part"))
            parts.push_back(name.toStdString());
    return parts;
}

} // namespace

// A heavy feed is made into a page on a thread of its own, cut at its bounds: the GUI thread runs on.
TEST_F(FeedPages, AHeavyFeedIsCutAndTheGuiThreadRunsOn)
{
    m_server.Set("/heavy.xml", {200, HeavyFeed(10)});
    int ticks = 0;
    QTimer gui;
    QObject::connect(&gui, &QTimer::timeout, [&] { ++ticks; });
    // A 1 ms GUI timer counts ticks while the heavy page is built.
    gui.start(1);
    std::string error = "unset";
    const auto page = Page(m_server.Url("/heavy.xml"), 4, &error);
    ASSERT_EQ(page, m_temp.filePath("4.htm").toStdString());
    EXPECT_EQ(error, "");
    EXPECT_GT(ticks, 0);
    const std::string bytes = ReadBytes(*page);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains("Heavy 0")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("before")) << text.left(300).toStdString();
    // Far below the roughly four million elements per item the description would give without a
    // bound, which shows the page was cut.
    EXPECT_LT(text.count("<b "), 60000);
    EXPECT_EQ(PartFiles(m_temp), std::vector<std::string>{});
}

// A later feed for a zone gives up the page still being made for an earlier one: only the later one
// answers, and only its page becomes the zone's page.
TEST_F(FeedPages, ALaterFeedForTheZoneGivesUpTheEarlier)
{
    m_server.Set("/heavy.xml", {200, HeavyFeed(10)});
    m_server.Set("/other.xml", {200, "<rss><item><title>Other</title></item></rss>"});
    int earlier = 0;
    // Both builds target zone 4. The earlier, heavy one is still being made when the later one
    // starts.
    m_pages.BuildRssPage(4, m_server.Url("/heavy.xml"), "", 0, 0, 10, "Arial", 12,
                         [&](const std::string&, const std::string&) { ++earlier; });
    std::optional<std::string> later;
    m_pages.BuildRssPage(4, m_server.Url("/other.xml"), "", 0, 0, 10, "Arial", 12,
                         [&](const std::string& path, const std::string&) { later = path; });
    // Waits until the later page has answered and no build is still working.
    ASSERT_TRUE(WaitFor([&] { return later.has_value() && m_pages.Working() == 0; }));
    // Delivers any queued callback of the earlier build before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(*later, m_temp.filePath("4.htm").toStdString());
    const std::string bytes = ReadBytes(*later);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains("Other"));
    EXPECT_FALSE(text.contains("Heavy"));
    EXPECT_EQ(PartFiles(m_temp), std::vector<std::string>{});
}

// The end of the pages gives up the pages being made: no answer comes, no half-made file stays.
TEST(FeedPagesEnd, TheEndGivesUpThePagesBeingMade)
{
    FeedServer server;
    // Each of the three builds gets a feed of 40 heavy items.
    server.Set("/heavy.xml", {200, HeavyFeed(40)});
    QTemporaryDir temp;
    int answers = 0;
    {
        CPlayerRssPages pages(temp.path().toStdString());
        for (int zone = 1; zone <= 3; ++zone)
            pages.BuildRssPage(zone, server.Url("/heavy.xml"), "", 0, 0, 40, "Arial", 12,
                               [&](const std::string&, const std::string&) { ++answers; });
        // Waits until some build is under way or has already answered; the pages then end at the
        // close of the block.
        ASSERT_TRUE(WaitFor([&] { return pages.Working() > 0 || answers > 0; }));
    }
    // Delivers any answer that was queued before the pages ended.
    QCoreApplication::processEvents();
    // Fewer than three answers means at least one build was given up.
    EXPECT_LT(answers, 3);
    EXPECT_EQ(PartFiles(temp), std::vector<std::string>{});
}

TEST(FeedLoader, APendingLoadEndsWithItsLoader)
{
    FeedServer server;
    server.Set("/slow.xml", {200, {}, true});
    bool called = false;
    {
        RssFeedLoader loader;
        // The loader is destroyed with this load still pending.
        loader.Load(server.Url("/slow.xml"), [&](const RssFeedLoader::Result&) { called = true; });
        EXPECT_EQ(loader.PendingLoads(), 1);
        QCoreApplication::processEvents();
    }
    // Any callback queued at destruction would run here; the test expects none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
