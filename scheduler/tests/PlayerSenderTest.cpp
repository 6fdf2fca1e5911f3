// The records to the player on a thread of their own: sent in order, one at a time; what waits is bounded
// (stale records and those over the cap dropped, with a line for each burst, not each record); the close drops
// what waits and gives up the send under way at once.
#include "CommandCodes.h"
#include "PlayerSender.h"
#include "ShortRecords.h"
#include "TestWatchdog.h"

#include <QLoggingCategory>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A descriptor that is readable once set.
class Flag {
public:
    Flag() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Flag() { ::close(m_fd); }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    void Set()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The player as the sender sees it: each send is noted (its code is the record's number in the test), and
// while the player is held a send waits for its release, or for its abandon descriptor as the real send does.
// It never waits longer than a bound well past any test's: a send that is not given up shows as Failed.
class FakePlayer {
public:
    ipc::SendResult Send(uint32_t number, int abandonFd)
    {
        {
            std::lock_guard lock(m_mutex);
            m_got.push_back(number);
        }
        m_changed.notify_all();
        ipc::SendResult r;
        pollfd p[2] = {{abandonFd, POLLIN, 0}, {m_release.fd(), POLLIN, 0}};
        if (::poll(p, 1, 0) == 1) {
            r.status = ipc::SendStatus::Abandoned;
        } else if (m_held && ::poll(p, 2, suitetest::WaitBound_ms(60000)) <= 0) {
            r.status = ipc::SendStatus::Failed;
            r.error = "neither released nor given up";
        } else if (p[0].revents & POLLIN) {
            r.status = ipc::SendStatus::Abandoned;
        } else if (failing.count(number)) {
            r.status = ipc::SendStatus::Failed;
            r.error = "no answer from the player in time";
        } else {
            r.status = ipc::SendStatus::Delivered;
        }
        std::lock_guard lock(m_mutex);
        m_results.push_back(r.status);
        m_changed.notify_all();
        return r;
    }
    void Hold() { m_held = true; }
    void Release() { m_release.Set(); }
    // Waits until `n` sends have begun (or, with `done`, ended).
    bool WaitFor(size_t n, bool done = false)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(suitetest::WaitBound_ms(10000)),
                                  [&] { return (done ? m_results.size() : m_got.size()) >= n; });
    }
    std::vector<uint32_t> Got() const
    {
        std::lock_guard lock(m_mutex);
        return m_got;
    }
    std::vector<ipc::SendStatus> Results() const
    {
        std::lock_guard lock(m_mutex);
        return m_results;
    }

    std::set<uint32_t> failing; // the records the player does not answer (set before the first send)

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_got;
    std::vector<ipc::SendStatus> m_results;
    std::atomic<bool> m_held{false};
    Flag m_release;
};

// The sender's lines, as they come from its thread and the caller's.
class SenderLines {
public:
    SenderLines() { s_current = this, m_previous = qInstallMessageHandler(&SenderLines::Handle); }
    ~SenderLines()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // The lines that hold `part`.
    std::vector<std::string> With(const std::string& part) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> found;
        for (const std::string& line : m_lines)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
    std::string All() const
    {
        std::lock_guard lock(m_mutex);
        std::string all;
        for (const std::string& line : m_lines)
            all += line + "\n";
        return all;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (!context.category || std::string(context.category).rfind("quillot.player", 0) != 0)
            return;
        std::lock_guard lock(s_current->m_mutex);
        s_current->m_lines.push_back(std::string(type == QtWarningMsg ? "warning: " : "") + text.toStdString());
    }
    static inline SenderLines* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A steady clock the test moves on.
struct TestClock {
    std::atomic<int64_t> ms{1000};
    PlayerSender::Now Now()
    {
        return [this] { return PlayerSender::Clock::time_point(std::chrono::milliseconds(ms.load())); };
    }
};

constexpr auto kStale = 30s;

std::unique_ptr<PlayerSender> MakeSender(FakePlayer& player, TestClock& clock, size_t cap, int abandonOn = -1)
{
    PlayerSender::Limits limits;
    limits.stale = kStale;
    limits.maxWaiting = cap;
    return std::make_unique<PlayerSender>(
        [&player](uint32_t code, const CommandRecord&, int abandonFd) { return player.Send(code, abandonFd); },
        abandonOn, limits, clock.Now());
}

std::string Text(const std::vector<uint32_t>& numbers)
{
    std::string text;
    for (const uint32_t n : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

} // namespace

// Record 1 is under way to a player that does not answer while the others come; then the player answers. What
// it gets, in which order, and what the lines say.
TEST(PlayerSender, RecordsGoInOrderAndWhatWaitsIsBounded)
{
    struct Case {
        const char* what;
        size_t cap;
        std::set<uint32_t> failing;
        // While record 1 is under way.
        std::function<void(PlayerSender&, TestClock&)> meanwhile;
        std::vector<uint32_t> sent;
        PlayerSender::Counts counts;
        // Lines expected, each by a part of it and how many times it comes.
        std::vector<std::pair<std::string, size_t>> lines;
    };
    const CommandRecord record = BuildStopZone(1);
    const auto post = [&](PlayerSender& s, uint32_t from, uint32_t to) {
        for (uint32_t n = from; n <= to; ++n)
            s.Post(n, record);
    };
    const std::vector<Case> cases = {
        {"every record, in order",
         16,
         {},
         [&](PlayerSender& s, TestClock&) { post(s, 2, 9); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {9, 0, 0, 0},
         {{"dropped", 0}}},
        {"those that waited longer than the send's time-out are dropped, the fresh ones after them are sent",
         16,
         {},
         [&](PlayerSender& s, TestClock& clock) {
             post(s, 2, 4);
             clock.ms += std::chrono::duration_cast<std::chrono::milliseconds>(kStale).count() + 1;
             post(s, 5, 6);
         },
         {1, 5, 6},
         {3, 3, 0, 0},
         {{"warning: ", 0}}},
        {"over the cap the oldest go: one warning for the burst, one line counting them when it ends",
         3,
         {},
         [&](PlayerSender& s, TestClock&) { post(s, 2, 101); },
         {1, 99, 100, 101},
         {4, 0, 97, 0},
         {{"warning: the player takes its records more slowly than they come: with 3 waiting, the oldest ones are "
           "dropped",
           1},
          {"97 record(s) were dropped unsent, the oldest first, while 3 waited", 1}}},
        {"a player started anew gets none of those meant for the one that ended",
         16,
         {},
         [&](PlayerSender& s, TestClock&) {
             post(s, 2, 4);
             s.DropWaiting();
             post(s, 5, 5);
         },
         {1, 5},
         {2, 0, 0, 3},
         {}},
        {"failures in a row: one warning for the run, a line counting the others when the player answers again",
         16,
         {1, 2, 3, 4, 6},
         [&](PlayerSender& s, TestClock&) { post(s, 2, 6); },
         {1, 2, 3, 4, 5, 6},
         {6, 0, 0, 0},
         {{"warning: ", 2},
          {"not handled by the player: no answer from the player in time", 2},
          {"3 more record(s) after it were not handled by the player either", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SenderLines lines;
        FakePlayer player;
        player.failing = c.failing;
        TestClock clock;
        const std::unique_ptr<PlayerSender> sender = MakeSender(player, clock, c.cap);
        player.Hold();
        sender->Post(1, record);
        ASSERT_TRUE(player.WaitFor(1)) << "record 1 was not sent";
        c.meanwhile(*sender, clock);
        EXPECT_EQ(Text(player.Got()), "1") << "a record went while the one before waited for its answer";
        player.Release();
        ASSERT_TRUE(sender->WaitIdle(std::chrono::milliseconds(suitetest::WaitBound_ms(10000))))
            << "still sending; sent so far: " << Text(player.Got());
        EXPECT_EQ(Text(player.Got()), Text(c.sent));
        const PlayerSender::Counts counts = sender->Totals();
        EXPECT_EQ(counts.sent, c.counts.sent);
        EXPECT_EQ(counts.stale, c.counts.stale);
        EXPECT_EQ(counts.overCap, c.counts.overCap);
        EXPECT_EQ(counts.dropped, c.counts.dropped);
        for (const auto& [part, times] : c.lines)
            EXPECT_EQ(lines.With(part).size(), times) << "\"" << part << "\" in:\n" << lines.All();
    }
}

// The close, whichever way it comes, gives up the send under way at once (the fake player would hold it for a
// minute), and nothing that waited or comes later is sent; the sender's end joins its thread at once.
TEST(PlayerSender, TheCloseGivesUpTheSendUnderWayAndSendsNothingMore)
{
    enum class Way { Close, Signal, End };
    const std::vector<std::pair<const char*, Way>> ways = {
        {"the scheduler's close (the tray's Exit, Escape, a signal once handled)", Way::Close},
        {"a signal, before the scheduler's thread has come to it", Way::Signal},
        {"the sender's end", Way::End},
    };
    const CommandRecord record = BuildStopZone(1);
    for (const auto& [what, way] : ways) {
        SCOPED_TRACE(what);
        SenderLines lines;
        FakePlayer player;
        TestClock clock;
        Flag signalled;
        std::unique_ptr<PlayerSender> sender = MakeSender(player, clock, 16, signalled.fd());
        player.Hold();
        for (uint32_t n = 1; n <= 3; ++n)
            sender->Post(n, record);
        ASSERT_TRUE(player.WaitFor(1)) << "record 1 was not sent";
        switch (way) {
        case Way::Close: sender->Close(); break;
        case Way::Signal: signalled.Set(); break;
        case Way::End: sender.reset(); break;
        }
        ASSERT_TRUE(player.WaitFor(1, true)) << "the send under way did not end";
        if (sender) {
            ASSERT_TRUE(sender->WaitIdle(std::chrono::milliseconds(suitetest::WaitBound_ms(10000))));
            sender->Post(4, record);
            EXPECT_EQ(sender->Totals().dropped, 3u) << "the two that waited and the one that came after";
            sender.reset();
        }
        EXPECT_EQ(Text(player.Got()), "1");
        EXPECT_EQ(player.Results(), std::vector<ipc::SendStatus>{ipc::SendStatus::Abandoned})
            << "the send under way was not given up";
        EXPECT_EQ(lines.With("warning: ").size(), 0u) << lines.All();
    }
}

// The idle ticks' stops (a dozen every 100 ms) while a player is slow: a zone's stop is queued again only once
// something else for that zone has come after its last one, so they never pile up and a slot's first record
// does not wait behind them.
TEST(PlayerSender, AZonesStopRepeatedWhileTheSameStopWaitsIsNotQueuedAgain)
{
    FakePlayer player;
    TestClock clock;
    std::mutex mutex;
    std::vector<std::string> got; // what the player got: "stop N" or "item N"
    PlayerSender sender(
        [&](uint32_t code, const CommandRecord& record, int abandonFd) {
            {
                std::lock_guard lock(mutex);
                got.push_back((code == CMD_STOP_ZONE ? "stop " : "item ") +
                              std::to_string(record.View().PartitionId()));
            }
            return player.Send(code, abandonFd);
        },
        -1, PlayerSender::Limits{}, clock.Now());
    // An item for zone 1: the same record's bytes under another code (the sender looks at the code and the
    // zone only).
    const auto item = [](int zone) { return BuildStopZone(zone); };
    player.Hold();
    sender.Post(1, item(9)); // under way while the rest come
    ASSERT_TRUE(player.WaitFor(1));
    for (int tick = 0; tick < 50; ++tick)
        for (int zone = 1; zone <= 3; ++zone)
            sender.Post(CMD_STOP_ZONE, BuildStopZone(zone));
    sender.Post(2, item(1));                      // a slot's first item for zone 1
    sender.Post(CMD_STOP_ZONE, BuildStopZone(1)); // after the item: queued
    sender.Post(CMD_STOP_ZONE, BuildStopZone(1)); // the same stop again: not
    sender.Post(CMD_STOP_ZONE, BuildStopZone(2)); // zone 2's last waiting is its stop: not
    player.Release();
    ASSERT_TRUE(sender.WaitIdle(std::chrono::milliseconds(suitetest::WaitBound_ms(10000))));
    std::lock_guard lock(mutex);
    const std::vector<std::string> expected = {"item 9", "stop 1", "stop 2", "stop 3", "item 1", "stop 1"};
    std::string seen;
    for (const std::string& g : got)
        seen += g + ", ";
    EXPECT_EQ(got, expected) << "the player got: " << seen;
    EXPECT_EQ(sender.Totals().repeated, size_t(50 * 3 - 3 + 2));
}
