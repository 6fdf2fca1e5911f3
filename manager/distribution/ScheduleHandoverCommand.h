#pragma once
// "Transfer Schedule": hands one finished schedule to the scheduler installed in the configured
// scheduler folder. Every local file the schedule's items name is copied into the folder's Data folder
// under its file name with "_" for every space (a local page into a folder of its own, with the files
// it references: CDatabaseHelper::CollectScheduleFiles), the schedule's database into its Schedule
// folder, the schedule's list row gets the status "S" and a new modification time, and the scrambled
// name goes into Tomlire.avf. Nothing signals a running scheduler. Widget-free: the wizard sheet shows
// the outcome.
#include "CDatabaseHelper.h"
#include "ScheduleHandover.h"

#include <functional>
#include <string>
#include <vector>

class ScheduleHandoverCommand {
public:
    static constexpr const char* kProgressTitle = "Transfer schedule";

    enum class Result {
        Done,               // handed over; `failures` lists media files that could not be copied
        NoScheduleChosen,   // 61497 "Please Select Schedule!"
        NoScheduler,        // 61692 "Cannot found Quillot, Do you installed Quillot?"
        InvalidName,        // the name cannot be a file name: nothing is done
        ScheduleUnreadable, // the schedule's database cannot be read: nothing is copied
        DatabaseNotCopied,  // the media may be copied, but the schedule is not named to the scheduler
        SettingsNotWritten, // everything is copied, but Tomlire.avf could not be written
    };

    struct Report {
        Result result = Result::Done;
        std::string message;               // the text the sheet shows for anything but Done
        std::vector<std::string> copied;   // the files written below the scheduler folder
        std::vector<std::string> failures; // "<source>: <why>" for each copy that failed
        std::string listError;             // why the schedule list's row was not updated (empty: it was)
        // "<page>: <why>" for each local page read only in part for the files it references (those named
        // before the cut are carried) or not read (CDatabaseHelper::PageCuts).
        std::vector<std::string> cutPages;
    };

    // What the operator reads after a hand-over that went through with something left undone: what was
    // done (the files copied, the schedule named to the scheduler) and what failed (each file not
    // copied, the schedule list's row not written). Empty when nothing failed or the hand-over did not
    // go through (`message` says why then).
    static std::string OutcomeText(const std::string& scheduleName, const Report& report);
    // What the operator reads of the pages read only in part for their files (a hand-over's `cutPages`, an
    // upload's): one line that says what it means, then each page with the reason. Empty when none was.
    static std::string CutPagesText(const std::vector<std::string>& cutPages);

    // Called before each local page is read and before each copy: the position (from 0), the number of
    // pages or copies and what is read or copied. May be called on any thread Run is called on.
    using Progress = std::function<void(size_t index, size_t count, const std::string& source)>;

    ScheduleHandoverCommand(const DataContext& context, std::string schedulerFolder)
        : m_context(context), m_folder(std::move(schedulerFolder))
    {}

    void SetProgress(Progress progress) { m_progress = std::move(progress); }

    Report Run(const std::string& scheduleName);

private:
    bool Copy(const std::string& from, const std::string& to, Report& report);

    DataContext m_context;
    ScheduleHandover m_folder;
    Progress m_progress;
};
