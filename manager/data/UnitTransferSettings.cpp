#include "UnitTransferSettings.h"

#include "MediaPath.h"
#include "ProfileFile.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr const char* kSection = "FTP";

} // namespace

namespace unittransfer {

std::string SettingsPath(const std::string& baseFolder)
{
    return mediapath::Join(mediapath::Join(baseFolder, "database"), kFileName);
}

UnitTransferSettings Load(const std::string& baseFolder)
{
    const ProfileFile file(SettingsPath(baseFolder));
    UnitTransferSettings s;
    s.user = file.GetString(kSection, "User");
    s.password = file.GetString(kSection, "Password");
    s.allowPlainFtp = file.GetString(kSection, "AllowPlainFtp", "0") == "1";
    s.caFile = file.GetString(kSection, "TrustedCertificates");
    return s;
}

bool Save(const std::string& baseFolder, const UnitTransferSettings& settings, std::string* error)
{
    for (const std::string* value : {&settings.user, &settings.password, &settings.caFile})
        if (value->find_first_of("\r\n") != std::string::npos) {
            if (error)
                *error = "a line break cannot be stored in the FTP settings";
            return false;
        }
    // Every write replaces the file whole with its owner's permissions only (ProfileFile, atomicfile).
    ProfileFile file(SettingsPath(baseFolder));
    const std::pair<const char*, std::string> values[] = {{"User", settings.user},
                                                          {"Password", settings.password},
                                                          {"AllowPlainFtp", settings.allowPlainFtp ? "1" : "0"},
                                                          {"TrustedCertificates", settings.caFile}};
    for (const auto& [key, value] : values)
        if (!file.WriteString(kSection, key, value, error))
            return false;
    return true;
}

} // namespace unittransfer
