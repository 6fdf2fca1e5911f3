#pragma once
// The records the scheduler forwards to its player from the manager's network commands. A relayed
// record is checked before anything of it is used: its size, the record magic, and a NUL inside every
// text array it carries. Forwarded records are built zero-filled with the listed fields copied.
#include "CommandRecord.h"

#include <optional>
#include <string>

// Empty when the record may be relayed, else why not.
std::optional<std::string> CheckRelayedShowText(const CommandRecordView& in);
std::optional<std::string> CheckRelayedShortRecord(const CommandRecordView& in);
std::optional<std::string> CheckRelayedScheduleUploaded(const CommandRecordView& in);

// CMD_SHOW_TEXT, 1500 bytes: the head, the zone and its rectangle, the colours, repeat, duration,
// delay, font settings, the background picture and text, top, direction, behaviour, speed and the
// overlay flag; the left position at 8, the stay flag at 12 and the topmost flag at 44 stay 0.
CommandRecord BuildRelayedShowText(const CommandRecordView& in);
// CMD_END_OVERLAY_TEXT, 880 bytes: 0, 4 and the zone at 48.
CommandRecord BuildRelayedEndOverlay(const CommandRecordView& in);
// CMD_QUEUE_CALL, 880 bytes: 0, 4 and the value at 48.
CommandRecord BuildRelayedQueueCall(const CommandRecordView& in);
