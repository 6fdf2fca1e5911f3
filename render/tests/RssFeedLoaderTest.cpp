// Feeds fetched from a test server on 127.0.0.1 without blocking the GUI thread, with a time-out.
#include "CPlayerRssPages.h"
#include "FeedServer.h"
#include "GoldenPage.h"
#include "RssFeedLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {

const QByteArray kFeed = "<?xml version=\"1.0\"?><rss><channel><item><title>First &amp; best</title>"
                         "<link>https://news.example.com/1</link><description><![CDATA[<p onclick=\"x()\">Body</p>]]>"
                         "</description></item><item><title>Second</title></item></channel></rss>";

// Runs the event loop until `done` holds or a generous limit passes.
template <typename Pred>
bool WaitFor(Pred done, int limit_ms = 10000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}

class FeedPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Set("/feed.xml", {200, kFeed});
        m_server.Set("/broken.xml", {200, "<html>not a feed"});
        m_server.Set("/slow.xml", {200, {}, true});
    }

    std::optional<std::string> Page(const std::string& url, int zone = 4, std::string* error = nullptr)
    {
        std::optional<std::string> result;
        m_pages.BuildRssPage(zone, url, "<div class=\"ChannelHeader\">Head</div>", 0x0000FF, 0xFF0000, 10, "Arial", 12,
                             [&](const std::string& path, const std::string& why) {
                                 result = path;
                                 if (error)
                                     *error = why;
                             });
        EXPECT_FALSE(result.has_value()) << "the page must not be built inside the call";
        WaitFor([&] { return result.has_value(); });
        return result;
    }
    // The running text of the feed and what became of it.
    std::pair<std::string, std::string> Text(const std::string& url)
    {
        std::optional<std::pair<std::string, std::string>> result;
        m_pages.BuildRssText(3, url, 1, 100, "[", "] ",
                             [&](const std::string& text, const std::string& error) { result.emplace(text, error); });
        EXPECT_TRUE(WaitFor([&] { return result.has_value(); }));
        return result.value_or(std::pair<std::string, std::string>{});
    }

    FeedServer m_server;
    QTemporaryDir m_temp;
    CPlayerRssPages m_pages{m_temp.path().toStdString()};
};

} // namespace

TEST_F(FeedPages, FeedPageFromTheServer)
{
    const auto path = Page(m_server.Url("/feed.xml"));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, m_temp.filePath("4.htm").toStdString());
    const std::string bytes = ReadBytes(*path);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const QString page =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(page.contains("color:#FF0000;}a:link{color:#993300;}A:link{color:#0000FF;")) << page.toStdString();
    EXPECT_TRUE(page.contains("<A href=\"https://news.example.com/1\">First &amp; best</A>"));
    EXPECT_TRUE(page.contains("<p>Body</p>"));
    EXPECT_TRUE(page.contains("<div class=\"ChannelHeader\">Head</div>"));
}

TEST_F(FeedPages, ASecondFeedForTheZoneReplacesItsPage)
{
    m_server.Set("/other.xml", {200, "<rss><item><title>Other</title></item></rss>"});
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
    m_pages.SetTimeout(300);
    for (const char* path : {"/missing.xml", "/broken.xml", "/slow.xml"}) {
        const auto page = Page(m_server.Url(path), 7);
        ASSERT_TRUE(page.has_value()) << path;
        EXPECT_EQ(*page, "") << path;
    }
    EXPECT_FALSE(QFile::exists(m_temp.filePath("7.htm")));
    std::string error;
    Page(m_server.Url("/missing.xml"), 7, &error);
    EXPECT_EQ(error.rfind("Could not load RSS feed. Connectivity or URL problem.", 0), 0u) << error;
    EXPECT_EQ(Page("ftp://127.0.0.1/feed.xml", 7), std::optional<std::string>(""));
    EXPECT_EQ(Page("", 7), std::optional<std::string>(""));
}

TEST_F(FeedPages, RunningTextFromTheServer)
{
    EXPECT_EQ(Text(m_server.Url("/feed.xml")), std::make_pair(std::string("[First & best] [Second] "), std::string()));
}

// Each feed's answer says what became of that feed, whatever the feeds before it did: a feed read
// without items has no error, though one that could not be read came just before it.
TEST_F(FeedPages, EachFeedTellsItsOwnOutcome)
{
    m_server.Set("/quiet.xml", {200, "<?xml version=\"1.0\"?><rss><channel><title>Quiet</title></channel></rss>"});
    struct Case {
        const char* path;
        std::string text;
        std::string errorStart; // empty: read
    };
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
        if (c.errorStart.empty())
            EXPECT_EQ(error, "") << c.path;
        else
            EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.path << ": " << error;
    }
    std::string error = "unset";
    EXPECT_EQ(Page(m_server.Url("/quiet.xml"), 5, &error), m_temp.filePath("5.htm").toStdString());
    EXPECT_EQ(error, "");
}

TEST_F(FeedPages, AFeedFromAFile)
{
    const QString file = m_temp.filePath("local feed.xml");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(kFeed);
    out.close();
    std::optional<std::string> text;
    m_pages.BuildRssText(3, file.toStdString(), 2, 100, "", "",
                         [&](const std::string& t, const std::string&) { text = t; });
    ASSERT_TRUE(WaitFor([&] { return text.has_value(); }));
    EXPECT_EQ(*text, "<p onclick=\"x()\">Body</p>");
}

TEST_F(FeedPages, TheGuiThreadRunsWhileAFeedIsSlow)
{
    m_pages.SetTimeout(400);
    int ticks = 0;
    QTimer gui;
    QObject::connect(&gui, &QTimer::timeout, [&] { ++ticks; });
    gui.start(10);
    const auto page = Page(m_server.Url("/slow.xml"));
    EXPECT_EQ(page, std::optional<std::string>(""));
    EXPECT_GT(ticks, 0);
}

TEST(FeedLoader, APendingLoadEndsWithItsLoader)
{
    FeedServer server;
    server.Set("/slow.xml", {200, {}, true});
    bool called = false;
    {
        RssFeedLoader loader;
        loader.Load(server.Url("/slow.xml"), [&](const RssFeedLoader::Result&) { called = true; });
        EXPECT_EQ(loader.PendingLoads(), 1);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
