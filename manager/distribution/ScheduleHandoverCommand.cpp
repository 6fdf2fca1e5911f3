/*
 * Carries out one hand-over of a schedule to the scheduler folder. Run checks the name and the
 * folder, then removes partial files left by a killed hand-over. It collects the schedule's media
 * through CDatabaseHelper and copies each file through Copy, then copies the schedule database,
 * marks the list row and writes the settings file. Copy writes each target through a temporary
 * file carrying the hand-over's partial suffix, and records each target or failure in the Report
 * that Run returns. OutcomeText and CutPagesText turn a finished Report into the operator's text,
 * and both are empty when there is nothing to tell.
 */
#include "ScheduleHandoverCommand.h"

#include "AtomicFile.h"

#include "LastScheduleIni.h"
#include "MediaPath.h"
#include "StringTable.h"
#include "TextRules.h"

#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The warnings for files not copied and for the list not updated, and the count of removed
// leftovers, are logged under this category.
Q_LOGGING_CATEGORY(lcHandover, "brivane.handover")

namespace fs = std::filesystem;

namespace {

// These are the resource string ids handed to LoadResString for the two refusals whose text is
// stored rather than built here.
constexpr unsigned kIdsSelectSchedule = 61497;
constexpr unsigned kIdsNoScheduler = 61692;

// Builds a Report that holds only a refusal: copied, failures and cutPages stay empty. Because the
// result is not Done, OutcomeText gives nothing for it and `message` is all the sheet has.
ScheduleHandoverCommand::Report Refuse(ScheduleHandoverCommand::Result result, std::string message)
{
    ScheduleHandoverCommand::Report r;
    r.result = result;
    r.message = std::move(message);
    return r;
}

// Copies a file of any size through a temporary file in the target's folder, synced and renamed over the
// target: a scheduler that reads the target sees the old file or the new one, never half of one.
bool CopyWhole(const std::string& from, const std::string& to, std::string& error)
{
    // The partial file carries the hand-over's own suffix, so the next hand-over knows it for one of ours.
    return atomicfile::CopyFile(from, to, &error, ScheduleHandover::kPartialSuffix);
}

} // namespace

// The target's folder is created first, and an error there is not reported by itself; only the
// copy's result counts. On failure, "<source>: <why>" goes into failures and the log, with both
// parts passed through PrintableText. On success, the target path goes into copied. The bool lets
// Run stop for the database copy alone.
bool ScheduleHandoverCommand::Copy(const std::string& from, const std::string& to, Report& report)
{
    std::error_code ec;
    fs::create_directories(fs::path(to).parent_path(), ec);
    std::string error;
    if (!CopyWhole(from, to, error)) {
        report.failures.push_back(from + ": " + error);
        qCWarning(lcHandover).noquote() << "not copied:" << QString::fromStdString(PrintableText(from))
                                        << QString::fromStdString(PrintableText(error));
        return false;
    }
    report.copied.push_back(to);
    return true;
}

ScheduleHandoverCommand::Report ScheduleHandoverCommand::Run(const std::string& scheduleName)
{
    if (scheduleName.empty())
        return Refuse(Result::NoScheduleChosen, LoadResString(kIdsSelectSchedule));
    std::error_code ec;
    // An empty folder setting is refused before SchedulerProgram is asked. A stat that fails
    // (reported through ec) counts the same as no scheduler program.
    if (m_folder.Folder().empty() || !fs::is_regular_file(m_folder.SchedulerProgram(), ec))
        return Refuse(Result::NoScheduler, LoadResString(kIdsNoScheduler));
    if (!ScheduleHandover::IsValidScheduleName(scheduleName))
        return Refuse(Result::InvalidName, "\"" + scheduleName + "\" cannot be handed over: it is no valid file name");

    // Partial copies of a hand-over that was killed go before this one starts.
    if (const int stale = m_folder.RemoveLeftovers())
        qCInfo(lcHandover) << stale << "partial files of an interrupted hand-over removed";

    // The helper's page progress is forwarded to m_progress, so the reading of the local pages is
    // announced before any copy starts.
    CDatabaseHelper helper(m_context);
    CDatabaseHelper::MediaFileMap files;
    helper.SetPageProgress([this](size_t index, size_t count, const std::string& page) {
        if (m_progress)
            m_progress(index, count, "Reading " + page);
    });
    // Only ado::Error is caught here, and it ends the hand-over before any file is copied.
    try {
        helper.CollectScheduleFiles(scheduleName, files);
    } catch (const ado::Error& e) {
        return Refuse(Result::ScheduleUnreadable, "The schedule " + scheduleName + " cannot be read: " + e.Message());
    }

    Report report;
    report.cutPages = helper.PageCuts();
    // There is one step more than the media files, for the database copy. For example, 3 media
    // files give count 4: steps 0 to 2 are the media and step 3 is the database.
    const size_t count = files.size() + 1;
    size_t index = 0;
    for (const auto& [source, name] : files) {
        if (m_progress)
            m_progress(index++, count, source);
        // A media file whose name cannot live under Data becomes a failure row and is skipped.
        // Other failed copies are recorded by Copy, and the loop goes on either way.
        if (!ScheduleHandover::IsValidDataName(name)) {
            report.failures.push_back(source + ": no file name to copy it under");
            continue;
        }
        Copy(source, mediapath::Join(m_folder.DataFolder(), name), report);
    }

    const std::string database = helper.DatabasePath("schedule/" + scheduleName + ".dcm");
    if (m_progress)
        m_progress(index, count, database);
    // A database that could not be copied ends the hand-over: the list status and the settings
    // file are left untouched. failures.back() is the row that Copy just appended for this
    // database.
    if (!Copy(database, m_folder.ScheduleDatabase(scheduleName), report)) {
        report.result = Result::DatabaseNotCopied;
        report.message =
            "The schedule " + scheduleName + " could not be copied to the scheduler: " + report.failures.back();
        return report;
    }

    try {
        helper.SetScheduleStatus(scheduleName, "S");
    } catch (const ado::Error& e) {
        // Every file is where the scheduler reads it: the hand-over goes on, the list stays as it was.
        report.listError = e.Message();
        qCWarning(lcHandover) << "schedule list not updated:" << e.Message().c_str();
    }

    std::string error;
    // A settings file that was not written still returns every copy made; only result and message
    // change.
    if (!LastScheduleIni(m_folder.SettingsFile()).WriteName(scheduleName, &error)) {
        report.result = Result::SettingsNotWritten;
        report.message = "The scheduler's settings file could not be written: " + error;
    }
    return report;
}

std::string ScheduleHandoverCommand::CutPagesText(const std::vector<std::string>& cutPages)
{
    // For example, two cuts give the lead sentence followed by two lines, each starting after a
    // newline.
    if (cutPages.empty())
        return {};
    std::string text =
        "Some pages of the schedule were read only in part; the files they name after the cut were not handed over:";
    for (const std::string& cut : cutPages)
        text += "\n" + cut;
    return text;
}

std::string ScheduleHandoverCommand::OutcomeText(const std::string& scheduleName, const Report& report)
{
    // Text comes only from a Done report with something undone. For example, 5 copies and 2
    // failures give "5 of its 7 files were copied." followed by both failure rows. With no
    // failures, only a list error leads here: a single copy reads "its file was copied.", and 5
    // copies read "all 5 of its files were copied.".
    if (report.result != Result::Done || (report.failures.empty() && report.listError.empty()))
        return {};
    const size_t copied = report.copied.size();
    const size_t all = copied + report.failures.size();
    std::string text = "The schedule " + scheduleName + " was handed over to the scheduler: ";
    if (report.failures.empty())
        text += all == 1 ? "its file was copied." : "all " + std::to_string(all) + " of its files were copied.";
    else
        text += std::to_string(copied) + " of its " + std::to_string(all) + " files were copied.";
    if (!report.failures.empty()) {
        text += "\n\nThese files could not be copied:";
        for (const std::string& failure : report.failures)
            text += "\n" + failure;
    }
    // The list error is appended after any failure rows, as its own paragraph.
    if (!report.listError.empty())
        text += "\n\nThe schedule list could not be updated, so it does not show the schedule as transferred: " +
                report.listError;
    return text;
}
