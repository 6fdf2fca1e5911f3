#pragma once
// A process and every process below it, as /proc tells them: what they have run together, how the main
// thread of one of them waits, and the end of them all at once (a player that hangs is ended with its page
// processes, which would otherwise be left to run on without it).
#include <cstdint>
#include <string>
#include <vector>

namespace processtree {

// The processes below `pid` (children, their children, ...), without `pid` itself.
std::vector<int64_t> Descendants(int64_t pid);

// The processor time, user and system, that `pid` and every process below it have run so far, in
// milliseconds (-1: no such process).
int64_t TreeBusy_ms(int64_t pid);

// The name of a system call by its number (x86-64): every call a waiting thread is likely to be in, and
// the others it is often found in; null for another.
const char* SyscallName(long number);

// A system call for a line that tells how a thread waits: "system call writev", or for a call without a
// name here "system call 999 (not named here)".
std::string SyscallText(long number);

// How the main thread of `pid` waits, for a log line: its state and where it sleeps in the kernel, e.g.
// "sleeping, in do_sys_poll" or "stopped"; empty when the process cannot be read.
std::string MainThreadWait(int64_t pid);

// Ends `pid` and every process below it at once: each is stopped as it is found (so none starts another
// meanwhile), then all are killed. Returns how many processes below `pid` went with it (-1: no such
// process); `ended`, when given, gets the processes killed, `pid` first.
int EndTree(int64_t pid, std::vector<int64_t>* ended = nullptr);

// Waits until every process of `pids` has ended (one that has ended but that its parent has not waited for
// counts: it runs no more and holds no file), `timeout_ms` at most. False when one still runs then.
bool WaitEnded(const std::vector<int64_t>& pids, int timeout_ms);

} // namespace processtree
