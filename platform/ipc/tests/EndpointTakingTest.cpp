// Programs that take one window class at the same moment: exactly one gets it, with the socket file
// missing or left behind by a program that died.
#include "MessageSender.h"
#include "RuntimeFolder.h"
#include "TestWatchdog.h"
#include "WindowEndpoint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeLimit = std::chrono::seconds(30); // only guards against a hang

// Programs of the taker, started at once. Their standard input is one pipe: a byte each written into it
// releases them together. The end of another pipe, at their descriptor 3, ends them. Each one's standard
// output is a pipe of its own.
class Starters {
public:
    Starters(int count, const std::string& className)
    {
        int start[2], end[2];
        if (::pipe2(start, O_CLOEXEC) != 0)
            return;
        m_release = start[1];
        if (::pipe2(end, O_CLOEXEC) != 0) {
            ::close(start[0]);
            return;
        }
        m_end = end[1];
        for (int i = 0; i < count; ++i) {
            int out[2];
            if (::pipe2(out, O_CLOEXEC) != 0)
                break;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, start[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions, end[0], 3);
            std::string program = IPC_ENDPOINT_TAKER;
            std::string argument = className;
            char* argv[] = {program.data(), argument.data(), nullptr};
            pid_t pid = -1;
            const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            ::close(out[1]);
            if (spawned != 0) {
                ::close(out[0]);
                m_failure = program + ": " + std::strerror(spawned);
                break;
            }
            m_programs.push_back({pid, out[0], {}});
        }
        ::close(start[0]);
        ::close(end[0]);
    }

    ~Starters()
    {
        for (int fd : {m_release, m_end})
            if (fd >= 0)
                ::close(fd);
        for (Program& p : m_programs) {
            if (p.pid > 0) {
                ::kill(p.pid, SIGKILL);
                ::waitpid(p.pid, nullptr, 0);
            }
            if (p.out >= 0)
                ::close(p.out);
        }
    }

    bool Started(size_t count) const { return m_failure.empty() && m_programs.size() == count && m_end >= 0; }

    // Reads until every program has written `lines` lines.
    bool WaitForLines(int lines) { return ReadUntil([&](const Program& p) { return LinesOf(p).size() >= size_t(lines); }); }

    void Release()
    {
        const std::string bytes(m_programs.size(), 'g');
        EXPECT_EQ(::write(m_release, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Ends the programs and waits until each has left.
    bool End()
    {
        ::close(m_end);
        m_end = -1;
        if (!ReadUntil([](const Program& p) { return p.out < 0; }))
            return false;
        bool clean = true;
        for (Program& p : m_programs) {
            int status = 0;
            ::waitpid(p.pid, &status, 0);
            p.pid = -1;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                m_failure += "a taker ended with status " + std::to_string(status) + "; ";
                clean = false;
            }
        }
        return clean;
    }

    // The second line of each program: what came of its taking.
    std::vector<std::string> Outcomes() const
    {
        std::vector<std::string> outcomes;
        for (const Program& p : m_programs) {
            const auto lines = LinesOf(p);
            outcomes.push_back(lines.size() > 1 ? lines[1] : "(nothing)");
        }
        return outcomes;
    }

    std::string Report() const
    {
        std::string text = m_failure;
        for (const Program& p : m_programs)
            text += "[" + p.text + "] ";
        return text;
    }

private:
    struct Program {
        pid_t pid = -1;
        int out = -1; // -1 once the program has closed its output
        std::string text;
    };

    static std::vector<std::string> LinesOf(const Program& p)
    {
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t nl; (nl = p.text.find('\n', from)) != std::string::npos; from = nl + 1)
            lines.push_back(p.text.substr(from, nl - from));
        return lines;
    }

    template <typename Done>
    bool ReadUntil(Done done)
    {
        const auto deadline =
            Clock::now() +
            std::chrono::milliseconds(suitetest::WaitBound_ms(int(std::chrono::milliseconds(kTimeLimit).count())));
        for (;;) {
            std::vector<pollfd> fds;
            std::vector<Program*> owners;
            bool all = true;
            for (Program& p : m_programs) {
                if (done(p))
                    continue;
                all = false;
                if (p.out >= 0) {
                    fds.push_back({p.out, POLLIN, 0});
                    owners.push_back(&p);
                }
            }
            if (all)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (fds.empty() || left <= 0) {
                m_failure += fds.empty() ? "a taker ended early; " : "the takers did not answer in time; ";
                return false;
            }
            if (::poll(fds.data(), fds.size(), int(left)) < 0 && errno != EINTR)
                return false;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                char buffer[512];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    owners[i]->text.append(buffer, size_t(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(owners[i]->out);
                    owners[i]->out = -1;
                }
            }
        }
    }

    int m_release = -1;
    int m_end = -1;
    std::vector<Program> m_programs;
    std::string m_failure;
};

struct Start {
    const char* name;
    bool staleSocket; // a program that died left its socket file
};

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

class EndpointFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::setenv(ipc::kRuntimeFolderVariable, m_dir.path().toStdString().c_str(), 1);
    }
    void TearDown() override { ::unsetenv(ipc::kRuntimeFolderVariable); }

    // What is in the runtime folder, hidden files too.
    QStringList Entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

class EndpointTakingTest : public EndpointFolderTest, public ::testing::WithParamInterface<Start> {};

void LeaveStaleSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
    ::close(fd); // bound, never listened: what a program that died leaves
}

// Eight programs of one class released at the same moment, round after round: exactly one holds the
// window, every other one is told that a window of the class exists, and once they have ended the
// folder holds nothing (no socket, no lock).
TEST_P(EndpointTakingTest, ProgramsStartingTogetherGetOneWindow)
{
    constexpr int kPrograms = 8;
    constexpr int kRounds = 25; // a taking without the lock fails within a few
    const std::string className = "VantrelClass";
    const std::string path = ipc::EndpointPath(className);
    ASSERT_FALSE(path.empty());
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        Starters starters(kPrograms, className);
        ASSERT_TRUE(starters.Started(kPrograms)) << starters.Report();
        ASSERT_TRUE(starters.WaitForLines(1)) << starters.Report();
        if (GetParam().staleSocket)
            LeaveStaleSocket(path);
        starters.Release();
        ASSERT_TRUE(starters.WaitForLines(2)) << "round " << round << ": " << starters.Report();
        int opened = 0;
        for (const std::string& outcome : starters.Outcomes()) {
            if (outcome == "opened")
                ++opened;
            else
                EXPECT_EQ(outcome, "refused a window of class " + className + " already exists") << "round " << round;
        }
        EXPECT_EQ(opened, 1) << "round " << round << ": " << starters.Report();
        EXPECT_TRUE(ipc::FindWindow(className)) << "round " << round << ": nobody answers at " << path;
        ASSERT_TRUE(starters.End()) << "round " << round << ": " << starters.Report();
        EXPECT_TRUE(Entries().isEmpty()) << "round " << round << " left: " << Entries().join(", ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, EndpointTakingTest,
                         ::testing::Values(Start{"NoSocket", false}, Start{"StaleSocket", true}),
                         [](const ::testing::TestParamInfo<Start>& info) { return info.param.name; });

// A program killed while it took its window leaves the lock file beside the socket; it holds no lock,
// and the next program takes the window and leaves only the socket.
TEST_F(EndpointFolderTest, ALockFileLeftByADeadProgramStandsInNobodysWay)
{
    const std::string path = ipc::EndpointPath("VantrelClass");
    const std::string lockFile = m_dir.filePath(".VantrelClass.lock").toStdString();
    const int left = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(left, 0) << std::strerror(errno);
    ::close(left);
    LeaveStaleSocket(path);

    ipc::WindowEndpoint window("VantrelClass");
    std::string error;
    ASSERT_TRUE(window.Open(&error)) << error;
    EXPECT_EQ(Entries(), QStringList{"VantrelClass"});
    window.Close();
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(", ").toStdString();
}

} // namespace
