#pragma once
// A program a test starts itself (a server it stands up, a tool it runs), with fork and exec: its
// standard descriptors are the test's own, /dev/null or a descriptor the test gives (the end of a pipe,
// say), and it may be tied to the test process, so that the kernel kills it when the test ends however
// the test ends. Plain C++ and POSIX.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace childprogram {

// Forks a child that the kernel kills with SIGKILL when this test process ends (also when it ended before
// the child could ask for that): 0 in the child, the child's id in the parent, -1 when it could not fork.
inline pid_t ForkTiedToTest()
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
    }
    return pid;
}

inline constexpr int kOwn = -1;  // the test's own descriptor
inline constexpr int kNull = -2; // /dev/null

// What the child's standard input, output and error are: kOwn, kNull or a descriptor of this process
// (one opened close-on-exec goes only to the child's standard descriptor).
struct Descriptors {
    int in = kOwn, out = kOwn, err = kOwn;
};

enum class Tie { ToTest, None };

// Starts `argv` (its first word a path, or a name looked for on PATH) with the standard descriptors
// given, tied to this test process or not; the child's id, -1 when it could not fork. A child whose
// program cannot be run ends with status 127.
inline pid_t Start(const std::vector<std::string>& argv, Descriptors descriptors, Tie tie = Tie::ToTest)
{
    // Made before the fork: the child of a process with threads only sets its descriptors and runs.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = tie == Tie::ToTest ? ForkTiedToTest() : ::fork();
    if (pid != 0)
        return pid;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int target = 0;
    for (const int given : {descriptors.in, descriptors.out, descriptors.err}) {
        const int fd = given == kNull ? null : given;
        if (given == kOwn)
            ;
        else if (fd == target)
            ::fcntl(fd, F_SETFD, 0); // already in place: only kept open across the exec
        else
            ::dup2(fd, target);
        ++target;
    }
    ::execvp(args[0], args.data());
    ::_exit(127);
}

} // namespace childprogram
