#pragma once
#include "Connection.h"
#include "Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ado {

// One condition of a filter: the column equals the value. Texts compare without regard to case;
// a NULL value matches NULL. Values are bound as parameters, never pasted into SQL.
struct Condition {
    std::string column;
    Value value;
};
using Filter = std::vector<Condition>;

// The rows of one table, as "select * from <table>" with an optional filter and sort, read into memory
// when opened and re-read when the filter or sort changes. Columns are found by name without regard to
// case. Writes go to the database at once (Update, Delete).
class Recordset {
public:
    Recordset(Connection& connection, const std::string& table, Filter filter = {}, const std::string& sort = {});

    // Replaces the filter (or the sort: "col", "col DESC", several joined by ",") and reads the rows again.
    void SetFilter(Filter filter);
    void SetSort(const std::string& sort);

    bool IsEOF() const;
    void MoveFirst();
    void MoveNext();
    long RecordCount() const;

    const std::vector<std::string>& Columns() const { return m_columns; }
    bool HasColumn(const std::string& column) const;

    // Reading the current row.
    Value Get(const std::string& column) const;
    bool IsNull(const std::string& column) const { return Get(column).IsNull(); }
    std::string GetText(const std::string& column) const { return Get(column).ToText(); }
    // The NULL rule of single-row loads: a NULL leaves the target as it was. Returns whether it was set.
    bool ReadText(const std::string& column, std::string& target) const;
    // Integers and booleans read 0/false when NULL, as the suite's editors expect.
    int32_t GetInt32(const std::string& column) const;
    int16_t GetInt16(const std::string& column) const;
    bool GetBool(const std::string& column) const;
    template <DateType T>
    std::optional<T> GetDate(const std::string& column) const
    {
        const Value v = Get(column);
        if (v.IsNull())
            return std::nullopt;
        return v.ToDate<T>();
    }

    // Writing. AddNew starts a new row; SetValue sets a column of the new or current row; Update writes it.
    void AddNew();
    void SetValue(const std::string& column, const Value& value);
    void Update();
    void CancelUpdate();
    // Deletes the current row; the position stays until MoveNext.
    void Delete();

private:
    struct Row {
        int64_t rowid = 0;
        std::vector<Value> values;
        bool deleted = false;
    };

    void Requery();
    size_t ColumnIndex(const std::string& column) const;
    const Row& CurrentRow() const;
    std::string BuildSortClause(const std::string& sort) const;

    Connection& m_conn;
    std::string m_table;
    std::vector<std::string> m_columns;
    std::map<std::string, size_t> m_index; // lower-case name -> position
    Filter m_filter;
    std::string m_sort;
    std::vector<Row> m_rows;
    size_t m_pos = 0;

    enum class Edit { None, New, Existing };
    Edit m_edit = Edit::None;
    Row m_pending;
    std::vector<bool> m_changed;
};

} // namespace ado
