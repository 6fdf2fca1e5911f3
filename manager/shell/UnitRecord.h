#pragma once
// The display-unit record that an outside component hands to the main frame to register or remove a
// unit: the 880-byte short command record, of which the unit name (offset 360) and the dotted IPv4
// address (offset 620) are read. A removal that names an address removes only the unit stored with it
// (units' removals over the network always do); one without removes the unit of that name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UnitRecord {
    std::string name;
    std::string address; // empty only in a removal that names none
};

enum class UnitRecordKind { Register, Remove };

// Checks the size, the magic, the name and the address (a registration needs one; a removal's may be
// empty); anything else gives nullopt and a log line.
std::optional<UnitRecord> ParseUnitRecord(const std::vector<uint8_t>& bytes, UnitRecordKind kind);
bool IsDottedIPv4(const std::string& text);
