#pragma once
// A player stand-in for the time logic: keeps every record it is sent, with the moment of sending.
#include "PlayerLink.h"
#include "ShortRecords.h"

#include <vector>

struct SentRecord {
    uint32_t code;
    std::vector<uint8_t> bytes;
    DateTime at;

    CommandRecordView View() const { return {bytes.data(), bytes.size()}; }
    int32_t Zone() const { return View().PartitionId(); }
    bool IsStop() const { return code == CMD_STOP_ZONE; }
};

class RecordingPlayer : public PlayerLink {
public:
    explicit RecordingPlayer(const Clock& clock) : m_clock(clock) {}
    void Send(uint32_t code, const CommandRecord& record) override
    {
        sent.push_back({code, record.Bytes(), m_clock.Now()});
        sentAfterClose += closes > 0;
    }
    void DropWaiting() override { ++drops; }
    void Close() override { ++closes; }
    std::vector<SentRecord> Items() const
    {
        std::vector<SentRecord> items;
        for (const SentRecord& r : sent)
            if (!r.IsStop())
                items.push_back(r);
        return items;
    }
    bool Ready() const override { return readyAfter == 0 || ++readyChecks > readyAfter; }
    size_t Stops() const { return sent.size() - Items().size(); }
    void Clear()
    {
        sent.clear();
        drops = closes = sentAfterClose = 0;
    }

    std::vector<SentRecord> sent;
    // Ready() answers false this many times first (a player still starting).
    int readyAfter = 0;
    // What the scheduler asked of the link besides its records.
    int drops = 0;
    int closes = 0;
    int sentAfterClose = 0;
    mutable int readyChecks = 0;

private:
    const Clock& m_clock;
};
