// The scrolling rules of the two auto-scrolling web views, against a simulated page.
#include "PageScroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A page in a view: scrolling clamps to the page's end; a body in standards mode reports no offset.
struct SimPage {
    // Length of the page on either axis. Both x and y clamp against the same limit derived from
    // it.
    int extent = 1000;
    // Visible size. The farthest scroll position is extent minus viewport, and never below 0.
    int viewport = 300;
    // When false, Read reports 0 for both offsets whatever the real position is.
    bool bodyReports = true;
    int x = 0;
    int y = 0;

    // Builds the reading the scrollers see. bodyTextOffset copies scrollTop, so a body that
    // reports nothing also gives 0 there.
    PageReading Read() const
    {
        PageReading r;
        r.scrollTop = bodyReports ? y : 0;
        r.scrollLeft = bodyReports ? x : 0;
        r.bodyTextOffset = r.scrollTop;
        return r;
    }
    // Carries out a step; returns where the view was told to scroll (or (-1, -1) for nothing).
    std::pair<int, int> Apply(const ScrollStep& step)
    {
        if (!step.scrollTo)
            return {-1, -1};
        // With the defaults this is 1000 - 300 = 700. A page of 200 in a view of 300 gives max(0,
        // -100) = 0, so such a page never moves.
        const int limit = std::max(0, extent - viewport);
        x = std::clamp(step.scrollTo->first, 0, limit);
        y = std::clamp(step.scrollTo->second, 0, limit);
        // The requested target is returned, not the clamped position: a request for 800 shows as
        // {0, 800} while the page sits at 700.
        return *step.scrollTo;
    }
};

using Moves = std::vector<std::pair<int, int>>;
// What Apply returns for a step without a target, so expected move lists can mark ticks that
// scroll nothing.
const std::pair<int, int> kNone{-1, -1};

} // namespace

TEST(InternetViewScroll, LongPageScrollsToItsEndAndStartsAgain)
{
    InternetViewScroller s;
    SimPage page;
    s.SetUrlSet(true);
    s.SetScrollMode(kScrollVertical);
    s.SetScrollSteps(10);
    ASSERT_TRUE(s.DocumentComplete());
    s.Start(page.extent);
    // The step is the extent given to Start divided by the step count: 1000 / 10 = 100.
    EXPECT_EQ(s.Step(), 100);
    ASSERT_TRUE(s.TimerRunning());
    Moves moves;
    // Each tick reads the page as the previous tick left it, so the scroller sees the clamped
    // position, not its own last target.
    for (int i = 0; i < 10; ++i)
        moves.push_back(page.Apply(s.Tick(page.Read())));
    // 0..700 reachable. The end shows on a tick that compares two targets of ticks that both found the
    // page at 700: the tenth.
    EXPECT_EQ(
        moves,
        (Moves{{0, 100}, {0, 200}, {0, 300}, {0, 400}, {0, 500}, {0, 600}, {0, 700}, {0, 800}, {0, 800}, {0, 0}}));
}

TEST(InternetViewScroll, ShortPageFindsItsEndAtTheSecondTick)
{
    // Runs once with loop on and once with it off. The page never moves because its limit is 0.
    for (int loop : {1, 0}) {
        InternetViewScroller s;
        SimPage page{200, 300};
        s.SetUrlSet(true);
        s.SetScrollMode(kScrollVertical);
        s.SetLoop(loop);
        // The step is 200 / 10 = 20, hence the first target {0, 20}.
        s.SetScrollSteps(10);
        ASSERT_TRUE(s.DocumentComplete());
        s.Start(page.extent);
        Moves moves;
        for (int i = 0; i < 4; ++i)
            moves.push_back(page.Apply(s.Tick(page.Read())));
        // With loop on, each still tick sends the page back to 0 and the next tick tries 20 again.
        // With loop off, every tick after the end scrolls nothing.
        if (loop)
            EXPECT_EQ(moves, (Moves{{0, 20}, {0, 0}, {0, 20}, {0, 0}}));
        else
            EXPECT_EQ(moves, (Moves{{0, 20}, kNone, kNone, kNone}));
        // Only the looping scroller keeps its timer after the end is found.
        EXPECT_EQ(s.TimerRunning(), loop == 1);
    }
}

TEST(InternetViewScroll, HorizontalModeMovesAlongTheWidthByTheHeightsStep)
{
    InternetViewScroller s;
    SimPage page;
    s.SetUrlSet(true);
    // The step comes from the extent given to Start, 1000 / 20 = 50, and is applied along x.
    s.SetScrollSteps(20); // horizontal is the default mode
    ASSERT_TRUE(s.DocumentComplete());
    s.Start(page.extent);
    EXPECT_EQ(page.Apply(s.Tick(page.Read())), std::make_pair(50, 0));
    EXPECT_EQ(page.Apply(s.Tick(page.Read())), std::make_pair(100, 0));
}

TEST(InternetViewScroll, ModesWithoutScrolling)
{
    InternetViewScroller none;
    none.SetUrlSet(true);
    none.SetScrollMode(kScrollNone);
    // With no scroll mode this returns false, and Start then starts no timer.
    EXPECT_FALSE(none.DocumentComplete());
    none.Start(1000);
    EXPECT_FALSE(none.TimerRunning());

    InternetViewScroller origin;
    SimPage page;
    origin.SetUrlSet(true);
    origin.SetScrollMode(kScrollKeepOrigin);
    // Keep-origin mode starts on a mode change, and each of its ticks sends the page to (0, 0).
    EXPECT_TRUE(origin.StartsOnModeChange());
    ASSERT_TRUE(origin.DocumentComplete());
    origin.Start(page.extent);
    EXPECT_TRUE(origin.TimerRunning());
    EXPECT_EQ(page.Apply(origin.Tick(page.Read())), std::make_pair(0, 0));
    EXPECT_EQ(page.Apply(origin.Tick(page.Read())), std::make_pair(0, 0));
}

TEST(InternetViewScroll, StepBeforeMeasuringAndInactiveTicks)
{
    InternetViewScroller s;
    s.SetScrollSteps(15);
    // Before any extent is measured, the step is 50 even with 15 steps set.
    EXPECT_EQ(s.Step(), 50);
    EXPECT_FALSE(s.DocumentComplete()); // no address
    s.Start(600);
    // With no address set, Start and then Navigating leave the next tick without a target.
    s.Navigating();
    EXPECT_FALSE(s.Tick({}).scrollTo.has_value());
}

namespace {

// Returns a test-view scroller with an address, the given step count, loop flag and mode, ready
// for DocumentComplete.
TestHtmlViewScroller ConfiguredTestView(int mode, int loop, int steps)
{
    TestHtmlViewScroller s;
    s.SetUrlSet(true);
    s.SetScrollSteps(steps);
    s.SetLoop(loop);
    s.SetScrollMode(mode);
    return s;
}

} // namespace

TEST(TestHtmlViewScroll, BodyWithoutOffsetMovesToTheSecondPhase)
{
    TestHtmlViewScroller s = ConfiguredTestView(kScrollVertical, 1, 10);
    SimPage page;
    page.bodyReports = false;
    ASSERT_TRUE(s.DocumentComplete());
    s.Measured(page.extent);
    ASSERT_TRUE(s.FirstTimerRunning());
    // The page moves to 100, but Read still reports 0 because the body gives no offset.
    EXPECT_EQ(page.Apply(s.TickFirstPhase(page.Read())), std::make_pair(0, 100));
    // This tick sees the same offset of 0 again, scrolls nothing and hands over to the second
    // timer.
    EXPECT_EQ(page.Apply(s.TickFirstPhase(page.Read())), kNone);
    EXPECT_FALSE(s.FirstTimerRunning());
    ASSERT_TRUE(s.SecondTimerRunning());
    Moves moves;
    // Second-phase ticks add the step to a running position: 100 + 100 = 200 and so on. At 900 +
    // 100 the position reaches the height of 1000, so the target becomes 0 and then 100.
    for (int i = 0; i < 10; ++i)
        moves.push_back(page.Apply(s.TickSecondPhase(page.Read())));
    // By the step from the running position; back to the top once it reaches the page's height.
    EXPECT_EQ(
        moves,
        (Moves{{0, 200}, {0, 300}, {0, 400}, {0, 500}, {0, 600}, {0, 700}, {0, 800}, {0, 900}, {0, 0}, {0, 100}}));
}

TEST(TestHtmlViewScroll, ShortPageReachesTheSecondPhaseBeforeAnyEndDetection)
{
    TestHtmlViewScroller s = ConfiguredTestView(kScrollVertical, 0, 10);
    SimPage page{200, 300};
    ASSERT_TRUE(s.DocumentComplete());
    s.Measured(page.extent);
    // The limit of 0 keeps the page at 0, so the second tick sees no movement and the first phase
    // ends.
    page.Apply(s.TickFirstPhase(page.Read()));
    page.Apply(s.TickFirstPhase(page.Read()));
    EXPECT_TRUE(s.SecondTimerRunning());
    EXPECT_FALSE(s.FirstTimerRunning());
    // Loop off: where the end is detected nothing scrolls, and the second phase goes on.
    Moves moves;
    for (int i = 0; i < 4; ++i)
        moves.push_back(page.Apply(s.TickSecondPhase(page.Read())));
    // Ticks that scroll nothing alternate with the targets 60 and 100.
    EXPECT_EQ(moves, (Moves{kNone, {0, 60}, kNone, {0, 100}}));
    EXPECT_TRUE(s.SecondTimerRunning());
    EXPECT_FALSE(s.HandleKept());
}

TEST(TestHtmlViewScroll, BodyWithOffsetStaysInTheFirstPhase)
{
    TestHtmlViewScroller s = ConfiguredTestView(kScrollVertical, 0, 10);
    SimPage page;
    ASSERT_TRUE(s.DocumentComplete());
    s.Measured(page.extent);
    Moves moves;
    // Targets past 700 leave the page at 700. The ninth tick again targets 800, and the tenth
    // scrolls nothing.
    for (int i = 0; i < 10; ++i)
        moves.push_back(page.Apply(s.TickFirstPhase(page.Read())));
    // The first tick finds the offset 0 once; the page then moves until its end stops the timer.
    EXPECT_EQ(moves,
              (Moves{{0, 100}, {0, 200}, {0, 300}, {0, 400}, {0, 500}, {0, 600}, {0, 700}, {0, 800}, {0, 800}, kNone}));
    // With loop off, reaching the end stops the first timer without starting the second.
    EXPECT_FALSE(s.FirstTimerRunning());
    EXPECT_FALSE(s.SecondTimerRunning());
}

TEST(TestHtmlViewScroll, HorizontalFirstPhaseWithLoop)
{
    TestHtmlViewScroller s = ConfiguredTestView(kScrollHorizontal, 1, 5);
    // The step is 500 / 5 = 100 along x, and the limit is 500 - 300 = 200.
    SimPage page{500, 300};
    ASSERT_TRUE(s.DocumentComplete());
    s.Measured(page.extent);
    Moves moves;
    for (int i = 0; i < 5; ++i)
        moves.push_back(page.Apply(s.TickFirstPhase(page.Read())));
    // The target 300 leaves the page at 200. The next tick sees no progress and, with loop on,
    // returns to 0, then goes on at 100.
    EXPECT_EQ(moves, (Moves{{100, 0}, {200, 0}, {300, 0}, {0, 0}, {100, 0}}));
}

TEST(TestHtmlViewScroll, AViewNobodyConfiguredStaysIdle)
{
    TestHtmlViewScroller s;
    s.SetUrlSet(true);
    // Without a mode set, the view is neither measured nor active, and a tick yields nothing.
    EXPECT_FALSE(s.DocumentComplete());
    EXPECT_FALSE(s.Active());
    EXPECT_FALSE(s.TickFirstPhase({}).scrollTo.has_value());

    TestHtmlViewScroller none = ConfiguredTestView(kScrollNone, 1, 10);
    // Unlike the internet view, no scroll mode still returns true here, but no first-phase timer
    // starts.
    EXPECT_TRUE(none.DocumentComplete()); // measured all the same
    EXPECT_FALSE(none.FirstTimerRunning());
}

TEST(TestHtmlViewScroll, ANewPageStartsAgainInTheFirstPhase)
{
    TestHtmlViewScroller s = ConfiguredTestView(kScrollVertical, 1, 10);
    SimPage page;
    page.bodyReports = false;
    s.DocumentComplete();
    s.Measured(page.extent);
    page.Apply(s.TickFirstPhase(page.Read()));
    page.Apply(s.TickFirstPhase(page.Read()));
    ASSERT_TRUE(s.SecondTimerRunning());
    // Navigating during the second phase stops it, so the next second-phase tick yields nothing.
    s.Navigating();
    EXPECT_FALSE(s.TickSecondPhase(page.Read()).scrollTo.has_value());
    // The next completed document restarts in the first phase, with the still count and running
    // position back at 0.
    ASSERT_TRUE(s.DocumentComplete());
    EXPECT_TRUE(s.FirstTimerRunning());
    EXPECT_FALSE(s.SecondTimerRunning());
    EXPECT_EQ(s.StillCount(), 0);
    EXPECT_EQ(s.RunningPosition(), 0);
}
