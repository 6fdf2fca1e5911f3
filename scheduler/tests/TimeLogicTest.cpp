// The time logic over a fake clock: slot and item windows, start indexes, what each tick sends.
#include "RecordingPlayer.h"
#include "SchedulePlayback.h"
#include "TimeWindow.h"

#include <gtest/gtest.h>

namespace {

// Same fixed date as the session tests, with the day left open so that every-day slots can be
// tried on later days.
DateTime At(int h, int m, int s, int day = 5) { return DateTime::FromParts(2009, 3, day, h, m, s); }

// The type defaults to "5". The web-site text ends in the item's name, which NameOf reads back.
ContentItem Item(const std::string& name, DateTime start, DateTime end, const std::string& type = "5")
{
    ContentItem item;
    item.start = start;
    item.end = end;
    item.strContentName = name;
    item.fields.strContentType = type;
    item.fields.strWebSite = "https://example.org/" + name;
    return item;
}

std::unique_ptr<SchedulePartition> Slot(DateTime start, DateTime end, bool everyDay = false)
{
    auto p = std::make_unique<SchedulePartition>();
    p->start = start;
    p->end = end;
    p->everyDay = everyDay;
    // Every zone n gets its own rectangle {n, 10n, 100n, 1000n} and a top-most flag of n % 2, so a
    // record shows whose values it carries. For example, zone 12's rectangle is {12, 120, 1200,
    // 12000}.
    for (int n = 1; n <= kZoneCount; ++n) {
        p->zoneRects[static_cast<size_t>(n - 1)] = ZoneRect{n, 10 * n, 100 * n, 1000 * n};
        p->topMost[static_cast<size_t>(n - 1)] = n % 2;
    }
    return p;
}

std::string NameOf(const SentRecord& r) { return r.View().Text(field::WebSite).substr(20); }

class TimeLogicTest : public ::testing::Test {
protected:
    void Play(PartitionArray slots)
    {
        playback.SetPartitions(std::move(slots));
        playback.Begin();
    }
    // Timer rounds of 100 ms until the clock reaches `until` (a second passes every ten rounds), with
    // the pauses the way the program's timers keep them.
    void RunUntil(DateTime until)
    {
        // Each Tick counts as one round, plus as many rounds as its returned pause covers. Every
        // ten rounds advance the clock one second, and leftover rounds carry over in m_ticks. At
        // 100 ms a round, a 1000 ms pause adds ten rounds, one clock second.
        while (clock.Now() < until) {
            const int pause = playback.Tick();
            m_ticks += 1 + pause / SchedulePlayback::kTick_ms;
            while (m_ticks >= 10) {
                m_ticks -= 10;
                clock.Advance(1);
            }
        }
    }

    // Each member is built from the ones declared before it, so the clock, player, context and
    // playback must stay in this order.
    FakeClock clock{At(8, 0, 0)};
    RecordingPlayer player{clock};
    PlaybackContext context{clock, player, nullptr};
    SchedulePlayback playback{context};
    int m_ticks = 0;
};

} // namespace

TEST(TimeWindowTest, BothEndsBelongToTheWindowAndEveryDayTakesToday)
{
    struct Case {
        DateTime start, end;
        bool everyDay;
        DateTime now;
        bool inside;
    } cases[] = {
        {At(8, 0, 0), At(12, 0, 0), false, At(8, 0, 0), true},
        {At(8, 0, 0), At(12, 0, 0), false, At(12, 0, 0), true},
        {At(8, 0, 0), At(12, 0, 0), false, At(12, 0, 1), false},
        {At(8, 0, 0), At(12, 0, 0), false, At(7, 59, 59), false},
        {At(8, 0, 0), At(12, 0, 0), false, At(10, 0, 0, 6), false}, // stored dates count
        {At(8, 0, 0), At(12, 0, 0), true, At(10, 0, 0, 6), true},   // every day: any day at that time
        {At(8, 0, 0, 1), At(12, 0, 0, 1), true, At(12, 0, 0, 28), true},
        {At(8, 0, 0), At(12, 0, 0), true, At(12, 0, 1, 28), false},
        {At(23, 0, 0), At(1, 0, 0, 6), true, At(23, 30, 0), false}, // every day over midnight: never
        {At(23, 0, 0), At(1, 0, 0, 6), true, At(0, 30, 0, 6), false},
        {At(23, 0, 0), At(1, 0, 0, 6), false, At(0, 30, 0, 6), true}, // a dated slot over midnight plays
    };
    // The window is built for the case's own time because an every-day window takes that day's
    // date with the stored times of day. Over midnight this gives today 23:00 to today 01:00, an
    // end before its start.
    for (const Case& c : cases) {
        const TimeWindow w = TimeWindow::Of(c.start, c.end, c.everyDay, c.now);
        EXPECT_EQ(w.Contains(c.now), c.inside) << c.start.ToDateText() << " - " << c.end.ToDateText()
                                               << (c.everyDay ? " every day" : "") << " at " << c.now.ToDateText();
    }
}

TEST_F(TimeLogicTest, SlotRunsFromItsStartToItsEndInclusive)
{
    PartitionArray slots;
    slots.push_back(Slot(At(8, 0, 0), At(12, 0, 0)));
    slots.back()->Zone(1).push_back(Item("a", At(8, 0, 0), At(12, 0, 0)));
    clock.Set(At(8, 0, 0));
    Play(std::move(slots));

    // The tick that starts the zones sends nothing and asks for a pause; the next tick sends the
    // item.
    EXPECT_EQ(playback.Tick(), SchedulePlayback::kPauseAfterStart_ms); // 08:00:00: zones start
    EXPECT_TRUE(player.sent.empty());
    playback.Tick();
    ASSERT_EQ(player.Items().size(), 1u);

    clock.Set(At(12, 0, 0));
    playback.Tick();
    EXPECT_EQ(player.sent.size(), 1u) << "still inside at the end second";
    EXPECT_TRUE(playback.Switcher().Inside());

    clock.Set(At(12, 0, 1));
    playback.Tick();
    EXPECT_FALSE(playback.Switcher().Inside());
    // Twelve stops for the slot, then one from zone 1 leaving its item.
    ASSERT_EQ(player.sent.size(), 1u + 12u + 1u);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(player.sent[static_cast<size_t>(n)].Zone(), n);
    EXPECT_EQ(player.sent.back().Zone(), 1);
}

TEST_F(TimeLogicTest, StartInTheMiddleOfSlotTwoStopsFirstThenStartsTheRunningSlot)
{
    PartitionArray slots;
    // The slots follow one another with no gap; only slot 1 has items, all of them in zone 3.
    slots.push_back(Slot(At(8, 0, 0), At(9, 59, 59)));
    slots.push_back(Slot(At(10, 0, 0), At(11, 59, 59)));
    slots.push_back(Slot(At(12, 0, 0), At(13, 59, 59)));
    auto& zone3 = slots[1]->Zone(3);
    zone3.push_back(Item("first", At(10, 0, 0), At(10, 19, 59)));
    zone3.push_back(Item("second", At(10, 20, 0), At(10, 39, 59)));
    zone3.push_back(Item("third", At(10, 40, 0), At(11, 59, 59)));
    clock.Set(At(10, 45, 0));
    Play(std::move(slots));
    EXPECT_EQ(playback.Switcher().CurrentIndex(), 0u) << "the slot before the running one";

    // The first tick steps onto slot 1 and stops all twelve zones. Only the second tick starts
    // them and asks for the pause.
    EXPECT_EQ(playback.Tick(), 0);
    EXPECT_EQ(playback.Switcher().CurrentIndex(), 1u);
    EXPECT_EQ(player.Stops(), 12u);
    EXPECT_EQ(playback.Tick(), SchedulePlayback::kPauseAfterStart_ms);
    EXPECT_EQ(playback.CurrentPartition(), playback.Partitions()[1].get());
    EXPECT_EQ(playback.Zone(3).CurrentIndex(), 1u) << "the item before the running one";
    player.Clear();

    playback.Tick(); // the zone's first tick: its second item is over
    ASSERT_EQ(player.sent.size(), 1u);
    EXPECT_TRUE(player.sent[0].IsStop());
    EXPECT_EQ(player.sent[0].Zone(), 3);
    playback.Tick(); // second tick: the running item
    ASSERT_EQ(player.sent.size(), 2u);
    EXPECT_EQ(NameOf(player.sent[1]), "third");
    for (int i = 0; i < 30; ++i)
        playback.Tick();
    EXPECT_EQ(player.sent.size(), 2u) << "an item goes out once per window";
}

TEST_F(TimeLogicTest, BeforeTheFirstSlotTheSwitcherCyclesAndStopsEveryTick)
{
    PartitionArray slots;
    slots.push_back(Slot(At(9, 0, 0), At(9, 59, 59)));
    slots.push_back(Slot(At(10, 0, 0), At(10, 59, 59)));
    slots.push_back(Slot(At(11, 0, 0), At(11, 59, 59)));
    slots[0]->Zone(1).push_back(Item("a", At(9, 0, 0), At(9, 59, 59)));
    clock.Set(At(8, 59, 59));
    Play(std::move(slots));
    ASSERT_EQ(playback.Switcher().CurrentIndex(), 0u);

    // With no slot open, each tick moves the index one step round the three slots and stops all
    // twelve zones. Seven ticks give 1, 2, 0, 1, 2, 0, 1 and 84 stops.
    std::vector<size_t> indexes;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(playback.Tick(), 0);
        indexes.push_back(playback.Switcher().CurrentIndex());
    }
    EXPECT_EQ(indexes, (std::vector<size_t>{1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(player.Stops(), 7u * 12u);
    EXPECT_TRUE(player.Items().empty());

    clock.Set(At(9, 0, 0)); // index 1 now: the first slot is reached when the index comes round to 0
    // From index 1, two ticks bring it round to 0 (2, then 0). The third tick starts the zones and
    // the fourth sends "a".
    EXPECT_EQ(playback.Tick(), 0);
    EXPECT_EQ(playback.Tick(), 0);
    EXPECT_EQ(playback.Switcher().CurrentIndex(), 0u);
    EXPECT_EQ(playback.Tick(), SchedulePlayback::kPauseAfterStart_ms);
    playback.Tick();
    ASSERT_EQ(player.Items().size(), 1u);
    EXPECT_EQ(NameOf(player.Items()[0]), "a");
}

TEST_F(TimeLogicTest, EachItemGoesOutOnceWhenItsWindowOpensAndTheZoneIsStoppedBetweenItems)
{
    PartitionArray slots;
    slots.push_back(Slot(At(8, 0, 0), At(8, 0, 59)));
    auto& zone2 = slots[0]->Zone(2);
    zone2.push_back(Item("a", At(8, 0, 0), At(8, 0, 9)));
    zone2.push_back(Item("b", At(8, 0, 10), At(8, 0, 19)));
    zone2.push_back(Item("c", At(8, 0, 25), At(8, 0, 59))); // a gap of five seconds before it
    clock.Set(At(8, 0, 0));
    Play(std::move(slots));
    // RunUntil drives the fake clock through the slot, so the send times follow the pauses Tick
    // returns.
    RunUntil(At(8, 0, 59));

    const std::vector<SentRecord> items = player.Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(NameOf(items[0]), "a");
    EXPECT_EQ(items[0].at, At(8, 0, 1)); // after the one-second pause that follows the start of the zones
    EXPECT_EQ(NameOf(items[1]), "b");
    EXPECT_EQ(items[1].at, At(8, 0, 10));
    EXPECT_EQ(NameOf(items[2]), "c");
    EXPECT_EQ(items[2].at, At(8, 0, 25));
    for (const SentRecord& r : player.sent)
        EXPECT_EQ(r.Zone(), 2);
    // Between b and c the zone cycles through its list and stops itself on every tick.
    size_t stopsInGap = 0;
    for (const SentRecord& r : player.sent)
        if (r.IsStop() && r.at > At(8, 0, 19) && r.at < At(8, 0, 25))
            ++stopsInGap;
    // Five seconds of gap at ten rounds a second give about 50 ticks; the test asks for at least
    // 40 stops.
    EXPECT_GE(stopsInGap, 40u);
}

TEST_F(TimeLogicTest, ItemRecordCarriesTheZoneOfItsController)
{
    PartitionArray slots;
    slots.push_back(Slot(At(8, 0, 0), At(9, 0, 0)));
    slots[0]->topMost[11] = 7; // zone 12's own flag, whatever the other zones say
    slots[0]->Zone(12).push_back(Item("twelve", At(8, 0, 0), At(9, 0, 0)));
    clock.Set(At(8, 30, 0));
    Play(std::move(slots));
    playback.Tick();
    playback.Tick();
    ASSERT_EQ(player.Items().size(), 1u);
    const SentRecord sent = player.Items()[0];
    const CommandRecordView r = sent.View();
    // The record carries the zone number as its partition id, and the rectangle Slot set for zone
    // 12.
    EXPECT_EQ(r.PartitionId(), 12);
    EXPECT_EQ(r.Int(field::TopMost), 7);
    EXPECT_EQ(r.Zone(), (ZoneRect{12, 120, 1200, 12000}));
}

TEST_F(TimeLogicTest, AZoneWithoutItemsInTheNextSlotKeepsTheEarlierList)
{
    PartitionArray slots;
    slots.push_back(Slot(At(8, 0, 0), At(8, 0, 9)));
    // The second slot starts at 08:00:10, the second after "early" ends.
    slots.push_back(Slot(At(8, 0, 10), At(8, 0, 30)));
    slots[0]->Zone(1).push_back(Item("one", At(8, 0, 0), At(8, 0, 30)));
    slots[0]->Zone(2).push_back(Item("early", At(8, 0, 0), At(8, 0, 9)));
    slots[1]->Zone(2).push_back(Item("late", At(8, 0, 10), At(8, 0, 30)));
    clock.Set(At(8, 0, 0));
    Play(std::move(slots));
    // By 08:00:20 the second slot has been entered. Zone 1 has no items there, so it still points
    // at the first slot's list.
    RunUntil(At(8, 0, 20));

    EXPECT_EQ(playback.Zone(1).Items(), &playback.Partitions()[0]->Zone(1));
    EXPECT_TRUE(playback.Zone(1).IsRunning());
    std::vector<std::string> names;
    for (const SentRecord& r : player.Items())
        names.push_back(NameOf(r) + "@" + std::to_string(r.Zone()));
    // Zone 1's item lies across both slots: it was sent once and is not sent again at the slot change.
    EXPECT_EQ(names, (std::vector<std::string>{"one@1", "early@2", "late@2"}));
}

TEST_F(TimeLogicTest, EveryDayScheduleRepeatsNextDayAndItsMidnightItemNeverPlays)
{
    // Stored on the 1st; played on later days at the same times of day.
    auto everyDaySlots = [] {
        PartitionArray slots;
        // The stored dates are days 1 and 2; the every-day flag makes only the times of day count.
        slots.push_back(Slot(At(8, 0, 0, 1), At(8, 0, 20, 1), /*everyDay=*/true));
        slots[0]->Zone(1).push_back(Item("morning", At(8, 0, 0, 1), At(8, 0, 20, 1)));
        slots.push_back(Slot(At(23, 0, 0, 1), At(1, 0, 0, 2), /*everyDay=*/true));
        slots[1]->Zone(1).push_back(Item("night", At(23, 0, 0, 1), At(1, 0, 0, 2)));
        return slots;
    };
    for (int day : {5, 6}) {
        SCOPED_TRACE(day);
        player.Clear();
        clock.Set(At(7, 59, 58, day));
        // StopAll ends the previous run's zones before the schedule is played again.
        playback.StopAll();
        Play(everyDaySlots());
        RunUntil(At(8, 0, 5, day));
        ASSERT_EQ(player.Items().size(), 1u);
        EXPECT_EQ(NameOf(player.Items()[0]), "morning");
        // Starting at 07:59:58, the zones start at 08:00:00, and "morning" goes out after the
        // one-second pause.
        EXPECT_EQ(player.Items()[0].at, At(8, 0, 1, day));
    }

    // Around midnight the window of "night" is today 23:00 to today 01:00: it is never entered.
    player.Clear();
    clock.Set(At(23, 30, 0, 6));
    playback.StopAll();
    Play(everyDaySlots());
    RunUntil(At(23, 30, 10, 6));
    // The clock jumps past midnight to day 7 with no ticks in between.
    clock.Set(At(0, 30, 0, 7));
    RunUntil(At(0, 30, 10, 7));
    EXPECT_TRUE(player.Items().empty());
    // Stops still go out, so the schedule keeps ticking while no slot is entered.
    EXPECT_GT(player.Stops(), 0u);
}

TEST_F(TimeLogicTest, SingleSlotAndSingleItemKeepIndexZero)
{
    PartitionArray slots;
    slots.push_back(Slot(At(8, 0, 0), At(8, 0, 5)));
    slots[0]->Zone(4).push_back(Item("only", At(8, 0, 0), At(8, 0, 5)));
    clock.Set(At(8, 0, 0));
    Play(std::move(slots));
    RunUntil(At(8, 0, 8));
    // Checked three seconds past the end: with one slot and one item, any step round a list of one
    // lands on 0 again.
    EXPECT_EQ(playback.Switcher().CurrentIndex(), 0u);
    EXPECT_EQ(playback.Zone(4).CurrentIndex(), 0u);
    EXPECT_EQ(player.Items().size(), 1u);
}

TEST_F(TimeLogicTest, StopRecordsOfNeverStartedZonesCarryTheirOwnZoneNumbers)
{
    // No schedule was given. OnStopZones and StopAll each stop zones 1 to 12 in order, giving 24
    // records equal byte for byte to BuildStopZone's.
    playback.OnStopZones();
    playback.StopAll();
    ASSERT_EQ(player.sent.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_TRUE(player.sent[i].IsStop());
        EXPECT_EQ(player.sent[i].Zone(), static_cast<int>(i % 12) + 1);
        EXPECT_EQ(player.sent[i].bytes, BuildStopZone(static_cast<int>(i % 12) + 1).Bytes());
    }
}

TEST_F(TimeLogicTest, ASlotWhoseTimesAreNoDateIsNeverEnteredNorLeft)
{
    PartitionArray slots;
    // Month 13 and day 40 make the start no valid date, so each tick returns 0 and nothing is
    // sent.
    slots.push_back(Slot(DateTime::FromParts(2009, 13, 40, 8, 0, 0), At(12, 0, 0)));
    slots[0]->Zone(1).push_back(Item("x", At(8, 0, 0), At(12, 0, 0)));
    clock.Set(At(9, 0, 0));
    Play(std::move(slots));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(playback.Tick(), 0);
    EXPECT_TRUE(player.sent.empty());
}

TEST_F(TimeLogicTest, ItemsOfAnUnknownTypeAreSkippedSilently)
{
    PartitionArray slots;
    slots.push_back(Slot(At(8, 0, 0), At(9, 0, 0)));
    // Type "10", unlike "5", is not a type the playback sends to the player.
    slots[0]->Zone(1).push_back(Item("odd", At(8, 0, 0), At(9, 0, 0), "10"));
    clock.Set(At(8, 30, 0));
    Play(std::move(slots));
    for (int i = 0; i < 5; ++i)
        playback.Tick();
    EXPECT_TRUE(player.Items().empty());
    EXPECT_TRUE(playback.Zone(1).Sent()) << "marked sent all the same";
}
