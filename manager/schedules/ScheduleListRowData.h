#pragma once
// The data of one row of a schedule list: what the list shows and what its status refresh reads.
#include "DateTime.h"

#include <cstdint>
#include <string>

struct ScheduleListRowData {
    std::string strScheduleName;
    std::string strDesc;
    std::string strMasterStart; // the start date text as stored
    std::string strMasterEnd;   // the end date text as stored
    std::string strModified;    // dtmodified as a date text; empty when the column is NULL
    std::string strStatus;      // "S" created, "R" uploaded, "P" displaying, "O" ended
    DateTime dtMasterStart;     // parsed from strMasterStart; the zero date when it is no date
    DateTime dtMasterEnd;       // parsed from strMasterEnd; the zero date when it is empty or no date
    DateTime dtUpload;          // the six upload columns
    int32_t bEveryday = 0;
    std::string strUploadSuccess;
};

// Reads a date text by fixed positions (year 0-3, month 5-6, day 8-9, hour 11-12, minute 14-15,
// second 17-18); the zero date when the text does not give a valid date.
DateTime ParseDateTextByPositions(const std::string& text, bool* valid = nullptr);
