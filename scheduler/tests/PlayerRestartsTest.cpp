// How soon a player that ended is started again: a few seconds, at most a few starts in any minute.
#include "PlayerRestarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(PlayerRestarts, AFewSecondsAfterAnEndAndNoMoreThanTheMinutesStarts)
{
    int64_t now = 1000000;
    PlayerRestarts restarts([&] { return now; }, 2000, 3);

    // step: ms to move on before it; then a start (or none) and the delay expected after an end.
    struct Step {
        int64_t after_ms;
        bool start;
        int64_t delay_ms;
    } steps[] = {
        {0, true, 2000},     // the first start: a later end waits the usual two seconds
        {3000, true, 2000},  // second start of the minute
        {3000, true, 54000}, // third: the minute is full until the first start is a minute old
        {20000, false, 34000}, {31000, false, 3000},
        {3000, false, 2000}, // the first start is a minute old now: the usual delay, never less
        {0, true, 3000},     // full again until the second start is a minute old
    };
    int i = 0;
    for (const Step& s : steps) {
        now += s.after_ms;
        if (s.start)
            restarts.Started();
        EXPECT_EQ(restarts.DelayAfterEnd(), s.delay_ms) << "step " << i;
        ++i;
    }
    EXPECT_EQ(restarts.StartsThisMinute(), 3);
}

// A player that ends at once after every start, restarted by a timer that fires early (a coarse timer
// may come up to 5 % before its time), over ten minutes of the test's own clock: no 60 s ever holds more
// than five starts, and the player is started again as soon as the minute allows.
TEST(PlayerRestarts, NoMinuteHoldsMoreThanFiveStartsWhenTheTimerFiresEarly)
{
    int64_t now = 5000000;
    PlayerRestarts restarts([&] { return now; });
    std::vector<int64_t> starts;
    restarts.Started();
    starts.push_back(now);
    const int64_t end = now + 10 * PlayerRestarts::kMinute_ms;
    while (now < end) {
        // The player ends at once; the timer is asked for the delay and fires 5 % early, as often as the
        // start is still refused.
        for (int64_t wait = restarts.DelayAfterEnd(); wait > 0; wait = restarts.WaitBeforeStart())
            now += std::max<int64_t>(1, wait * 95 / 100);
        restarts.Started();
        starts.push_back(now);
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        int inMinute = 0;
        for (size_t j = i; j < starts.size() && starts[j] - starts[i] < PlayerRestarts::kMinute_ms; ++j)
            ++inMinute;
        ASSERT_LE(inMinute, PlayerRestarts::kMaxStartsPerMinute) << "from start " << i << " at " << starts[i];
    }
    // Five a minute, not fewer: the limit holds back no more than it must.
    EXPECT_GE(starts.size(), size_t(10 * PlayerRestarts::kMaxStartsPerMinute));
}
