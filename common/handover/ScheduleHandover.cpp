/*
 * Gives the paths of a scheduler folder's fixed layout, removes what an interrupted hand-over
 * left, and turns an item's stored media path into its place below Data. LocalFileOf is the single
 * rule. It takes the local file a column names, gives it a data name with spaces replaced by "_",
 * and puts a Web Page item's .htm or .html file into "<name>.files/". Rewrite builds on
 * LocalFileOf and falls back to a page's older place in Data itself. The sweeps collect matching
 * files first and remove them only after each walk ends.
 */
#include "ScheduleHandover.h"

#include "AtomicFile.h"
#include "Leftovers.h"
#include "MediaPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

std::string Underscored(std::string text)
{
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool IsPageName(const std::string& name)
{
    const std::string lower = Lower(name);
    auto endsWith = [&](const std::string& tail) {
        // The name must be longer than the tail, so ".html" alone is no page name; "a.HTML" lowers
        // to "a.html", whose 6 characters exceed 5, and matches.
        return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(".htm") || endsWith(".html");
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

int ScheduleHandover::RemoveLeftovers() const
{
    namespace fs = std::filesystem;
    // "<name>.part-XXXXXX" beside a copied file, "Tomlire.avf.XXXXXX" beside the settings file.
    auto partial = [](const std::string& name) {
        const auto at = name.rfind(kPartialSuffix);
        // rfind takes the last ".part-", so "x.part-1.part-ab" is tested against target
        // "x.part-1"; at > 0 refuses a name that begins with ".part-" and so has an empty target.
        return at != std::string::npos && at > 0 && atomicfile::IsTemporaryOf(name, name.substr(0, at), kPartialSuffix);
    };
    int removed = 0;
    auto sweep = [&](const std::string& folder, const auto& matches, auto iterator) {
        std::error_code ec;
        std::vector<fs::path> found;
        // Links are never followed, into folders or to files.
        for (decltype(iterator) it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // symlink_status looks at the entry itself, so a link, even one to a regular file, is
            // never removed.
            if (matches(name) && it->symlink_status(ec).type() == fs::file_type::regular)
                found.push_back(it->path());
        }
        // A failed removal is simply not counted.
        for (const fs::path& p : found)
            if (fs::remove(p, ec))
                ++removed;
    };
    // Data holds the page folders too.
    sweep(DataFolder(), partial, fs::recursive_directory_iterator());
    sweep(ScheduleFolder(), partial, fs::directory_iterator());
    return removed + RemoveSettingsLeftovers();
}

int ScheduleHandover::RemoveSettingsLeftovers() const
{
    return leftovers::SweepUnused(
        m_folder, [](const std::string& name) { return atomicfile::IsTemporaryOf(name, kSettingsFile); },
        kSettingsLeftoverQuiet_s);
}

bool ScheduleHandover::IsValidScheduleName(const std::string& name) { return mediapath::IsSafeFileName(name); }

std::string ScheduleHandover::DataFileName(const std::string& sourcePath)
{
    return Underscored(mediapath::FileName(sourcePath));
}

bool ScheduleHandover::IsValidDataName(const std::string& name)
{
    // A name is split at each '/', and every part is checked. "a//b", "a/" and "./a" fail on an
    // empty or dot part; "p.htm.files/p.htm" passes.
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (unsigned char ch : part)
            if (ch < 0x20 || ch == 0x7f || ch == '\\')
                return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string ScheduleHandover::PageFolderName(const std::string& pageName) { return pageName + ".files"; }

std::optional<ScheduleHandover::LocalFile> ScheduleHandover::LocalFileOf(const std::string& typeCode,
                                                                         MediaColumn column, const std::string& stored)
{
    // An RSS feed item keeps its header text in strVideoFile.
    if (column == MediaColumn::VideoFile && typeCode == "8")
        return std::nullopt;
    std::optional<std::string> source = mediapath::LocalFileOf(stored);
    if (!source)
        return std::nullopt;
    LocalFile file;
    file.source = *source;
    // An empty source gets an empty name, which IsValidDataName refuses, so the file returns with
    // an empty dataName.
    const std::string name = source->empty() ? std::string() : DataFileName(*source);
    if (!IsValidDataName(name))
        return file; // no name it could have below Data
    // For example, "C:\Web\My Page.HTM" in a type "5" WebSite column becomes
    // "My_Page.HTM.files/My_Page.HTM".
    file.page = column == MediaColumn::WebSite && typeCode == "5" && IsPageName(name);
    file.dataName = file.page ? PageFolderName(name) + "/" + name : name;
    return file;
}

std::string ScheduleHandover::Rewrite(const std::string& typeCode, MediaColumn column, const std::string& stored) const
{
    const std::optional<LocalFile> file = LocalFileOf(typeCode, column, stored);
    // When no local file is named, strWebSite and an RSS item's header text pass unchanged, and
    // other columns get their spaces underscored.
    if (!file)
        return column == MediaColumn::WebSite || (column == MediaColumn::VideoFile && typeCode == "8")
                   ? stored
                   : Underscored(stored);
    if (file->dataName.empty())
        return {};
    const std::string path = mediapath::Join(DataFolder(), file->dataName);
    if (file->page) {
        // A page handed over before pages had folders of their own lies in Data itself.
        const std::string earlier = mediapath::Join(DataFolder(), DataFileName(file->source));
        std::error_code ec;
        // The earlier place is used only when the new path is absent and the old one is a regular
        // file; a filesystem error counts as false.
        if (!std::filesystem::exists(path, ec) && std::filesystem::is_regular_file(earlier, ec))
            return earlier;
    }
    return path;
}

std::string ScheduleHandover::RewriteMediaPath(const std::string& stored) const
{
    // The empty type code matches neither "5" nor "8", so only the general picture rule applies.
    return Rewrite({}, MediaColumn::Picture, stored);
}
