#pragma once
// The play log: one line per item sent to the player, appended to "<program folder>/log/
// dd_MM_yyyy_<schedule>.log" (the day the log was opened). The log folder is not created: without it
// nothing is logged and nothing fails. Every write reaches the disk before the call returns.
#include "DateTime.h"

#include <functional>
#include <mutex>
#include <string>

class SchedulerLog {
public:
    // The milliseconds of the current second, for the line's time.
    using MillisecondSource = std::function<int()>;

    static constexpr size_t kMaxLineLength = 770;

    explicit SchedulerLog(const Clock& clock, MillisecondSource milliseconds = SystemMilliseconds);
    virtual ~SchedulerLog();
    SchedulerLog(const SchedulerLog&) = delete;
    SchedulerLog& operator=(const SchedulerLog&) = delete;

    // Opens for appending, creating the file when it is missing; false leaves the log closed.
    virtual bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // "05/03/2009 14:07:09.120,Image,Logo,Zone2" and CR LF; returns the bytes written (0 when closed or
    // when the line is longer than 770 characters).
    virtual int WriteLine(int reserved, int typeCode, const std::string& contentName, int zone);

    // "05_03_2009_Lobby.log".
    static std::string FileName(const DateTime& day, const std::string& scheduleName);
    static std::string ComposeLine(const DateTime& now, int milliseconds, int typeCode, const std::string& contentName,
                                   int zone);
    // 0 "Image" … 99 "Power Point"; empty for any other code.
    static std::string TypeName(int typeCode);
    static int SystemMilliseconds();

private:
    const Clock& m_clock;
    MillisecondSource m_milliseconds;
    int m_fd = -1;
    std::mutex m_lock;
};
