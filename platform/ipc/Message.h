#pragma once
// A window message as it travels between the suite's programs: the message number (WM_CLOSE,
// WM_COPYDATA or WM_USER + n), the sender's window word, the copy-data word and the bytes of the
// record it carries.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ipc {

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

// True for the numbers a peer may send: WM_CLOSE, WM_COPYDATA and WM_USER .. kWmLastAccepted.
constexpr bool IsAcceptedMessage(uint32_t message)
{
    return message == kWmClose || message == kWmCopyData || (message >= kWmUser && message <= kWmLastAccepted);
}

} // namespace ipc
