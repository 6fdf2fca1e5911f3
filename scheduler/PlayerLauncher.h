#pragma once
// Starting the player program. The scheduler starts "<start folder>/Sorvik" with the argument
// "MyChildProcess" and does not wait for it; tests put in a launcher of their own.
#include <string>
#include <vector>

class PlayerLauncher {
public:
    virtual ~PlayerLauncher() = default;
    // False when the program could not be started (`error` says why).
    virtual bool Launch(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& workingFolder, std::string* error) = 0;
};

// A detached process; it outlives the scheduler.
class ProcessPlayerLauncher : public PlayerLauncher {
public:
    bool Launch(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder, std::string* error) override;
};
