#include "ScheduleHandover.h"

#include "AtomicFile.h"
#include "MediaPath.h"

#include <algorithm>
#include <filesystem>

namespace {

std::string Underscored(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

} // namespace

std::string ScheduleHandover::SchedulerProgram() const { return mediapath::Join(m_folder, kSchedulerProgram); }
std::string ScheduleHandover::PlayerProgram() const { return mediapath::Join(m_folder, kPlayerProgram); }
std::string ScheduleHandover::DataFolder() const { return mediapath::Join(m_folder, kDataFolder); }
std::string ScheduleHandover::ScheduleFolder() const { return mediapath::Join(m_folder, kScheduleFolder); }
std::string ScheduleHandover::SettingsFile() const { return mediapath::Join(m_folder, kSettingsFile); }
std::string ScheduleHandover::ConfigDatabase() const { return mediapath::Join(m_folder, kConfigDatabase); }

std::string ScheduleHandover::LogFolder() const { return mediapath::Join(m_folder, kLogFolder); }

std::string ScheduleHandover::ScheduleDatabase(const std::string& name) const
{
    return mediapath::Join(ScheduleFolder(), name + ".dcm");
}

std::string ScheduleHandover::DataFile(const std::string& sourcePath) const
{
    return mediapath::Join(DataFolder(), DataFileName(sourcePath));
}

int ScheduleHandover::RemoveLeftovers() const
{
    namespace fs = std::filesystem;
    // "<name>.part-XXXXXX" beside a copied file, "Tomlire.avf.XXXXXX" beside the settings file.
    auto partial = [](const std::string& name) {
        const auto at = name.rfind(kPartialSuffix);
        return at != std::string::npos && at > 0 && atomicfile::IsTemporaryOf(name, name.substr(0, at), kPartialSuffix);
    };
    auto settingsTemp = [](const std::string& name) { return atomicfile::IsTemporaryOf(name, kSettingsFile); };
    int removed = 0;
    auto sweep = [&](const std::string& folder, const auto& matches) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Only regular files of our own naming; a link is never followed.
            if (matches(name) && it->symlink_status(ec).type() == fs::file_type::regular && fs::remove(it->path(), ec))
                ++removed;
        }
    };
    sweep(DataFolder(), partial);
    sweep(ScheduleFolder(), partial);
    sweep(m_folder, settingsTemp);
    return removed;
}

bool ScheduleHandover::IsValidScheduleName(const std::string& name) { return mediapath::IsSafeFileName(name); }

std::string ScheduleHandover::DataFileName(const std::string& sourcePath)
{
    return Underscored(mediapath::FileName(sourcePath));
}

std::string ScheduleHandover::RewriteMediaPath(const std::string& stored) const
{
    const std::string text = Underscored(stored);
    if (!mediapath::IsFilePath(text))
        return text;
    return mediapath::Join(DataFolder(), mediapath::FileName(text));
}

bool ScheduleHandover::WebSiteIsDataFile(const std::string& typeCode, const std::string& stored)
{
    return typeCode != "99" && mediapath::IsFilePath(stored);
}

std::string ScheduleHandover::RewriteWebSite(const std::string& typeCode, const std::string& stored) const
{
    return WebSiteIsDataFile(typeCode, stored) ? DataFile(stored) : stored;
}
