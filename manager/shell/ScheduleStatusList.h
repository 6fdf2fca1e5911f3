#pragma once
// The schedule list: each row owns the record of one schedule-list row and shows its texts, with the
// status letter as a word and an icon; the shown status is recomputed from the time of day.
#include "ScheduleListRowData.h"
#include "StripedListCtrl.h"

#include <memory>
#include <string>

// The record each row of a schedule list carries.
using ScheduleListEntry = ScheduleListRowData;

// "S" "Created", "R" "Uploaded", "P" "Displaying", "O" "Ended", anything else an empty text.
std::string ScheduleStatusWord(const std::string& code);

// Recomputes the status shown for a schedule at `now`: an uploaded ("R") schedule whose range has begun
// shows as displaying ("P"), one whose range is over as ended ("O"), one not yet begun as uploaded
// again (every-day schedules: ended); a created ("S") schedule, and any other letter, keeps its
// status. An every-day schedule first moves its start and end to today, keeping their times of day.
// Returns whether the letter changed.
bool RefreshScheduleStatus(ScheduleListEntry& entry, const DateTime& now);

class ScheduleStatusList : public StripedListCtrl {
    Q_OBJECT
public:
    static constexpr int kStatusColumn = 5;

    explicit ScheduleStatusList(QWidget* parent = nullptr);

    // Appends a row that shows the record; the list owns it from now on.
    int AddEntry(std::unique_ptr<ScheduleListEntry> entry);
    ScheduleListEntry* Entry(int row) const;
    // Destroys every row's record and removes the rows.
    void DeleteAllRows() override;

    bool m_bShowStatusIcon = true;
    bool m_bStriped = true;
};
