/*
 * Owns each queued packet until it is popped, and frees whatever remains on clear or destruction;
 * callers must hold the queue's lock.
 */
#include "PacketQueue.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace decoder {

PacketQueue::~PacketQueue() { clear(); }

bool PacketQueue::push(AVPacket* packet)
{
    m_packets.push_back(packet);
    // The packet is kept even at capacity, and the result only tells the caller to stop reading:
    // the 39th push leaves size 39 and returns false.
    return m_packets.size() < Capacity;
}

AVPacket* PacketQueue::pop()
{
    if (m_packets.empty())
        return nullptr;
    AVPacket* p = m_packets.front();
    m_packets.pop_front();
    return p;
}

void PacketQueue::clear()
{
    for (AVPacket* p : m_packets)
        av_packet_free(&p);
    m_packets.clear();
}

} // namespace decoder
