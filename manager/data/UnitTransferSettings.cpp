/*
 * Reads and writes the FTP logon settings as four keys of one profile section in the database
 * folder, and sweeps away the temporary copies that interrupted saves left there. Save replaces
 * the whole file through ProfileFile with a suffix that names the current process, and
 * RemoveLeftovers clears both that kind of copy and the older unnamed kind.
 */
#include "UnitTransferSettings.h"

#include "AtomicFile.h"
#include "Leftovers.h"
#include "MediaPath.h"
#include "ProfileFile.h"

#include <filesystem>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSection = "FTP";

std::string DatabaseFolder(const std::string& baseFolder) { return mediapath::Join(baseFolder, "database"); }

// "-<pid>-": a save's temporary copy names its process, so that the next start knows a dead one's.
std::string OwnSuffix() { return "-" + std::to_string(::getpid()) + "-"; }

} // namespace

namespace unittransfer {

std::string SettingsPath(const std::string& baseFolder)
{
    return mediapath::Join(DatabaseFolder(baseFolder), kFileName);
}

UnitTransferSettings Load(const std::string& baseFolder)
{
    const ProfileFile file(SettingsPath(baseFolder));
    UnitTransferSettings s;
    s.user = file.GetString(kSection, "User");
    s.password = file.GetString(kSection, "Password");
    // Only the exact text "1" turns plain FTP on; a missing key reads as "0", and any other value
    // leaves it off.
    s.allowPlainFtp = file.GetString(kSection, "AllowPlainFtp", "0") == "1";
    s.caFile = file.GetString(kSection, "TrustedCertificates");
    return s;
}

bool Save(const std::string& baseFolder, const UnitTransferSettings& settings, std::string* error)
{
    // The values are checked before anything is written, since a CR or LF would end the value's
    // line in the profile file; on refusal the file is left untouched.
    for (const std::string* value : {&settings.user, &settings.password, &settings.caFile})
        if (value->find_first_of("\r\n") != std::string::npos) {
            if (error)
                *error = "a line break cannot be stored in the FTP settings";
            return false;
        }
    // One replacement of the whole file, with its owner's permissions only (ProfileFile, atomicfile).
    ProfileFile file(SettingsPath(baseFolder), OwnSuffix());
    return file.WriteStrings(kSection,
                             {{"User", settings.user},
                              {"Password", settings.password},
                              {"AllowPlainFtp", settings.allowPlainFtp ? "1" : "0"},
                              {"TrustedCertificates", settings.caFile}},
                             error);
}

int RemoveLeftovers(const std::string& baseFolder)
{
    namespace fs = std::filesystem;
    const std::string folder = DatabaseFolder(baseFolder);
    int removed = leftovers::Sweep(folder, kFileName);
    // "unittransfer.avf.XXXXXX": an older version's, which named no process; no save makes one now.
    std::error_code ec;
    std::vector<fs::path> found;
    // The paths are collected first and removed after the walk, so the folder is not changed while
    // it is being iterated; an error opening or advancing the iterator just ends the scan.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        // lstat does not follow links, so only regular files owned by the current user are
        // removed, never a link or another user's file.
        if (atomicfile::IsTemporaryOf(it->path().filename().string(), kFileName) &&
            ::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            found.push_back(it->path());
    }
    for (const fs::path& p : found)
        if (fs::remove(p, ec))
            ++removed;
    return removed;
}

} // namespace unittransfer
