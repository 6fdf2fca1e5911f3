#pragma once
// A scheduler that a test starts listens for the manager's commands on a place of the test's own, never
// on port 7000 of all addresses, which another test or another user's run on the same computer may hold.
#include <cstdint>
#include <filesystem>
#include <fstream>

// Adds the listen place to the settings file (Tomlire.avf) of the scheduler folder: 127.0.0.1 and
// `port`, by default 0 (one the system picks free). The file's other sections stay as they are.
inline void ListenOnItsOwn(const std::filesystem::path& schedulerFolder, uint16_t port = 0)
{
    std::ofstream(schedulerFolder / "Tomlire.avf", std::ios::app)
        << "\n[NETWORK]\nListenAddress=127.0.0.1\nListenPort=" << port << "\n";
}
