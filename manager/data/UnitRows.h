#pragma once
// What the display-unit, analysis-code and upload-history data methods hand to their callers.
#include "DateTime.h"

#include <array>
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

// A display unit as the wizards' unit lists carry it: name, address (dotted IPv4, unscrambled from
// strFTPAddress), analysis descriptions 1 to 3.
struct UnitListItem {
    std::array<std::string, 5> texts;
    const std::string& Name() const { return texts[0]; }
    const std::string& Address() const { return texts[1]; }
    friend bool operator==(const UnitListItem&, const UnitListItem&) = default;
};

// One analysis code as its list shows it: code, description, modification time text.
struct AnalysisCodeRow {
    std::string code;
    std::string desc;
    std::string modifiedText;
    friend bool operator==(const AnalysisCodeRow&, const AnalysisCodeRow&) = default;
};

// What SaveDispUnit writes: the unit's old name finds its row.
struct DispUnitValues {
    std::string oldName;
    std::string name;
    std::string desc;
    std::string ipAddress;
    std::string ftpAddress;
    std::string anCode[3];
    std::string anDesc[3];
};

// The upload-history letters of strUploadSuccess.
namespace uploadstatus {
inline constexpr const char* Waiting = "R"; // "Created": the timed upload has not run
inline constexpr const char* Success = "S";
inline constexpr const char* Failed = "F";
} // namespace uploadstatus

// One history row as the Timer Upload list keeps it.
struct UploadHistoryRow {
    std::string scheduleName;
    std::string unitName;
    std::string ipAddress;
    DateTime due;
    std::string dueText; // year/month/day hour:minute:second
    std::string status;  // an uploadstatus letter
    std::string batch;
    std::string modifiedText;
    friend bool operator==(const UploadHistoryRow&, const UploadHistoryRow&) = default;
};
