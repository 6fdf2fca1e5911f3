#pragma once
// Where the scheduler's records go: the player's window. A send returns after the player has handled
// the record, or at once when there is no player; the scheduler goes on either way.
#include "CommandRecord.h"

#include <cstdint>

class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    virtual void Send(uint32_t code, const CommandRecord& record) = 0;
    // The player is there to take records (a record sent while it is still starting would be lost).
    virtual bool Ready() const { return true; }
};

// WM_COPYDATA to the window of class "VantrelClass".
class WindowPlayerLink : public PlayerLink {
public:
    void Send(uint32_t code, const CommandRecord& record) override;
    bool Ready() const override;
};
