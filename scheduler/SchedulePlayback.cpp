/*
 * Drives the schedule's slots through the switcher and the twelve zone controllers. Each Tick lets
 * the switcher decide between starting zones, stopping them or neither, and turns that decision
 * into calls on the controllers. m_current points into m_partitions, so SetPartitions clears it
 * before the array is replaced.
 */
#include "SchedulePlayback.h"

SchedulePlayback::SchedulePlayback(PlaybackContext& context) : m_ctx(context), m_switcher(context.clock)
{
    for (int n = 1; n <= kZoneCount; ++n)
        m_zones[static_cast<size_t>(n - 1)] = std::make_unique<ZoneController>(n, context);
}

void SchedulePlayback::SetPartitions(PartitionArray partitions)
{
    m_current = nullptr;
    m_partitions = std::move(partitions);
}

void SchedulePlayback::Begin()
{
    if (m_partitions.empty())
        return;
    m_current = m_partitions.front().get();
    m_switcher.Start(&m_partitions);
}

int SchedulePlayback::Tick()
{
    switch (m_switcher.Tick()) {
    // In a start round no zone is ticked; the returned pause delays the zones' first tick.
    case PartitionSwitcher::Action::StartZones: OnStartZones(); return kPauseAfterStart_ms;
    case PartitionSwitcher::Action::StopZones: OnStopZones(); break;
    case PartitionSwitcher::Action::None: break;
    }
    for (auto& zone : m_zones)
        zone->Tick();
    return 0;
}

void SchedulePlayback::OnStartZones()
{
    const size_t index = m_switcher.CurrentIndex();
    // An index past the slots leaves both the zones and m_current as they were.
    if (index >= m_partitions.size())
        return;
    m_current = m_partitions[index].get();
    for (int n = 1; n <= kZoneCount; ++n) {
        const ContentItemArray& items = m_current->Zone(n);
        if (items.empty())
            continue;
        const size_t z = static_cast<size_t>(n - 1);
        Zone(n).Start(&items, m_current->zoneRects[z], m_current->topMost[z], m_current->everyDay);
    }
}

void SchedulePlayback::OnStopZones()
{
    for (auto& zone : m_zones)
        zone->StopZone();
}

void SchedulePlayback::StopAll()
{
    m_switcher.Stop();
    for (auto& zone : m_zones)
        zone->Stop();
}

void SchedulePlayback::SendCurrentItemsAgain()
{
    for (auto& zone : m_zones)
        zone->SendAgain();
}
