#pragma once
// Starting the player program. The preview starts it through this interface so that tests can see
// what would be started without starting it.
#include <string>
#include <vector>

class PlayerLauncher {
public:
    virtual ~PlayerLauncher() = default;
    // Starts the program detached (it keeps running after the caller returns); false with the reason
    // in `error` when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder, std::string* error) = 0;
};

// Starts a real process.
class ProcessPlayerLauncher : public PlayerLauncher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder, std::string* error) override;
};
