#include "MainThreadStat.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace procstat {

MainThread ReadMainThread(qint64 pid)
{
    MainThread thread;
    if (pid <= 0)
        return thread;
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
    std::FILE* in = std::fopen(path.c_str(), "re");
    if (!in)
        return thread;
    char buffer[1024];
    const size_t size = std::fread(buffer, 1, sizeof buffer - 1, in);
    std::fclose(in);
    const std::string line(buffer, size);
    // The command in parentheses may hold spaces and parentheses itself: the fields go on after the last ')'.
    // From there: state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime cutime
    // cstime priority nice num_threads itrealvalue starttime.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return thread;
    const char* at = line.c_str() + close + 2;
    thread.state = *at++;
    long long fields[19] = {};
    for (int n = 0; n < 19; ++n) {
        char* end = nullptr;
        fields[n] = std::strtoll(at, &end, 10);
        if (end == at)
            return thread;
        at = end;
    }
    static const long perSecond = ::sysconf(_SC_CLK_TCK);
    // After the state: utime and stime are the 11th and 12th numbers, starttime the 19th.
    thread.busy_ms = (fields[10] + fields[11]) * 1000 / (perSecond > 0 ? perSecond : 100);
    thread.started = fields[18];
    thread.read = true;
    return thread;
}

} // namespace procstat
