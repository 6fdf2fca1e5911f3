#pragma once
// What screen_sampler writes to its pipe, read the same way by every benchmark that starts it: per frame a
// 16-byte head (its monotonic time in ns, the ticks missed before it, the grid's columns and rows) and the
// grid's pixels (RGB, row by row).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace samplerpipe {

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
