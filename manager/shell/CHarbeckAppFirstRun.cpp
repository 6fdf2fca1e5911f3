// The first-start fix-up of the application object: the shipped sample data name files under the
// default installation folder; on the first start they are pointed at the actual base folder, and the
// scheduler's folder is stored in the configuration row and made ready for the scheduler. An empty base
// folder first gets a copy of the shipped databases.
#include "CHarbeckApp.h"

#include "CDatabaseHelper.h"
#include "CDlgUpdatingDatabase.h"
#include "Connection.h"
#include "MediaPath.h"
#include "Recordset.h"
#include "ScheduleHandover.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSettings>

#include <filesystem>
#include <thread>

namespace {

constexpr const char* kMarkKey = "Settings/SampleDataFixed";
const char* const kPathColumns[] = {"strWebSite", "strVideoFile", "strFgPic", "strBgPic"};
const char* const kSampleSchedules[] = {"event01.dcm", "event02.dcm", "event03.dcm"};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Rewrites the four path columns of every row of one table, row by row.
void RewriteTable(const std::string& file, const std::string& table, const std::string& base)
{
    if (StartsWith(base, CHarbeckApp::kDefaultInstallFolder))
        return; // the data already point to the right place
    ado::Connection c(file);
    ado::Recordset rs(c, table);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        bool changed = false;
        for (const char* column : kPathColumns) {
            const ado::Value v = rs.Get(column);
            if (v.IsNull())
                continue;
            if (const auto rebased = CHarbeckApp::RebaseSamplePath(v.ToText(), base)) {
                rs.SetValue(column, *rebased);
                changed = true;
            }
        }
        if (changed)
            rs.Update();
    }
}

// Each step of the fix-up drops its own failures: what it wrote stays, and the next step runs.
template <typename Step>
void Quietly(Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        qInfo("first-start fix-up: step skipped: %s", e.what());
    }
}

QStringList MarkedFolders() { return QSettings().value(kMarkKey).toStringList(); }

} // namespace

std::optional<std::string> CHarbeckApp::RebaseSamplePath(const std::string& path, const std::string& base)
{
    const std::string def = kDefaultInstallFolder;
    if (path.size() <= def.size() || !StartsWith(path, def))
        return std::nullopt;
    std::string rest = path.substr(def.size());
    for (char& ch : rest)
        if (ch == '\\')
            ch = '/';
    return base + rest;
}

std::string CHarbeckApp::SchedulerFolderBeside(const std::string& base)
{
    const size_t cut = base.find_last_of("/\\");
    const std::string parent = cut == std::string::npos ? std::string() : base.substr(0, cut);
    const char separator = base.find('/') != std::string::npos ? '/' : '\\';
    return parent + separator + "Quillot Single Version";
}

bool CHarbeckApp::IsFirstStart() const { return !MarkedFolders().contains(QString::fromStdString(m_strBaseFolder)); }

void CHarbeckApp::RewriteContentPaths() const
{
    Quietly([&] {
        RewriteTable(CDatabaseHelper(DataContext{m_strBaseFolder}).DatabasePath("content.dcm"), "content",
                     m_strBaseFolder);
    });
}

void CHarbeckApp::RewriteEventSchedulePaths() const
{
    const CDatabaseHelper helper(DataContext{m_strBaseFolder});
    for (const char* file : kSampleSchedules) {
        const std::string path = mediapath::Join(helper.DatabasePath("schedule"), file);
        // Sample schedules are not shipped with every set of databases: one that is not there is no
        // failure, and is not reported as one.
        if (!QFileInfo(QString::fromStdString(path)).isFile())
            continue;
        Quietly([&] { RewriteTable(path, "ScheduleDtl", m_strBaseFolder); });
    }
}

void CHarbeckApp::SetSchedulerFolderConfig() const
{
    Quietly([&] {
        ado::Connection c(CDatabaseHelper(DataContext{m_strBaseFolder}).DatabasePath("sysconfig.dcm"));
        ado::Recordset rs(c, "config");
        const std::string folder = SchedulerFolderBeside(m_strBaseFolder);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            rs.SetValue("struser", folder);
            rs.Update();
        }
    });
}

std::string CHarbeckApp::ShippedDatabaseFolder(const std::string& programFolder)
{
    // An installed prefix keeps them under share/, the build tree beside its bin/.
    for (const char* relative : {"../share/signage-suite/database", "../shipped/database"}) {
        const QDir dir(QDir(QString::fromStdString(programFolder)).filePath(QString::fromLatin1(relative)));
        if (dir.exists(QStringLiteral("content.dcm")))
            return QDir::cleanPath(dir.path()).toStdString();
    }
    return {};
}

bool CHarbeckApp::SeedBaseFolder() const
{
    namespace fs = std::filesystem;
    const fs::path database = fs::path(m_strBaseFolder) / "database";
    std::error_code ec;
    if (fs::exists(database, ec))
        return false;
    const std::string shipped = ShippedDatabaseFolder(m_strProgramFolder);
    if (shipped.empty())
        return false;
    // Copied into a folder beside it and renamed, so that a copy cut short is never taken for a base.
    const fs::path partial = fs::path(m_strBaseFolder) / "database.part";
    fs::remove_all(partial, ec);
    fs::create_directories(partial, ec);
    // Each step only after the one before went well: a later step that succeeds must not hide a copy
    // that failed (the base then had a database folder without its databases, and was never seeded again).
    fs::copy(shipped, partial, fs::copy_options::recursive, ec);
    // The scheduler's own configuration database is not the manager's.
    if (!ec)
        fs::remove_all(partial / "scheduler", ec);
    if (!ec)
        fs::create_directories(partial / "schedule", ec);
    if (!ec)
        fs::create_directories(partial / "photo", ec);
    if (!ec)
        fs::rename(partial, database, ec);
    if (ec) {
        qWarning("the shipped databases could not be copied to %s: %s", database.c_str(), ec.message().c_str());
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return false;
    }
    qInfo("a new base folder: the shipped databases copied to %s", database.c_str());
    return true;
}

void CHarbeckApp::PrepareSchedulerFolder() const
{
    namespace fs = std::filesystem;
    // The scheduler folder holds the scheduler program (Run Quillot and the hand-over look for it
    // there) and the player it starts; both are links to the installed programs, so removing one from
    // the folder never removes the program itself. Its log folder takes the play log once the settings
    // switch it on. Without installed programs beside this one there is nothing to set up.
    const fs::path installed(m_strProgramFolder);
    std::error_code ec;
    if (!fs::is_regular_file(installed / kSchedulerProgram, ec))
        return;
    const fs::path folder(SchedulerFolderBeside(m_strBaseFolder));
    fs::create_directories(folder / ScheduleHandover::kLogFolder, ec);
    for (const char* program : {kSchedulerProgram, kPlayerProgram}) {
        const fs::path link = folder / program;
        if (fs::exists(fs::symlink_status(link, ec)) || !fs::is_regular_file(installed / program, ec))
            continue;
        fs::create_symlink(fs::canonical(installed / program, ec), link, ec);
        if (ec)
            qWarning("%s could not be linked into %s: %s", program, folder.c_str(), ec.message().c_str());
    }
}

void CHarbeckApp::FirstRunSetup()
{
    // The popup lives on this (the user-interface) thread; the database work runs on a worker, and
    // this thread keeps the popup painted until the worker is done.
    CDlgUpdatingDatabase popup;
    popup.show();
    QEventLoop loop;
    std::thread worker([this, &loop] {
        std::this_thread::sleep_for(m_fixupSettleBefore);
        RewriteContentPaths();
        RewriteEventSchedulePaths();
        SetSchedulerFolderConfig();
        PrepareSchedulerFolder();
        std::this_thread::sleep_for(m_fixupSettleAfter);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    popup.close();

    QStringList marked = MarkedFolders();
    marked << QString::fromStdString(m_strBaseFolder);
    QSettings().setValue(kMarkKey, marked);
}
