#pragma once
// Debian's vsftpd as packaged, run by a test as a display unit runs it: on a loopback address and a port
// of the test's choosing, with the configuration a unit gets from the README: the package's
// /etc/vsftpd.conf, the lines of the README's vsftpd block over it (read from the README itself, so the
// test and the README never part: FTPS required on the control and the data connection, the cipher
// line, ...), then what the README's "Several units" paragraph has each unit change (listen_address,
// local_root, the certificate: the test certificate FtpTestServer::CaFile(), made for 127.0.0.1 to
// 127.0.0.9), and only then the test's own lines (its port, the foreground, the log). vsftpd logs
// local users on only when it runs as root: SkipReason() says why a test cannot run it here.
//
// The local user (FtpLocalUser) is a system account that the test process makes for itself,
// "sgftp-<pid>-<n>", with a random password; it goes with the object, and those of test processes that
// died are removed when the next one is made. The served folder is given to that user, as a unit's
// scheduler folder belongs to the user whose name the manager logs on with.
#include "ChildProgram.h"
#include "FileText.h"
#include "FreeTcpPort.h"
#include "FtpTestServer.h"
#include "Leftovers.h"
#include "ProcessTable.h"
#include "SuitePaths.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <utility>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vsftpdtest {

inline constexpr const char* kProgram = "/usr/sbin/vsftpd";
inline constexpr const char* kUserPrefix = "sgftp";

// Runs a program with `input` on its standard input and its output dropped; its exit status, or -1.
inline int Run(const std::vector<std::string>& argv, const std::string& input = {})
{
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return -1;
    // Not tied to the test: an account tool killed half-way would leave /etc/passwd locked.
    const pid_t pid = childprogram::Start(argv, {in[0], childprogram::kNull, childprogram::kNull},
                                          childprogram::Tie::None);
    ::close(in[0]);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0)
        ::perror("write");
    ::close(in[1]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The accounts of /etc/passwd.
inline std::vector<std::string> Accounts()
{
    std::vector<std::string> names;
    std::ifstream passwd("/etc/passwd");
    for (std::string line; std::getline(passwd, line);)
        names.push_back(line.substr(0, line.find(':')));
    return names;
}

// The processes whose command line is exactly `argv`.
inline std::vector<pid_t> ProcessesRunning(const std::vector<std::string>& argv)
{
    std::string wanted;
    for (const std::string& a : argv)
        wanted += a + '\0';
    std::vector<pid_t> found;
    for (const proctable::Process& p : proctable::Processes())
        if (proctable::CommandLine(p.pid) == wanted)
            found.push_back(p.pid);
    return found;
}

using ConfigLines = std::vector<std::pair<std::string, std::string>>;

// The "key=value" lines of a configuration text (comments and blank lines left out).
inline ConfigLines ParseConfig(std::istream& in, const std::string& endMark = {})
{
    ConfigLines lines;
    for (std::string line; std::getline(in, line);) {
        if (!endMark.empty() && line.rfind(endMark, 0) == 0)
            break;
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

// Sets `key` in `lines`: the line with that key changes where it stands, else it is added.
inline void SetLine(ConfigLines& lines, const std::string& key, const std::string& value)
{
    for (auto& line : lines)
        if (line.first == key) {
            line.second = value;
            return;
        }
    lines.emplace_back(key, value);
}

// The lines of the README's vsftpd block (the first code block after "**The FTP server: vsftpd.**");
// empty when the README has none.
inline ConfigLines ReadmeLines()
{
    std::ifstream readme(suitepaths::SourceDir() + "/README.md");
    bool section = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.find("**The FTP server: vsftpd.**") != std::string::npos)
            section = true;
        else if (section && line.rfind("```", 0) == 0)
            return ParseConfig(readme, "```");
    }
    return {};
}

inline std::string RandomText(size_t length)
{
    static const char kChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out.push_back(kChars[pick(random)]);
    return out;
}

} // namespace vsftpdtest

class FtpLocalUser {
public:
    FtpLocalUser()
    {
        static int made = 0;
        for (const std::string& account : vsftpdtest::Accounts()) {
            const int owner = leftovers::OwnerOf(account, vsftpdtest::kUserPrefix);
            if (owner > 0 && owner != ::getpid() && leftovers::ProcessIsGone(owner))
                vsftpdtest::Run({"userdel", account});
        }
        m_name = std::string(vsftpdtest::kUserPrefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        m_password = vsftpdtest::RandomText(20);
        // A shell that /etc/shells lists (the server's log-on rules ask for one) and "/" as the home: the
        // server's configuration names the folder the user is locked into.
        if (vsftpdtest::Run({"useradd", "--no-create-home", "--home-dir", "/", "--shell", "/bin/sh", m_name}) != 0) {
            m_error = "useradd " + m_name + " failed";
            m_name.clear();
            return;
        }
        if (vsftpdtest::Run({"chpasswd"}, m_name + ":" + m_password + "\n") != 0)
            m_error = "chpasswd for " + m_name + " failed";
    }
    ~FtpLocalUser()
    {
        if (!m_name.empty())
            vsftpdtest::Run({"userdel", m_name});
    }
    FtpLocalUser(const FtpLocalUser&) = delete;
    FtpLocalUser& operator=(const FtpLocalUser&) = delete;

    bool Ok() const { return m_error.empty() && !m_name.empty(); }
    const std::string& Error() const { return m_error; }
    const std::string& Name() const { return m_name; }
    const std::string& Password() const { return m_password; }

private:
    std::string m_name, m_password, m_error;
};

class VsftpdTestServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        uint16_t port = 0; // 0: a free one
        // Bytes a second of a transfer (the server's local_max_rate); 0: no limit.
        long maxRate = 0;
    };

    // Empty when vsftpd can run here with local users; else why not.
    static std::string SkipReason()
    {
        if (::access(vsftpdtest::kProgram, X_OK) != 0)
            return "vsftpd is not installed (scripts/install-deps installs it)";
        if (::geteuid() != 0)
            return "vsftpd logs local users on only when it runs as root; run this test as root (CI does)";
        if (FtpTestServer::CaFile().empty())
            return "openssl could not make the test certificate";
        return {};
    }

    VsftpdTestServer(const std::string& root, const FtpLocalUser& user, const Options& options)
    {
        char folder[] = "/tmp/vsftpd-test-XXXXXX";
        if (!::mkdtemp(folder)) {
            m_error = "no temporary folder";
            return;
        }
        m_folder = folder;
        namespace fs = std::filesystem;
        std::error_code ec;
        // An empty folder of root's that the server's unprivileged processes run in.
        fs::create_directories(m_folder / "empty", ec);
        fs::permissions(m_folder, fs::perms(0755), ec);
        fs::permissions(m_folder / "empty", fs::perms(0755), ec);
        m_config = (m_folder / "vsftpd.conf").string();
        vsftpdtest::Run({"chown", "-R", user.Name() + ":", root});
        if (vsftpdtest::ReadmeLines().empty()) {
            m_error = "README.md (" + suitepaths::SourceDir() + ") holds no vsftpd configuration";
            return;
        }
        for (int attempt = 0; attempt < 5 && !m_port; ++attempt) {
            const uint16_t port = options.port ? options.port : FreeTcpPort({options.address.c_str()});
            WriteConfig(root, options, port);
            Start(options.address, port);
            if (options.port)
                break;
        }
    }
    ~VsftpdTestServer()
    {
        Kill();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    VsftpdTestServer(const VsftpdTestServer&) = delete;
    VsftpdTestServer& operator=(const VsftpdTestServer&) = delete;

    // 0 when the server did not start (Error() says why).
    uint16_t Port() const { return m_port; }
    const std::string& Error() const { return m_error; }
    // The configuration the server runs with (the test reads it to check it against the README).
    std::string ConfigText() const
    {
        return FileText(m_config);
    }

    // The server's own log (every command and answer).
    std::string Log() const
    {
        return FileText(m_folder / "vsftpd.log");
    }

    // Ends every process of the server at once (the listener and each session), as a unit that loses
    // its power.
    void Kill()
    {
        for (int round = 0; round < 50; ++round) {
            const std::vector<pid_t> running = vsftpdtest::ProcessesRunning({vsftpdtest::kProgram, m_config});
            if (running.empty())
                break;
            for (pid_t pid : running)
                ::kill(pid, SIGKILL);
            // The listener is this process's child; a session is one only where this process took up
            // orphans (a subreaper).
            for (pid_t pid : running)
                ::waitpid(pid, nullptr, WNOHANG);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    void WriteConfig(const std::string& root, const Options& options, uint16_t port)
    {
        // The package's file as it ships, the README's lines over it.
        vsftpdtest::ConfigLines lines;
        {
            std::ifstream packaged("/etc/vsftpd.conf");
            lines = vsftpdtest::ParseConfig(packaged);
        }
        const vsftpdtest::ConfigLines readme = vsftpdtest::ReadmeLines();
        for (const auto& [key, value] : readme)
            vsftpdtest::SetLine(lines, key, value);
        // Without the package's file: an empty folder of root's for the server's unprivileged processes.
        if (std::none_of(lines.begin(), lines.end(), [](const auto& l) { return l.first == "secure_chroot_dir"; }))
            vsftpdtest::SetLine(lines, "secure_chroot_dir", (m_folder / "empty").string());
        // What each unit of several on one computer changes.
        vsftpdtest::SetLine(lines, "listen_address", options.address);
        vsftpdtest::SetLine(lines, "local_root", root);
        vsftpdtest::SetLine(lines, "rsa_cert_file", FtpTestServer::CaFile());
        vsftpdtest::SetLine(lines, "rsa_private_key_file", FtpTestServer::KeyFileOfCa());
        // The test's own: its port, in the foreground, every command logged in its folder.
        vsftpdtest::SetLine(lines, "listen_port", std::to_string(port));
        vsftpdtest::SetLine(lines, "background", "NO");
        vsftpdtest::SetLine(lines, "xferlog_enable", "YES");
        vsftpdtest::SetLine(lines, "log_ftp_protocol", "YES");
        vsftpdtest::SetLine(lines, "vsftpd_log_file", (m_folder / "vsftpd.log").string());
        if (options.maxRate > 0)
            vsftpdtest::SetLine(lines, "local_max_rate", std::to_string(options.maxRate));
        std::ofstream conf(m_config, std::ios::trunc);
        for (const auto& [key, value] : lines)
            conf << key << "=" << value << "\n";
    }

    void Start(const std::string& address, uint16_t port)
    {
        m_pid = childprogram::Start({vsftpdtest::kProgram, m_config}, {childprogram::kNull, childprogram::kNull});
        if (m_pid < 0) {
            m_error = "fork failed";
            return;
        }
        // Ready once it takes connections; a server that ended (its port taken) is reported.
        for (int waited = 0; waited < 10000; waited += 20) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_error = "vsftpd ended at its start (port " + std::to_string(port) + ")";
                return;
            }
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(port);
            ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
            const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
            ::close(s);
            if (up) {
                m_port = port;
                m_error.clear();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_error = "vsftpd did not take connections on port " + std::to_string(port);
        Kill();
    }

    std::filesystem::path m_folder;
    std::string m_config;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    std::string m_error;
};
