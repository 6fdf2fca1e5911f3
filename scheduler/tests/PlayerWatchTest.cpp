// The scheduler's watch over its player: a player that hangs, held still or never showing its window, is
// ended (with one line saying why) and so started again; one that is slow, on a busy display, never is.
#include "PlayerWatch.h"
#include "CapturedLog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A player as the watch sees it, over the watch's clock: each look's time is given to `at`.
struct FakePlayer : PlayerWatch::Probe {
    // Maps a time in milliseconds to the player's state at that time. Each case supplies its own
    // function.
    std::function<PlayerLook(int64_t)> at;
    // Points at the test's `now`, so Look and End see the same time the watch's clock lambda
    // returns. It must be set before the first Step, because Look dereferences it.
    const int64_t* clock = nullptr;
    std::vector<int64_t> ended; // at what times
    // Ignores both arguments and answers with the state at the current test time.
    PlayerLook Look(int64_t, int) override { return at(*clock); }
    // This text is what the expected log lines quote as "its main thread stopped".
    std::string Wait(int64_t) override { return "stopped"; }
    // Stamps each end with the current test time and reports 3, which the log line gives as "the 3
    // process(es) below it".
    int End(int64_t) override
    {
        ended.push_back(*clock);
        return 3;
    }
};

// One scenario: how the player behaves over time, when it must be ended (-1 for never), and the
// reason its single log line must contain.
struct Case {
    const char* what;
    std::function<PlayerLook(int64_t)> player;
    int64_t endedAt_ms; // -1: never, over the first ten minutes
    const char* why;     // in the line
};

// Fills PlayerLook's three fields in order. The cases treat a constant third value as a player
// that hardly runs, and a growing one (t / 3) as a player that is working.
PlayerLook Window(bool answered, int64_t busy = 1000) { return {true, answered, busy}; }
PlayerLook NoWindow(int64_t busy) { return {false, false, busy}; }

TEST(PlayerWatch, AHungPlayerIsEndedAndASlowOneIsNot)
{
    // Worked from the expectations: the endpoint opens at 10000 ms, and 60 s without an answer
    // gives 70000. In the window-lost case the window goes at 30000 and the endpoint returns at
    // 40000, so 40000 + 60000 = 100000, and the line reports 70 s without a window. A third value
    // of -1 marks a player that has already ended.
    const Case cases[] = {
        {"held still from the start of its second minute",
         [](int64_t t) { return Window(t < 60000); }, 115000, "has answered nothing for 60 s"},
        {"answers every 55 s (a very busy display)",
         [](int64_t t) { return Window(t % 55000 < 5000); }, -1, ""},
        {"never shows its window and hardly runs", [](int64_t) { return NoWindow(200); }, 60000,
         "has shown no window for 60 s and hardly runs"},
        {"works towards its window for two minutes, then shows it",
         [](int64_t t) { return t < 120000 ? NoWindow(t / 3) : Window(true, t / 3); }, -1, ""},
        {"works without a window for ever", [](int64_t t) { return NoWindow(t / 3); }, 180000,
         "has shown no window for 180 s"},
        {"loses its window after a minute and rests", [](int64_t t) { return t < 60000 ? Window(true) : NoWindow(1000); },
         120000, "has shown no window for 60 s and hardly runs"},
        {"held between opening its endpoint (at 10 s) and showing its window",
         [](int64_t t) { return t < 10000 ? NoWindow(0) : Window(false, 0); }, 70000,
         "has shown no window for 70 s (its endpoint is there but has answered nothing for 60 s; its main "
         "thread stopped)"},
        {"held before its endpoint was opened", [](int64_t) { return NoWindow(0); }, 60000,
         "has shown no window for 60 s and hardly runs (0 ms of processor time in the last 20 s; its main "
         "thread stopped)"},
        {"held after its window went and came back without answering",
         [](int64_t t) { return t < 40000 ? (t < 30000 ? Window(true) : NoWindow(0)) : Window(false, 0); }, 100000,
         "has shown no window for 70 s (its endpoint is there but has answered nothing for 60 s"},
        {"has ended (the scheduler starts it again)", [](int64_t) { return PlayerLook{false, false, -1}; }, -1, ""},
    };
    // Each case builds its own player, log and watch, so nothing carries over between cases.
    for (const Case& c : cases) {
        int64_t now = 0;
        auto probe = std::make_unique<FakePlayer>();
        // The reference is taken before the unique_ptr moves into the watch, which then owns the
        // player. The test reads `ended` through it.
        FakePlayer& player = *probe;
        player.at = c.player;
        player.clock = &now;
        CapturedLog log;
        // The lambda captures `now` by reference, so each assignment in the loop below advances
        // the watch's time.
        PlayerWatch watch(std::move(probe), [&] { return now; }, false);
        watch.Watch(4242);
        // End stamps `now`, so every recorded end time is one of this loop's step times.
        for (now = PlayerWatch::kAsk_ms; now <= 600000; now += PlayerWatch::kAsk_ms)
            watch.Step();
        if (c.endedAt_ms < 0) {
            // The message, front() included, is streamed only when the expectation fails, that is,
            // when `ended` is not empty.
            EXPECT_TRUE(player.ended.empty()) << c.what << ": ended at " << player.ended.front() << " ms";
            continue;
        }
        ASSERT_EQ(player.ended, std::vector<int64_t>{c.endedAt_ms}) << c.what;
        EXPECT_EQ(watch.Watched(), 0) << c.what << ": a player ended is watched no more";
        EXPECT_EQ(watch.Healed(), 1) << c.what;
        const std::vector<std::string> lines = log.Taken();
        // Exactly one line per end: the reason and the action are reported together.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find(std::string("the player (process 4242) ") + c.why), std::string::npos)
            << c.what << ": " << lines[0];
        // Every ended case, whatever its reason, must close its parenthesis with Wait's text and
        // then report End's count.
        EXPECT_NE(lines[0].find("its main thread stopped): it is ended with the 3 process(es) below it, and started "
                                "again"),
                  std::string::npos)
            << c.what << ": " << lines[0];
    }
}

// A new player is judged from its own start: what the player before it did counts no more.
TEST(PlayerWatch, ANewPlayerIsJudgedFromItsOwnStart)
{
    int64_t now = 0;
    auto probe = std::make_unique<FakePlayer>();
    FakePlayer& player = *probe;
    bool answers = false;
    // `answers` stays false, so no look ever answers.
    player.at = [&](int64_t) { return Window(answers); };
    player.clock = &now;
    PlayerWatch watch(std::move(probe), [&] { return now; }, false);
    watch.Watch(1);
    // Process 1 gets 55 s of silence, which is below the 60 s that ends a held player.
    for (now = 5000; now <= 55000; now += 5000)
        watch.Step();
    watch.Watch(2); // the first one ended meanwhile
    // From 60000 to 110000 ms process 2 has only 50 s of silence. Nothing may end unless process
    // 1's silence carried over.
    for (; now <= 110000; now += 5000)
        watch.Step();
    // The message is streamed only on failure, when front() exists.
    EXPECT_TRUE(player.ended.empty()) << "ended at " << player.ended.front() << " ms";
    watch.Stop();
    // After Stop, 190 more seconds of silence must still end nothing.
    for (; now <= 300000; now += 5000)
        watch.Step();
    EXPECT_TRUE(player.ended.empty()) << "a watch stopped ended a player";
}

} // namespace

namespace {

// The scheduler closes while the watch ends a hung player: its line does not say that the player starts again
// (nothing does), and the closed watch ends nothing more.
TEST(PlayerWatch, APlayerEndedWhileTheSchedulerClosesIsNotSaidToStartAgain)
{
    // End blocks until Abandon is called, so the end is still running when the test closes the
    // watch.
    struct ClosingPlayer : FakePlayer {
        std::mutex mutex;
        std::condition_variable changed;
        bool ending = false, abandoned = false;
        int End(int64_t pid) override
        {
            std::unique_lock lock(mutex);
            // Tells the main thread that the step thread is now inside End.
            ending = true;
            changed.notify_all();
            // The scheduler's close comes while the player is being ended.
            changed.wait(lock, [&] { return abandoned; });
            return FakePlayer::End(pid);
        }
        void Abandon() override
        {
            std::lock_guard lock(mutex);
            abandoned = true;
            changed.notify_all();
        }
    };
    int64_t now = 0;
    auto probe = std::make_unique<ClosingPlayer>();
    ClosingPlayer& player = *probe;
    // The player answers only before 5000 ms, so every look from 5000 on goes unanswered.
    player.at = [](int64_t t) { return Window(t < 5000); };
    player.clock = &now;
    CapturedLog log;
    PlayerWatch watch(
        std::move(probe), [&] { return now; }, false);
    watch.Watch(4242);
    // Every step up to 60000 ms must leave the player running.
    for (now = 5000; now < 65000; now += 5000)
        ASSERT_FALSE(watch.Step()) << "ended at " << now << " ms";
    // The step at 65000 ms runs on its own thread because it blocks inside End. The main thread
    // waits on `ending`, so the test would hang if this step did not call End.
    std::thread step([&] { watch.Step(); });
    {
        std::unique_lock lock(player.mutex);
        player.changed.wait(lock, [&] { return player.ending; });
    }
    // join only returns once Abandon is called, since End waits for `abandoned`. The test relies
    // on Close bringing that about.
    watch.Close();
    step.join();
    ASSERT_EQ(player.ended.size(), 1u);
    const std::vector<std::string> lines = log.Taken();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("it is ended with the 3 process(es) below it, and not started again: the scheduler "
                            "closes"),
              std::string::npos)
        << lines[0];
    // The line must not also carry the ordinary restart wording.
    EXPECT_EQ(lines[0].find("and started again"), std::string::npos) << lines[0];
    // Once closed, steps report no end, and End is never called again.
    for (now += 5000; now <= 300000; now += 5000)
        EXPECT_FALSE(watch.Step());
    EXPECT_EQ(player.ended.size(), 1u) << "a closed watch ended a player";
}

} // namespace
