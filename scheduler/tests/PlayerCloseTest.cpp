// The player's end when a signal ends the scheduler: one that takes the close ends on its own; one that does
// not (held still, hung, still without its window) is ended with every process below it, what it left goes,
// and one true line says so.
#include "PlayerClose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the probe that PlayerClose uses: its fields set what the player answers and how it
// ends, and its counters record what the close asked of it.
struct FakePlayer : PlayerClose::Probe {
    // The status that AskToClose reports; any other status than Delivered carries an error text.
    ipc::SendStatus answer = ipc::SendStatus::Delivered;
    bool runs = true;
    std::vector<int64_t> ends; // what End ends
    // What WaitEnded returns: false makes the processes seem still present after the wait.
    bool endsInTime = true;
    // What the close did.
    int askedWithin_ms = -1;
    int endCalls = 0;
    int waitedFor_ms = -1;
    int removals = 0;

    // Records the time-out so the test can check that it equals kAnswerWait_ms.
    ipc::SendResult AskToClose(int timeout_ms) override
    {
        askedWithin_ms = timeout_ms;
        ipc::SendResult r;
        r.status = answer;
        if (answer != ipc::SendStatus::Delivered)
            r.error = answer == ipc::SendStatus::NoWindow ? "no such window" : "no answer in time";
        return r;
    }
    bool Runs(int64_t) override { return runs; }
    // A fixed state text, which the expected lines quote in parentheses after "its main thread".
    std::string Wait(int64_t) override { return "stopped, in do_signal_stop"; }
    // Returns the preset process list; the expected lines count every entry after the first as a
    // process below the player.
    std::vector<int64_t> End(int64_t) override
    {
        ++endCalls;
        return ends;
    }
    bool WaitEnded(const std::vector<int64_t>& pids, int timeout_ms) override
    {
        // The close must wait on exactly the processes that End returned.
        EXPECT_EQ(pids, ends);
        waitedFor_ms = timeout_ms;
        return endsInTime;
    }
    // Counted rather than performed, so each case can check whether leftovers were removed.
    void RemoveLeftovers() override { ++removals; }
};

TEST(PlayerClose, APlayerThatDoesNotTakeTheCloseIsEndedAndWhatItLeftGoes)
{
    using R = PlayerClose::Result;
    // Pid 4242 comes first, then nine more below it, which gives the expected line's "9
    // process(es)".
    const std::vector<int64_t> tree = {4242, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    struct Case {
        const char* what;
        int64_t pid;
        ipc::SendStatus answer;
        bool runs;
        std::vector<int64_t> ends;
        bool endsInTime;
        R result;
        bool ended;       // End was called
        int removals;     // of what players no longer running left
        const char* line; // "": none
        bool warning;
    } cases[] = {
        {"takes the close", 4242, ipc::SendStatus::Delivered, true, tree, true, R::TookTheClose, false, 0, "", false},
        {"held still", 4242, ipc::SendStatus::Failed, true, tree, true, R::Ended, true, 1,
         "the player (process 4242) did not answer the close within 3 s (its main thread stopped, in "
         "do_signal_stop): it is ended with the 9 process(es) below it, and what it left in the runtime and "
         "temporary folders is removed",
         true},
        {"still starting, without its window",
         4242,
         ipc::SendStatus::NoWindow,
         true,
         {4242},
         true,
         R::Ended,
         true,
         1,
         "the player (process 4242) had no window to take the close (its main thread stopped, in do_signal_stop): "
         "it is ended, and what it left in the runtime and temporary folders is removed",
         true},
        {"held still, its processes slow to go", 4242, ipc::SendStatus::Failed, true, tree, false, R::EndedNotGone,
         true, 0,
         "the player (process 4242) did not answer the close within 3 s (its main thread stopped, in "
         "do_signal_stop): it is ended with the 9 process(es) below it; not all had gone 5 s later, and what they "
         "left stays until the next start of a program removes it",
         true},
        {"ends between the look and its end",
         4242,
         ipc::SendStatus::Failed,
         true,
         {},
         true,
         R::Ended,
         true,
         1,
         "the player (process 4242) did not answer the close within 3 s (its main thread stopped, in "
         "do_signal_stop) and ended meanwhile; what it left in the runtime and temporary folders is removed",
         true},
        {"none started",
         0,
         ipc::SendStatus::NoWindow,
         false,
         {},
         true,
         R::NoPlayer,
         false,
         0,
         "no player to close: no such window",
         false},
        {"ended before the close",
         4242,
         ipc::SendStatus::NoWindow,
         false,
         {},
         true,
         R::NoPlayer,
         false,
         1,
         "no player to close: no such window",
         false},
    };
    // A fresh probe for each case; the reference stays usable after ownership moves into
    // PlayerClose.
    for (const Case& c : cases) {
        auto probe = std::make_unique<FakePlayer>();
        FakePlayer& player = *probe;
        player.answer = c.answer;
        player.runs = c.runs;
        player.ends = c.ends;
        player.endsInTime = c.endsInTime;
        PlayerClose close(std::move(probe));
        const PlayerClose::Outcome outcome = close.Close(c.pid);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        // Every case asks for the close first, even with pid 0 and no player.
        EXPECT_EQ(player.askedWithin_ms, PlayerClose::kAnswerWait_ms) << c.what;
        EXPECT_EQ(player.endCalls, c.ended ? 1 : 0) << c.what;
        // The end wait and the below count apply only when End returned processes; an empty list
        // means the player ended meanwhile.
        if (c.ended && !c.ends.empty()) {
            EXPECT_EQ(player.waitedFor_ms, PlayerClose::kEndWait_ms) << c.what;
            // The below count is the list size minus one: 10 entries give 9, and a single pid
            // gives 0.
            EXPECT_EQ(outcome.below, int(c.ends.size()) - 1) << c.what;
        }
        // A pid of 4242 that no longer runs still gets one removal, while pid 0 gets none.
        EXPECT_EQ(player.removals, c.removals) << c.what;
        EXPECT_EQ(outcome.line, c.line) << c.what;
        EXPECT_EQ(outcome.warning, c.warning) << c.what;
        // No line may promise that the player will be started again.
        EXPECT_EQ(outcome.line.find("again"), std::string::npos) << c.what << ": " << outcome.line;
    }
}

} // namespace
