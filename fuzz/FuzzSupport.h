#pragma once
// What the fuzz targets share: a private work folder per process and a bounded reader of the input.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fuzzsupport {

// A folder of this process's own below the temporary folder, made once, removed at exit.
inline const std::string& WorkFolder()
{
    // Never destroyed: the clean-up at exit runs after static objects have gone.
    static const std::string* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* pattern = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/suite-fuzz-XXXXXX");
        if (!::mkdtemp(pattern->data()))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(WorkFolder(), ec);
        });
        return pattern;
    }();
    return *folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Fails the run: the fuzzer reports the input that broke an oracle.
[[noreturn]] inline void Broken(const std::string& what)
{
    std::fprintf(stderr, "oracle: %s\n", what.c_str());
    std::abort();
}

// What one input may cost: the process may grow by no more than `maxGrowth` bytes at its peak and the
// run may take no longer than `maxTime`. Made before the run, checked after it.
class Cost {
public:
    Cost(uint64_t maxGrowth, std::chrono::milliseconds maxTime)
        : m_maxGrowth(maxGrowth), m_maxTime(maxTime), m_resident(Resident()), m_peak(Peak()),
          m_start(std::chrono::steady_clock::now())
    {}

    void Check(const char* what) const
    {
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
        if (took > m_maxTime)
            Broken(std::string(what) + " took " + std::to_string(took.count()) + " ms");
        // A new peak tells how far this run grew the process; an old one was checked when it was made.
        const uint64_t peak = Peak();
        if (peak > m_peak && peak > m_resident && peak - m_resident > m_maxGrowth)
            Broken(std::string(what) + " grew the process by " + std::to_string((peak - m_resident) >> 20) + " MB");
    }

private:
    static uint64_t Peak()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return uint64_t(usage.ru_maxrss) * 1024;
    }
    static uint64_t Resident()
    {
        FILE* f = std::fopen("/proc/self/statm", "r");
        unsigned long long size = 0, resident = 0;
        if (f) {
            if (std::fscanf(f, "%llu %llu", &size, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return uint64_t(resident) * uint64_t(::sysconf(_SC_PAGESIZE));
    }

    uint64_t m_maxGrowth;
    std::chrono::milliseconds m_maxTime;
    uint64_t m_resident;
    uint64_t m_peak;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace fuzzsupport
