/*
 * Reads one table into memory with a generated SELECT, keeps a cursor position over those rows and
 * holds one pending edit, and writes changes back with INSERT, UPDATE or DELETE keyed by rowid.
 * Column names from callers are only looked up in m_index and replaced by the table's own spelling
 * before quoting, so only real column names reach SQL text, and filter values are always bound as
 * parameters. Requery rebuilds m_rows and resets the position and edit state, so SetFilter and
 * SetSort drop any unsaved edit. Update and Delete change the in-memory copy in place instead of
 * re-reading, so an edited or added row keeps its place until the next Requery.
 */
#include "Recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ado {

namespace {

std::string Lower(std::string s)
{
    // Lowers byte by byte; the unsigned char cast keeps bytes above 127 away from tolower's
    // undefined negative range. Under the default C locale multi-byte UTF-8 names pass unchanged,
    // so name lookup folds ASCII case only.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s)
{
    // Spaces and tabs only: "  col DESC\t" gives "col DESC"; a text of blanks gives the empty
    // text.
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

Value ColumnValue(sqlite3_stmt* st, int i)
{
    // Callers pass i + 1 because result column 0 is the rowid; this reads the value at its stored
    // storage class, not the declared column type.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return Value(static_cast<int64_t>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
    // Text and blobs are both copied with their byte count, so embedded NUL bytes survive; a
    // zero-length value can come back as a null pointer, which becomes the empty text.
    case SQLITE_BLOB: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, i));
        return Value(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    // SQLITE_NULL maps to the NULL Value, which stays distinct from an empty text.
    default: return Value();
    }
}

// Parameter indexes are 1-based; each variant alternative gets the matching bind call and
// monostate binds SQL NULL.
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

// Finalizes on every way out of Requery and Update, including a Raise; finalizing a null statement
// is a no-op, so a failed prepare is covered too.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

} // namespace

Recordset::Recordset(Connection& connection, const std::string& table, Filter filter, const std::string& sort)
    : m_conn(connection), m_table(table), m_filter(std::move(filter)), m_sort(sort)
{
    // TableColumns raises kErrNoSuchTable for an unknown table, so construction fails before any
    // SELECT is built.
    m_columns = m_conn.TableColumns(table);
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_index.emplace(Lower(m_columns[i]), i);
    Requery();
}

bool Recordset::HasColumn(const std::string& column) const { return m_index.count(Lower(column)) != 0; }

size_t Recordset::ColumnIndex(const std::string& column) const
{
    // Every caller-supplied name (filter, sort, Get, SetValue) passes through here, so an unknown
    // or malformed name throws kErrNoSuchColumn instead of reaching SQL.
    auto it = m_index.find(Lower(column));
    if (it == m_index.end())
        throw Error(kErrNoSuchColumn, "Item cannot be found in the collection corresponding to the requested name: " +
                                          column + " (table " + m_table + ")");
    return it->second;
}

std::string Recordset::BuildSortClause(const std::string& sort) const
{
    std::string clause;
    std::stringstream parts(sort);
    std::string part;
    // Each comma-separated part is one sort key; empty parts such as the middle of "a,,b" are
    // skipped, and an empty sort gives an empty clause.
    while (std::getline(parts, part, ',')) {
        part = Trim(part);
        if (part.empty())
            continue;
        bool desc = false;
        // Only a last word of "asc" or "desc" (any case) is taken as a direction. For
        // "strContentName; DROP TABLE content" the last word is "content", so the whole part is
        // looked up as a column name and ColumnIndex throws.
        const auto space = part.find_last_of(" \t");
        if (space != std::string::npos) {
            const std::string dir = Lower(Trim(part.substr(space + 1)));
            if (dir == "desc" || dir == "asc") {
                desc = dir == "desc";
                part = Trim(part.substr(0, space));
            }
        }
        const std::string& name = m_columns[ColumnIndex(part)];
        clause += clause.empty() ? " ORDER BY " : ", ";
        // Example: "strcontentname DESC, iDuration" becomes ORDER BY the quoted strContentName
        // COLLATE NOCASE_U DESC, then the quoted iDuration COLLATE NOCASE_U, using the stored
        // spelling of each name.
        clause += QuoteIdentifier(name) + " COLLATE NOCASE_U" + (desc ? " DESC" : "");
    }
    return clause;
}

void Recordset::Requery()
{
    // The rowid is selected first so Update and Delete can address the row; values then follow in
    // m_columns order, which is why values[i] is read from column i + 1.
    std::string sql = "SELECT rowid";
    for (const auto& c : m_columns)
        sql += ", " + QuoteIdentifier(c);
    sql += " FROM " + QuoteIdentifier(m_table);
    std::vector<const Value*> params;
    for (size_t i = 0; i < m_filter.size(); ++i) {
        const auto& cond = m_filter[i];
        const std::string col = QuoteIdentifier(m_columns[ColumnIndex(cond.column)]);
        sql += i == 0 ? " WHERE " : " AND ";
        // A NULL condition becomes IS NULL because "= NULL" never matches; no parameter is bound
        // for it, so params and placeholders stay in step.
        if (cond.value.IsNull()) {
            sql += col + " IS NULL";
        } else if (cond.value.IsText()) {
            sql += col + " = ? COLLATE NOCASE_U";
            // Pointers into m_filter stay valid through binding because m_filter is not changed
            // until the statement is finished.
            params.push_back(&cond.value);
        } else {
            sql += col + " = ?";
            params.push_back(&cond.value);
        }
    }
    sql += BuildSortClause(m_sort);
    // Without a sort the rows come in rowid order, so reads are repeatable.
    if (m_sort.empty())
        sql += " ORDER BY rowid";

    Statement s;
    if (sqlite3_prepare_v2(m_conn.Handle(), sql.c_str(), -1, &s.st, nullptr) != SQLITE_OK)
        m_conn.Raise(0, "");
    for (size_t i = 0; i < params.size(); ++i)
        Bind(s.st, static_cast<int>(i + 1), *params[i]);
    // Rows go into a local vector first, so a failing step raises before m_rows, the position or
    // the edit state change.
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        Row r;
        r.rowid = sqlite3_column_int64(s.st, 0);
        r.values.reserve(m_columns.size());
        for (size_t i = 0; i < m_columns.size(); ++i)
            r.values.push_back(ColumnValue(s.st, static_cast<int>(i + 1)));
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE)
        m_conn.Raise(rc, "");
    m_rows = std::move(rows);
    // A re-read always starts at the first row with no pending edit.
    m_pos = 0;
    m_edit = Edit::None;
}

void Recordset::SetFilter(Filter filter)
{
    m_filter = std::move(filter);
    Requery();
}

void Recordset::SetSort(const std::string& sort)
{
    m_sort = sort;
    Requery();
}

// While a new row is pending the set is not at EOF, so the new row can be read even in an empty
// set; a deleted row still holds its position and is not EOF.
bool Recordset::IsEOF() const { return m_edit != Edit::New && m_pos >= m_rows.size(); }

void Recordset::MoveFirst()
{
    m_edit = Edit::None;
    m_pos = 0;
}

void Recordset::MoveNext()
{
    // MoveNext on a pending new row drops it without moving.
    if (m_edit == Edit::New) {
        m_edit = Edit::None;
        return;
    }
    // Moving past the end throws instead of leaving the position beyond m_rows.size().
    if (m_pos >= m_rows.size())
        throw Error(kErrNoCurrentRow, "Either BOF or EOF is True, or the current record has been deleted.");
    // Any unsaved change to the current row is dropped without writing.
    m_edit = Edit::None;
    ++m_pos;
}

long Recordset::RecordCount() const
{
    // Counts rows not marked deleted, including rows this object inserted with Update.
    return static_cast<long>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.deleted; }));
}

const Recordset::Row& Recordset::CurrentRow() const
{
    // The new-row case comes first because it needs no valid position; an existing-row edit needs
    // the position checks and then shows the unsaved values in m_pending.
    if (m_edit == Edit::New)
        return m_pending;
    if (m_pos >= m_rows.size() || m_rows[m_pos].deleted)
        throw Error(kErrNoCurrentRow, "Either BOF or EOF is True, or the current record has been deleted.");
    if (m_edit == Edit::Existing)
        return m_pending;
    return m_rows[m_pos];
}

Value Recordset::Get(const std::string& column) const { return CurrentRow().values[ColumnIndex(column)]; }

bool Recordset::ReadText(const std::string& column, std::string& target) const
{
    const Value v = Get(column);
    if (v.IsNull())
        return false;
    // Only a non-NULL value overwrites the target, so a caller's default survives a NULL column.
    target = v.ToText();
    return true;
}

int32_t Recordset::GetInt32(const std::string& column) const
{
    const Value v = Get(column);
    return v.IsNull() ? 0 : v.ToInt32();
}

int16_t Recordset::GetInt16(const std::string& column) const
{
    const Value v = Get(column);
    return v.IsNull() ? 0 : v.ToInt16();
}

bool Recordset::GetBool(const std::string& column) const
{
    const Value v = Get(column);
    return v.IsNull() ? false : v.ToBool();
}

void Recordset::AddNew()
{
    m_edit = Edit::New;
    // The pending row starts all NULL with rowid 0 and nothing marked changed; the rowid is set
    // only after the INSERT.
    m_pending = Row{};
    m_pending.values.assign(m_columns.size(), Value());
    m_changed.assign(m_columns.size(), false);
}

void Recordset::SetValue(const std::string& column, const Value& value)
{
    // The column is checked before the edit starts, so an unknown name leaves the edit state as it
    // was.
    const size_t i = ColumnIndex(column);
    if (m_edit == Edit::None) {
        // The first SetValue on an existing row copies it (throwing at EOF or on a deleted row)
        // and marks no column changed yet.
        m_pending = CurrentRow();
        m_changed.assign(m_columns.size(), false);
        m_edit = Edit::Existing;
    }
    m_pending.values[i] = value;
    m_changed[i] = true;
}

void Recordset::CancelUpdate()
{
    // Keeps the position no further than the end of m_rows when a new row is abandoned.
    if (m_edit == Edit::New && m_pos > m_rows.size())
        m_pos = m_rows.size();
    m_edit = Edit::None;
}

void Recordset::Update()
{
    if (m_edit == Edit::None)
        return;
    // Only columns passed to SetValue are written; the others keep their stored or default values.
    std::vector<size_t> cols;
    for (size_t i = 0; i < m_changed.size(); ++i)
        if (m_changed[i])
            cols.push_back(i);

    Statement s;
    std::string sql;
    if (m_edit == Edit::New) {
        if (cols.empty()) {
            // A new row with no set column still inserts a row, taking the table's defaults.
            sql = "INSERT INTO " + QuoteIdentifier(m_table) + " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (size_t i : cols) {
                names += (names.empty() ? "" : ", ") + QuoteIdentifier(m_columns[i]);
                marks += marks.empty() ? "?" : ", ?";
            }
            sql = "INSERT INTO " + QuoteIdentifier(m_table) + " (" + names + ") VALUES (" + marks + ")";
        }
    } else {
        if (cols.empty()) {
            // An existing row with nothing changed writes nothing and just leaves the edit.
            m_edit = Edit::None;
            return;
        }
        std::string sets;
        for (size_t i : cols)
            sets += (sets.empty() ? "" : ", ") + QuoteIdentifier(m_columns[i]) + " = ?";
        sql = "UPDATE " + QuoteIdentifier(m_table) + " SET " + sets + " WHERE rowid = ?";
    }
    if (sqlite3_prepare_v2(m_conn.Handle(), sql.c_str(), -1, &s.st, nullptr) != SQLITE_OK)
        m_conn.Raise(0, "");
    int n = 1;
    // Values are bound in the same order as the names or SET items above; for an UPDATE the rowid
    // goes in the last placeholder.
    for (size_t i : cols)
        Bind(s.st, n++, m_pending.values[i]);
    if (m_edit == Edit::Existing)
        sqlite3_bind_int64(s.st, n, m_pending.rowid);
    const int rc = sqlite3_step(s.st);
    if (rc != SQLITE_DONE)
        m_conn.Raise(rc, "Update of " + m_table);

    if (m_edit == Edit::New) {
        // The new row gets its rowid from the connection, appends at the end of m_rows whatever
        // the sort or filter, and becomes the current row.
        m_pending.rowid = sqlite3_last_insert_rowid(m_conn.Handle());
        m_rows.push_back(m_pending);
        m_pos = m_rows.size() - 1;
    } else {
        // The cached row is overwritten in place, so it keeps its position even if it no longer
        // matches the filter or sort.
        m_rows[m_pos] = m_pending;
    }
    m_edit = Edit::None;
}

void Recordset::Delete()
{
    if (m_edit == Edit::New) {
        // A pending new row was never written, so deleting it only drops it.
        m_edit = Edit::None;
        return;
    }
    // Throws when there is no current row or it is already deleted; during an existing-row edit
    // this is the pending copy, which carries the same rowid.
    const Row& row = CurrentRow();
    m_conn.Execute("DELETE FROM " + QuoteIdentifier(m_table) + " WHERE rowid = ?", {Value(row.rowid)});
    // The row is only marked, keeping the position valid so a delete-then-MoveNext loop walks the
    // whole set.
    m_rows[m_pos].deleted = true;
    m_edit = Edit::None;
}

} // namespace ado
