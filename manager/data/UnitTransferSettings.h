#pragma once
// How the manager logs on to the FTP servers of the display units: the user name and password, whether
// plain FTP (no TLS) is allowed, and the certificates that a unit's certificate must chain to. They live
// in "<base folder>/database/unittransfer.avf", a file that only its owner can read or write (the
// password is a secret: it is written nowhere else, never logged and never shown), replaced whole and
// atomically on every save: a save cut short leaves the old file or the new one, never a mix. The
// temporary copy of a save is "unittransfer.avf-<pid>-XXXXXX"; those of processes that died are removed
// at the manager's next start (RemoveLeftovers). A password that an older manager kept in the configuration row of
// sysconfig.dcm is moved here when the row is read (CHarbeckApp::LoadConfigRow).
#include <string>

struct UnitTransferSettings {
    std::string user;
    std::string password;
    // Off: FTPS is required and a unit whose server offers no TLS is refused.
    bool allowPlainFtp = false;
    // A PEM file of trusted certificates (the units' own certificate authority, or their self-signed
    // certificates); empty: the system's store.
    std::string caFile;

    bool operator==(const UnitTransferSettings&) const = default;
};

namespace unittransfer {

inline constexpr const char* kFileName = "unittransfer.avf";

std::string SettingsPath(const std::string& baseFolder);
// The stored settings; the defaults when there are none.
UnitTransferSettings Load(const std::string& baseFolder);
// False when the file could not be written (`error` says why, without any value); the old file stays.
// A value with a line break is refused.
bool Save(const std::string& baseFolder, const UnitTransferSettings& settings, std::string* error = nullptr);
// Removes the temporary copies of saves whose process is gone (and those of older versions, which named
// no process); returns how many went.
int RemoveLeftovers(const std::string& baseFolder);

} // namespace unittransfer
