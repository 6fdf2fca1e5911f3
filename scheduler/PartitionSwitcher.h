#pragma once
// Walks the time slots of the schedule. On each tick: when the moment enters the current slot's window
// the owner is asked once to start that slot's zones; when it leaves it, the index moves on by one,
// cyclically, and the owner is asked to stop all zones.
#include "DateTime.h"
#include "SchedulePartition.h"

class PartitionSwitcher {
public:
    enum class Action {
        None,
        StopZones,  // posted: the owner stops the twelve zones once this tick is over
        StartZones, // sent: the owner starts the zones of the current slot, then pauses one second
    };

    explicit PartitionSwitcher(const Clock& clock) : m_clock(clock) {}

    // Takes the slots (not owned), chooses the start index and runs. Called only with at least one slot.
    void Start(const PartitionArray* partitions);
    // Clears the count, the index and both flags and rests.
    void Stop();
    // One tick of the switcher's 100 ms timer.
    Action Tick();

    bool IsRunning() const { return m_running; }
    size_t CurrentIndex() const { return m_index; }
    size_t PartitionCount() const { return m_count; }
    bool Inside() const { return m_inside; }
    bool Started() const { return m_started; }

private:
    const Clock& m_clock;
    const PartitionArray* m_partitions = nullptr;
    size_t m_count = 0;
    size_t m_index = 0;
    bool m_inside = false;
    bool m_started = false;
    bool m_running = false;
};
