/*
 * Runs one zone's tick cycle. Start picks the first item through ChooseStartIndex, using each
 * item's window end. Tick moves the index on and sends the item once each time the moment enters
 * its window. Every send and stop goes to the context's player.
 */
#include "ZoneController.h"

#include "ShortRecords.h"
#include "StartIndex.h"
#include "TextRules.h"
#include "TimeWindow.h"

ZoneController::ZoneController(int zoneNumber, PlaybackContext& context) : m_ctx(context), m_zone(zoneNumber) {}

void ZoneController::Start(const ContentItemArray* items, const ZoneRect& rect, int32_t topMost, bool everyDay)
{
    m_items = items;
    m_count = items ? items->size() : 0;
    m_rect = rect;
    m_topMost = topMost;
    m_everyDay = everyDay;
    m_inside = false;
    m_sent = false;
    m_index = 0;
    // With a null or empty list the index stays 0, and Tick then plays nothing because 0 is not
    // below a count of 0.
    if (m_count > 0) {
        const DateTime now = m_ctx.clock.Now();
        m_index = ChooseStartIndex(
            *m_items, m_count, [&](const ContentItem& item) { return WindowEnd(item.end, m_everyDay, now); }, now, 0);
    }
    m_running = true;
}

void ZoneController::Stop()
{
    StopZone();
    m_count = 0;
    m_inside = false;
    m_sent = false;
    m_index = 0;
    m_running = false;
}

void ZoneController::Tick()
{
    if (!m_running || !m_items)
        return;
    const DateTime now = m_ctx.clock.Now();
    if (m_index < m_count) {
        const ContentItem& item = (*m_items)[m_index];
        const TimeWindow window = TimeWindow::Of(item.start, item.end, m_everyDay, now);
        if (window.IsValid() && window.Contains(now)) {
            m_inside = true;
        } else {
            if (m_count > 0)
                m_index = m_index + 1 < m_count ? m_index + 1 : 0;
            m_inside = false;
            StopZone();
            m_sent = false;
        }
    }
    if (m_index >= m_count)
        return;
    if (!m_sent && m_inside) {
        const ContentItem item = (*m_items)[m_index];
        SendItem(item);
        m_sent = true;
    }
}

void ZoneController::SendItem(const ContentItem& item)
{
    const std::optional<CommandRecord> record =
        BuildZoneItemRecord(item.fields, ZoneTarget{m_rect, m_topMost, m_zone}, RecordSender::Scheduler);
    // No record means the type code has no command, so nothing is logged or sent, yet Tick still
    // marks the item sent.
    if (!record)
        return;
    if (m_ctx.log)
        m_ctx.log->WriteLine(0, LeadingDecimal(item.fields.strContentType), item.strContentName, m_zone);
    m_ctx.player.Send(record->Code(), *record);
}

void ZoneController::StopZone()
{
    const CommandRecord record = BuildStopZone(m_zone);
    m_ctx.player.Send(CMD_STOP_ZONE, record);
}
