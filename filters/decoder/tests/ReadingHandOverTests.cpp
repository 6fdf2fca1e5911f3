// The demux thread sleeps at the end of a stream on ReadingHandOver::waitForMove: it must wake when
// the reading position moves (a seek, a pause) or Stop comes, not sleep at all when the position
// moved after the generation it noted, and never miss a move that comes while it goes to sleep.
#include "ReadingHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using decoder::ReadingHandOver;

TEST(ReadingHandOver, SleeperWakesOnAMoveOrOnStop)
{
    struct Case {
        const char* name;
        bool move; // else: Stop
    };
    for (const Case c : {Case{"moved", true}, Case{"stopped", false}}) {
        SCOPED_TRACE(c.name);
        ReadingHandOver handOver;
        const uint64_t seen = handOver.generation();
        bool result = !c.move;
        std::thread sleeper([&] { result = handOver.waitForMove(seen); });
        if (c.move)
            handOver.advance();
        else
            handOver.stop();
        sleeper.join(); // a sleeper that missed its wake-up hangs here
        EXPECT_EQ(result, c.move);
        EXPECT_FALSE(handOver.parked());
    }
}

TEST(ReadingHandOver, AMoveBeforeTheSleepIsNotMissed)
{
    ReadingHandOver handOver;
    const uint64_t seen = handOver.generation();
    handOver.advance();
    EXPECT_TRUE(handOver.waitForMove(seen)); // returns at once
    EXPECT_EQ(handOver.wakes(), 0u);

    handOver.stop();
    EXPECT_TRUE(handOver.stopping());
    EXPECT_FALSE(handOver.waitForMove(handOver.generation()));
    handOver.restart();
    EXPECT_FALSE(handOver.stopping());
}

// A reader and a seeker hand over many times, the move falling at every point of the reader's way to
// sleep; every round ends (a lost wake-up would hang the test).
TEST(ReadingHandOver, EveryMoveReachesTheReader)
{
    ReadingHandOver handOver;
    constexpr int Rounds = 20000;
    std::atomic<int> noted{0};
    std::thread reader([&] {
        for (int i = 0; i < Rounds; ++i) {
            const uint64_t seen = handOver.generation();
            noted.store(i + 1, std::memory_order_release);
            if (!handOver.waitForMove(seen))
                return;
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        while (noted.load(std::memory_order_acquire) <= i)
            std::this_thread::yield();
        handOver.advance();
    }
    reader.join();
    EXPECT_EQ(handOver.generation(), uint64_t(Rounds));
}
