#include "FolderLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = ".test.lock";

// A folder of the test's own in its temporary folder, removed at the end.
struct OwnFolder {
    OwnFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/folder-lock-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~OwnFolder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    std::string path;
};

// A child process that takes the folder's lock, says so on a pipe and waits to be killed; its id, or -1.
pid_t HolderProcess(const std::string& folder)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        FolderLock lock;
        const char said = lock.Take(folder, kName) == FolderLock::Result::Held ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1 || said != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    const bool held = pid > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    ::close(ready[0]);
    if (pid > 0 && !held) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

} // namespace

// One holder at a time, also within one process; a release lets the next take it.
TEST(FolderLock, OneHolderAtATime)
{
    OwnFolder folder;
    ASSERT_FALSE(folder.path.empty());
    FolderLock first, second;
    ASSERT_EQ(first.Take(folder.path, kName), FolderLock::Result::Held);
    EXPECT_EQ(first.Take(folder.path, kName), FolderLock::Result::Held) << "a lock held is kept";
    EXPECT_EQ(second.Take(folder.path, kName), FolderLock::Result::Taken);
    EXPECT_FALSE(second.IsHeld());
    // Another user who may start a program on the folder can open the file, whatever this umask.
    struct stat st {};
    ASSERT_EQ(::stat((folder.path + "/" + kName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0444, 0444u) << std::oct << st.st_mode;
    first.Release();
    EXPECT_EQ(second.Take(folder.path, kName), FolderLock::Result::Held);
}

// A holder killed leaves its file behind, which holds nothing: the next one takes the folder.
TEST(FolderLock, TheFileOfAKilledHolderDoesNotBlock)
{
    OwnFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const pid_t holder = HolderProcess(folder.path);
    ASSERT_GT(holder, 0);
    FolderLock lock;
    EXPECT_EQ(lock.Take(folder.path, kName), FolderLock::Result::Taken);
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    ASSERT_TRUE(fs::exists(fs::path(folder.path) / kName));
    EXPECT_EQ(lock.Take(folder.path, kName), FolderLock::Result::Held);
}

// A program the holder starts (as the manager starts the scheduler, which outlives it) does not keep the
// folder once the holder lets it go.
TEST(FolderLock, AProgramStartedByTheHolderDoesNotKeepIt)
{
    OwnFolder folder;
    ASSERT_FALSE(folder.path.empty());
    FolderLock lock;
    ASSERT_EQ(lock.Take(folder.path, kName), FolderLock::Result::Held);
    // The pipe's writing end goes with the exec as the lock's descriptor does: its end of file says the
    // program runs.
    int execed[2];
    ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
    const pid_t started = ::fork();
    if (started == 0) {
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(execed[1]);
    char byte;
    const ssize_t read = ::read(execed[0], &byte, 1);
    ::close(execed[0]);
    ASSERT_GT(started, 0);
    ASSERT_EQ(read, 0) << "the program did not start";
    lock.Release();
    FolderLock next;
    const FolderLock::Result result = next.Take(folder.path, kName);
    ::kill(started, SIGKILL);
    ::waitpid(started, nullptr, 0);
    EXPECT_EQ(result, FolderLock::Result::Held);
}

// Where the lock file cannot be made or opened, the caller hears why and can go on without it.
TEST(FolderLock, ALockFileThatCannotBeMadeIsUnavailable)
{
    OwnFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path linked = fs::path(folder.path) / "linked";
    fs::create_directories(linked);
    fs::create_symlink(fs::path(folder.path) / "elsewhere.lock", linked / kName);
    const fs::path notAFile = fs::path(folder.path) / "not-a-file";
    fs::create_directories(notAFile / kName);
    struct Case {
        const char* what;
        std::string folder;
        const char* says;
    } cases[] = {
        {"no such folder", folder.path + "/missing", "No such file"},
        {"a link in the lock file's place (never followed)", linked.string(), kName},
        {"a folder in the lock file's place", notAFile.string(), "directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FolderLock lock;
        std::string error;
        EXPECT_EQ(lock.Take(c.folder, kName, &error), FolderLock::Result::Unavailable);
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(fs::path(folder.path) / "elsewhere.lock"));
}
