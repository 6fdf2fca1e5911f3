#include "PlayerSender.h"

#include "CommandCodes.h"

#include <QLoggingCategory>

#include <cstdint>
#include <optional>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcPlayerLink, "quillot.player", QtInfoMsg)
// The stop records of idle rounds, a dozen a round: apart so the other records' lines can be read.
Q_LOGGING_CATEGORY(lcPlayerStops, "quillot.player.stops", QtInfoMsg)

namespace {

double Seconds(PlayerSender::Clock::duration d)
{
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) / 1000;
}

} // namespace

PlayerSender::PlayerSender(SendFunction send, int abandonOn) : PlayerSender(std::move(send), abandonOn, Limits{}, {}) {}

PlayerSender::PlayerSender(SendFunction send, int abandonOn, Limits limits, Now now)
    : m_send(std::move(send)), m_limits(limits), m_now(now ? std::move(now) : Now(&Clock::now))
{
    if (m_limits.maxWaiting == 0)
        m_limits.maxWaiting = 1;
    m_closeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_abandonFd = m_closeFd >= 0 ? m_closeFd : abandonOn;
    if (m_closeFd >= 0 && abandonOn >= 0) {
        // A send watches one descriptor: an epoll of both is readable once either is (neither is ever read).
        m_bothFd = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        if (m_bothFd >= 0 && ::epoll_ctl(m_bothFd, EPOLL_CTL_ADD, m_closeFd, &event) == 0 &&
            ::epoll_ctl(m_bothFd, EPOLL_CTL_ADD, abandonOn, &event) == 0) {
            m_abandonFd = m_bothFd;
        } else {
            // The close still gives the send up; a signal does once the scheduler's thread has come to it.
            qCWarning(lcPlayerLink) << "a signal does not give up a send to the player by itself: no epoll";
            if (m_bothFd >= 0)
                ::close(m_bothFd);
            m_bothFd = -1;
        }
    }
    if (m_closeFd < 0)
        qCWarning(lcPlayerLink) << "the close cannot give up a send to the player under way: no eventfd";
    m_thread = std::thread([this] { Run(); });
}

PlayerSender::~PlayerSender()
{
    Close();
    if (m_thread.joinable())
        m_thread.join();
    if (m_bothFd >= 0)
        ::close(m_bothFd);
    if (m_closeFd >= 0)
        ::close(m_closeFd);
}

void PlayerSender::Post(uint32_t code, const CommandRecord& record)
{
    bool burstStarts = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            ++m_counts.dropped;
            return;
        }
        // A zone's stop whose last record waiting is that very stop adds nothing: the player would stop a
        // stopped zone. The idle ticks' stops (a dozen every 100 ms) then never pile up behind a player slowed
        // by a busy display, and a slot's first items do not queue behind them.
        if (IsRepeatedStop(code, record)) {
            ++m_counts.repeated;
            return;
        }
        while (m_waiting.size() >= m_limits.maxWaiting) {
            m_waiting.pop_front();
            ++m_counts.overCap;
            ++m_overCapInBurst;
            if (!m_overCapBurst)
                burstStarts = m_overCapBurst = true;
        }
        m_waiting.push_back({code, record, m_now()});
    }
    m_wake.notify_one();
    if (burstStarts)
        qCWarning(lcPlayerLink).nospace() << "the player takes its records more slowly than they come: "
                                          << "with " << m_limits.maxWaiting << " waiting, the oldest ones are dropped";
}

bool PlayerSender::IsRepeatedStop(uint32_t code, const CommandRecord& record) const
{
    if (code != CMD_STOP_ZONE)
        return false;
    const auto zone = record.View().PartitionId();
    for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it)
        if (it->record.View().PartitionId() == zone)
            return it->code == CMD_STOP_ZONE && it->record.Bytes() == record.Bytes();
    return false;
}

size_t PlayerSender::TakeEndedBurst()
{
    if (!m_overCapBurst || !m_waiting.empty())
        return 0;
    m_overCapBurst = false;
    return std::exchange(m_overCapInBurst, 0);
}

void PlayerSender::DropWaiting()
{
    size_t dropped = 0, burst = 0;
    {
        std::lock_guard lock(m_mutex);
        dropped = m_waiting.size();
        m_counts.dropped += dropped;
        m_waiting.clear();
        burst = TakeEndedBurst();
    }
    m_idle.notify_all();
    if (dropped)
        qCDebug(lcPlayerLink) << dropped << "record(s) for the player that ended dropped unsent";
    if (burst)
        qCInfo(lcPlayerLink) << burst << "record(s) were dropped unsent, the oldest first, while" << m_limits.maxWaiting
                             << "waited";
}

void PlayerSender::Close()
{
    size_t dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        dropped = m_waiting.size();
        m_counts.dropped += dropped;
        m_waiting.clear();
    }
    if (m_closeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_closeFd, &one, sizeof one);
    }
    m_wake.notify_all();
    m_idle.notify_all();
    if (dropped)
        qCDebug(lcPlayerLink) << "the scheduler closes:" << dropped << "record(s) waiting for the player dropped";
}

PlayerSender::Counts PlayerSender::Totals() const
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

bool PlayerSender::WaitIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, bound, [this] { return m_waiting.empty() && !m_underWay; });
}

void PlayerSender::Run()
{
    ::pthread_setname_np(::pthread_self(), "player-send");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closed || !m_waiting.empty(); });
        if (m_closed)
            break;
        // The oldest wait first: those past the bound are all at the front.
        const Clock::time_point now = m_now();
        size_t stale = 0;
        while (!m_waiting.empty() && now - m_waiting.front().since > m_limits.stale) {
            m_waiting.pop_front();
            ++stale;
        }
        m_counts.stale += stale;
        std::optional<Waiting> next;
        if (!m_waiting.empty()) {
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_underWay = true;
        }
        const size_t burst = TakeEndedBurst();
        lock.unlock();
        m_idle.notify_all();
        if (stale)
            qCDebug(lcPlayerLink) << stale << "record(s) dropped unsent: they waited more than"
                                  << Seconds(m_limits.stale) << "s for the player";
        if (burst)
            qCInfo(lcPlayerLink) << burst << "record(s) were dropped unsent, the oldest first, while"
                                 << m_limits.maxWaiting << "waited";
        ipc::SendStatus status = ipc::SendStatus::Delivered;
        if (next) {
            const ipc::SendResult r = m_send(next->code, next->record, m_abandonFd);
            Report(next->code, next->record, r);
            status = r.status;
        }
        lock.lock();
        if (next) {
            m_underWay = false;
            ++m_counts.sent;
            // Given up: the scheduler closes (a signal may come before its thread has closed the sender), and
            // every other record would be given up in turn.
            if (status == ipc::SendStatus::Abandoned) {
                m_closed = true;
                m_counts.dropped += m_waiting.size();
                m_waiting.clear();
            }
            m_idle.notify_all();
        }
    }
}

void PlayerSender::Report(uint32_t code, const CommandRecord& record, const ipc::SendResult& r)
{
    const QLoggingCategory& lines = code == CMD_STOP_ZONE ? lcPlayerStops() : lcPlayerLink();
    qCDebug(lines) << CommandName(code).c_str() << "zone" << record.View().PartitionId()
                   << (r.status == ipc::SendStatus::Delivered   ? "handled"
                       : r.status == ipc::SendStatus::NoWindow  ? "sent to no player"
                       : r.status == ipc::SendStatus::Abandoned ? "given up: the scheduler closes"
                                                                : "failed");
    switch (r.status) {
    case ipc::SendStatus::Failed:
        // A player that answers nothing fails every record in turn: one warning says so.
        if (m_failuresInRun++ == 0)
            qCWarning(lcPlayerLink) << CommandName(code).c_str() << "not handled by the player:" << r.error.c_str();
        break;
    case ipc::SendStatus::Delivered:
    case ipc::SendStatus::NoWindow: EndFailureRun(); break;
    case ipc::SendStatus::Abandoned: break;
    }
}

void PlayerSender::EndFailureRun()
{
    if (m_failuresInRun > 1)
        qCInfo(lcPlayerLink) << m_failuresInRun - 1 << "more record(s) after it were not handled by the player either";
    m_failuresInRun = 0;
}
