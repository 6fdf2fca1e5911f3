// The player window's own services: feed pages and texts through the zone rendering library (read
// without blocking the screen), the private temporary folder, and its end with zone windows still busy.
#include "CDlgThread.h"
#include "CPlayerDlg.h"
#include "CommandCodes.h"
#include "CommandReceiver.h"
#include "FlashContentServer.h"
#include "MessageSender.h"
#include "RuntimeFolder.h"
#include "SwfWriter.h"
#include "WebViewSpare.h"
#include "WindowClasses.h"
#include "ZoneHandover.h"
#include "ZoneTestSupport.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <csignal>
#include <cstdlib>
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

// The window messages the player accepts beside the copy-data records (WM_USER + n): each reaches its
// handler. Two items are on show before each message: a picture in zone 2 (its zone's own list) and a
// page in zone 30 (the general list).
TEST(PlayerWindow, WindowMessagesReachTheirHandlers)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir temp, ipcDir;
    ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);
    QFile page(temp.filePath("plain.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body style='margin:0;background:#00ffff'></body></html>");
    page.close();
    const auto record = [](uint32_t code, int zone) {
        CommandRecord r(code);
        r.SetZone({0, 0, 160, 120}, 0, zone);
        return r;
    };
    CommandRecord picture = record(CMD_SHOW_IMAGE, 2);
    CommandRecord html = record(CMD_PLAY_FLASH, 30);
    html.SetText(field::FlashSite, page.fileName().toStdString());
    struct Case {
        const char* what;
        uint32_t n;
        std::optional<CommandRecord> carried;
        size_t zoneTwo, general; // items afterwards: zone 2's list, the general list
    };
    const Case cases[] = {
        {"quit the first zone thread", 0x6F, std::nullopt, 1, 0},
        {"quit all zones", 0x72, std::nullopt, 0, 0},
        {"show an image record", 0x6B, record(CMD_SHOW_IMAGE, 5), 1, 2},
        {"play a video record", 0x6A, record(CMD_PLAY_VIDEO, 6), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayerDlg player;
        std::string error;
        ASSERT_TRUE(player.OpenEndpoint(&error)) << error;
        player.Dispatcher().OnCopyData(picture.Code(), picture.View());
        player.Dispatcher().OnCopyData(html.Code(), html.View());
        ASSERT_EQ(player.Dispatcher().ZoneList(2).size(), 1u);
        ASSERT_EQ(player.Dispatcher().GeneralList().size(), 1u);
        const ipc::SendResult sent =
            c.carried ? ipc::SendUserMessage(kPlayerWindowClass, c.n, c.carried->Data(), c.carried->Size())
                      : ipc::SendUserMessage(kPlayerWindowClass, c.n, nullptr, 0);
        ASSERT_TRUE(sent.Delivered()) << sent.error;
        EXPECT_EQ(player.Dispatcher().ZoneList(2).size(), c.zoneTwo);
        EXPECT_EQ(player.Dispatcher().GeneralList().size(), c.general);
        player.Dispatcher().OnQuitAllZones();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ::unsetenv(ipc::kRuntimeFolderVariable);
}

namespace {

// How the player ends.
enum class End { Escape, Signal, CloseMessage, DeletedOpen };
const char* Name(End e)
{
    switch (e) {
    case End::Escape: return "Escape, the scheduler still sending items before it answers";
    case End::Signal: return "the quit-all message, items, then SIGTERM";
    case End::CloseMessage: return "the quit-all message, items, then the close message";
    case End::DeletedOpen: return "deleted without being closed";
    }
    return "?";
}

// A zone whose window waits for something of its content (a page and its scripts, a feed, a movie's
// runtime, a clip's decoder): two items of it, the second sent while the first is on show.
struct MidSwitch {
    std::string name;
    int zone;
    CommandRecord first, second;
};

CommandRecord Topmost(uint32_t code, int zone, ZoneRect rect)
{
    CommandRecord r(code);
    r.SetZone(rect, 1, zone);
    return r;
}

// The window of the zone's latest item in the general list (every zone here is beyond 14).
CZoneDlg* LatestWindow(CPlayerDlg& player, int zone)
{
    CZoneDlg* window = nullptr;
    for (const auto& item : player.Dispatcher().GeneralList())
        if (item && item->Settings().zone == zone)
            window = static_cast<CDlgThread*>(item.get())->Dialog();
    return window;
}

class PlayerEnd : public ::testing::TestWithParam<End> {
protected:
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The player's and the scheduler's endpoints in a folder of this test's own.
        ::setenv(ipc::kRuntimeFolderVariable, ipcDir.path().toStdString().c_str(), 1);
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(temp.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
            return f.fileName().toStdString();
        };
        // A page that never stops drawing and keeps a script busy, and a plain one.
        const std::string busy = write(
            "busy.html", "<html><body style='margin:0;background:#ff00ff'><div id=d style='width:50px;height:50px;"
                         "background:#00ff00'></div><script>var n=0;(function f(){n++;document.getElementById('d')"
                         ".style.marginLeft=(n%200)+'px';requestAnimationFrame(f);})();"
                         "setInterval(function(){location.hash=n;},7);</script></body></html>");
        const std::string plain = write("plain.html", "<html><body style='margin:0;background:#00ffff'></body></html>");
        const std::string feed = write(
            "feed.xml", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title><item><title>One"
                        "</title><link>http://example.test/1</link><description>One</description></item></channel></rss>");

        auto web1 = Topmost(CMD_SHOW_WEB_PAGE, 20, {0, 0, 200, 150});
        web1.SetText(field::WebSite, busy);
        auto web2 = web1;
        web2.SetText(field::WebSite, plain);
        kinds.push_back({"web page", 20, web1, web2});

        auto feed1 = Topmost(CMD_SHOW_RSS_FEED, 21, {200, 0, 400, 150});
        feed1.SetText(field::WebSite, feed);
        kinds.push_back({"feed page", 21, feed1, feed1});

        auto html1 = Topmost(CMD_PLAY_FLASH, 22, {400, 0, 600, 150});
        html1.SetText(field::FlashSite, busy);
        auto html2 = html1;
        html2.SetText(field::FlashSite, plain);
        kinds.push_back({"HTML control", 22, html1, html2});

        if (flashruntime::RuffleInstalled()) {
            const QString teal = temp.filePath("teal.swf"), olive = temp.filePath("olive.swf");
            EXPECT_TRUE(WriteColourMovie(teal, 160, 120, 0, 128, 128) && WriteColourMovie(olive, 160, 120, 128, 128, 0));
            auto movie1 = Topmost(CMD_PLAY_FLASH, 23, {0, 200, 200, 350});
            movie1.SetInt(field::FlashKind, 7);
            movie1.SetText(field::FlashSite, teal.toStdString());
            auto movie2 = movie1;
            movie2.SetText(field::FlashSite, olive.toStdString());
            kinds.push_back({"Flash movie", 23, movie1, movie2});
        } else {
            std::printf("no Flash runtime here: the Flash zone is left out\n");
        }

        const QString red = MakeColourClip(temp, "red.mkv", "red", 160, 120, 5.0);
        const QString blue = MakeColourClip(temp, "blue.mkv", "blue", 160, 120, 5.0);
        ASSERT_FALSE(red.isEmpty() || blue.isEmpty()) << "ffmpeg made no clip";
        auto video1 = Topmost(CMD_PLAY_VIDEO, 24, {200, 200, 400, 350});
        video1.SetText(field::VideoPath, red.toStdString());
        video1.SetInt(field::Mute, 1);
        auto video2 = video1;
        video2.SetText(field::VideoPath, blue.toStdString());
        kinds.push_back({"video", 24, video1, video2});
    }
    void TearDown() override { ::unsetenv(ipc::kRuntimeFolderVariable); }

    void Send(CPlayerDlg& player, const CommandRecord& r) { player.Dispatcher().OnCopyData(r.Code(), r.View()); }

    // Every zone shows its first item, then gets its second: the new windows prepare their content while
    // the old ones (or their last pictures) are on show. A first item that does not come in (a Flash
    // runtime still compiling on a busy machine) leaves its window waiting for its content, which is as
    // much at stake: it is only noted.
    void SwitchEveryZone(CPlayerDlg& player)
    {
        for (const MidSwitch& k : kinds)
            Send(player, k.first);
        for (const MidSwitch& k : kinds) {
            ASSERT_TRUE(LatestWindow(player, k.zone)) << k.name << ": no window";
            if (!waitUntil([&] { return LatestWindow(player, k.zone)->IsRevealed(); }, 20000))
                std::printf("%s: its first item had not come in after 20 s\n", k.name.c_str());
        }
        for (const MidSwitch& k : kinds)
            Send(player, k.second);
    }

    QTemporaryDir temp, ipcDir;
    std::vector<MidSwitch> kinds;
};

} // namespace

// The player ends while a zone of every kind that waits for its content is mid-switch, its new window
// preparing and topmost (above the player's own helpers among its children). Every zone window tells the
// hand-over when it goes, and hands a Flash view back to the player's spares: each must go while those are
// still there. The windows that outlive the close are the ones at stake: general items started after a
// quit-all (while Escape waits for the scheduler, or after the quit-all message), which no later quit-all
// ends, and every window of a player deleted open. Under AddressSanitizer a late window also shows as a
// use of freed memory.
TEST_P(PlayerEnd, ZoneWindowsMidSwitchGoBeforeWhatTheyTellOnTheirWay)
{
    const End end = GetParam();
    // Web views that are windows of their own: none of the player's may be left waiting for a deletion
    // that no event loop will run any more once the player has gone.
    const auto looseViews = [] {
        std::vector<QPointer<QWidget>> views;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QWebEngineView*>(w))
                views.push_back(w);
        return views;
    };
    {
        const size_t looseBefore = looseViews().size();
        auto* player = new CPlayerDlg;
        std::string error;
        ASSERT_TRUE(player->OpenEndpoint(&error)) << error;
        player->show();
        CommandReceiver scheduler(kSchedulerWindowClass);
        if (end == End::Escape) {
            // The scheduler goes on sending items until it has handled the player's close.
            ASSERT_TRUE(scheduler.Open(&error)) << error;
            bool asked = false;
            scheduler.SetCloseHandler([&] {
                asked = true;
                SwitchEveryZone(*player);
            });
            player->OnHotKey();
            EXPECT_TRUE(asked) << "the scheduler was never asked to close";
        } else {
            if (end != End::DeletedOpen) {
                const ipc::SendResult quitAll = ipc::SendUserMessage(kPlayerWindowClass, 0x72, nullptr, 0);
                ASSERT_TRUE(quitAll.Delivered()) << quitAll.error;
            }
            SwitchEveryZone(*player);
            if (end == End::Signal)
                std::raise(SIGTERM);
            if (end == End::CloseMessage) {
                const ipc::SendResult close = ipc::SendClose(kPlayerWindowClass);
                ASSERT_TRUE(close.Delivered()) << close.error;
            }
        }
        if (HasFatalFailure())
            return;
        if (end != End::DeletedOpen) {
            ASSERT_TRUE(waitUntil([&] { return !player->isVisible(); }, 20000)) << "the player never closed";
        }
        // As the application's event loop does when it has ended: what waits for deletion goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // What goes in which order from here.
        auto order = std::make_shared<std::vector<std::string>>();
        const auto note = [&](QObject* object, std::string name) {
            QObject::connect(object, &QObject::destroyed, [order, name] { order->push_back(name); });
        };
        auto* handover = player->findChild<ZoneHandover*>(QString(), Qt::FindDirectChildrenOnly);
        auto* spare = player->findChild<WebViewSpare*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(handover && spare);
        note(handover, "the hand-over");
        note(spare, "the spare views");
        std::vector<std::string> windows;
        int preparing = 0;
        for (CZoneDlg* window : player->findChildren<CZoneDlg*>(QString(), Qt::FindDirectChildrenOnly)) {
            std::string name = "zone " + std::to_string(window->Settings().zone);
            for (const MidSwitch& k : kinds)
                if (k.zone == window->Settings().zone)
                    name = k.name + (window->IsRevealed() ? " (shown)" : " (preparing)");
            preparing += window->IsRevealed() ? 0 : 1;
            windows.push_back(name);
            note(window, name);
        }
        std::printf("%s: %zu zone window(s) left when the player goes, %d of them preparing\n", Name(end),
                    windows.size(), preparing);
        if (end == End::DeletedOpen) {
            EXPECT_GE(windows.size(), kinds.size()) << "the open player had fewer zone windows than zones";
        }

        delete player;
        EXPECT_EQ(looseViews().size(), looseBefore) << "web views of the player outlived it as windows of their own";
        std::string seen;
        for (const std::string& name : *order)
            seen += "\n  " + name;
        const auto position = [&](const std::string& name) {
            return std::find(order->begin(), order->end(), name) - order->begin();
        };
        for (const std::string& window : windows) {
            EXPECT_LT(position(window), position("the hand-over"))
                << window << " went after the hand-over it tells when it goes; the order was:" << seen;
            EXPECT_LT(position(window), position("the spare views"))
                << window << " went after the spare views it gives its view back to; the order was:" << seen;
        }
        // What the pages and views that went still had to say arrives now, into nothing.
        turn(50);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, PlayerEnd,
                         ::testing::Values(End::Escape, End::Signal, End::CloseMessage, End::DeletedOpen),
                         [](const ::testing::TestParamInfo<End>& info) {
                             switch (info.param) {
                             case End::Escape: return "Escape";
                             case End::Signal: return "Sigterm";
                             case End::CloseMessage: return "CloseMessage";
                             case End::DeletedOpen: return "DeletedOpen";
                             }
                             return "Other";
                         });
