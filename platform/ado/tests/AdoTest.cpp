/*
 * Tests the data layer against a fresh database file per test: each fixture creates the file with
 * CreateFile, adds a content table, and helpers write rows through their own Connection and
 * Recordset before the test reads them back. The tests cover case-insensitive filters with bound
 * values, NULL versus empty text, sorting, updates, deletes, integer narrowing, dates through a
 * caller's date type, the single error type and its codes, file creation rules, and transaction
 * rollback.
 */
#include "Recordset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

// A caller's date type as the layer sees one: its stored text and, for numbers, whole OLE days.
struct Stamp {
    std::string text;
    std::string ToDbText() const { return text; }
    static std::optional<Stamp> FromDbText(const std::string& t)
    {
        // Accepts only 19-character texts with '-' at 4 and a blank at 10, so "soon" gives nullopt
        // and ToDate throws.
        if (t.size() != 19 || t[4] != '-' || t[10] != ' ')
            return std::nullopt;
        return Stamp{t};
    }
    // Whole days only, so 45000.0 gives "ole 45000", an easy text to compare against.
    static Stamp FromOleDate(double ole) { return Stamp{"ole " + std::to_string(static_cast<int>(ole))}; }
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

} // namespace

namespace fs = std::filesystem;

namespace {

class AdoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep each test's directory apart, and remove_all clears
        // leftovers from an earlier run.
        dir = fs::temp_directory_path() / ("ado_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "t.dcm").string();
        ado::Connection::CreateFile(path);
        ado::Connection c(path);
        c.ExecuteScript("CREATE TABLE content (strContentName VARCHAR(50), strDesc VARCHAR(80), iDuration INTEGER,"
                        " bMute BOOLEAN, dtModified DATETIME)");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Add(const ado::Value& name, const ado::Value& desc, int duration)
    {
        // Each row is written on its own connection outside any transaction, so it is stored
        // before the test opens its own connection.
        ado::Connection c(path);
        ado::Recordset rs(c, "content");
        rs.AddNew();
        rs.SetValue("strContentName", name);
        rs.SetValue("strDesc", desc);
        rs.SetValue("iDuration", duration);
        rs.Update();
    }

    fs::path dir;
    std::string path;
};

} // namespace

TEST_F(AdoTest, FilterBindsValuesAndIgnoresCase)
{
    // Quotes, a semicolon and SQL keywords inside a value must come back as plain text when
    // matched.
    Add("O'Brien's \"show\"; DROP TABLE content;--", "quotes", 1);
    Add("Ärger", "umlaut", 2);
    Add("lobby", "plain", 3);

    ado::Connection c(path);
    struct Case {
        std::string name;
        long expected;
    } cases[] = {
        {"o'brien's \"SHOW\"; drop table content;--", 1},
        {"ÄRGER", 1},
        {"ärger", 1},
        {"LOBBY", 1},
        {"lobb", 0},
        {"' OR '1'='1", 0},
    };
    for (const auto& k : cases) {
        // The lower-case column name checks that lookup ignores case; "lobb" finds nothing because
        // the filter is equality, and "' OR '1'='1" finds nothing because it is bound as a value.
        ado::Recordset rs(c, "content", {{"strcontentname", k.name}});
        EXPECT_EQ(rs.RecordCount(), k.expected) << k.name;
    }
    // The table still existing shows no stored or filtered text ran as SQL.
    EXPECT_TRUE(c.HasTable("content"));
}

TEST_F(AdoTest, NullStaysDistinctFromEmpty)
{
    Add("a", ado::Value(), 1);
    Add("b", "", 2);
    ado::Connection c(path);
    // Sorting by name makes the NULL-description row "a" come first.
    ado::Recordset rs(c, "content", {}, "strContentName");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_TRUE(rs.IsNull("strDesc"));
    std::string kept = "default";
    EXPECT_FALSE(rs.ReadText("STRDESC", kept));
    EXPECT_EQ(kept, "default");
    // bMute was never set, so it is NULL and reads 0.
    EXPECT_EQ(rs.GetInt32("bMute"), 0); // NULL integer reads 0
    rs.MoveNext();
    EXPECT_FALSE(rs.IsNull("strDesc"));
    EXPECT_TRUE(rs.ReadText("strDesc", kept));
    EXPECT_EQ(kept, "");
    // The NULL filter matches only row "a", not row "b" whose description is the empty text.
    ado::Recordset nulls(c, "content", {{"strDesc", ado::Value()}});
    EXPECT_EQ(nulls.RecordCount(), 1);
}

TEST_F(AdoTest, SortUpdateDeleteAndIntegerWidths)
{
    Add("b", "x", 70000);
    Add("A", "y", 40000);
    Add("c", "z", -5);
    ado::Connection c(path);
    {
        ado::Recordset rs(c, "content", {}, "strcontentname DESC");
        std::string order;
        for (; !rs.IsEOF(); rs.MoveNext())
            order += rs.GetText("strContentName");
        // The descending sort ignores case, giving c, b, A rather than placing the upper-case A by
        // byte order.
        EXPECT_EQ(order, "cbA");
    }
    {
        ado::Recordset rs(c, "content", {{"strContentName", "a"}});
        EXPECT_EQ(rs.GetInt32("iDuration"), 40000);
        // 40000 does not fit 16 bits: 40000 - 65536 = -25536.
        EXPECT_EQ(rs.GetInt16("iDuration"), -25536); // the 16-bit read wraps, as the old loads did
        rs.SetValue("iDuration", 5);
        // Only the two set columns are written; the name and description stay as they were.
        rs.SetValue("dtModified", Stamp{"2026-12-12 10:11:12"});
        rs.Update();
    }
    {
        ado::Recordset rs(c, "content", {{"strContentName", "A"}});
        EXPECT_EQ(rs.GetInt32("iDuration"), 5);
        EXPECT_EQ(rs.GetDate<Stamp>("dtModified"), Stamp{"2026-12-12 10:11:12"});
        EXPECT_EQ(ado::Value(45000.0).ToDate<Stamp>(), Stamp{"ole 45000"});
        EXPECT_THROW(ado::Value("soon").ToDate<Stamp>(), ado::Error);
        rs.Delete();
    }
    ado::Recordset all(c, "content");
    EXPECT_EQ(all.RecordCount(), 2);
    // Deleting a set: delete, then move on.
    for (; !all.IsEOF(); all.MoveNext())
        all.Delete();
    EXPECT_EQ(ado::Recordset(c, "content").RecordCount(), 0);
}

TEST_F(AdoTest, FailuresRaiseOneErrorType)
{
    EXPECT_THROW(ado::Connection((dir / "missing.dcm").string()), ado::Error);
    // Opening a missing file must fail without creating it.
    EXPECT_FALSE(fs::exists(dir / "missing.dcm"));
    try {
        ado::Connection c((dir / "missing.dcm").string());
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Code(), ado::kErrFileNotFound);
    }
    std::ofstream(dir / "junk.dcm") << "this is not a database, just some text that is long enough to matter....";
    EXPECT_THROW(ado::Connection((dir / "junk.dcm").string()), ado::Error);

    ado::Connection c(path);
    EXPECT_THROW(ado::Recordset(c, "nosuchtable"), ado::Error);
    EXPECT_THROW(ado::Recordset(c, "content", {{"nosuchcolumn", 1}}), ado::Error);
    // The whole text is taken as one column name and rejected, so nothing after the semicolon
    // runs.
    EXPECT_THROW(ado::Recordset(c, "content", {}, "strContentName; DROP TABLE content"), ado::Error);
    ado::Recordset rs(c, "content");
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_THROW(rs.GetText("strContentName"), ado::Error);
    EXPECT_THROW(rs.MoveNext(), ado::Error);
}

TEST_F(AdoTest, CreatedFilesAreOwnerOnlyAndNeverOverwritten)
{
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only owner read and write bits are set on a created file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_THROW(ado::Connection::CreateFile(path), ado::Error);
}

TEST_F(AdoTest, TransactionRollsBackUnlessCommitted)
{
    ado::Connection c(path);
    {
        ado::Transaction t(c);
        ado::Recordset rs(c, "content");
        rs.AddNew();
        rs.SetValue("strContentName", "temp");
        rs.Update();
    }
    // The Transaction left scope without Commit, so the row inserted through the Recordset on the
    // same connection is rolled back.
    EXPECT_EQ(ado::Recordset(c, "content").RecordCount(), 0);
    {
        ado::Transaction t(c);
        c.Execute("INSERT INTO content (strContentName) VALUES (?)", {ado::Value("kept")});
        t.Commit();
    }
    EXPECT_EQ(ado::Recordset(c, "content").RecordCount(), 1);
}
