#pragma once
// The transfer step of the file-transfer dialog: one local file uploaded to a display unit's FTP server
// with libcurl. FTPS (explicit, AUTH TLS, data protected too) is required unless the operator allows
// plain FTP; certificates are always checked (against a given CA file, else the system's store). The
// file goes to a temporary name in its remote folder (".NAME.part-XXXXXX") and is renamed over the old
// one only when all of it has arrived, so a unit never holds half a file: a failed or cancelled upload
// leaves the old file as it was and removes the temporary from the folder it was written to (when that
// fails, the error says that the temporary is left; leftovers of an upload whose server died are removed
// by the next upload of the same name). Names in error texts have their control characters escaped.
// The log-on name and password go to libcurl apart from the address and never appear in an error text.
// TLS is 1.2 at least; with a libcurl that can close a TLS 1.3 data connection before the server has
// read its end (FtpTls13Unsafe), at most 1.2 too. The step always ends: the connect and every pause of
// the server are bounded, and the abort flag stops it within about a second.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct FtpServer {
    std::string host; // dotted IPv4 address of the display unit
    uint16_t port = 21;
    std::string user;
    std::string password;
    bool passive = true; // the dialog's first option flag
    bool binary = true;  // the dialog's second option flag
    // Plain FTP is accepted only when this is set (TLS is still used when the server offers it).
    bool allowPlain = false;
    // PEM certificates that the server's certificate must chain to; empty: the system's store.
    std::string caFile;
};

struct FtpLimits {
    long connect_ms = 10000;
    long lowSpeedTime_s = 30; // the transfer fails when less than one byte a second moves this long
};

struct FtpUploadEvents {
    // Called on the step's thread with the bytes sent so far and the file's size.
    std::function<void(uint64_t sent, uint64_t total)> progress;
    const std::atomic<bool>* abort = nullptr;
};

struct FtpUploadResult {
    enum class Outcome { Done, Failed, Aborted };
    Outcome outcome = Outcome::Failed;
    std::string error; // for anything but Done
    bool Ok() const { return outcome == Outcome::Done; }
};

// The path below the server's log-on folder of a remote name as the dialogs write it: "data//<file>"
// lands in "Data/<file>", "schedule//<file>" in "Schedule/<file>" (the scheduler's folders); any other
// name keeps its folders with doubled separators made single. Empty when the name would leave the
// log-on folder ("..", an absolute path), holds a control character or names no file.
std::string FtpRemotePath(const std::string& remoteName);

// A remote name as the operator reads it in progress lines, failure rows and logs: doubled separators made
// single ("data//page.htm" reads "data/page.htm") and control characters escaped (PrintableText). What
// goes on the wire is FtpRemotePath's.
std::string FtpShownName(const std::string& remoteName);

// True when `entry` (a name in a remote folder) is a temporary file that an upload of `fileName` to
// the same folder leaves while it runs: ".<fileName>.part-" and six letters or digits.
bool IsFtpTemporaryOf(const std::string& entry, const std::string& fileName);

// Whether a libcurl of this version (curl_version_info's version_num) may lose the end of an upload
// over TLS 1.3 (releases before 8.10.1): uploads then keep to TLS 1.2.
bool FtpTls13Unsafe(unsigned libcurlVersion);

// Uploads the open file (read from its start) to the remote name.
FtpUploadResult FtpUploadFile(const FtpServer& server, const std::string& remoteName, std::FILE* file,
                              const FtpUploadEvents& events, const FtpLimits& limits = {});
