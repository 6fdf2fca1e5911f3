/*
 * Start chooses the slot to begin from, and each Tick compares the clock with the current slot's
 * window. m_inside and m_started make StartZones come once per entry into a slot and StopZones
 * once per exit from it.
 */
#include "PartitionSwitcher.h"

#include "StartIndex.h"
#include "TimeWindow.h"

void PartitionSwitcher::Start(const PartitionArray* partitions)
{
    m_partitions = partitions;
    m_count = partitions ? partitions->size() : 0;
    if (m_count > 0) {
        const DateTime now = m_clock.Now();
        // The chooser gets each slot's window end for this moment, and the index from before is
        // passed along.
        m_index = ChooseStartIndex(
            *m_partitions, m_count,
            [&](const std::unique_ptr<SchedulePartition>& p) { return WindowEnd(p->end, p->everyDay, now); }, now,
            m_index);
    }
    m_running = true;
}

void PartitionSwitcher::Stop()
{
    m_count = 0;
    m_index = 0;
    m_inside = false;
    m_started = false;
    m_running = false;
}

PartitionSwitcher::Action PartitionSwitcher::Tick()
{
    if (!m_running || !m_partitions || m_index >= m_count)
        return Action::None;
    const DateTime now = m_clock.Now();
    const SchedulePartition& p = *(*m_partitions)[m_index];
    const TimeWindow window = TimeWindow::Of(p.start, p.end, p.everyDay, now);
    // A slot whose stored times are no date is neither entered nor left.
    if (!now.IsValid() || !window.IsValid())
        return Action::None;

    Action action = Action::None;
    if (window.Contains(now)) {
        m_inside = true;
    } else {
        // The index wraps around: with three slots, leaving slot 2 moves to slot 0.
        m_index = m_index + 1 < m_count ? m_index + 1 : 0;
        m_inside = false;
        action = Action::StopZones;
        m_started = false;
    }
    if (m_index >= m_count)
        return action;
    // On the tick that leaves a slot m_inside is false, so the next slot is started on a later
    // tick.
    if (!m_started && m_inside) {
        action = Action::StartZones;
        m_started = true;
    }
    return action;
}
