#pragma once
// What the display-unit data methods hand to their callers.
#include <string>

// One computermst row as the display-unit list shows it (ten columns: name, description, IP address
// unscrambled, analysis descriptions 1 to 3, modification time, analysis codes 1 to 3).
struct DispUnitListRow {
    std::string name;
    std::string desc;
    std::string ipAddress;
    std::string anDesc[3];
    std::string modifiedText;
    std::string anCode[3];
    friend bool operator==(const DispUnitListRow&, const DispUnitListRow&) = default;
};
