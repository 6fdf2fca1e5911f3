#pragma once
// The time logic of the scheduler's main window: the schedule's slots, the switcher and the twelve zone
// controllers, and the two requests between them. The program calls Tick() from a 100 ms timer; tests
// call it with a fake clock.
#include "PartitionSwitcher.h"
#include "PlaybackContext.h"
#include "SchedulePartition.h"
#include "ZoneController.h"

#include <array>
#include <memory>

class SchedulePlayback {
public:
    static constexpr int kTick_ms = 100;
    static constexpr int kPauseAfterStart_ms = 1000;

    explicit SchedulePlayback(PlaybackContext& context);

    // Replaces the slots; the switcher and the zones must rest (StopAll) while slots are replaced.
    void SetPartitions(PartitionArray partitions);
    const PartitionArray& Partitions() const { return m_partitions; }
    // When there is at least one slot: the first becomes the current one and the switcher runs.
    void Begin();

    // One round of the timers, in the order they fire: the switcher, the stop it posted, then every
    // running zone. Returns the pause before the next round: one second after the zones of a slot were
    // started (the zones' first tick comes after it), else 0.
    int Tick();

    // Starts the zones that have items in the switcher's current slot; zones without items there keep
    // what they play.
    void OnStartZones();
    // A stop record for each of the twelve zones; the controllers go on.
    void OnStopZones();
    // The switcher and every zone controller rest (each zone sends a stop record first).
    void StopAll();
    // Every running zone sends the item it is in again on its next tick: for a player started anew.
    void SendCurrentItemsAgain();

    PartitionSwitcher& Switcher() { return m_switcher; }
    ZoneController& Zone(int n) { return *m_zones.at(static_cast<size_t>(n - 1)); }
    const SchedulePartition* CurrentPartition() const { return m_current; }

private:
    PlaybackContext& m_ctx;
    PartitionArray m_partitions;
    const SchedulePartition* m_current = nullptr;
    PartitionSwitcher m_switcher;
    std::array<std::unique_ptr<ZoneController>, kZoneCount> m_zones;
};
