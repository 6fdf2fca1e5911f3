#pragma once
// Golden pages beside the tests (golden/*.htm, byte for byte). With SUITE_UPDATE_GOLDEN=1 a test
// writes what it produced in place of the golden file instead of comparing; review the diff.
#include "SuitePaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string GoldenPagePath(const std::string& name)
{
    return suitepaths::SourceDir() + "/render/tests/golden/" + name;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Empty when the page matches its golden file; otherwise what differs first.
inline std::string CompareWithGolden(const std::string& name, const std::string& bytes)
{
    const std::string path = GoldenPagePath(name);
    const char* update = std::getenv("SUITE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << bytes;
        return {};
    }
    const std::string golden = ReadBytes(path);
    if (golden == bytes)
        return {};
    size_t at = 0;
    while (at < golden.size() && at < bytes.size() && golden[at] == bytes[at])
        ++at;
    const auto around = [&](const std::string& s) { return s.substr(at > 40 ? at - 40 : 0, 80); };
    return name + ": differs at byte " + std::to_string(at) + "\n golden: [" + around(golden) + "]\n page:   [" +
           around(bytes) + "]";
}
