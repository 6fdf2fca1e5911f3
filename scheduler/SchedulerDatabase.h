#pragma once
// The scheduler's reading of a handed-over schedule and its own configuration row. Stateless: each
// operation opens its connection and closes it before it returns.
#include "ScheduleHandover.h"
#include "SchedulePartition.h"

#include "Connection.h"

#include <string>

// The unit's configuration: table schedulerconfig of "<start folder>/database/sysconfig.dcm".
struct SchedulerConfig {
    std::string managerAddress; // strIPAddress: the manager's computer, target of the unregistration
    std::string setupFlag;      // strData1: "Y" (or "X") once the unit is set up
    std::string unitName;       // strData2: the display unit's name
};

class SchedulerDatabase {
public:
    explicit SchedulerDatabase(const ScheduleHandover& folder) : m_folder(folder) {}
    virtual ~SchedulerDatabase() = default;

    // Reads "<start folder>/Schedule/<name>.dcm" into slots ordered by their end, each with its zones'
    // items ordered by their end. Replaces `partitions` only when the whole file was read; false (and
    // `partitions` untouched) for a name that is no valid file name, a missing or unreadable file, a
    // missing table or column, or a value that is no number where one belongs.
    bool ReadScheduleHeaders(const std::string& scheduleName, PartitionArray& partitions,
                             std::string* error = nullptr) const;
    // Appends the items of the slot with this key to the partition's zone lists; items of a zone outside
    // 1 to 12 are dropped. Raises ado::Error.
    void ReadScheduleItems(ado::Connection& connection, SchedulePartition& partition, const std::string& slotKey) const;

    // True when the first row's set-up flag is exactly "Y" or "X". A missing file, table or row reads as
    // not configured. NULL columns leave the outputs as they were.
    bool ReadSchedulerConfig(std::string& managerAddress, std::string& unitName, std::string* error = nullptr) const;
    // Writes the first row (adding it when the table is empty), creating the database file and its
    // table when they are missing. Empty texts are stored as empty values. Raises ado::Error.
    void PutSchedulerConfig(const std::string& managerAddress, const std::string& setupFlag,
                            const std::string& unitName) const;

    // Turns the stored media paths of an item into the paths below the Data folder where the hand-over
    // copied the files (ScheduleHandover::Rewrite on the picture, background, video and web-site
    // columns): every local file, file addresses and Power Point packages included. An RSS feed's header
    // text in the video column is no path and stays.
    static void RewriteItemPaths(ContentItem& item, const ScheduleHandover& folder);

    // The slot key: the start and the end as date texts, joined without a separator.
    static std::string FormatSlotKey(const DateTime& start, const DateTime& end);

private:
    const ScheduleHandover& m_folder;
};
