#pragma once
// Command codes of the records that the suite's programs exchange, and their record sizes.
// Every record is a prefix of one 2348-byte layout (see CommandField.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr uint32_t CommandRecordMagic = 0xBABEFACE;

// Zone items.
inline constexpr uint32_t CMD_PLAY_VIDEO = 0x10010;
inline constexpr uint32_t CMD_SHOW_IMAGE = 0x10011;
inline constexpr uint32_t CMD_SHOW_TEXT = 0x10012;
inline constexpr uint32_t CMD_SHOW_WEB_PAGE = 0x10014;
inline constexpr uint32_t CMD_STOP_ZONE = 0x10015;
inline constexpr uint32_t CMD_SHOW_CLOCK = 0x10016;
inline constexpr uint32_t CMD_SHOW_TV = 0x10025;
inline constexpr uint32_t CMD_PLAY_FLASH = 0x10026;
inline constexpr uint32_t CMD_SHOW_RSS_TEXT = 0x10027;
inline constexpr uint32_t CMD_SHOW_RSS_FEED = 0x10032;
// Network commands and the short records between the scheduler and the player.
inline constexpr uint32_t CMD_SCHEDULE_UPLOADED = 0x10017;
inline constexpr uint32_t CMD_END_OVERLAY_TEXT = 0x10018;
inline constexpr uint32_t CMD_SET_BACKGROUND = 0x10019;
// A display unit's request to be registered, to port 7500 of the manager's computer: the unregistration's
// layout (the unit name at 360, the unit's IPv4 address text at 620) with a code of its own.
inline constexpr uint32_t CMD_UNIT_REGISTER = 0x10021;
inline constexpr uint32_t CMD_UNIT_KNOWN = 0x10022;
inline constexpr uint32_t CMD_UNIT_ADDED = 0x10023;
inline constexpr uint32_t CMD_UNIT_UNREGISTER = 0x10024;
inline constexpr uint32_t CMD_QUEUE_CALL = 0x10028;
inline constexpr uint32_t CMD_QUEUE_NOTIFY = 0x10029;
inline constexpr uint32_t CMD_QUEUE_UPDATE = 0x10030;
inline constexpr uint32_t CMD_QUEUE_CONFIGURE = 0x10031;

inline constexpr size_t CommandRecordLayoutSize = 2348;
inline constexpr size_t ShortCommandRecordSize = 880;
inline constexpr size_t LongCommandRecordSize = 1500;

// The size a sender gives a record of this code; 0 for a code the suite does not define.
size_t RecordSizeOf(uint32_t code);

// The fewest bytes a receiver needs to read every field of this code: the record size, or for the
// background command (which no program sends) the end of its last field. 0 for an unknown code.
size_t MinimumRecordSize(uint32_t code);

// The command a zone item of this type code is sent with ("0" image … "99" PowerPoint), compared as
// whole texts; nothing for any other code, the empty one included.
std::optional<uint32_t> CommandForTypeCode(const std::string& typeCode);

// "CMD_SHOW_IMAGE" and so on, for logs; "0x…" for an unknown code.
std::string CommandName(uint32_t code);
