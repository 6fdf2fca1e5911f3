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
    // A player is there already, before this scheduler started one.
    virtual bool Running() const { return false; }
    // Asks the player that is there to close and waits until it has; false when it stays.
    virtual bool Close() { return true; }
};

// WM_COPYDATA to the window of class "VantrelClass".
class WindowPlayerLink : public PlayerLink {
public:
    void Send(uint32_t code, const CommandRecord& record) override;
    bool Ready() const override;
    bool Running() const override { return Ready(); }
    bool Close() override;

    // How long Close waits for the window to go.
    static constexpr int kCloseWait_ms = 10000;
};
