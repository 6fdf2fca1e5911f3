#pragma once
// The 880-byte records: the stop command, the scheduler's relays to the player and the network
// commands between the manager, display units and schedulers.
#include "CommandRecord.h"
#include "DateTime.h"

#include <string>

// CMD_STOP_ZONE: the magic, the code and the zone number at 48, nothing else.
CommandRecord BuildStopZone(int32_t zone);
// CMD_END_OVERLAY_TEXT: the zone at 48.
CommandRecord BuildEndOverlayText(int32_t zone);
// CMD_QUEUE_CALL: the counter value at 48 and the second value at 52.
CommandRecord BuildQueueCall(int32_t value, int32_t second = 0);
// CMD_SCHEDULE_UPLOADED: 40 = 1, the sending moment at 76-96, the schedule name at 620.
CommandRecord BuildScheduleUploaded(const std::string& scheduleName, const DateTime& sentAt);
// CMD_UNIT_KNOWN or CMD_UNIT_ADDED: 40 = 1.
CommandRecord BuildUnitAnswer(uint32_t code);
// CMD_UNIT_UNREGISTER: 40 = 1, the unit name at 360, the unit's IPv4 address text at 620.
CommandRecord BuildUnitUnregister(const std::string& unitName, const std::string& address);
// CMD_UNIT_REGISTER: the same layout as the unregistration.
CommandRecord BuildUnitRegister(const std::string& unitName, const std::string& address);
