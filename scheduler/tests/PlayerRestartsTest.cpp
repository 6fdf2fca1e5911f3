// How soon a player that ended is started again: a few seconds, at most a few starts in any minute.
#include "PlayerRestarts.h"

#include <gtest/gtest.h>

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
