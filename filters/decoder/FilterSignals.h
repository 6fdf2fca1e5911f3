// The filter's manual-reset events. They share one lock and one condition, so that a thread can
// wait for several of them at once and learn which one woke it, first in the order it asked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace decoder {

enum class Signal : uint32_t {
    Stop,        // ends the demux thread
    Flush,       // set while Stop or a seek runs
    EndOfStream, // reading has ended, or a stream reached the stop position
    AudioData,   // the audio queue holds a record
    VideoData,
    AudioSpace, // the audio queue has room
    VideoSpace,
    AudioFlush, // a pin flushing itself on a new start position
    VideoFlush,
};

class FilterSignals {
public:
    static constexpr int Timeout = -1;
    static constexpr int Infinite = -1;

    void set(Signal s);
    void reset(Signal s);
    bool isSet(Signal s) const;
    // The index in `signals` of the first one that is set; Timeout when none became set in time.
    int waitAny(std::initializer_list<Signal> signals, int timeout_ms = Infinite);
    // Waits until the signal is clear; false when it is still set after the time-out.
    bool waitCleared(Signal s, int timeout_ms);

private:
    static uint32_t bit(Signal s) { return 1u << static_cast<uint32_t>(s); }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint32_t m_state = 0;
};

} // namespace decoder
