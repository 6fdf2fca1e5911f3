#pragma once
// A window message as it travels between the suite's programs: the message number (WM_CLOSE,
// WM_COPYDATA or WM_USER + n), the sender's window word, the copy-data word and the bytes of the
// record it carries.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ipc {

// A message that asks nothing: the endpoint answers it itself, in its turn after the messages before it,
// so an answer says that the receiving thread handles its messages (a sender asks whether a window hangs).
inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmCopyData = 0x004A;
inline constexpr uint32_t kWmUser = 0x0400;
// Highest message number a peer may send (the application range ends here).
inline constexpr uint32_t kWmLastAccepted = 0xBFFF;

// The largest record one message may carry; the biggest record of the suite is far below it.
inline constexpr size_t kMaxPayload = 64 * 1024;

struct Message {
    uint32_t message = 0;
    uint64_t wParam = 0;   // the sender's window word; 0 when the sender has no window
    uint32_t dataWord = 0; // WM_COPYDATA: the data word (the command code of a record)
    std::vector<uint8_t> data;
};

constexpr uint32_t UserMessage(uint32_t n) { return kWmUser + n; }

// True for the numbers a peer may send: WM_NULL, WM_CLOSE, WM_COPYDATA and WM_USER .. kWmLastAccepted.
constexpr bool IsAcceptedMessage(uint32_t message)
{
    return message == kWmNull || message == kWmClose || message == kWmCopyData || (message >= kWmUser && message <= kWmLastAccepted);
}

} // namespace ipc
