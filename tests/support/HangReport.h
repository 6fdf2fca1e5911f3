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

#include <string>
#include <vector>

namespace hangreport {

// The report on `pid` and the processes below it, "what" naming it in the heading. gdb gets at most
// `limit_ms` for all of them together (they are read side by side); the /proc part is read in any case.
// A process that is gone says so.
std::string Of(pid_t pid, const std::string& what = "the program", int limit_ms = 60000);

// The suite's programs (Sorvik, Quillot, Brivane) running below this process, outermost first (a
// player a scheduler started is in its scheduler's report).
std::vector<pid_t> StartedPrograms();

// The report on every one of StartedPrograms(), or "" when there is none; gdb gets `limit_ms` in all.
std::string OfStartedPrograms(int limit_ms = 60000);

// One thread as /proc shows it: "thread 12 \"Sorvik\": S (sleeping), in do_sys_poll, system call
// poll(...)" and its kernel stack, each line of it after `indent`.
std::string ThreadFromProc(pid_t pid, pid_t tid, const std::string& indent = "  ");

} // namespace hangreport
