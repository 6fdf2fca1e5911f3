/*
 * Watches a started player from a thread of its own. Every kAsk_ms the thread asks the player's
 * window a null question that waits one look at most, and reads the processor time of the player's
 * process tree. PlayerHealth keeps both and judges whether the player lacks a window or stopped
 * answering; when it does, Step ends the player's tree with one warning line. Watch sets the
 * process and restarts the health; Stop and Close clear it; Close and the destructor also give up
 * a question under way through the probe's eventfd.
 */
#include "PlayerWatch.h"

#include "MessageSender.h"
#include "ProcessTree.h"
#include "WindowClasses.h"

#include <QLoggingCategory>

#include <chrono>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlayerWatch, "quillot.watch", QtInfoMsg)

namespace {

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ProcessProbe : public PlayerWatch::Probe {
public:
    ProcessProbe() : m_abandon(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ProcessProbe() override
    {
        if (m_abandon >= 0)
            ::close(m_abandon);
    }
    // Look is made without the watch's lock; Step checks the process again afterwards.
    PlayerLook Look(int64_t pid, int timeout_ms) override
    {
        PlayerLook look;
        ipc::SendOptions options;
        options.timeout_ms = timeout_ms;
        options.abandonFd = m_abandon;
        const ipc::SendResult r = ipc::SendNull(kPlayerWindowClass, options);
        // Only NoWindow counts as windowless, so a failed or given-up question still means a
        // window was found.
        look.window = r.status != ipc::SendStatus::NoWindow;
        look.answered = r.Delivered();
        // A negative busy_ms is what Step takes as the player having ended.
        look.busy_ms = processtree::TreeBusy_ms(pid);
        return look;
    }
    std::string Wait(int64_t pid) override { return processtree::MainThreadWait(pid); }
    int End(int64_t pid) override { return processtree::EndTree(pid); }
    void Abandon() override
    {
        const uint64_t one = 1;
        // The eventfd is never read, so once written it stays readable and every later question is
        // given up at once.
        [[maybe_unused]] const ssize_t n = ::write(m_abandon, &one, sizeof one);
    }

private:
    const int m_abandon; // readable once abandoned
};

// Rounds to the nearest second: 1499 gives "1 s" and 1500 gives "2 s".
std::string Seconds(int64_t ms) { return std::to_string((ms + 500) / 1000) + " s"; }

} // namespace

// A start counts as windowless from now, and as answered now, so neither wait runs from an earlier
// player's times.
void PlayerHealth::Started(int64_t now)
{
    m_windowless = true;
    m_windowlessSince = now;
    m_answeredSinceWindow = false;
    m_answeredAt = now;
    m_busy.clear();
}

void PlayerHealth::Looked(int64_t now, const PlayerLook& look)
{
    if (look.window && m_windowless) {
        m_windowless = false;
        m_answeredSinceWindow = false;
        m_answeredAt = now; // a window just come has had no question to answer yet
    } else if (!look.window && !m_windowless) {
        m_windowless = true;
        m_windowlessSince = now;
    }
    if (look.answered) {
        m_answeredAt = now;
        // An answer while windowless is not counted as an answer since the window.
        m_answeredSinceWindow = !m_windowless;
    }
    if (look.busy_ms >= 0)
        m_busy.emplace_back(now, look.busy_ms);
    // One look older than the span is kept: the span's processor time is counted from it.
    while (m_busy.size() > 2 && now - m_busy[1].first >= kIdleSpan_ms)
        m_busy.pop_front();
}

int64_t PlayerHealth::RecentBusy_ms(int64_t now) const
{
    // Gives -1 until the kept looks cover a whole span, so a player only just started is not
    // called idle on a short sample.
    if (m_busy.empty() || now - m_busy.front().first < kIdleSpan_ms)
        return -1;
    return m_busy.back().second - m_busy.front().second;
}

PlayerHealth::Verdict PlayerHealth::Judge(int64_t now) const
{
    // With a window, NoAnswer comes kAnswerWait_ms after the last answer, or after the window
    // appeared.
    if (!m_windowless)
        return now - m_answeredAt >= kAnswerWait_ms ? Verdict::NoAnswer : Verdict::Well;
    const int64_t windowless = now - m_windowlessSince;
    if (windowless >= kWindowWaitMost_ms)
        return Verdict::NoWindow;
    // Between the two bounds a windowless player is ended only when it also used under
    // kIdleBusy_ms of processor time in the span; a busy, still-loading player is given up to
    // kWindowWaitMost_ms.
    if (windowless >= kWindowWait_ms) {
        const int64_t busy = RecentBusy_ms(now);
        if (busy >= 0 && busy < kIdleBusy_ms)
            return Verdict::NoWindow;
    }
    return Verdict::Well;
}

PlayerWatch::PlayerWatch(std::unique_ptr<Probe> probe, Milliseconds now, bool threaded)
    : m_probe(probe ? std::move(probe) : std::make_unique<ProcessProbe>()), m_now(now ? std::move(now) : SteadyMs)
{
    // Without the thread, no look is taken unless Step is called.
    if (threaded)
        m_thread = std::thread([this] { Run(); });
}

PlayerWatch::~PlayerWatch()
{
    // Abandon first, so a question under way returns now instead of after its time-out, and the
    // join does not wait for it.
    m_probe->Abandon();
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_pid = 0;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PlayerWatch::Watch(int64_t pid)
{
    {
        std::lock_guard lock(m_mutex);
        m_pid = pid;
        m_longestGap_ms = 0;
        // Under the same lock as the process, so Step never judges the new player on the last
        // one's history.
        m_health.Started(m_now());
    }
    m_wake.notify_all();
}

void PlayerWatch::Stop()
{
    std::lock_guard lock(m_mutex);
    m_pid = 0;
}

void PlayerWatch::Close()
{
    // m_closing only changes the end of Step's line; Abandon gives up a question under way.
    m_closing = true;
    m_probe->Abandon();
    Stop();
}

int64_t PlayerWatch::Watched() const
{
    std::lock_guard lock(m_mutex);
    return m_pid;
}

int PlayerWatch::Healed() const
{
    std::lock_guard lock(m_mutex);
    return m_healed;
}

void PlayerWatch::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        // Serves as the look timer; a notify from Watch or the destructor wakes it early, and an
        // early wake only takes an early look.
        m_wake.wait_for(lock, std::chrono::milliseconds(kAsk_ms));
        if (m_quit)
            break;
        if (m_pid <= 0)
            continue;
        // The lock is released because a look can wait up to kAsk_ms and Step takes the lock
        // itself.
        lock.unlock();
        Step();
        lock.lock();
    }
}

bool PlayerWatch::Step()
{
    int64_t pid;
    {
        std::lock_guard lock(m_mutex);
        pid = m_pid;
    }
    if (pid <= 0)
        return false;
    // The question waits at most until the next look: a player that hangs holds the watch no longer.
    const PlayerLook look = m_probe->Look(pid, kAsk_ms);
    std::lock_guard lock(m_mutex);
    if (m_pid != pid)
        return false; // another player, or none, meanwhile
    const int64_t now = m_now();
    // Gaps are measured only while a window exists; a windowless wait is told by another line.
    if (look.answered && !m_health.Windowless()) {
        // How long the player went without answering, for a person tuning the bound: said when it is the
        // longest so far and more than a look late.
        const int64_t gap = m_health.UnansweredFor(now);
        if (gap > m_longestGap_ms) {
            m_longestGap_ms = gap;
            if (gap > kAsk_ms + 1000)
                qCDebug(lcPlayerWatch) << "the player (process" << pid << ") answered" << gap
                                       << "ms after its answer before; longest wait for an answer so far:" << gap << "ms";
        }
    }
    m_health.Looked(now, look);
    if (look.busy_ms < 0)
        return false; // it has ended: the scheduler starts it again
    const PlayerHealth::Verdict verdict = m_health.Judge(now);
    if (verdict == PlayerHealth::Verdict::Well)
        return false;
    // What the line says of it: why, and what is known of how it waits.
    std::string why;
    std::vector<std::string> details;
    // NoAnswer without any answer since the window appeared.
    if (verdict == PlayerHealth::Verdict::NoAnswer && !m_health.AnsweredSinceWindow()) {
        // Held (or hung) between opening its endpoint and showing its window: no window showed.
        why = "has shown no window for " + Seconds(m_health.ShownNoWindowFor(now));
        details.push_back("its endpoint is there but has answered nothing for " + Seconds(m_health.UnansweredFor(now)));
    } else if (verdict == PlayerHealth::Verdict::NoAnswer) {
        why = "has answered nothing for " + Seconds(m_health.UnansweredFor(now));
    } else {
        why = "has shown no window for " + Seconds(m_health.WindowlessFor(now));
        const int64_t busy = m_health.RecentBusy_ms(now);
        if (busy >= 0 && busy < PlayerHealth::kIdleBusy_ms) {
            why += " and hardly runs";
            details.push_back(std::to_string(busy) + " ms of processor time in the last " +
                              Seconds(PlayerHealth::kIdleSpan_ms));
        }
    }
    if (const std::string wait = m_probe->Wait(pid); !wait.empty())
        details.push_back("its main thread " + wait);
    // With details "a" and "b", why gains " (a; b)"; with none, nothing.
    for (size_t i = 0; i < details.size(); ++i)
        why += (i == 0 ? " (" : "; ") + details[i] + (i + 1 == details.size() ? ")" : "");
    const int below = m_probe->End(pid);
    qCWarning(lcPlayerWatch).noquote() << QString::fromStdString(
        "the player (process " + std::to_string(pid) + ") " + why + ": it is ended" +
        (below > 0 ? " with the " + std::to_string(below) + " process(es) below it" : std::string()) +
        (m_closing ? ", and not started again: the scheduler closes" : ", and started again"));
    // No further looks until Watch is given the restarted player's process.
    m_pid = 0;
    ++m_healed;
    return true;
}
