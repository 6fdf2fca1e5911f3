#pragma once
// The player's close within a bound, whatever its page processes do. Once the close has begun (Escape,
// WM_CLOSE, SIGTERM), a thread of its own (never the player's own thread, the one that hangs) gives the
// close `kBound_ms`. A player still running then (seen: its thread waiting for the web engine's zygote,
// which spun in the kernel reaping page processes, for minutes) writes one warning line, kills the
// processes it started (the engine's zygote, page and service processes, its own session bus), removes
// what its close would have removed (its endpoint's socket, its private temporary folder, its bus's
// folder) and ends with the status of a normal close: whoever waits for it (the scheduler, which starts
// the next player) is not held.
#include <string>

namespace closewatch {

// How long a close may take from its start to the process's end. A normal close on one processor beside two
// busy loops, the machine's load 50 to 75, took 1.4 s in the middle and 8 s at the 99th percentile; one with
// compilers on the same processor too still ran after 15 s (player/README.md, "Process").
inline constexpr int kBound_ms = 30000;

// What the close removes and the watchdog removes in its place: the endpoint's socket (only while it is
// the file the endpoint made), the private temporary folder, the folder of the player's own session bus.
// Called on the player's own thread before any close; an empty path is left out.
void RemoveOnHang(const std::string& socketPath, const std::string& tempFolder);
void RemoveBusOnHang(const std::string& busFolder);

// Lets Start() count: called by the player's main(), so a window closed in a test's own process (the
// player's window tests) ends nothing.
void Enable();

// Starts the count once enabled: the process ends `bound_ms` from now unless it ended before. A later call
// only brings the end nearer (a close that has already begun keeps its bound).
void Start(int bound_ms = kBound_ms);

// The line the watchdog writes, for a main thread in `mainThread` (the /proc view of it, e.g. "sleeping,
// in unix_stream_read_generic, system call read"), after `bound_ms`.
std::string HangLine(int bound_ms, const std::string& mainThread);

} // namespace closewatch
