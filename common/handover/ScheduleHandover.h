#pragma once
// The scheduler folder as the manager's hand-over fills it and the scheduler reads it:
//   <folder>/Quillot              the scheduler program (the hand-over only tests that it exists)
//   <folder>/Sorvik               the player program, which the scheduler starts
//   <folder>/Data/<file>          every local media file of the schedule, named by DataFileName()
//   <folder>/Schedule/<name>.dcm  the schedule's database
//   <folder>/Tomlire.avf          the settings file (LastScheduleIni)
//   <folder>/database/sysconfig.dcm  the scheduler's own configuration
//   <folder>/log/                 the play log, when the folder is there (the scheduler does not make it)
// The stored media paths of a schedule are turned into paths below Data by the rules below; the
// hand-over and the scheduler use the same rules so that every copied file is found.
#include <string>

class ScheduleHandover {
public:
    static constexpr const char* kSchedulerProgram = "Quillot";
    static constexpr const char* kPlayerProgram = "Sorvik";
    static constexpr const char* kDataFolder = "Data";
    static constexpr const char* kScheduleFolder = "Schedule";
    static constexpr const char* kSettingsFile = "Tomlire.avf";
    static constexpr const char* kConfigDatabase = "database/sysconfig.dcm";
    static constexpr const char* kLogFolder = "log";
    // A file is copied in as "<target>.part-XXXXXX" and renamed to its name when it is complete.
    static constexpr const char* kPartialSuffix = ".part-";

    explicit ScheduleHandover(std::string folder) : m_folder(std::move(folder)) {}

    const std::string& Folder() const { return m_folder; }
    std::string SchedulerProgram() const;
    std::string PlayerProgram() const;
    std::string DataFolder() const;
    std::string ScheduleFolder() const;
    std::string SettingsFile() const;
    std::string ConfigDatabase() const;
    std::string LogFolder() const;
    // "<folder>/Schedule/<name>.dcm"; the name must be valid (IsValidScheduleName).
    std::string ScheduleDatabase(const std::string& name) const;
    // "<folder>/Data/" + DataFileName(sourcePath).
    std::string DataFile(const std::string& sourcePath) const;

    // Removes what an interrupted hand-over left: the partial copies below Data and Schedule and the
    // temporary files of the settings file. Returns how many files went.
    int RemoveLeftovers() const;

    // A schedule name becomes a file name: not empty, no '/', '\', control characters or "..".
    static bool IsValidScheduleName(const std::string& name);
    // The file name of a stored path (after its last '/' or '\') with every space replaced by "_".
    static std::string DataFileName(const std::string& sourcePath);

    // The scheduler's reading of a picture or video column (strFgPic, strBgPic, strVideoFile): every
    // space becomes "_"; a file path then becomes "<folder>/Data/<file name>". Anything else (a bare
    // name, a web address) keeps its place with only its spaces replaced.
    std::string RewriteMediaPath(const std::string& stored) const;
    // Whether an item's strWebSite is a file that lives below Data: every local file of an item of any
    // type but Power Point ("99", played where it is stored). The hand-over copies exactly these files
    // and the scheduler rewrites exactly these paths, so every rewritten page is there.
    static bool WebSiteIsDataFile(const std::string& typeCode, const std::string& stored);
    // The scheduler's reading of strWebSite: a file WebSiteIsDataFile names becomes
    // "<folder>/Data/<file name with "_">"; anything else (a web address, a Power Point file) stays.
    std::string RewriteWebSite(const std::string& typeCode, const std::string& stored) const;

private:
    std::string m_folder;
};
