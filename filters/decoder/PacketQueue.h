// A bounded queue of demultiplexed packets for one stream. The demux thread files packets, the
// pin's streaming thread takes them; the queue counts as full at 39 packets, so reading runs only a
// little ahead of decoding. The data and space events that carry the hand-over are the filter's.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

struct AVPacket;

namespace decoder {

class PacketQueue {
public:
    static constexpr size_t Capacity = 39;

    PacketQueue() = default;
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Every access below is made with lock() held.
    std::mutex& lock() { return m_lock; }
    // Takes ownership of the packet. Returns true while the queue is below its capacity.
    bool push(AVPacket* packet);
    // The oldest packet, now the caller's (free it with av_packet_free); null when empty.
    AVPacket* pop();
    size_t size() const { return m_packets.size(); }
    bool empty() const { return m_packets.empty(); }
    // Frees every packet.
    void clear();

private:
    std::mutex m_lock;
    std::deque<AVPacket*> m_packets;
};

} // namespace decoder
