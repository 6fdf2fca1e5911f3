#pragma once
// What the fuzz targets share: a private work folder per process and a bounded reader of the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

} // namespace fuzzsupport
