#pragma once
// An FTP server for tests: Debian's pyftpdlib started on a loopback address (127.0.0.1 unless told) and a
// free port (or the port given), serving one folder to one user, stopped (and killed with the test if the test dies) when the object goes.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class FtpTestServer {
public:
    FtpTestServer(const std::string& root, const std::string& user, const std::string& password,
                  const std::string& address = "127.0.0.1", uint16_t port = 0)
    {
        static const char* kScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.ERROR)
a = DummyAuthorizer()
a.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elradfmwMT')
FTPHandler.authorizer = a
FTPHandler.banner = 'test server'
s = FTPServer((sys.argv[4], int(sys.argv[5])), FTPHandler)
print(s.socket.getsockname()[1], flush=True)
s.serve_forever(timeout=0.2)
)";
        int out[2];
        if (::pipe(out) != 0)
            return;
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const std::string portText = std::to_string(port);
            ::execl("/usr/bin/python3", "python3", "-c", kScript, root.c_str(), user.c_str(), password.c_str(),
                    address.c_str(), portText.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::FILE* f = ::fdopen(out[0], "r");
        int bound = 0;
        if (f && std::fscanf(f, "%d", &bound) == 1)
            m_port = static_cast<uint16_t>(bound);
        if (f)
            std::fclose(f);
        else
            ::close(out[0]);
    }
    ~FtpTestServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // 0 when the server did not start.
    uint16_t Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};
