#pragma once
// The wire form of one message on a window endpoint. One connection carries one message: the sender
// writes a frame, the receiver handles it and, unless the message was posted, answers with a reply.
//
// Frame (little-endian, 32-byte head, then the payload):
//   0 u32 frame magic "IPCF"   4 u16 version (1)   6 u16 flags (bit 0: posted, no reply)
//   8 u32 message number      12 u32 data word    16 u64 wParam
//  24 u32 payload size        28 u32 reserved (0)
// Reply (16 bytes): 0 u32 reply magic "IPCR", 4 u32 message number, 8 i64 result.
#include "Message.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ipc {

inline constexpr uint32_t kFrameMagic = 0x46435049; // "IPCF"
inline constexpr uint32_t kReplyMagic = 0x52435049; // "IPCR"
inline constexpr uint16_t kFrameVersion = 1;
inline constexpr uint16_t kFlagPosted = 0x0001;
inline constexpr size_t kFrameHeadSize = 32;
inline constexpr size_t kReplySize = 16;

std::vector<uint8_t> EncodeFrame(const Message& message, bool posted);
std::array<uint8_t, kReplySize> EncodeReply(uint32_t message, int64_t result);
// The result of a well-formed reply to `message`, or nothing.
std::optional<int64_t> DecodeReply(const uint8_t* bytes, size_t size, uint32_t message);

// Reads one frame from a stream without ever asking for more bytes than the frame declares:
// BytesWanted() says how many bytes the next read may take, Feed() takes at most that many.
class FrameReader {
public:
    enum class State { NeedMore, Complete, Malformed };

    size_t BytesWanted() const;
    // Takes up to BytesWanted() bytes; returns the number taken (extra bytes are not taken).
    size_t Feed(const uint8_t* bytes, size_t size);

    State GetState() const { return m_state; }
    const std::string& Error() const { return m_error; }
    size_t BytesReceived() const { return m_head.size() + m_message.data.size(); }
    bool Posted() const { return m_posted; }
    const Message& GetMessage() const { return m_message; }
    Message TakeMessage() { return std::move(m_message); }

private:
    void CheckHead();

    State m_state = State::NeedMore;
    std::string m_error;
    std::vector<uint8_t> m_head;
    uint32_t m_payloadSize = 0;
    bool m_headDone = false;
    bool m_posted = false;
    Message m_message;
};

} // namespace ipc
