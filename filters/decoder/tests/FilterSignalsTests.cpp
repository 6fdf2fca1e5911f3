// The demux thread sleeps at the end of a stream on FilterSignals::waitClearedOr: it must wake when
// the end is cleared (a seek, a pause) and when a stop comes, and not sleep at all when the end is
// already clear.
#include "FilterSignals.h"

#include <gtest/gtest.h>

#include <thread>

using decoder::FilterSignals;
using decoder::Signal;

TEST(FilterSignals, WaitClearedOrWakesOnTheClearOrOnTheOtherSignal)
{
    struct Case {
        const char* name;
        bool clear; // else: the other signal is set
    };
    for (const Case c : {Case{"end cleared", true}, Case{"stop set", false}}) {
        SCOPED_TRACE(c.name);
        FilterSignals signals;
        signals.set(Signal::EndOfStream);
        std::thread sleeper([&] { signals.waitClearedOr(Signal::EndOfStream, Signal::Stop); });
        if (c.clear)
            signals.reset(Signal::EndOfStream);
        else
            signals.set(Signal::Stop);
        sleeper.join(); // a sleeper that missed its wake-up hangs here
        EXPECT_EQ(signals.isSet(Signal::EndOfStream), !c.clear);
    }
    FilterSignals clear;
    clear.waitClearedOr(Signal::EndOfStream, Signal::Stop); // returns at once
}
