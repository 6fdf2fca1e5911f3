// Which slide is current: slides change by wall-clock time (milliseconds), each after its
// advance time; after the last the show starts again with the first. The tick source can be
// replaced (tests).
#pragma once

#include "SlideModel.h"

#include <cstdint>
#include <functional>

class SlideClock {
public:
    using TickSource = std::function<uint32_t()>;
    explicit SlideClock(TickSource ticks = {});

    void Reset(const SlideList* list); // a new list: slide 0 from now
    void Start();                      // slide 0 from now
    // The index of the slide to show now; -1 when the list is empty.
    int32_t Current();
    void Previous();
    void Next();
    int32_t CurrentIndex() const { return m_current; }

    static uint32_t MonotonicMilliseconds();

private:
    const SlideList* m_list = nullptr;
    int32_t m_current = -1;
    uint32_t m_startTick = 0xFFFFFFFF;
    TickSource m_ticks;
};
