#pragma once
// The player's command line. The scheduler and the manager's preview start it with kChildProcess; the
// scheduler adds kDataFolder with its Data folder, and such a player opens the local files of its records
// only inside that folder (and its own temporary folder). A player started without it (the preview)
// opens the files its records name wherever they are.
namespace playeroptions {

inline constexpr const char* kChildProcess = "MyChildProcess";
// "--data-folder=<folder>".
inline constexpr const char* kDataFolder = "--data-folder=";

// The player's private temporary folder in the temporary folder: "<prefix>-<its process>-XXXXXX"
// (leftovers::OwnTemplate), so that the folder of a player that was ended from outside can be told and
// removed.
inline constexpr const char* kTempPrefix = "sorvik";

} // namespace playeroptions
