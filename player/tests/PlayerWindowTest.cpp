// The player window's own services: feed pages and texts through the zone rendering library (read
// without blocking the screen), and the private temporary folder.
#include "CPlayerDlg.h"
#include "ZoneTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

using namespace zonetest;

namespace {
QString WriteFeed(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("feed.xml");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
        "<item><title>First &amp; best</title><link>http://example.test/1</link><description>One</description></item>"
        "<item><title>Second</title><link>javascript:alert(1)</link><description>Two</description></item>"
        "</channel></rss>");
    return path;
}
} // namespace

TEST(PlayerWindow, FeedPagesAndTextsAreBuiltInThePrivateFolder)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString feed = WriteFeed(dir);
    CPlayerDlg player;
    ASSERT_TRUE(QDir(player.TempFolder()).exists());

    // The screen keeps turning while the feed is read.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);

    RssPageRequest page;
    page.zone = 4;
    page.feedUrl = feed.toStdString();
    page.maxItems = 10;
    page.fontFace = "Arial";
    page.fontSize = 12;
    page.textColor = 0x000000FF;
    std::optional<std::string> ready;
    const std::string path = player.BuildRssPage(page, [&](const std::string& p) { ready = p; });
    EXPECT_EQ(path, QDir(player.TempFolder()).filePath("4.htm").toStdString());
    EXPECT_FALSE(ready) << "the result comes after the call has returned";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path))) << "an empty page until the feed is there";
    ASSERT_TRUE(waitUntil([&] { return ready.has_value(); }, 20000));
    EXPECT_EQ(*ready, path);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf16(reinterpret_cast<const char16_t*>(f.readAll().constData() + 2));
    EXPECT_TRUE(html.contains("First &amp; best"));
    EXPECT_TRUE(html.contains("#FF0000"));
    EXPECT_FALSE(html.contains("javascript:"));

    RssTextRequest text;
    text.feedUrl = feed.toStdString();
    text.textMode = 1;
    text.maxItems = 10;
    std::optional<std::string> read;
    player.BuildRssText(text, [&](const std::string& t) { read = t; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, 20000));
    EXPECT_NE(read->find("Second"), std::string::npos);
    EXPECT_GT(ticks, 0);

    RssTextRequest missing;
    missing.feedUrl = dir.filePath("missing.xml").toStdString();
    read.reset();
    player.BuildRssText(missing, [&](const std::string& t) { read = t; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, 20000));
    EXPECT_EQ(*read, "");
}

TEST(PlayerWindow, PrivateFolderGoesWithThePlayer)
{
    QString folder;
    {
        CPlayerDlg player;
        folder = player.TempFolder();
        QFile f(QDir(folder).filePath("E1-1a.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QDir(folder).exists());
}
