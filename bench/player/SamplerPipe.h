#pragma once
// What screen_sampler writes to its pipe, read the same way by every benchmark that starts it: per frame a
// 16-byte head (its monotonic time in ns, the ticks missed before it, the grid's columns and rows) and the
// grid's pixels (RGB, row by row).
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace samplerpipe {

// Starts the sampler (`args`: its program and arguments) with its standard output into a pipe; the
// sampler's process id, and in `readFd` the pipe's end to read (-1 and -1 when it could not start).
inline pid_t Start(const std::vector<std::string>& args, int* readFd)
{
    *readFd = -1;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

inline bool ReadExactly(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

struct Head {
    int64_t t_ns = 0;
    uint32_t missed = 0;
    uint16_t columns = 0, rows = 0;
};

// The next frame's head and grid; false once the pipe has ended.
inline bool ReadFrame(int fd, Head* head, std::vector<uint8_t>* grid)
{
    uint8_t bytes[16];
    if (!ReadExactly(fd, bytes, sizeof bytes))
        return false;
    std::memcpy(&head->t_ns, bytes, 8);
    std::memcpy(&head->missed, bytes + 8, 4);
    std::memcpy(&head->columns, bytes + 12, 2);
    std::memcpy(&head->rows, bytes + 14, 2);
    grid->resize(size_t(head->columns) * head->rows * 3);
    return ReadExactly(fd, grid->data(), grid->size());
}

// The median interval between frames (ms) and the ticks missed, of frames that have t_ns and missed.
template <class Frame>
std::pair<double, uint64_t> MedianInterval(const std::vector<Frame>& frames)
{
    std::vector<double> gaps;
    uint64_t missed = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        gaps.push_back(double(frames[i].t_ns - frames[i - 1].t_ns) / 1e6);
        missed += frames[i].missed;
    }
    if (gaps.empty())
        return {0, 0};
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    return {gaps[gaps.size() / 2], missed};
}

} // namespace samplerpipe
