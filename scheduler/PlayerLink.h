#pragma once
// Where the scheduler's records go: the player's window. A send hands the record over and returns at once;
// the player gets the records in the order they were sent, each once it has handled the one before.
#include "CommandRecord.h"
#include "PlayerSender.h"

#include <cstdint>

class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    virtual void Send(uint32_t code, const CommandRecord& record) = 0;
    // The player is there to take records (a record sent while it is still starting would be lost).
    virtual bool Ready() const { return true; }
    // A player was started anew: what was sent for the one that ended and is still waiting is dropped.
    virtual void DropWaiting() {}
    // The scheduler closes: what waits is dropped, a send under way is given up at once, and later records
    // are dropped.
    virtual void Close() {}
};

// WM_COPYDATA to the window of class "VantrelClass", sent on a thread of the link's own (PlayerSender): a
// player that does not answer (held still, hung) holds only that thread, up to the send's time-out for each
// record, never the scheduler's.
class WindowPlayerLink : public PlayerLink {
public:
    // Once `abandonOn` is readable (a signal asks the scheduler to end), the send under way and every later one
    // are given up at once, before the scheduler's thread has even come to its close. -1: only Close does.
    explicit WindowPlayerLink(int abandonOn = -1);
    void Send(uint32_t code, const CommandRecord& record) override;
    bool Ready() const override;
    void DropWaiting() override { m_sender.DropWaiting(); }
    void Close() override { m_sender.Close(); }

private:
    PlayerSender m_sender;
};
