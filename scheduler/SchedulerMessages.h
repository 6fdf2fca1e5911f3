#pragma once
// The user messages of the scheduler's main window ("TomlireClass"): WM_USER + n. The relays carry a
// record of the manager's network layouts; the registration answers carry nothing the scheduler reads.
#include <cstdint>

inline constexpr uint32_t kRelayShowText = 0x6C;         // WM_RELAY_SHOW_TEXT: a 1500-byte CMD_SHOW_TEXT
inline constexpr uint32_t kRelayEndOverlay = 0x6F;       // WM_RELAY_END_OVERLAY: 880 bytes, the zone at 48
inline constexpr uint32_t kRelayScheduleUploaded = 0x71; // WM_RELAY_SCHEDULE_UPLOADED: 880 bytes, the name at 620
inline constexpr uint32_t kUnitNameExists = 0x73;        // WM_UNIT_NAME_EXISTS
inline constexpr uint32_t kUnitAccepted = 0x74;          // WM_UNIT_ACCEPTED
inline constexpr uint32_t kRelayQueueCall = 0x77;        // WM_RELAY_QUEUE_CALL: 880 bytes, the value at 48
