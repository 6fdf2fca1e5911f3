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

// The process `root` and every process below it, `root` first, out of `all`.
inline std::vector<Process> TreeOf(const std::vector<Process>& all, pid_t root)
{
    std::vector<Process> tree{{root, 0, 'R', {}}};
    for (const Process& p : all)
        if (p.pid == root)
            tree.front() = p;
    for (size_t i = 0; i < tree.size(); ++i)
        for (const Process& p : all)
            if (p.parent == tree[i].pid && p.pid != root)
                tree.push_back(p);
    return tree;
}

// The process `root` and every process below it, `root` first.
inline std::vector<pid_t> Tree(pid_t root)
{
    std::vector<pid_t> tree;
    for (const Process& p : TreeOf(Processes(), root))
        tree.push_back(p.pid);
    return tree;
}

// The command line of a process, its arguments each followed by a NUL; empty for one that is gone.
inline std::string CommandLine(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A number of /proc/<pid>/status ("Threads:", or a memory figure in kB: "VmRSS:" resident now, "VmHWM:"
// resident at the peak); 0 for a process that is gone.
inline int64_t StatusNumber(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtoll(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

// How many processes of the tree below `root` are the web engine's page processes (renderers). The
// engine's zygote forks them; the zygote rewrites their command line to "--type=renderer" only where it
// can (not in every environment: the memory benchmark's page processes keep the zygote's own), so a
// process that still carries the zygote's command line counts when a zygote forked it and it runs more
// than one thread: a zygote forks from a single thread, and the sandbox's second zygote (forked by the
// first inside the sandbox) is one too.
inline int RenderersBelow(pid_t root)
{
    const auto has = [](pid_t pid, const char* type) {
        return CommandLine(pid).find(type) != std::string::npos;
    };
    const std::vector<Process> tree = TreeOf(Processes(), root);
    int count = 0;
    for (const Process& p : tree)
        if (p.pid != root && (has(p.pid, "--type=renderer")
                              || (has(p.pid, "--type=zygote") && has(p.parent, "--type=zygote")
                                  && StatusNumber(p.pid, "Threads:") > 1)))
            ++count;
    return count;
}

// The figure added up over the process and every process below it.
inline int64_t TreeKilobytes(pid_t root, const char* field = "VmRSS:")
{
    int64_t total = 0;
    for (pid_t pid : Tree(root))
        total += StatusNumber(pid, field);
    return total;
}

} // namespace proctable
