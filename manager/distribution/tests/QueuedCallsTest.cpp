#include "QueuedCalls.h"
#include "ScreenChecks.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using screentest::waitUntil;

std::string Texts(const std::vector<int>& values)
{
    std::ostringstream out;
    for (int v : values)
        out << v << ' ';
    return out.str();
}

// Calls handed over from another thread, the receiver's own thread among them, run on the receiver's
// thread in the order they were handed over.
TEST(QueuedCallsTest, CallsRunOnTheReceiversThreadInTheOrderTheyCame)
{
    QObject receiver;
    const QueuedCalls calls(&receiver);
    constexpr int kCount = 200;
    std::vector<int> ran;
    bool allOnReceiversThread = true;
    std::thread sender([&calls, &ran, &allOnReceiversThread, gui = QThread::currentThread()] {
        for (int i = 0; i < kCount; ++i)
            calls.Queue([i, &ran, &allOnReceiversThread, gui] {
                allOnReceiversThread = allOnReceiversThread && QThread::currentThread() == gui;
                ran.push_back(i);
            });
    });
    sender.join();
    calls.Queue([&ran] { ran.push_back(int(kCount)); }); // the receiver's own thread, after the sender's calls
    ASSERT_TRUE(waitUntil([&] { return ran.size() == kCount + 1; }, 5000)) << "ran: " << Texts(ran);
    std::vector<int> expected(kCount + 1);
    for (int i = 0; i <= kCount; ++i)
        expected[i] = i;
    EXPECT_EQ(ran, expected) << "ran: " << Texts(ran);
    EXPECT_TRUE(allOnReceiversThread);
}

// Calls still waiting when the receiver goes, and calls handed over afterwards, are destroyed without
// running; a blocking call to a receiver that went returns without running.
TEST(QueuedCallsTest, CallsToAReceiverThatWentAreDroppedUnrun)
{
    auto* receiver = new QObject;
    const QueuedCalls calls(receiver);
    QObject witness;
    const QueuedCalls toWitness(&witness);
    std::atomic<int> ran{0};
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> heldByCalls = held;
    calls.Queue([&ran, held] { ++ran; }); // waits: nothing turned the event loop yet
    held.reset();
    ASSERT_TRUE(calls.Open());
    delete receiver;
    EXPECT_FALSE(calls.Open());
    EXPECT_TRUE(heldByCalls.expired()) << "the waiting call was kept after its receiver went";

    std::atomic<bool> blockingReturned{false};
    std::thread late([&] {
        calls.Queue([&ran] { ++ran; });
        calls.Call([&ran] { ++ran; });
        blockingReturned = true;
    });
    late.join();
    EXPECT_TRUE(blockingReturned);
    // Whatever Qt still had queued for the receiver would have come before this.
    bool witnessed = false;
    toWitness.Queue([&witnessed] { witnessed = true; });
    ASSERT_TRUE(waitUntil([&] { return witnessed; }, 5000)) << "a call to a receiver that is there did not run";
    EXPECT_EQ(ran.load(), 0) << "calls to a receiver that went ran";
}

// A blocking call from another thread returns once the call ran on the receiver's thread, and what the
// call wrote is there for the caller.
TEST(QueuedCallsTest, ABlockingCallReturnsAfterItRanOnTheReceiversThread)
{
    QObject receiver;
    const QueuedCalls calls(&receiver);
    const QThread* gui = QThread::currentThread();
    std::string written;
    const QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    std::string seenAfterReturn;
    std::thread caller([&] {
        calls.Call([&] {
            ranOn = QThread::currentThread();
            written = "written on the receiver's thread";
        });
        seenAfterReturn = written;
        returned = true;
    });
    const bool came = waitUntil([&] { return returned.load(); }, 5000);
    caller.join();
    ASSERT_TRUE(came) << "the blocking call did not return";
    EXPECT_EQ(ranOn, gui) << "the call did not run on the receiver's thread";
    EXPECT_EQ(seenAfterReturn, "written on the receiver's thread");
    bool direct = false;
    calls.Call([&direct] { direct = true; }); // on the receiver's own thread: at once
    EXPECT_TRUE(direct);
}

} // namespace
