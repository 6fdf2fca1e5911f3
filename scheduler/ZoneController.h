#pragma once
// Steps one zone through the items of its list in the current time slot. On each tick: while the
// moment lies in the current item's window the item is sent once; when the moment leaves it, the zone
// gets a stop record and the index moves on by one, cyclically. There is no search at run time.
#include "ContentItem.h"
#include "PlaybackContext.h"

class ZoneController {
public:
    // The zone number is the controller's own from the start, so a stop record is always addressed.
    ZoneController(int zoneNumber, PlaybackContext& context);

    // Takes the list (not owned; it must outlive the controller's use of it), the zone's rectangle and
    // topmost flag and the every-day flag of the slot, chooses the start index and runs. A running
    // controller starts over with the new list.
    void Start(const ContentItemArray* items, const ZoneRect& rect, int32_t topMost, bool everyDay);
    // A stop record, then the controller rests until started again.
    void Stop();
    // One tick of the controller's 100 ms timer; nothing while it rests.
    void Tick();

    // The record of an item for this zone (nothing for a type code without a command), logged first.
    void SendItem(const ContentItem& item);
    // CMD_STOP_ZONE for this zone.
    void StopZone();
    // The item the zone is in is sent again on its next tick (a new player knows nothing of it).
    void SendAgain() { m_sent = false; }

    int ZoneNumber() const { return m_zone; }
    bool IsRunning() const { return m_running; }
    size_t CurrentIndex() const { return m_index; }
    size_t ItemCount() const { return m_count; }
    bool Inside() const { return m_inside; }
    bool Sent() const { return m_sent; }
    const ContentItemArray* Items() const { return m_items; }

private:
    PlaybackContext& m_ctx;
    const int m_zone;
    const ContentItemArray* m_items = nullptr;
    size_t m_count = 0;
    size_t m_index = 0;
    bool m_everyDay = false;
    bool m_inside = false;
    bool m_sent = false;
    bool m_running = false;
    int32_t m_topMost = 0;
    ZoneRect m_rect;
};
