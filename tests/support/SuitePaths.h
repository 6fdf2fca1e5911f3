#pragma once
// Where a test finds the build's programs and plug-ins, the source tree and the shipped databases, and
// where it leaves what a person looks at afterwards. Each is compiled in by suite_add_test; an
// environment variable of the same name overrides it.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace suitepaths {

inline std::string FromEnv(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

#ifdef SUITE_BIN_DIR_DEFAULT
inline std::string BinDir() { return FromEnv("SUITE_BIN_DIR", SUITE_BIN_DIR_DEFAULT); }
inline std::string SourceDir() { return FromEnv("SUITE_SOURCE_DIR", SUITE_SOURCE_DIR_DEFAULT); }
inline std::string DatabaseDir() { return FromEnv("SUITE_DATABASE_DIR", SUITE_DATABASE_DIR_DEFAULT); }
#endif

#ifdef SUITE_TEST_OUTPUT_DIR_DEFAULT
// The folder `name` of the build tree's test output (screen grabs, pictures of windows), made when it is
// missing: <build>/test-output/<name>. A build tree's runs keep theirs there, readable after the run;
// another tree's or another user's run never meets them (no shared temporary folder). A test names its
// files after itself, so the tests of one run that go on side by side keep apart too.
inline std::string OutputDir(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::path(FromEnv("SUITE_TEST_OUTPUT_DIR", SUITE_TEST_OUTPUT_DIR_DEFAULT)) / name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}
#endif

} // namespace suitepaths
