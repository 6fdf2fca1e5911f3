/*
 * Writes play-log lines with POSIX calls on a file descriptor held under a mutex. Open reopens the
 * file in append mode with O_DSYNC, so each write returns only after its data reaches the disk.
 * WriteLine builds the line from the clock and the millisecond source and writes it in a single
 * call, retrying when a signal interrupts it.
 */
#include "SchedulerLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

SchedulerLog::SchedulerLog(const Clock& clock, MillisecondSource milliseconds)
    : m_clock(clock), m_milliseconds(std::move(milliseconds))
{}

SchedulerLog::~SchedulerLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SchedulerLog::Open(const std::string& path)
{
    std::lock_guard guard(m_lock);
    // Any earlier file is closed first, so a failed open leaves the log closed.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // O_APPEND puts every line at the current end of the file; O_CLOEXEC keeps the descriptor out
    // of child processes.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_DSYNC, 0644);
    return m_fd >= 0;
}

int SchedulerLog::WriteLine(int, int typeCode, const std::string& contentName, int zone)
{
    if (m_fd < 0)
        return 0;
    std::lock_guard guard(m_lock);
    // Without a millisecond source the stamp shows .000.
    const int milliseconds = m_milliseconds ? m_milliseconds() : 0;
    const std::string line = ComposeLine(m_clock.Now(), milliseconds, typeCode, contentName, zone);
    if (line.size() > kMaxLineLength)
        return 0;
    ssize_t n;
    do {
        // The whole line goes in one write; the return counts the bytes written, which can be
        // fewer than the line, and a failure gives 0.
        n = ::write(m_fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : static_cast<int>(n);
}

std::string SchedulerLog::FileName(const DateTime& day, const std::string& scheduleName)
{
    char date[32];
    // Day first: 5 March 2009 gives "05_03_2009_".
    std::snprintf(date, sizeof date, "%02d_%02d_%04d_", day.day, day.month, day.year);
    return date + scheduleName + ".log";
}

std::string SchedulerLog::ComposeLine(const DateTime& now, int milliseconds, int typeCode,
                                      const std::string& contentName, int zone)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d.%03d,", now.day, now.month, now.year, now.hour,
                  now.minute, now.second, milliseconds);
    return stamp + TypeName(typeCode) + "," + contentName + ",Zone" + std::to_string(zone) + "\r\n";
}

std::string SchedulerLog::TypeName(int typeCode)
{
    switch (typeCode) {
    case 0: return "Image";
    case 1: return "Text";
    case 2: return "Video";
    case 3: return "DVD";
    case 4: return "Clock";
    case 5: return "Web Page";
    case 6: return "TV Capture";
    case 7: return "Flash";
    case 8: return "RSS Feeder";
    case 99: return "Power Point";
    default: return "";
    }
}

int SchedulerLog::SystemMilliseconds()
{
    using namespace std::chrono;
    // Milliseconds since the epoch modulo 1000; a time ending in …120 ms gives 120.
    return static_cast<int>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000);
}
