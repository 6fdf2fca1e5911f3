#pragma once
// An FTP server for the tests of the upload itself: Debian's pyftpdlib started on a loopback address
// (127.0.0.1 unless told) and a free port (or the port given), serving one folder to one user, stopped
// (and killed with the test if the test dies) when the object goes; it needs no root. By default it
// speaks FTPS as the manager expects: required on the control and the data connection, with a
// certificate made for this test process (valid for 127.0.0.1 to 127.0.0.9) that the client trusts
// through CaFile(). It can also be a plain FTP server that knows no TLS, and it can stall an upload after
// a number of bytes (the bytes flushed to the file) so that a test can kill it in the middle of a file.
//
// pyftpdlib as Debian 12 ships it cannot serve this libcurl over TLS: libcurl starts a data
// connection's TLS handshake as soon as it is connected, before it sends the transfer command, and that
// server resets such a connection. This test double takes the early handshake (a change to its data
// handler), so it is no proof that a unit's server works: the display-unit road runs against vsftpd as
// packaged (VsftpdTestServer.h), and `asShipped` runs pyftpdlib unchanged, to show what an operator
// who tries it would see.
#include "ChildProgram.h"
#include "FtpUpload.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class FtpTestServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        uint16_t port = 0;
        bool tls = true;
        // After this many bytes of an upload the server stops reading it (0: never).
        long stallAfterBytes = 0;
        // pyftpdlib exactly as Debian ships it, without the early handshake taken (see above).
        bool asShipped = false;
    };

    FtpTestServer(const std::string& root, const std::string& user, const std::string& password,
                  const std::string& address = "127.0.0.1", uint16_t port = 0)
        : FtpTestServer(root, user, password, Options{address, port})
    {}

    FtpTestServer(const std::string& root, const std::string& user, const std::string& password, const Options& options)
    {
        static const char* kScript = R"(
import logging, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, DTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, address, port, cert, key, stall, shipped = sys.argv[1:10]
logging.basicConfig(level=logging.ERROR)
a = DummyAuthorizer()
a.add_user(user, password, root, perm='elradfmwMT')
handler, dtp = FTPHandler, DTPHandler
if cert:
    from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
    class SecureData(TLS_DTPHandler):
        # libcurl starts the data connection's handshake before it sends the command; this version of
        # the server would take that early data for a dropped connection.
        def readable(self):
            return self._ssl_accepting or super().readable()
    handler, dtp = TLS_FTPHandler, (TLS_DTPHandler if shipped == '1' else SecureData)
    handler.certfile = cert
    handler.keyfile = key
    handler.tls_control_required = True
    handler.tls_data_required = True
stall = int(stall)
if stall:
    base = dtp
    class Stalling(base):
        # Counts what arrives; once `stall` bytes are in, the bytes are flushed to the file (after the
        # last piece is written) and nothing more is read.
        got = 0
        def recv(self, size):
            chunk = base.recv(self, size)
            self.got += len(chunk)
            if self.got >= stall and self.got - len(chunk) < stall:
                self.ioloop.call_later(0, self.stop_reading)
            return chunk
        def stop_reading(self):
            if self.file_obj is not None and not self.file_obj.closed:
                self.file_obj.flush()
            self.del_channel()
    dtp = Stalling
handler.dtp_handler = dtp
handler.authorizer = a
handler.banner = 'test server'
handler.auth_failed_timeout = 0  # a wrong password is answered at once
s = FTPServer((address, int(port)), handler)
print(s.socket.getsockname()[1], flush=True)
s.serve_forever(timeout=0.2)
)";
        std::string cert, key;
        if (options.tls) {
            cert = CaFile();
            key = KeyFileOfCa();
        }
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = childprogram::Start({"/usr/bin/python3", "-c", kScript, root, user, password, options.address,
                                     std::to_string(options.port), cert, key, std::to_string(options.stallAfterBytes),
                                     options.asShipped ? "1" : "0"},
                                    {.out = out[1]});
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
    ~FtpTestServer() { Stop(SIGTERM); }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // 0 when the server did not start.
    uint16_t Port() const { return m_port; }
    // Ends the server at once, as a unit that loses its power.
    void Kill() { Stop(SIGKILL); }

    // The bytes of the temporary files of uploads of `name` in `folder` (and, with `count`, how many
    // there are): what an upload cut short has left on the server so far.
    static uint64_t TemporaryBytes(const std::filesystem::path& folder, const std::string& name, int* count = nullptr)
    {
        uint64_t bytes = 0;
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (IsFtpTemporaryOf(e.path().filename().string(), name)) {
                ++n;
                bytes += std::filesystem::file_size(e.path(), ec);
            }
        if (count)
            *count = n;
        return bytes;
    }

    // The certificate of every TLS test server of this process, to trust as the certificate authority
    // (self-signed, for 127.0.0.1 to 127.0.0.9); made with openssl on first use, removed at exit. Empty
    // when it could not be made.
    static const std::string& CaFile() { return Certificate().cert; }
    // Its private key, for the servers that present it.
    static const std::string& KeyFileOfCa() { return Certificate().key; }

private:
    struct Pair {
        std::filesystem::path folder;
        std::string cert, key;
        Pair()
        {
            char templ[] = "/tmp/ftptest-tls-XXXXXX";
            if (!::mkdtemp(templ))
                return;
            folder = templ;
            const std::string c = (folder / "cert.pem").string(), k = (folder / "key.pem").string();
            std::string names = "subjectAltName=";
            for (int i = 1; i <= 9; ++i)
                names += (i > 1 ? ",IP:127.0.0." : "IP:127.0.0.") + std::to_string(i);
            const pid_t pid = childprogram::Start({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", k, "-out", c,
                                                   "-days", "2", "-subj", "/CN=display unit", "-addext", names},
                                                  {.err = childprogram::kNull});
            int status = 0;
            if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                cert = c;
                key = k;
            }
        }
        ~Pair()
        {
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
    };
    static Pair& Certificate()
    {
        static Pair pair;
        return pair;
    }

    void Stop(int signal)
    {
        if (m_pid > 0) {
            ::kill(m_pid, signal);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    uint16_t m_port = 0;
};
