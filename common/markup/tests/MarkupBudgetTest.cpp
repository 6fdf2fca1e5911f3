#include "MarkupBudget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using markup::Budget;
using markup::Exceeded;
using markup::Limits;

namespace {

// The limits as shipped, but for the time a reading may take: a test of the other limits is not held to
// it (on a busy machine, filling memory alone can take longer; ADeadlineEndsTheReading tests the time).
Limits Untimed()
{
    Limits l;
    l.maxTime = std::chrono::hours(1);
    return l;
}

Limits Small()
{
    Limits l = Untimed();
    l.maxBytes = 100;
    l.maxNodes = 10;
    l.maxAttributes = 3;
    l.maxDepth = 4;
    return l;
}

} // namespace

TEST(MarkupBudget, EachLimitIsPassedByOneMoreAndSaysWhich)
{
    struct Case {
        const char* name;
        std::function<bool(Budget&)> within, past;
        Exceeded what;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"bytes", [](Budget& b) { return b.TakeBytes(100); }, [](Budget& b) { return b.TakeBytes(1); },
         Exceeded::Bytes, "more than 100 bytes"},
        {"nodes", [](Budget& b) { return b.TakeNodes(10); }, [](Budget& b) { return b.TakeNodes(); },
         Exceeded::Nodes, "more than 10 nodes"},
        {"attributes", [](Budget& b) { return b.CheckAttributes(3); }, [](Budget& b) { return b.CheckAttributes(4); },
         Exceeded::Attributes, "a tag of more than 3 attributes"},
        {"depth", [](Budget& b) { return b.CheckDepth(4); }, [](Budget& b) { return b.CheckDepth(5); },
         Exceeded::Depth, "elements nested deeper than 4"},
    };
    for (const Case& c : cases) {
        Budget budget(Small());
        EXPECT_TRUE(c.within(budget)) << c.name;
        EXPECT_TRUE(budget.Ok()) << c.name;
        EXPECT_FALSE(c.past(budget)) << c.name;
        EXPECT_EQ(budget.What(), c.what) << c.name;
        EXPECT_EQ(budget.Why(), c.why) << c.name;
        // Once exceeded, it stays so and keeps its first reason.
        EXPECT_FALSE(budget.Tick()) << c.name;
        EXPECT_FALSE(budget.TakeNodes(0)) << c.name;
        budget.Exceed(Exceeded::Time);
        EXPECT_EQ(budget.What(), c.what) << c.name;
    }
}

TEST(MarkupBudget, AFlagGivesTheReadingUp)
{
    std::atomic<bool> abandon{false};
    Budget budget(Limits{}, &abandon);
    EXPECT_TRUE(budget.Check());
    abandon = true;
    // Taking nodes looks at the flag every so often, Check at once.
    bool stopped = false;
    for (int i = 0; i < 1000 && !stopped; ++i)
        stopped = !budget.TakeNodes();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(budget.What(), Exceeded::Abandoned);
    EXPECT_EQ(budget.Why(), "given up");
}

TEST(MarkupBudget, ADeadlineEndsTheReading)
{
    Budget budget(Limits{});
    EXPECT_TRUE(budget.Check());
    budget.SetDeadline(Budget::Clock::now() - std::chrono::milliseconds(1));
    EXPECT_FALSE(budget.Check());
    EXPECT_EQ(budget.What(), Exceeded::Time);
    EXPECT_EQ(budget.Why().rfind("longer than ", 0), 0u) << budget.Why();
}

TEST(MarkupBudget, MemoryIsWhatTheProcessReallyGrows)
{
    ASSERT_GT(markup::ResidentBytes(), 0u);
    Limits limits = Untimed();
    limits.maxGrowth = uint64_t(16) << 20;
    Budget budget(limits);
    EXPECT_TRUE(budget.Check());
    // 64 MB written to (not only reserved): the process grows by that much, whoever allocated it.
    const size_t size = size_t(64) << 20;
    std::unique_ptr<char[]> held(new char[size]);
    std::memset(held.get(), 1, size);
    EXPECT_FALSE(budget.Check()) << "grown by " << budget.Growth();
    EXPECT_EQ(budget.What(), Exceeded::Memory);
    EXPECT_GT(budget.Growth(), limits.maxGrowth);
    EXPECT_EQ(budget.Why(), "more than 16 MB of memory");
    EXPECT_EQ(held[size - 1], 1);
}

TEST(MarkupBudget, AnOrdinaryReadingStaysWithin)
{
    Budget budget(Untimed());
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(budget.TakeNodes());
        ASSERT_TRUE(budget.CheckAttributes(5));
        ASSERT_TRUE(budget.CheckDepth(20));
        ASSERT_TRUE(budget.TakeBytes(20));
    }
    EXPECT_TRUE(budget.Check());
    EXPECT_EQ(budget.Why(), "");
    EXPECT_EQ(budget.Nodes(), 5000u);
    EXPECT_EQ(budget.Bytes(), 100000u);
}
