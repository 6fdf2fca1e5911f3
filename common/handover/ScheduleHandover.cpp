#include "ScheduleHandover.h"

#include "MediaPath.h"

#include <algorithm>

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

std::string ScheduleHandover::ScheduleDatabase(const std::string& name) const
{
    return mediapath::Join(ScheduleFolder(), name + ".dcm");
}

std::string ScheduleHandover::DataFile(const std::string& sourcePath) const
{
    return mediapath::Join(DataFolder(), DataFileName(sourcePath));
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

std::string ScheduleHandover::RewriteWebSite(const std::string& stored) const
{
    if (!mediapath::IsFilePath(stored))
        return stored;
    return DataFile(stored);
}
