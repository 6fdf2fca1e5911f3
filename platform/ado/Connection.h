#pragma once
#include "Error.h"
#include "Value.h"

#include <string>
#include <vector>

struct sqlite3;

namespace ado {

// One open database file. Opening a file that does not exist fails: nothing creates a database by
// accident. Text comparisons in filters and sorts ignore case (collation "NOCASE_U", Unicode-aware).
class Connection {
public:
    Connection() = default;
    explicit Connection(const std::string& path) { Open(path); }
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept : m_db(other.m_db), m_path(std::move(other.m_path))
    {
        other.m_db = nullptr;
    }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_db = other.m_db;
            m_path = std::move(other.m_path);
            other.m_db = nullptr;
        }
        return *this;
    }

    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& Path() const { return m_path; }

    // Runs SQL text written by the program itself (schema, transactions); never with outside values.
    void ExecuteScript(const std::string& sql);
    // Runs one statement with bound parameters; returns the number of changed rows.
    int Execute(const std::string& sql, const std::vector<Value>& params = {});

    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const;

    // The columns of a table in their stored spelling; raises kErrNoSuchTable for an unknown table.
    std::vector<std::string> TableColumns(const std::string& table);
    bool HasTable(const std::string& table);

    sqlite3* Handle() const;

    // Creates a new, empty database file (owner read/write only). Fails if the file exists.
    static void CreateFile(const std::string& path);

    [[noreturn]] void Raise(int rc, const std::string& what) const;

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
};

// Begins a transaction and rolls it back unless Commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c) : m_c(c) { m_c.BeginTransaction(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_c.RollbackTransaction();
            } catch (...) {
            }
        }
    }
    void Commit()
    {
        m_c.CommitTransaction();
        m_done = true;
    }

private:
    Connection& m_c;
    bool m_done = false;
};

// Quotes an identifier for SQL text after it was checked against the table's columns.
std::string QuoteIdentifier(const std::string& name);

} // namespace ado
