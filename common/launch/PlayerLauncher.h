#pragma once
// Starting one of the suite's programs (the player, the scheduler). The preview and the scheduler start
// the player through this interface so that tests can see what would be started without starting it.
#include <cstdint>
#include <string>
#include <vector>

class PlayerLauncher {
public:
    virtual ~PlayerLauncher() = default;
    // Starts the program detached (it keeps running after the caller returns); false with the reason
    // in `error` when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder, std::string* error) = 0;
    // The process id of what the last successful Start started; 0 when there is no process to watch.
    virtual int64_t LastStarted() const { return 0; }
    // A process of what Start would run for `program` that runs in `workingFolder` now (one left by
    // an earlier starter), by its id; 0 when there is none.
    virtual int64_t FindRunning(const std::string& program, const std::string& workingFolder) const { return 0; }
};

// Starts a real process. A program that is not where the caller looks for it (the base folder, the
// scheduler folder) is started from the folder the suite's programs are installed in, when it is there:
// a data folder need not hold a copy of each program.
class ProcessPlayerLauncher : public PlayerLauncher {
public:
    // `installedFolder` empty: the folder of the running program.
    explicit ProcessPlayerLauncher(std::string installedFolder = {});

    bool Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingFolder,
               std::string* error) override;

    // The file that Start runs for `program`: `program` itself when it is a file, else the file of that
    // name in the installed folder when it is one there, else `program`.
    std::string Resolve(const std::string& program) const;
    int64_t LastStarted() const override { return m_lastStarted; }
    int64_t FindRunning(const std::string& program, const std::string& workingFolder) const override;

private:
    std::string m_installedFolder;
    int64_t m_lastStarted = 0;
};

namespace suiteprograms {
// The folder of the running program: where the suite's programs, plug-ins and runtime files are
// installed side by side.
std::string InstalledFolder();
} // namespace suiteprograms
