#pragma once
// The manager's one data-access class. A caller builds one on the stack, calls a method, and lets it
// go; every method opens its own connection to one database file under "<base>/database/", runs one
// query and closes everything before it returns. Failures raise ado::Error; nothing is caught here,
// the command that called answers it.
//
// The methods of each area live in a file of their own: CDatabaseHelper.cpp (conventions, configuration,
// scrambler), CDatabaseHelperContent.cpp, CDatabaseHelperSchedule.cpp, …
#include "ColorText.h"
#include "DataContext.h"
#include "Recordset.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The configuration row as the application object keeps it between load and save.
struct ConfigTexts {
    std::string bgColor1;
    std::string bgColor2;
    std::string textColor;
    std::string schedulerFolder;
    std::string password;
    int tvCountryCode = 852;
};

class CDatabaseHelper {
public:
    CDatabaseHelper();
    explicit CDatabaseHelper(const DataContext& context);
    virtual ~CDatabaseHelper();

    std::string GetBaseFolder() const { return m_ctx.baseFolder; }
    // "<base>/database/<file>".
    std::string DatabasePath(const std::string& file) const;
    std::string DatabaseFolder() const;

    // ---- Conventions shared by every data method ----
    // Cuts a text to at most `width` bytes at a UTF-8 character boundary.
    static std::string CutText(const std::string& text, size_t width);
    // A cut text, NULL when empty.
    static ado::Value CutOrNull(const std::string& text, size_t width);

    // ---- Configuration row ----
    // Fills the outputs from the one row; NULL columns, and all outputs when there is no row, keep what
    // they held. The TV country code is read as a 16-bit value.
    void LoadConfig(ConfigTexts& config);
    // Writes the row; never adds one. Empty texts are stored as NULL.
    void SaveConfig(const ConfigTexts& config);

    // ---- String scrambler (results by value; no text for empty input or 1024 characters and more) ----
    static std::optional<std::string> ScrambleText(const std::string& text);
    static std::optional<std::string> UnscrambleText(const std::string& text);

    // ---- Content library (CDatabaseHelperContent.cpp) ----

    // ---- Layouts and sequences (CDatabaseHelperLayout.cpp) ----

    // ---- Schedules (CDatabaseHelperSchedule.cpp) ----

    // ---- Display units, analysis codes, history (CDatabaseHelperUnit.cpp) ----

    // ---- Hand-over to the local scheduler (CDatabaseHelperHandover.cpp) ----
    // The local media files a schedule's items name: (source path as stored, its file name), each path
    // once, in the order first met.
    using MediaFileMap = std::vector<std::pair<std::string, std::string>>;
    // Reads every scheduledtl row of "<base>/database/schedule/<name>.dcm": for Flash, Web Page, RSS Feed
    // and PowerPoint items the strWebSite file when it ends in "swf", "ppt" or "pps"; for every other item
    // its strBgPic and its strFgPic (or, without one, its strVideoFile). Only file paths are collected.
    void CollectScheduleFiles(const std::string& scheduleName, MediaFileMap& map);
    // Sets strStatus and dtModified (now) of the schedule's list row; writes nothing when there is none.
    void SetScheduleStatus(const std::string& scheduleName, const std::string& status);

protected:
    enum class SaveTarget { NewRow, ExistingRow, Declined };
    // The save convention: a row found by the recordset's filter is overwritten only after Yes to the
    // overwrite question; otherwise a new row is started.
    SaveTarget BeginSave(ado::Recordset& rs);

    ado::Connection OpenDatabase(const std::string& file) const;
    Prompt& Ask() const;
    DateTime Now() const { return m_ctx.clock->Now(); }

    DataContext m_ctx;
};
