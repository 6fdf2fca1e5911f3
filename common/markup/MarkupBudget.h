#pragma once
// What reading one piece of outside markup (a feed item's description, a local page, a part of a
// presentation package) may cost. A parser that reads such markup takes from a Budget as it goes: every
// node it makes, the attributes of each tag, how deep its elements nest, the bytes it reads; the budget
// also watches the time and what the whole process really grows by (resident memory, not what the
// parser thinks it holds), and a flag that asks the reading to be given up. Once any limit is passed the
// budget stays exceeded and says which limit and why, in one short text for a log line or a note.
//
// The budget is parser-neutral and cheap: Take... calls are counters; the clock is read every few dozen
// calls and the process's memory every few hundred, so a parser may call them for every node it makes.
// One budget belongs to one thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace markup {

struct Limits {
    uint64_t maxBytes = uint64_t(1) << 20;    // markup read
    size_t maxNodes = 50000;                  // nodes the parser makes (elements, texts, comments, copies)
    size_t maxAttributes = 1000;              // attributes of one tag
    size_t maxDepth = 512;                    // elements open inside each other
    std::chrono::milliseconds maxTime{2000};  // from the budget's start
    uint64_t maxGrowth = uint64_t(64) << 20;  // what the process may grow by while the markup is read
};

enum class Exceeded { Nothing, Bytes, Nodes, Attributes, Depth, Time, Memory, Abandoned };

class Budget {
public:
    using Clock = std::chrono::steady_clock;

    // `abandon`, when given, is looked at with the clock: once it holds true the budget is exceeded
    // (Abandoned). It must outlive the budget.
    explicit Budget(const Limits& limits, const std::atomic<bool>* abandon = nullptr);

    // An earlier end than the budget's own time limit (one time budget shared by many readings).
    void SetDeadline(Clock::time_point deadline);

    // Each returns false once the budget is exceeded, by this call or an earlier one.
    bool TakeBytes(uint64_t bytes);
    bool TakeNodes(size_t nodes = 1);
    bool CheckAttributes(size_t attributesOfOneTag);
    bool CheckDepth(size_t depth);
    // A step of work that makes no node (an allocation, a token): time, memory and the flag are looked at
    // every so often.
    bool Tick();
    // Time, memory and the flag, now.
    bool Check();

    bool Ok() const { return m_exceeded == Exceeded::Nothing; }
    Exceeded What() const { return m_exceeded; }
    // Why the budget was exceeded ("more than 50000 nodes", "longer than 2000 ms", …), or "".
    std::string Why() const;

    const Limits& GetLimits() const { return m_limits; }
    uint64_t Bytes() const { return m_bytes; }
    size_t Nodes() const { return m_nodes; }
    // Resident memory grown since the start, as last measured (never negative).
    uint64_t Growth() const { return m_growth; }
    std::chrono::milliseconds Elapsed() const;

    // Marks the budget exceeded (a parser that finds a limit of its own, or a caller that gives up).
    bool Exceed(Exceeded what);

private:
    void Sample(bool memoryToo);

    Limits m_limits;
    const std::atomic<bool>* m_abandon;
    Clock::time_point m_start;
    Clock::time_point m_deadline;
    uint64_t m_startResident;
    uint64_t m_bytes = 0;
    size_t m_nodes = 0;
    uint64_t m_growth = 0;
    unsigned m_ticks = 0;
    Exceeded m_exceeded = Exceeded::Nothing;
};

// The resident memory of this process now, in bytes (0 when it cannot be read).
uint64_t ResidentBytes();

} // namespace markup
