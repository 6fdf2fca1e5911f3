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
    // Once `fd` is readable (the scheduler is asked to end), a send under way and every later one is given
    // up at once: the close is not held behind a player that does not answer. -1: never.
    void AbandonSendsOn(int fd) { m_abandonFd = fd; }
    void Send(uint32_t code, const CommandRecord& record) override;
    bool Ready() const override;

private:
    int m_abandonFd = -1;
};
