/*
 * Wraps one SQLite database file. Open accepts only an existing regular file, opens it read-write,
 * sets a busy timeout, extended result codes and a NOCASE_U collation, then reads the schema so
 * that a file which is not a database fails at once. Every query method gets the handle through
 * Handle, which throws kErrClosed when nothing is open. SQLite failures become Error exceptions
 * whose codes single out missing files, missing tables and missing columns. CreateFile makes a new
 * database file independently of any open connection.
 */
#include "Connection.h"

#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado {

namespace {

// Compares the two texts with Qt's case-insensitive comparison, so letters outside ASCII also
// match, unlike SQLite's built-in NOCASE; the lengths are the byte counts that SQLite passes.
int CompareNoCase(void*, int len1, const void* s1, int len2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), len1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), len2);
    return a.compare(b, Qt::CaseInsensitive);
}

// Chooses the bind call by the Value's alternative, and anything other than int64, double or
// string binds NULL. SQLITE_TRANSIENT makes SQLite copy the text, so the Value need not outlive
// the statement.
void Bind(sqlite3_stmt* st, int index, const Value& v)
{
    const auto& raw = v.Raw();
    if (auto p = std::get_if<int64_t>(&raw))
        sqlite3_bind_int64(st, index, *p);
    else if (auto p = std::get_if<double>(&raw))
        sqlite3_bind_double(st, index, *p);
    else if (auto p = std::get_if<std::string>(&raw))
        sqlite3_bind_text(st, index, p->data(), static_cast<int>(p->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, index);
}

} // namespace

// Doubles each embedded double quote and wraps the result in quotes: a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    return out + "\"";
}

Connection::~Connection() { Close(); }

void Connection::Open(const std::string& path)
{
    // Closes first, so reopening releases any previous handle.
    Close();
    struct stat st {};
    // The stat check gives a missing path its own kErrFileNotFound code and rejects directories.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(kErrFileNotFound, "Could not find file '" + path + "'.");
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the message is taken from
        // that handle and the handle is closed.
        const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw Error(kErrFail, "Cannot open '" + path + "': " + msg);
    }
    m_db = db;
    m_path = path;
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_create_collation_v2(m_db, "NOCASE_U", SQLITE_UTF8, nullptr, CompareNoCase, nullptr);
    // Touch the schema so that a file that is no database fails here and not at the first query.
    char* err = nullptr;
    const int rc2 = sqlite3_exec(m_db, "PRAGMA schema_version", nullptr, nullptr, &err);
    if (rc2 != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc2);
        sqlite3_free(err);
        // Closes before throwing, so a failed Open leaves the object closed.
        Close();
        throw Error(rc2 == SQLITE_NOTADB ? kErrNotADatabase : kErrFail, "Cannot open '" + path + "': " + msg);
    }
}

void Connection::Close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3* Connection::Handle() const
{
    if (!m_db)
        throw Error(kErrClosed, "Operation is not allowed when the object is closed.");
    return m_db;
}

void Connection::Raise(int rc, const std::string& what) const
{
    // The message comes from the connection's last error, and rc is used only when no handle is
    // open. A prefix match on the message picks the specific missing table or missing column
    // codes.
    std::string msg = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    int32_t code = kErrFail;
    if (msg.rfind("no such table", 0) == 0)
        code = kErrNoSuchTable;
    else if (msg.rfind("no such column", 0) == 0)
        code = kErrNoSuchColumn;
    throw Error(code, what.empty() ? msg : what + ": " + msg);
}

void Connection::ExecuteScript(const std::string& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(Handle(), sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(kErrFail, msg);
    }
}

int Connection::Execute(const std::string& sql, const std::vector<Value>& params)
{
    sqlite3_stmt* st = nullptr;
    // sqlite3_prepare_v2 compiles only the first statement in sql; any text after it is ignored,
    // which is why multi-statement text goes through ExecuteScript.
    if (sqlite3_prepare_v2(Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        Raise(0, "");
    for (size_t i = 0; i < params.size(); ++i)
        Bind(st, static_cast<int>(i + 1), params[i]);
    int rc;
    // Result rows are stepped through and discarded; the method returns only the number of rows
    // changed.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        Raise(rc, "");
    return sqlite3_changes(m_db);
}

// BEGIN IMMEDIATE takes the write lock at once, so later writes in the transaction do not fail on
// a lock upgrade.
void Connection::BeginTransaction() { ExecuteScript("BEGIN IMMEDIATE"); }
void Connection::CommitTransaction() { ExecuteScript("COMMIT"); }
void Connection::RollbackTransaction() { ExecuteScript("ROLLBACK"); }
// Autocommit is off only inside an open transaction; a closed connection reports false.
bool Connection::InTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

std::vector<std::string> Connection::TableColumns(const std::string& table)
{
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT name FROM pragma_table_info(?)";
    if (sqlite3_prepare_v2(Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        Raise(0, "");
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> cols;
    while (sqlite3_step(st) == SQLITE_ROW)
        cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (cols.empty())
        throw Error(kErrNoSuchTable, "The table '" + table + "' does not exist in '" + m_path + "'.");
    return cols;
}

bool Connection::HasTable(const std::string& table)
{
    sqlite3_stmt* st = nullptr;
    // The table name is matched without regard to case.
    const char* sql = "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE";
    if (sqlite3_prepare_v2(Handle(), sql, -1, &st, nullptr) != SQLITE_OK)
        Raise(0, "");
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

void Connection::CreateFile(const std::string& path)
{
    // O_EXCL makes the call fail on an existing path instead of overwriting it, and the new file
    // is readable and writable by its owner only.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(kErrFail, "Cannot create '" + path + "': " + std::strerror(errno));
    ::close(fd);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string msg = rc == SQLITE_OK ? "" : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    if (rc == SQLITE_OK) {
        char* err = nullptr;
        // Setting user_version makes SQLite write a database header into the empty file. On any
        // failure here the file is unlinked before the throw.
        if (sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, &err) != SQLITE_OK) {
            msg = err ? err : "cannot initialise";
            sqlite3_free(err);
        }
    }
    sqlite3_close(db);
    if (!msg.empty()) {
        ::unlink(path.c_str());
        throw Error(kErrFail, "Cannot create '" + path + "': " + msg);
    }
}

} // namespace ado
