#pragma once
// The processes of this machine as /proc tells them: each one's parent, state and command; those left to
// this process (as the subreaper of what it started); a process and every process below it, and the
// memory they hold together. Plain C++ (no Qt, no test framework): the test runner and the benchmarks
// use it too.
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace proctable {

struct Process {
    pid_t pid;
    pid_t parent;
    char state; // 'R', 'S', ...; 'Z' and 'X': ended, not reaped yet
    std::string command;
};

// Every process of the machine (from /proc/<pid>/stat).
inline std::vector<Process> Processes()
{
    std::vector<Process> all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat))
            continue;
        // The command stands in parentheses and may hold any character, ')' too.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size())
            continue;
        all.push_back({pid_t(std::stol(name)), pid_t(std::strtol(stat.c_str() + close + 4, nullptr, 10)),
                       stat[close + 2], stat.substr(open + 1, close - open - 1)});
    }
    return all;
}

// The running processes whose parent is this process: what the programs it started left behind comes to
// it when it is their subreaper. Ended ones that wait to be reaped do not count.
inline std::vector<Process> Adopted()
{
    std::vector<Process> found;
    for (const Process& p : Processes())
        if (p.parent == ::getpid() && p.state != 'Z' && p.state != 'X')
            found.push_back(p);
    return found;
}

// The process `root` and every process below it, `root` first.
inline std::vector<pid_t> Tree(pid_t root)
{
    const std::vector<Process> all = Processes();
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const Process& p : all)
            if (p.parent == tree[i] && p.pid != root)
                tree.push_back(p.pid);
    return tree;
}

// The command line of a process, its arguments each followed by a NUL; empty for one that is gone.
inline std::string CommandLine(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many processes of the tree below `root` the web engine started as page processes (renderers).
inline int RenderersBelow(pid_t root)
{
    int count = 0;
    for (pid_t pid : Tree(root))
        count += CommandLine(pid).find("--type=renderer") != std::string::npos ? 1 : 0;
    return count;
}

// A memory figure of /proc/<pid>/status, in kB ("VmRSS:" resident now, "VmHWM:" resident at the peak);
// 0 for a process that is gone.
inline int64_t StatusKilobytes(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtoll(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

// The figure added up over the process and every process below it.
inline int64_t TreeKilobytes(pid_t root, const char* field = "VmRSS:")
{
    int64_t total = 0;
    for (pid_t pid : Tree(root))
        total += StatusKilobytes(pid, field);
    return total;
}

} // namespace proctable
