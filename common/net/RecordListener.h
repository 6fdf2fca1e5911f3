#pragma once
// The listening side of the command records: a display unit takes the manager's commands on TCP port
// 7000, the manager takes units' registrations and removals on TCP port 7500. One record per
// connection, nothing sent back. Each connection's record is read with a size and a time bound: the
// 8-byte head (the magic and the code) first; the code must be one the owner accepts, which fixes the
// record's exact size; the rest must come within the read time-out. The owner's sender rule then decides
// whether that peer may send that record, and an accepted record is handed to the program's own
// window-class endpoint as WM_USER + n, exactly as any other local sender would hand it, so it reaches
// the program's existing handlers. Everything else is dropped; the log tells the first drop at once and
// sums up the rest, one line an interval with the counts by reason and the senders seen.
//
// Connections are read side by side on one worker thread, so a slow or silent peer never holds up the
// next one. When too many are open at once, what has come on every one of them is read first, so a
// connection whose record is complete is never dropped; then the oldest one still incomplete goes. The
// hand-over to the endpoint runs on a second thread, each sender's records in their order and the
// senders in turn, so a host that floods the port holds up another's record by one record at most. The
// reading never waits for the endpoint (new connections would be left to the kernel's queue, which a
// flood fills, and another sender could not connect): when too many records wait, the newest record of
// the sender with the most waiting goes, so a flood's surplus goes and another sender's record still gets
// in. A record the endpoint does not take within the hand-over's time bound goes too. The owner closes
// its endpoint before it stops the listener (a hand-over in progress then ends at once).
#include "CommandRecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class RecordListener {
public:
    static constexpr int kDefaultReadTimeout_ms = 5000;
    // Connections read at once; when more come, the oldest incomplete one goes.
    static constexpr size_t kMaxConnections = 256;
    // Records waiting for the endpoint; when they are this many, the newest of the sender with the most
    // waiting goes.
    static constexpr size_t kMaxWaiting = 1024;
    static constexpr int kHandOverTimeout_ms = 30000;
    // Drops after the first of an interval are summed up in one log line at its end.
    static constexpr int kDropSummaryInterval_ms = 10000;

    // Empty when this peer may send this record, else the reason why not. Runs on the listener's thread.
    using SenderRule = std::function<std::string(const std::string& peer, const CommandRecordView& record)>;

    // `what` names the records in log lines ("manager commands"); `endpointClass` is the window class
    // the records are handed to.
    RecordListener(std::string what, std::string endpointClass);
    ~RecordListener();
    RecordListener(const RecordListener&) = delete;
    RecordListener& operator=(const RecordListener&) = delete;

    // Before Start: a record of this code is exactly `size` bytes and goes to the endpoint as
    // WM_USER + userMessage.
    void Accept(uint32_t code, size_t size, uint32_t userMessage);
    // Before Start; without a rule every sender is taken.
    void SetSenderRule(SenderRule rule) { m_rule = std::move(rule); }
    // Before Start: how long a peer has for its whole record after it connected.
    void SetReadTimeout(int ms) { m_readTimeout_ms = ms; }
    // Before Start: the interval of the drops' summary line.
    void SetDropSummaryInterval(int ms) { m_summaryInterval_ms = ms; }

    // Binds the dotted IPv4 address (0.0.0.0 for all) and the port (0: a free one, see Port()) and starts
    // the threads. Logs where it listens, or a warning with the reason when it cannot (false).
    bool Start(const std::string& address, uint16_t port, std::string* error = nullptr);
    void Stop();

    bool IsListening() const { return m_fd >= 0; }
    const std::string& Address() const { return m_address; }
    uint16_t Port() const { return m_port; }

    // Records handed to the endpoint and taken by it; records dropped (refused, malformed, or not taken).
    uint64_t Handed() const { return m_handed; }
    uint64_t Dropped() const { return m_dropped; }
    // Of those dropped, the records that went for want of room in the hand-over.
    uint64_t Shed() const { return m_shed; }
    std::string LastDropReason() const;

private:
    struct Route {
        size_t size;
        uint32_t userMessage;
    };
    struct Connection;
    struct Waiting {
        std::string peer;
        uint32_t code;
        uint32_t userMessage;
        std::vector<uint8_t> bytes;
    };
    // The drops since the last summary line.
    struct DropTally {
        std::chrono::steady_clock::time_point since;
        bool told = false; // the first drop of the interval has its own line
        uint64_t count = 0;
        std::map<std::string, uint64_t> byKind;
        std::map<std::string, uint64_t> bySender;
        uint64_t otherSenders = 0; // drops of senders past the bound of those counted by name
    };

    void ReadLoop();
    void HandOverLoop();
    void AcceptPending(std::map<int, Connection>& connections);
    // False when the connection is done with (its record taken or dropped).
    bool ReadFrom(Connection& c);
    // Reads what has come on every connection; the finished ones go.
    void ReadEveryReady(std::map<int, Connection>& connections);
    // Reads the connections `polled` (from index `first`) found ready, the oldest connection first.
    void ReadReady(std::map<int, Connection>& connections, const std::vector<struct pollfd>& polled, size_t first);
    void Finish(Connection& c);
    // `kind` sums the drop up; `reason` tells it.
    void Drop(const std::string& peer, const std::string& kind, const std::string& reason);
    void SummariseDrops(bool force);

    std::string m_what;
    std::string m_endpointClass;
    std::map<uint32_t, Route> m_routes;
    SenderRule m_rule;
    int m_readTimeout_ms = kDefaultReadTimeout_ms;
    int m_summaryInterval_ms = kDropSummaryInterval_ms;

    int m_fd = -1;
    int m_wake = -1; // eventfd that ends the read loop
    std::string m_address;
    uint16_t m_port = 0;
    uint64_t m_accepted = 0; // connections accepted: the order in which they go when there are too many
    std::thread m_reader;
    std::thread m_handOver;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Each sender's records in arrival order; the senders take turns (m_turns).
    std::map<std::string, std::deque<Waiting>> m_waiting;
    std::deque<std::string> m_turns;
    size_t m_waitingCount = 0;
    bool m_stopping = false;
    std::string m_lastDrop;
    DropTally m_tally;

    std::atomic<uint64_t> m_handed{0};
    std::atomic<uint64_t> m_dropped{0};
    std::atomic<uint64_t> m_shed{0};
};

// A listening place as a program's settings give it: the address (dotted IPv4, empty for the default)
// and the port (decimal 0-65535, empty for the default). Nothing, with the reason, when either is not.
struct ListenPlace {
    std::string address;
    uint16_t port = 0;
};
std::optional<ListenPlace> ParseListenPlace(const std::string& address, const std::string& port,
                                            const ListenPlace& defaults, std::string* error = nullptr);
// "a.b.c.d:port".
std::string ToText(const ListenPlace& place);
// A port number as a setting gives it: decimal 0-65535; nothing for anything else.
std::optional<uint16_t> ParsePortText(const std::string& text);
