/*
 * Counts what a parser takes against a set of Limits and keeps the first limit passed. The
 * counting calls only add to counters; the abandon flag and the clock are sampled every 32nd Tick,
 * and the process's resident memory every 512th, so a parser can call them for every node. Exceed
 * records only the first reason, after which Ok and every Take or Check return false, and Why
 * words that reason for a log line. Growth is measured against the resident size read once at
 * construction.
 */
#include "MarkupBudget.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace markup {

namespace {

// How often a Tick or a Take looks at the clock (and the flag), and at the process's memory.
constexpr unsigned kClockEvery = 32;
// A multiple of kClockEvery, since memory is only read when a clock sample falls on the same tick:
// every 16th sample.
constexpr unsigned kMemoryEvery = 512;

} // namespace

uint64_t ResidentBytes()
{
    // statm: size resident shared text lib data dt, in pages.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    char* end = nullptr;
    // The first field is the total size; it is parsed only to find where the resident field
    // begins.
    std::strtoull(text, &end, 10);
    const unsigned long long pages = std::strtoull(end, nullptr, 10);
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    // If sysconf fails, 4096 is assumed, and a text that cannot be parsed gives 0 pages.
    return uint64_t(pages) * uint64_t(pageSize > 0 ? pageSize : 4096);
}

// Memory the process already holds when the budget starts is the baseline, so it never counts
// toward growth.
Budget::Budget(const Limits& limits, const std::atomic<bool>* abandon)
    : m_limits(limits), m_abandon(abandon), m_start(Clock::now()), m_deadline(m_start + limits.maxTime),
      m_startResident(ResidentBytes())
{}

// Only moves the deadline earlier, never later than start plus maxTime.
void Budget::SetDeadline(Clock::time_point deadline) { m_deadline = std::min(m_deadline, deadline); }

bool Budget::Exceed(Exceeded what)
{
    if (m_exceeded == Exceeded::Nothing)
        m_exceeded = what;
    // Returns false so a check can end with return Exceed(...).
    return false;
}

bool Budget::TakeBytes(uint64_t bytes)
{
    m_bytes += bytes;
    if (m_bytes > m_limits.maxBytes)
        return Exceed(Exceeded::Bytes);
    return Ok();
}

bool Budget::TakeNodes(size_t nodes)
{
    m_nodes += nodes;
    if (m_nodes > m_limits.maxNodes)
        return Exceed(Exceeded::Nodes);
    // Each node is also a tick, so many nodes also trigger the clock and memory samples.
    return Tick();
}

bool Budget::CheckAttributes(size_t attributesOfOneTag)
{
    if (attributesOfOneTag > m_limits.maxAttributes)
        return Exceed(Exceeded::Attributes);
    return Ok();
}

bool Budget::CheckDepth(size_t depth)
{
    if (depth > m_limits.maxDepth)
        return Exceed(Exceeded::Depth);
    return Ok();
}

bool Budget::Tick()
{
    // Once exceeded, the tick is not counted and nothing is sampled again.
    if (!Ok())
        return false;
    ++m_ticks;
    if (m_ticks % kClockEvery == 0)
        Sample(m_ticks % kMemoryEvery == 0);
    return Ok();
}

bool Budget::Check()
{
    if (Ok())
        Sample(true);
    return Ok();
}

void Budget::Sample(bool memoryToo)
{
    if (m_abandon && m_abandon->load(std::memory_order_relaxed)) {
        Exceed(Exceeded::Abandoned);
        return;
    }
    if (Clock::now() > m_deadline) {
        Exceed(Exceeded::Time);
        return;
    }
    if (memoryToo) {
        const uint64_t now = ResidentBytes();
        // A resident size below the baseline counts as zero growth, and the maximum means Growth
        // never falls.
        m_growth = std::max(m_growth, now > m_startResident ? now - m_startResident : 0);
        if (m_growth > m_limits.maxGrowth)
            Exceed(Exceeded::Memory);
    }
}

std::chrono::milliseconds Budget::Elapsed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start);
}

std::string Budget::Why() const
{
    switch (m_exceeded) {
    case Exceeded::Nothing: return {};
    case Exceeded::Bytes: return "more than " + std::to_string(m_limits.maxBytes) + " bytes";
    case Exceeded::Nodes: return "more than " + std::to_string(m_limits.maxNodes) + " nodes";
    case Exceeded::Attributes:
        return "a tag of more than " + std::to_string(m_limits.maxAttributes) + " attributes";
    case Exceeded::Depth: return "elements nested deeper than " + std::to_string(m_limits.maxDepth);
    case Exceeded::Time: {
        // The limit is measured from the start to the deadline, so an earlier deadline from
        // SetDeadline is reported as it is, and a deadline already past reads 0 ms.
        const auto allowed =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - m_start).count();
        return "longer than " + std::to_string(std::max<long long>(allowed, 0)) + " ms";
    }
    // Integer shift: 64 MB reads "64", and 1.5 MB would read "1".
    case Exceeded::Memory: return "more than " + std::to_string(m_limits.maxGrowth >> 20) + " MB of memory";
    case Exceeded::Abandoned: return "given up";
    }
    return {};
}

} // namespace markup
