/*
 * Exercises PlayerDispatcher through fakes: a factory that records the settings of every item it
 * starts and hands back items that write each call into one shared log, and a host that records
 * pauses, focus requests, backgrounds and queue-log lines and holds feed callbacks until the test
 * answers them. Each test builds CommandRecords with a code, zone, rectangle and fields and sends
 * them through OnCopyData. It then checks the factory's log and started settings, the dispatcher's
 * zone and general lists, and the host's records. Because the log is shared, tests can assert the
 * order in which items are started, updated, hidden and quit.
 */
#include "CommandCodes.h"
#include "PlayerDispatcher.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Stands in for a playing item and keeps its latest settings. The log is a reference to the
// factory's vector, and Dispatch declares the factory before the dispatcher, so the log outlives
// every item the dispatcher holds.
struct FakeItem : ZoneItem {
    explicit FakeItem(const ZoneItemSettings& s, std::vector<std::string>& log) : settings(s), log(log) {}
    const ZoneItemSettings& Settings() const override { return settings; }
    bool IsShown() const override { return shown; }
    void Update(const ZoneItemSettings& s) override
    {
        settings = s;
        // Update shows the item again, which is how a reused, hidden item becomes visible on the
        // next command for its zone.
        shown = true;
        log.push_back("update " + std::to_string(s.zone));
    }
    void Hide() override
    {
        shown = false;
        log.push_back("hide " + std::to_string(settings.zone));
    }
    bool EndOverlayText() override
    {
        // Only an item with overlay 1 reports and logs an ended overlay; any other value returns
        // false with no log line.
        if (settings.overlay != 1)
            return false;
        log.push_back("end overlay " + std::to_string(settings.zone));
        return true;
    }
    // Text and zone are joined with no space, so "quit old2" is text "old" in zone 2 and "quit 2"
    // is an item with empty text in zone 2.
    void Quit() override { log.push_back("quit " + settings.text + std::to_string(settings.zone)); }

    ZoneItemSettings settings;
    std::vector<std::string>& log;
    bool shown = true;
};

// Items are started in order, so started.back() is always the settings of the latest item.
struct FakeFactory : ZoneItemFactory {
    std::vector<std::string> log;
    std::vector<ZoneItemSettings> started;
    std::unique_ptr<ZoneItem> Start(const ZoneItemSettings& s) override
    {
        started.push_back(s);
        // The log line holds the kind as an integer and then the zone; in the TV test, "start 5 4"
        // is the expected start in zone 4.
        log.push_back("start " + std::to_string(static_cast<int>(s.kind)) + " " + std::to_string(s.zone));
        return std::make_unique<FakeItem>(s, log);
    }
};

// Feeds answer when the test says so: during the next pause, or later by hand.
struct FakeHost : PlayerHost {
    // Milliseconds of each Pause, in call order.
    std::vector<int> pauses;
    // Counts TakeFocus calls; the tests expect one per command received, including an unknown one.
    int focus = 0;
    std::vector<std::string> queueLog;
    // When true, every Pause answers the held feeds, so a feed arrives within the wait. When
    // false, feeds wait for an explicit AnswerFeeds.
    bool feedsAnswerDuringPauses = true;
    // Each held callback, paired with the result it will get if the feed is readable.
    std::vector<std::pair<FeedReady, std::string>> pendingFeeds;
    ScreenSize Screen() const override { return {1920, 1080}; }
    void Pause(int ms) override
    {
        pauses.push_back(ms);
        if (feedsAnswerDuringPauses)
            AnswerFeeds();
    }
    std::string background;
    void SetBackground(const std::string& path, int, int) override { background = path; }
    std::string lastFeedUrl;
    std::string BuildRssPage(const RssPageRequest& r, FeedReady ready) override
    {
        lastFeedUrl = r.feedUrl;
        // The page path comes from the zone, so zone 6 gives "/tmp/feed6.htm", the URL its web
        // item carries before the feed answers.
        const std::string path = "/tmp/feed" + std::to_string(r.zone) + ".htm";
        pendingFeeds.emplace_back(std::move(ready), path);
        return path;
    }
    void BuildRssText(const RssTextRequest& r, FeedReady ready) override
    {
        lastFeedUrl = r.feedUrl;
        // The result names the feed URL, so a test can tell which feed filled a running text.
        pendingFeeds.emplace_back(std::move(ready), "news of " + r.feedUrl);
    }
    // Gives every feed read so far its result (or an empty one: the feed could not be read).
    void AnswerFeeds(bool readable = true)
    {
        // The list is moved out and cleared before any callback runs, so the loop never walks a
        // vector that a callback appends to. A feed queued during this pass waits for the next
        // one.
        auto feeds = std::move(pendingFeeds);
        pendingFeeds.clear();
        for (auto& [ready, result] : feeds)
            ready(readable ? result : std::string());
    }
    void AppendQueueLog(const std::string& line) override { queueLog.push_back(line); }
    void TakeFocus() override { ++focus; }
};

// The default rectangle lies inside the 1920x1080 screen, so clipping leaves it unchanged.
CommandRecord Record(uint32_t code, int zone, ZoneRect rect = {10, 20, 110, 220}, int topMost = 0)
{
    CommandRecord r(code);
    r.SetZone(rect, topMost, zone);
    return r;
}

struct Dispatch : ::testing::Test {
    FakeFactory factory;
    FakeHost host;
    PlayerDispatcher d{factory, host};
    // Sends the record's code and bytes through the dispatcher's copy-data entry, the same path
    // every command in these tests takes.
    void Send(const CommandRecord& r) { d.OnCopyData(r.Code(), r.View()); }
};

} // namespace

TEST_F(Dispatch, ImageAndClockItemsAreReusedPerZone)
{
    auto first = Record(CMD_SHOW_IMAGE, 3);
    first.SetText(field::Picture, "/p/a.jpg");
    first.SetText(field::BgPic, "/p/bg.jpg");
    Send(first);
    auto second = Record(CMD_SHOW_IMAGE, 3);
    second.SetText(field::Picture, "/p/b.jpg");
    second.SetUInt(field::BgColor, 0x0000FF);
    Send(second);
    // A second image in zone 3 updates the first item instead of starting another.
    ASSERT_EQ(d.ZoneList(3).size(), 1u);
    EXPECT_EQ(d.ZoneList(3)[0]->Settings().picturePath, "/p/b.jpg");
    // The second record sets only a background colour, so the background picture from the first
    // record stays.
    EXPECT_EQ(d.ZoneList(3)[0]->Settings().imageBgPicture, "/p/bg.jpg"); // kept until the zone is stopped
    Send(Record(CMD_SHOW_CLOCK, 3));
    EXPECT_EQ(d.ZoneList(3).size(), 2u); // a clock beside the image
    EXPECT_TRUE(host.pauses.empty());
    // Three commands produce three focus requests, and neither images nor clocks pause.
    EXPECT_EQ(host.focus, 3);
}

TEST_F(Dispatch, StopZoneHidesZoneItemsAndEndsTheOldestGeneralItem)
{
    Send(Record(CMD_SHOW_IMAGE, 2));
    auto t1 = Record(CMD_SHOW_TEXT, 2);
    t1.SetText(field::Text, "old");
    Send(t1);
    auto t2 = Record(CMD_SHOW_TEXT, 2);
    t2.SetText(field::Text, "new");
    Send(t2);
    Send(Record(CMD_SHOW_WEB_PAGE, 2));
    // Clearing the log leaves only the stop's effects to compare.
    factory.log.clear();
    Send(Record(CMD_STOP_ZONE, 2));
    // The image and the web page are hidden; one general item (the oldest) ends.
    EXPECT_EQ(factory.log, (std::vector<std::string>{"hide 2", "hide 2", "quit old2"}));
    ASSERT_EQ(d.GeneralList().size(), 1u);
    EXPECT_EQ(d.GeneralList()[0]->Settings().text, "new");
    // The second stop ends "new". The third finds no general item and must leave the lists as they
    // are.
    Send(Record(CMD_STOP_ZONE, 2));
    Send(Record(CMD_STOP_ZONE, 2));
    EXPECT_TRUE(d.GeneralList().empty());
    ASSERT_EQ(d.ZoneList(2).size(), 2u); // the image and the web page stay for reuse
    for (const auto& item : d.ZoneList(2))
        EXPECT_FALSE(item->IsShown());
}

TEST_F(Dispatch, WebAndFeedPagesAreOneReusedItemPerZone)
{
    // A long loop of pages, feeds and stops in two zones (and one without a zone list) keeps one web
    // item per zone, shown only while its zone plays a page.
    for (int round = 0; round < 50; ++round) {
        // Zones 2 and 7 have zone lists. Zone 20 does not (like zone 15 in the image-refusal
        // test), so its web item lives in the general list and its images are refused.
        for (int zone : {2, 7, 20}) {
            auto web = Record(CMD_SHOW_WEB_PAGE, zone);
            web.SetText(field::WebSite, "https://example.org/" + std::to_string(round));
            Send(web);
            Send(Record(CMD_STOP_ZONE, zone));
            Send(Record(CMD_SHOW_RSS_FEED, zone));
            Send(Record(CMD_STOP_ZONE, zone));
            Send(Record(CMD_SHOW_IMAGE, zone));
        }
        // Pages, feeds and images do not pause, so feeds are answered only here. By then each zone
        // has stopped its feed page and shown an image.
        host.AnswerFeeds();
    }
    size_t webStarts = 0;
    for (const auto& s : factory.started)
        webStarts += s.kind == ZoneKind::Web;
    // One web start per zone across all 50 rounds: later pages and feeds update the existing item.
    EXPECT_EQ(webStarts, 3u);
    EXPECT_EQ(d.ZoneList(2).size(), 2u);   // the web item and the image
    EXPECT_EQ(d.GeneralList().size(), 1u); // zone 20's web item
    // A stopped page stays hidden when its feed arrives late; the zone's image shows.
    const ZoneItem* web2 = d.FindZoneThread(2, ZoneKind::Web);
    ASSERT_TRUE(web2);
    // The late feed answers must not show the stopped page again.
    EXPECT_FALSE(web2->IsShown());
    EXPECT_TRUE(d.FindZoneThread(2, ZoneKind::Image)->IsShown());
    // The next page in the zone shows the same item with the new address.
    auto web = Record(CMD_SHOW_WEB_PAGE, 2, {0, 0, 400, 300}, 1);
    web.SetText(field::WebSite, "https://example.org/last");
    Send(web);
    EXPECT_EQ(d.FindZoneThread(2, ZoneKind::Web), web2);
    EXPECT_TRUE(web2->IsShown());
    EXPECT_EQ(web2->Settings().url, "https://example.org/last");
    EXPECT_EQ(web2->Settings().rect, (ZoneRect{0, 0, 400, 300}));
    EXPECT_EQ(web2->Settings().topMost, 1);
}

TEST_F(Dispatch, FeedsNeverHoldTheSender)
{
    // Feeds stay unanswered until the test calls AnswerFeeds.
    host.feedsAnswerDuringPauses = false;
    auto feed = Record(CMD_SHOW_RSS_FEED, 6);
    feed.SetText(field::WebSite, "http://10.255.255.1/dead");
    Send(feed);
    // The page item is there at once, with no pause, before the feed has answered.
    EXPECT_TRUE(host.pauses.empty());
    ASSERT_EQ(factory.started.size(), 1u);
    EXPECT_EQ(factory.started.back().url, "/tmp/feed6.htm");
    // The page item starts at once with the feed page path, delay_s 60 and autoCycle 1, without
    // waiting for the feed.
    EXPECT_EQ(factory.started.back().delay_s, 60);
    EXPECT_EQ(factory.started.back().autoCycle, 1);
    factory.log.clear();
    host.AnswerFeeds();
    // The answer updates the same item; no second start is logged.
    EXPECT_EQ(factory.log, (std::vector<std::string>{"update 6"})); // the page fills in
    // A feed that cannot be read leaves the empty page (the zone stops waiting for it); a feed overtaken
    // by a later page is dropped.
    Send(feed);
    factory.log.clear();
    // An unreadable feed still updates the item: it keeps the page path and clears feedPending.
    host.AnswerFeeds(false);
    EXPECT_EQ(factory.log, (std::vector<std::string>{"update 6"}));
    EXPECT_EQ(d.FindZoneThread(6, ZoneKind::Web)->Settings().url, "/tmp/feed6.htm");
    EXPECT_FALSE(d.FindZoneThread(6, ZoneKind::Web)->Settings().feedPending);
    Send(feed);
    auto web = Record(CMD_SHOW_WEB_PAGE, 6);
    web.SetText(field::WebSite, "https://example.org/");
    // This web page arrives while the previous feed is pending, so the later answer logs nothing
    // and the zone keeps the page's address.
    Send(web);
    factory.log.clear();
    host.AnswerFeeds();
    EXPECT_TRUE(factory.log.empty());
    EXPECT_EQ(d.FindZoneThread(6, ZoneKind::Web)->Settings().url, "https://example.org/");

    // A running text whose feed is late starts empty after the usual pause and gets its text in place.
    auto text = Record(CMD_SHOW_RSS_TEXT, 1);
    text.SetText(field::RssTextFeed, "http://10.255.255.1/dead");
    // Unlike a feed page, an RSS running text waits one 1000 ms pause. With answers held, it
    // starts with empty text. The ordinary text that follows also pauses 1000 ms.
    Send(text);
    auto ordinary = Record(CMD_SHOW_TEXT, 1);
    ordinary.SetText(field::Text, "after");
    Send(ordinary);
    EXPECT_EQ(host.pauses, (std::vector<int>{1000, 1000}));
    ASSERT_EQ(d.GeneralList().size(), 2u);
    // The general list is oldest first, so index 0 is the RSS text started empty.
    EXPECT_EQ(d.GeneralList()[0]->Settings().text, "");
    host.AnswerFeeds();
    ASSERT_EQ(d.GeneralList().size(), 2u);
    // The answer fills the text into the existing item; the list keeps its size and order.
    EXPECT_EQ(d.GeneralList()[0]->Settings().text, "news of http://10.255.255.1/dead");
    EXPECT_EQ(d.GeneralList()[1]->Settings().text, "after");
    // A stop ends the oldest, the replaced running text.
    Send(Record(CMD_STOP_ZONE, 1));
    ASSERT_EQ(d.GeneralList().size(), 1u);
    EXPECT_EQ(d.GeneralList()[0]->Settings().text, "after");
}

TEST_F(Dispatch, ZoneRectanglesAreClippedToTheScreen)
{
    // The screen is 1920x1080. Left and top are clamped to 0, and right and bottom are clamped to
    // the screen. An inverted rectangle such as {100,100,50,40} has its right and bottom raised to
    // its left and top, giving an empty rectangle at 100,100. A rectangle wholly past the screen,
    // {3000,2000,4000,3000}, collapses to the corner at 1920,1080.
    struct Case {
        ZoneRect asked;
        ZoneRect clipped;
    } cases[] = {
        {{0, 0, 100000, 100000}, {0, 0, 1920, 1080}},
        {{-500, -20, 300, 200}, {0, 0, 300, 200}},
        {{100, 100, 50, 40}, {100, 100, 100, 100}}, // inverted: empty
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 1920, 1080}},
        {{3000, 2000, 4000, 3000}, {1920, 1080, 1920, 1080}},
        {{10, 20, 110, 220}, {10, 20, 110, 220}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.asked.left) + " " + std::to_string(c.asked.top) + " " +
                     std::to_string(c.asked.right) + " " + std::to_string(c.asked.bottom));
        // started is cleared before each send, so index 0 is the item this code started. The stop
        // afterwards ends it before the next code.
        for (uint32_t code : {CMD_PLAY_VIDEO, CMD_SHOW_TEXT, CMD_SHOW_TV}) {
            factory.started.clear();
            Send(Record(code, 30, c.asked));
            ASSERT_EQ(factory.started.size(), 1u);
            EXPECT_EQ(factory.started[0].rect, c.clipped);
            Send(Record(CMD_STOP_ZONE, 30));
        }
        // Reused items take the clipped rectangle too.
        Send(Record(CMD_SHOW_IMAGE, 3, c.asked));
        Send(Record(CMD_SHOW_WEB_PAGE, 4, c.asked));
        ASSERT_TRUE(d.FindZoneThread(3, ZoneKind::Image));
        ASSERT_TRUE(d.FindZoneThread(4, ZoneKind::Web));
        EXPECT_EQ(d.FindZoneThread(3, ZoneKind::Image)->Settings().rect, c.clipped);
        EXPECT_EQ(d.FindZoneThread(4, ZoneKind::Web)->Settings().rect, c.clipped);
    }
}

TEST_F(Dispatch, TvEndsEveryRunningTvItemFirst)
{
    Send(Record(CMD_SHOW_TV, 2));
    factory.log.clear();
    Send(Record(CMD_SHOW_TV, 4));
    // The second TV command quits the first TV item (empty text, zone 2) before starting its own,
    // leaving one general item.
    EXPECT_EQ(factory.log, (std::vector<std::string>{"quit 2", "start 5 4"}));
    EXPECT_EQ(d.GeneralList().size(), 1u);
    // Each TV command pauses 500 ms.
    EXPECT_EQ(host.pauses, (std::vector<int>{500, 500}));
}

TEST_F(Dispatch, VideoPathsAndNetworkStreams)
{
    struct Case {
        std::string path;
        int network;
    } cases[] = {
        {"C:\\media\\clip.final.avi", 0}, // two dots but no address: a file
        {"/srv/a.b.mp4", 0},
        {"239.1.1.7", 1},
        {"192.168.1.300", 0},
        {"1.2.3", 0},
    };
    for (const auto& c : cases) {
        factory.started.clear();
        auto r = Record(CMD_PLAY_VIDEO, 1);
        r.SetText(field::VideoPath, c.path);
        r.SetInt(field::VideoPort, 5004);
        r.SetInt(field::VideoPlayMode, 1);
        r.SetInt(field::VideoPlayValue, 7);
        Send(r);
        ASSERT_EQ(factory.started.size(), 1u);
        EXPECT_EQ(factory.started[0].network, c.network) << c.path;
        // The port reaches the item only for network streams. Play mode 1 and play value 7 are
        // expected to give reconnect 1 and a 7 s reconnect interval.
        EXPECT_EQ(factory.started[0].networkPort, c.network ? 5004 : 0) << c.path;
        EXPECT_EQ(factory.started[0].reconnect, 1);
        EXPECT_EQ(factory.started[0].reconnectInterval_s, 7);
    }
}

TEST_F(Dispatch, FeedsPausesFlashAndUnknownCodes)
{
    // A feed that answers within the pause starts its running text with the text.
    auto rss = Record(CMD_SHOW_RSS_TEXT, 1);
    rss.SetText(field::RssTextFeed, "http://127.0.0.1/feed");
    Send(rss);
    ASSERT_FALSE(factory.started.empty());
    EXPECT_EQ(factory.started.back().text, "news of http://127.0.0.1/feed");
    // The pause answers the feed, so the running text starts with the feed's text after one 1000
    // ms wait.
    EXPECT_EQ(host.pauses, (std::vector<int>{1000}));

    auto flash = Record(CMD_PLAY_FLASH, 1);
    flash.SetInt(field::FlashKind, 7);
    flash.SetText(field::FlashSite, "/m/movie.swf");
    Send(flash);
    // Flash kind 7 is expected to give htmlMode 0 and put the site in flashPath.
    EXPECT_EQ(factory.started.back().htmlMode, 0);
    EXPECT_EQ(factory.started.back().flashPath, "/m/movie.swf");

    const size_t started = factory.started.size();
    const int focus = host.focus;
    // An unknown code starts nothing but still takes focus.
    CommandRecord unknown(0x10099, 880);
    Send(unknown);
    EXPECT_EQ(factory.started.size(), started);
    EXPECT_EQ(host.focus, focus + 1);
}

TEST_F(Dispatch, ImageOutsideTheZoneListsIsRefusedAndQueueCallLogs)
{
    // Zone 15 and zone -1 are outside the zone lists, so the image and the clock are both refused.
    Send(Record(CMD_SHOW_IMAGE, 15));
    Send(Record(CMD_SHOW_CLOCK, -1));
    EXPECT_TRUE(factory.started.empty());
    Send(Record(CMD_QUEUE_CALL, 3));
    // A queue call appends one empty line to the host's queue log.
    EXPECT_EQ(host.queueLog, (std::vector<std::string>{""})); // the log exists, nothing written
}

TEST_F(Dispatch, QuitAllEndsEverything)
{
    Send(Record(CMD_SHOW_IMAGE, 1));
    Send(Record(CMD_SHOW_WEB_PAGE, 1));
    // Quitting all zones empties the zone lists and the general list.
    d.OnQuitAllZones();
    EXPECT_TRUE(d.ZoneList(1).empty());
    EXPECT_TRUE(d.GeneralList().empty());
}

TEST_F(Dispatch, APlayerForASchedulerFolderOpensLocalFilesOnlyInData)
{
    namespace fs = std::filesystem;
    QTemporaryDir dir;
    // The canonical folder contains no links or dots of its own, so link.png is the only link in
    // play.
    const fs::path folder = fs::canonical(dir.path().toStdString());
    const fs::path data = folder / "Data";
    fs::create_directories(data / "page.htm.files");
    // secret.png lies outside Data, and link.png inside Data points at it.
    std::ofstream(folder / "secret.png") << "secret";
    std::ofstream(data / "a.png") << "picture";
    fs::create_symlink(folder / "secret.png", data / "link.png");
    const std::string in = (data / "a.png").string();
    const std::string page = (data / "page.htm.files" / "page.htm").string();

    struct Case {
        uint32_t code;
        TextField column;
        std::string text;
        std::string opened; // what the item (or the background) gets
    } cases[] = {
        {CMD_SHOW_IMAGE, field::Picture, in, in},
        {CMD_SHOW_IMAGE, field::Picture, "file://" + in, in},
        {CMD_SHOW_IMAGE, field::Picture, "/etc/shadow", ""},
        {CMD_SHOW_IMAGE, field::Picture, "file:///etc/shadow", ""},
        {CMD_SHOW_IMAGE, field::Picture, (data / ".." / "secret.png").string(), ""},
        {CMD_SHOW_IMAGE, field::Picture, (data / "link.png").string(), ""}, // a link out of Data
        {CMD_SHOW_IMAGE, field::Picture, "Data/a.png", ""}, // relative to the working folder, not Data's
        {CMD_SHOW_IMAGE, field::Picture, "https://example.org/a.png", "https://example.org/a.png"},
        {CMD_SHOW_IMAGE, field::BgPic, "/etc/x.png", ""},
        {CMD_SHOW_CLOCK, field::BgPic, "/etc/x.png", ""},
        {CMD_SHOW_TEXT, field::BgPic, "/etc/x.png", ""},
        {CMD_SHOW_WEB_PAGE, field::WebSite, page, page},
        {CMD_SHOW_WEB_PAGE, field::WebSite, "file:///etc/shadow", ""},
        {CMD_SHOW_WEB_PAGE, field::WebSite, "  FILE:/etc/shadow", ""},
        {CMD_SHOW_WEB_PAGE, field::WebSite, "view-source:file:///etc/shadow", ""},
        {CMD_SHOW_WEB_PAGE, field::WebSite, "https://example.org/", "https://example.org/"},
        {CMD_SHOW_RSS_FEED, field::WebSite, "file:///etc/feed.xml", ""},
        {CMD_SHOW_RSS_TEXT, field::RssTextFeed, "/etc/feed.xml", ""},
        {CMD_PLAY_VIDEO, field::VideoPath, "/etc/shadow", ""},
        {CMD_PLAY_VIDEO, field::VideoPath, "concat:/etc/shadow", ""},
        {CMD_PLAY_VIDEO, field::VideoPath, "239.1.2.3", "239.1.2.3"}, // a network stream
        {CMD_PLAY_FLASH, field::FlashSite, "/root/movie.swf", ""},
        {CMD_SET_BACKGROUND, field::BgPic, "/etc/wallpaper.png", ""},
        {CMD_SET_BACKGROUND, field::BgPic, in, in},
    };
    // Reads back what the case's text became. Fields the case does not set are expected to be
    // empty, so joining the candidates yields the one that was set.
    auto opened = [&](const Case& c) -> std::string {
        if (c.code == CMD_SET_BACKGROUND)
            return host.background;
        if (c.code == CMD_SHOW_RSS_TEXT || c.code == CMD_SHOW_RSS_FEED)
            return host.lastFeedUrl;
        const ZoneItemSettings& s = factory.started.back();
        if (c.column.offset == field::BgPic.offset)
            return s.imageBgPicture + s.clockBgPicture + s.textBgPicture;
        return s.picturePath + s.url + s.videoPath + s.flashPath;
    };
    // Without a gate, every text passes through unchanged. With a gate on Data, only the case's
    // opened value is expected.
    for (bool bound : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((bound ? "bound: " : "open: ") + c.text);
            // A fresh dispatcher per case, so no item is reused from an earlier case.
            PlayerDispatcher player(factory, host);
            if (bound)
                player.SetFileGate(LocalFileGate({data.string()}));
            host.feedsAnswerDuringPauses = false;
            // "?" matches no expected value, so the check fails if no feed was requested at all. A
            // refused feed is expected to be requested with an empty URL.
            host.lastFeedUrl = "?";
            auto r = Record(c.code, 1);
            // Flash kind 7 is the kind the earlier test expects to route the site into flashPath.
            if (c.code == CMD_PLAY_FLASH)
                r.SetInt(field::FlashKind, 7);
            r.SetText(c.column, c.text);
            player.OnCopyData(r.Code(), r.View());
            // The manager's preview opens what its items name; a unit's player only what lies in Data.
            EXPECT_EQ(opened(c), bound ? c.opened : c.text);
            // Drops the held callbacks so none runs after this case's player is gone.
            host.pendingFeeds.clear();
        }
    }
}
