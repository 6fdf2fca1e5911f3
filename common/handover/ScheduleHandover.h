#pragma once
// The scheduler folder as the manager's hand-over fills it and the scheduler reads it:
//   <folder>/Quillot              the scheduler program (the hand-over only tests that it exists)
//   <folder>/Sorvik               the player program, which the scheduler starts
//   <folder>/Data/<file>          every local file the schedule's items name (LocalFileOf)
//   <folder>/Data/<page>.files/   a local web page with the files it references, in their own layout
//   <folder>/Schedule/<name>.dcm  the schedule's database
//   <folder>/Tomlire.avf          the settings file (LastScheduleIni)
//   <folder>/database/sysconfig.dcm  the scheduler's own configuration
//   <folder>/log/                 the play log, when the folder is there (the scheduler does not make it)
// The stored media paths of a schedule are turned into paths below Data by the rules below; the
// hand-over, the upload to display units and the scheduler use the same rules so that every copied file
// is found.
#include <optional>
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
    // Removes what an interrupted hand-over left: the partial copies below Data (its page folders too)
    // and Schedule and the temporary files of the settings file. Returns how many files went.
    int RemoveLeftovers() const;
    // The replacements of the settings file ("Tomlire.avf.XXXXXX") that a writer ended in the middle of
    // a write left behind go; those being written (by a running scheduler, say) stay. Returns how many went.
    int RemoveSettingsLeftovers() const;
    // A replacement unchanged this long and open nowhere is a leftover (a writer renames it at once).
    static constexpr int kSettingsLeftoverQuiet_s = 2;

    // A schedule name becomes a file name: not empty, no '/', '\', control characters or "..".
    static bool IsValidScheduleName(const std::string& name);
    // The file name of a stored path (after its last '/' or '\') with every space replaced by "_".
    static std::string DataFileName(const std::string& sourcePath);
    // A name below Data that stays there: relative, '/'-separated, no empty, "." or ".." part, no '\'
    // or control character.
    static bool IsValidDataName(const std::string& name);

    // The columns of a schedule item that may name a local file.
    enum class MediaColumn { WebSite, VideoFile, Picture, BackgroundPicture };

    // A local file that an item names, and its place below Data.
    struct LocalFile {
        std::string source;   // the file on this computer: the stored path, or the path a file address names
        std::string dataName; // its name below Data ('/'-separated); empty when it can have none
        bool page = false;    // a local page: the files it references travel with it into its folder
    };

    // The one rule for the local files of a schedule's items: what the hand-over copies into Data, what
    // an upload sends to a display unit's Data, and what the scheduler's reading rewrites to Data.
    // A column names a local file when it holds a file path (absolute, or holding a backslash) or a
    // "file:" address, whatever the item's type (a Power Point package too); strVideoFile of an RSS feed
    // item ("8") holds the feed's header text and names none. The file's name below Data is its file name
    // with every space replaced by "_". A Web Page item's ("5") .htm or .html file is a local page: it
    // lives in a folder of its own, "<name>.files/<name>", beside the files it references by relative
    // path in their own layout, so the page finds them as it did where it was made. Nothing when the
    // column names no local file (a web address, a bare name, an empty text).
    static std::optional<LocalFile> LocalFileOf(const std::string& typeCode, MediaColumn column,
                                                const std::string& stored);
    // The folder below Data of a local page named `pageName` (a data file name): "<pageName>.files".
    static std::string PageFolderName(const std::string& pageName);

    // The scheduler's reading of an item's column: a local file (LocalFileOf) becomes
    // "<folder>/Data/<data name>", or the empty text when it can have none (nothing is shown); a page
    // handed over before pages had folders, found only as "Data/<name>", is read from there. Anything
    // else keeps its place: a picture or video column with every space replaced by "_", strWebSite as
    // stored. A file address never passes unchanged.
    std::string Rewrite(const std::string& typeCode, MediaColumn column, const std::string& stored) const;
    // The reading of a picture column (strFgPic, strBgPic; a relayed background picture).
    std::string RewriteMediaPath(const std::string& stored) const;

private:
    std::string m_folder;
};
