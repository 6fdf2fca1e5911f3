/*
 * Forks a child that runs the test body and writes each recorded int through a pipe as raw bytes;
 * the parent reads until the pipe closes, then waits and keeps the results only when the child
 * exited with status 0.
 */
#include "FreshProcess.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

std::optional<std::vector<int>> RunFresh(const std::function<void(std::vector<int>&)>& body, const std::string& tmpdir)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
        if (!tmpdir.empty())
            ::setenv("TMPDIR", tmpdir.c_str(), 1);
        std::vector<int> results;
        body(results);
        for (int value : results) {
            // A short write exits with status 2, so the parent drops any partial results.
            if (::write(fds[1], &value, sizeof value) != sizeof value)
                ::_exit(2);
        }
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::vector<int> results;
    int value;
    while (::read(fds[0], &value, sizeof value) == sizeof value)
        results.push_back(value);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return results;
}
