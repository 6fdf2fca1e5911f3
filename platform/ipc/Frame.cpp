/*
 * Turns messages into the little-endian frames and replies laid out in Frame.h, and reads frames
 * back. EncodeFrame and EncodeReply build whole buffers at once, and DecodeReply checks one
 * complete reply. FrameReader first fills the 32-byte head and validates it once in CheckHead,
 * which fixes the payload size and the message fields. It then takes payload bytes until that size
 * is reached, so its state moves from NeedMore to Complete or Malformed and never back.
 */
#include "Frame.h"

#include <algorithm>

namespace ipc {
namespace {

// Writes the low byte first, as every Put and Get helper here does, so the byte order on the wire
// does not depend on the host.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put64(uint8_t* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Get64(const uint8_t* p)
{
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

} // namespace

std::vector<uint8_t> EncodeFrame(const Message& message, bool posted)
{
    // Zero-filled, so the reserved field at offset 28 is already 0; a 5-byte record gives a
    // 37-byte frame.
    std::vector<uint8_t> out(kFrameHeadSize + message.data.size(), 0);
    Put32(&out[0], kFrameMagic);
    Put16(out, 4, kFrameVersion);
    Put16(out, 6, posted ? kFlagPosted : 0);
    Put32(&out[8], message.message);
    Put32(&out[12], message.dataWord);
    Put64(&out[16], message.wParam);
    // Callers keep the size within kMaxPayload; SendMessage checks this before it encodes.
    Put32(&out[24], static_cast<uint32_t>(message.data.size()));
    std::copy(message.data.begin(), message.data.end(), out.begin() + kFrameHeadSize);
    return out;
}

std::array<uint8_t, kReplySize> EncodeReply(uint32_t message, int64_t result)
{
    std::array<uint8_t, kReplySize> out{};
    Put32(&out[0], kReplyMagic);
    Put32(&out[4], message);
    Put64(&out[8], static_cast<uint64_t>(result));
    return out;
}

std::optional<int64_t> DecodeReply(const uint8_t* bytes, size_t size, uint32_t message)
{
    // A reply counts only if it is exactly 16 bytes long, its magic matches and it echoes the
    // number of the message it answers.
    if (size != kReplySize || Get32(bytes) != kReplyMagic || Get32(bytes + 4) != message)
        return std::nullopt;
    return static_cast<int64_t>(Get64(bytes + 8));
}

size_t FrameReader::BytesWanted() const
{
    if (m_state != State::NeedMore)
        return 0;
    // After 10 head bytes this gives 22; once the head is done, it gives what remains of the
    // declared payload.
    if (!m_headDone)
        return kFrameHeadSize - m_head.size();
    return m_payloadSize - m_message.data.size();
}

size_t FrameReader::Feed(const uint8_t* bytes, size_t size)
{
    size_t taken = 0;
    // Stops as soon as the frame is complete or malformed, so bytes past the frame stay with the
    // caller.
    while (taken < size && m_state == State::NeedMore) {
        const size_t n = std::min(size - taken, BytesWanted());
        if (!m_headDone) {
            m_head.insert(m_head.end(), bytes + taken, bytes + taken + n);
            taken += n;
            // The head is checked once, when its 32nd byte arrives.
            if (m_head.size() == kFrameHeadSize)
                CheckHead();
        } else {
            m_message.data.insert(m_message.data.end(), bytes + taken, bytes + taken + n);
            taken += n;
            if (m_message.data.size() == m_payloadSize)
                m_state = State::Complete;
        }
    }
    return taken;
}

void FrameReader::CheckHead()
{
    const uint8_t* h = m_head.data();
    m_headDone = true;
    auto fail = [this](std::string why) {
        m_state = State::Malformed;
        m_error = std::move(why);
    };
    if (Get32(h) != kFrameMagic)
        return fail("bad frame magic");
    if (Get16(h + 4) != kFrameVersion)
        return fail("unknown frame version " + std::to_string(Get16(h + 4)));
    const uint16_t flags = Get16(h + 6);
    if (flags & ~kFlagPosted)
        return fail("unknown frame flags");
    // A frame with a nonzero reserved field is refused rather than ignored.
    if (Get32(h + 28) != 0)
        return fail("reserved field not zero");
    m_posted = (flags & kFlagPosted) != 0;
    m_message.message = Get32(h + 8);
    m_message.dataWord = Get32(h + 12);
    m_message.wParam = Get64(h + 16);
    m_payloadSize = Get32(h + 24);
    if (!IsAcceptedMessage(m_message.message))
        return fail("message number " + std::to_string(m_message.message) + " not accepted");
    if (m_payloadSize > kMaxPayload)
        return fail("payload of " + std::to_string(m_payloadSize) + " bytes exceeds the limit");
    // Close and null messages carry nothing, so a payload on either is refused.
    if ((m_message.message == kWmClose || m_message.message == kWmNull) && m_payloadSize != 0)
        return fail(m_message.message == kWmClose ? "close message with a payload" : "null message with a payload");
    // The check against kMaxPayload above bounds this reservation.
    m_message.data.reserve(m_payloadSize);
    // Without this, an empty payload would leave the state at NeedMore with BytesWanted() at 0
    // until another Feed call came.
    if (m_payloadSize == 0)
        m_state = State::Complete;
}

} // namespace ipc
