#pragma once
// One shown zone item: the content of one command in one zone window. The dispatcher starts items
// through a factory and keeps them in its lists; an item ends when it is quit.
#include "ZoneItemSettings.h"

#include <memory>

class ZoneItem {
public:
    virtual ~ZoneItem() = default;

    virtual const ZoneItemSettings& Settings() const = 0;
    // The item's window is shown (created or updated and not hidden since).
    virtual bool IsShown() const = 0;
    // Applies new settings to a reused image, clock or HTML item and shows it again.
    virtual void Update(const ZoneItemSettings& settings) = 0;
    // Hides a reused item; it stays alive for the next command of its zone.
    virtual void Hide() = 0;
    // Ends an overlay text (hides it and quits it); false for any other item.
    virtual bool EndOverlayText() = 0;
    // Ends the item: its window goes.
    virtual void Quit() = 0;
    // The queue messages (the queue display keeps no behaviour of its own).
    virtual void PostQueueMessage(uint32_t message, int32_t wParam, int32_t lParam) {}
    virtual void SetQueueValues(const int32_t* values, int first, int count) {}
};

class ZoneItemFactory {
public:
    virtual ~ZoneItemFactory() = default;
    // Starts an item from its settings; null when it cannot be made (nothing is shown).
    virtual std::unique_ptr<ZoneItem> Start(const ZoneItemSettings& settings) = 0;
    // The zone's next item is on its way: its command came and the item starts after the command's pause.
    virtual void Expect(int zone) {}
};
