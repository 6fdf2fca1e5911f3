#include "CommandCodes.h"
#include "PlayerDispatcher.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct FakeItem : ZoneItem {
    explicit FakeItem(const ZoneItemSettings& s, std::vector<std::string>& log) : settings(s), log(log) {}
    const ZoneItemSettings& Settings() const override { return settings; }
    bool IsShown() const override { return shown; }
    void Update(const ZoneItemSettings& s) override
    {
        settings = s;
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
        if (settings.overlay != 1)
            return false;
        log.push_back("end overlay " + std::to_string(settings.zone));
        return true;
    }
    void Quit() override { log.push_back("quit " + settings.text + std::to_string(settings.zone)); }

    ZoneItemSettings settings;
    std::vector<std::string>& log;
    bool shown = true;
};

struct FakeFactory : ZoneItemFactory {
    std::vector<std::string> log;
    std::vector<ZoneItemSettings> started;
    std::unique_ptr<ZoneItem> Start(const ZoneItemSettings& s) override
    {
        started.push_back(s);
        log.push_back("start " + std::to_string(static_cast<int>(s.kind)) + " " + std::to_string(s.zone));
        return std::make_unique<FakeItem>(s, log);
    }
};

struct FakeHost : PlayerHost {
    std::vector<int> pauses;
    int focus = 0;
    std::vector<std::string> queueLog;
    ScreenSize Screen() const override { return {1920, 1080}; }
    void Pause(int ms) override { pauses.push_back(ms); }
    void SetBackground(const std::string&, int, int) override {}
    std::string BuildRssPage(const RssPageRequest& r) override { return "/tmp/feed" + std::to_string(r.zone) + ".htm"; }
    std::string BuildRssText(const RssTextRequest& r) override { return "news of " + r.feedUrl; }
    void AppendQueueLog(const std::string& line) override { queueLog.push_back(line); }
    void TakeFocus() override { ++focus; }
};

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
    ASSERT_EQ(d.ZoneList(3).size(), 1u);
    EXPECT_EQ(d.ZoneList(3)[0]->Settings().picturePath, "/p/b.jpg");
    EXPECT_EQ(d.ZoneList(3)[0]->Settings().imageBgPicture, "/p/bg.jpg"); // kept until the zone is stopped
    Send(Record(CMD_SHOW_CLOCK, 3));
    EXPECT_EQ(d.ZoneList(3).size(), 2u); // a clock beside the image
    EXPECT_TRUE(host.pauses.empty());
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
    factory.log.clear();
    Send(Record(CMD_STOP_ZONE, 2));
    EXPECT_EQ(factory.log, (std::vector<std::string>{"hide 2", "quit old2"}));
    ASSERT_EQ(d.GeneralList().size(), 2u);
    EXPECT_EQ(d.GeneralList()[0]->Settings().text, "new");
    Send(Record(CMD_STOP_ZONE, 2));
    Send(Record(CMD_STOP_ZONE, 2));
    ASSERT_EQ(d.GeneralList().size(), 1u); // web pages are never ended by a stop
    EXPECT_EQ(d.GeneralList()[0]->Settings().kind, ZoneKind::Web);
    EXPECT_EQ(d.ZoneList(2).size(), 1u);  // the image stays for reuse
}

TEST_F(Dispatch, OverlayRectangles)
{
    struct Case {
        int zone;
        bool started;
        ZoneRect rect;
    } cases[] = {
        {0, true, {0, 0, 1920, 1080}},
        {13, true, {0, 950, 1920, 1080}},
        {5, false, {}},   // nothing shown in zone 5
    };
    for (const auto& c : cases) {
        factory.started.clear();
        const int focusBefore = host.focus;
        auto r = Record(CMD_SHOW_TEXT, c.zone);
        r.SetInt(field::OverlayFlag, 1);
        Send(r);
        ASSERT_EQ(factory.started.size(), c.started ? 1u : 0u) << c.zone;
        EXPECT_EQ(host.focus, focusBefore + (c.started ? 1 : 0)) << "a dropped overlay skips the final step";
        if (c.started) {
            EXPECT_EQ(factory.started[0].rect, c.rect);
            EXPECT_EQ(factory.started[0].kind, ZoneKind::Overlay);
        }
    }
    // A hidden image does not lend its rectangle; a general-list item of the zone does.
    Send(Record(CMD_SHOW_IMAGE, 5, {1, 2, 3, 4}));
    Send(Record(CMD_STOP_ZONE, 5));
    Send(Record(CMD_PLAY_VIDEO, 5, {5, 6, 7, 8}));
    factory.started.clear();
    auto r = Record(CMD_SHOW_TEXT, 5);
    r.SetInt(field::OverlayFlag, 1);
    Send(r);
    ASSERT_EQ(factory.started.size(), 1u);
    EXPECT_EQ(factory.started[0].rect, (ZoneRect{5, 6, 7, 8}));

    // Both overlays end together; the ordinary items stay.
    const size_t before = d.GeneralList().size();
    Send(Record(CMD_END_OVERLAY_TEXT, 1));
    EXPECT_EQ(d.GeneralList().size(), before - 3);
}

TEST_F(Dispatch, TvEndsEveryRunningTvItemFirst)
{
    Send(Record(CMD_SHOW_TV, 2));
    factory.log.clear();
    Send(Record(CMD_SHOW_TV, 4));
    EXPECT_EQ(factory.log, (std::vector<std::string>{"quit 2", "start 5 4"}));
    EXPECT_EQ(d.GeneralList().size(), 1u);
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
        EXPECT_EQ(factory.started[0].networkPort, c.network ? 5004 : 0) << c.path;
        EXPECT_EQ(factory.started[0].reconnect, 1);
        EXPECT_EQ(factory.started[0].reconnectInterval_s, 7);
    }
}

TEST_F(Dispatch, FeedsPausesFlashAndUnknownCodes)
{
    auto rss = Record(CMD_SHOW_RSS_TEXT, 1);
    rss.SetText(field::RssTextFeed, "http://127.0.0.1/feed");
    Send(rss);
    ASSERT_FALSE(factory.started.empty());
    EXPECT_EQ(factory.started.back().text, "news of http://127.0.0.1/feed");
    EXPECT_EQ(host.pauses, (std::vector<int>{1000}));

    Send(Record(CMD_SHOW_RSS_FEED, 6));
    EXPECT_EQ(factory.started.back().url, "/tmp/feed6.htm");
    EXPECT_EQ(factory.started.back().delay_s, 60);
    EXPECT_EQ(factory.started.back().autoCycle, 1);

    auto flash = Record(CMD_PLAY_FLASH, 1);
    flash.SetInt(field::FlashKind, 7);
    flash.SetText(field::FlashSite, "/m/movie.swf");
    Send(flash);
    EXPECT_EQ(factory.started.back().htmlMode, 0);
    EXPECT_EQ(factory.started.back().flashPath, "/m/movie.swf");

    const size_t started = factory.started.size();
    const int focus = host.focus;
    CommandRecord unknown(0x10099, 880);
    Send(unknown);
    EXPECT_EQ(factory.started.size(), started);
    EXPECT_EQ(host.focus, focus + 1);
}

TEST_F(Dispatch, ImageOutsideTheZoneListsIsRefusedAndQueueCallLogs)
{
    Send(Record(CMD_SHOW_IMAGE, 15));
    Send(Record(CMD_SHOW_CLOCK, -1));
    EXPECT_TRUE(factory.started.empty());
    Send(Record(CMD_QUEUE_CALL, 3));
    EXPECT_EQ(host.queueLog, (std::vector<std::string>{""})); // the log exists, nothing written
}

TEST_F(Dispatch, QuitAllEndsEverything)
{
    Send(Record(CMD_SHOW_IMAGE, 1));
    Send(Record(CMD_SHOW_WEB_PAGE, 1));
    d.OnQuitAllZones();
    EXPECT_TRUE(d.ZoneList(1).empty());
    EXPECT_TRUE(d.GeneralList().empty());
}
