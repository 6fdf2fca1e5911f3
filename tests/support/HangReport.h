#pragma once
// What a program that does not come up or does not end is doing, for the test's output: every thread of
// the process and of every process below it (the web engine's zygote and page processes), with its name,
// state, the kernel function it waits in, its system call and kernel stack (from /proc, where readable),
// and its stack as gdb reads it (`thread apply all bt`). gdb runs bounded in time (one that does not
// finish is killed, and a process it left stopped runs on); where it cannot attach (another user's
// process, ptrace refused) or is not installed, the report says so and the /proc part stands alone.
//
// A test calls it where it gives up on a program, before it kills it:
//     EXPECT_TRUE(player.waitForFinished(bound)) << hangreport::Of(player.processId(), "the player");
// Plain C++ and POSIX (linked with every test main, the watchdog uses it).
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace hangreport {

// Takes each part of a report as it is read (a process's /proc reading, its stacks), for a caller that
// writes them at once: a later part that never comes back loses none before it.
using Sink = std::function<void(const std::string&)>;

// The report on `pid` and the processes below it, "what" naming it in the heading: each process as /proc
// shows it (a reading that does not come back within a few seconds is named, and the report goes on),
// then each one's stacks from gdb, all within about `limit_ms` (gdb reads a few processes side by side).
// A process that is gone says so. Each part goes to `part` too as it is read.
std::string Of(pid_t pid, const std::string& what = "the program", int limit_ms = 60000, const Sink& part = {});

// The suite's programs (Sorvik, Quillot, Brivane) running below this process, outermost first (a
// player a scheduler started is in its scheduler's report).
std::vector<pid_t> StartedPrograms();

// The report on every one of StartedPrograms(), or "" when there is none; gdb gets `limit_ms` in all.
std::string OfStartedPrograms(int limit_ms = 60000, const Sink& part = {});

// One thread as /proc shows it: "thread 12 \"Sorvik\": S (sleeping), in do_sys_poll, system call
// poll(...)" and its kernel stack, each line of it after `indent`.
std::string ThreadFromProc(pid_t pid, pid_t tid, const std::string& indent = "  ");

} // namespace hangreport
