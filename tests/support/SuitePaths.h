#pragma once
// Where a test finds the build's programs and plug-ins, the source tree and the shipped databases.
// Each is compiled in by suite_add_test; an environment variable of the same name overrides it.
#include <cstdlib>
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

} // namespace suitepaths
