/*
 * Tests CDatabaseHelper's character-based text cutting, the overwrite question that decides a
 * content save, and the config row's load and save. SavingHelper saves through BeginSave on
 * content.dcm, much as a content save would, and also reads a row back by name. Fixture gives each
 * helper a temporary base folder, a scripted prompt whose queued answers settle each overwrite
 * question, and a fake clock that Now() reads, all passed in one DataContext. Each helper is built
 * from Ctx(), so answers queued on the prompt and moves of the clock reach every save it makes.
 */
#include "CDatabaseHelper.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Exercises the save convention on the content table the way every content save does.
class SavingHelper : public CDatabaseHelper {
public:
    using CDatabaseHelper::CDatabaseHelper;
    // The row is looked up by the name cut to 50 characters, so a longer name still finds the row
    // it was stored under. A Declined answer from BeginSave returns false before any column is
    // set.
    bool SaveName(const std::string& name, const std::string& desc)
    {
        ado::Connection c = OpenDatabase("content.dcm");
        ado::Recordset rs(c, "content", {{"strcontentname", CutText(name, 50)}});
        if (BeginSave(rs) == SaveTarget::Declined)
            return false;
        // CutOrNull cuts like CutText but stores empty text as NULL, which the overwrite test
        // reads back as a NULL description.
        rs.SetValue("strContentName", CutOrNull(name, 50));
        rs.SetValue("strDesc", CutOrNull(desc, 80));
        rs.SetValue("strTypeCode", "1");
        rs.SetValue("dtModified", Now());
        // Update writes to whichever row BeginSave left current; after a confirmed overwrite the
        // row count for the name stays at one.
        rs.Update();
        return true;
    }
    long Count(const std::string& name)
    {
        ado::Connection c = OpenDatabase("content.dcm");
        return ado::Recordset(c, "content", {{"strcontentname", name}}).RecordCount();
    }
    ado::Value Column(const std::string& name, const std::string& column)
    {
        ado::Connection c = OpenDatabase("content.dcm");
        ado::Recordset rs(c, "content", {{"strcontentname", name}});
        return rs.Get(column);
    }
};

struct Fixture : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    // The clock starts at a fixed moment so stored modified times can be compared as text after
    // each Advance.
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    DataContext Ctx() { return DataContext{base.Str(), &prompt, &clock}; }
};

} // namespace

TEST(DatabaseHelper, CutsAtCharacterBoundaries)
{
    // Each case gives the input, the width in characters and the expected cut.
    struct Case {
        std::string in;
        size_t width;
        std::string out;
    } cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 50, "abc"},
        {"a\xc3\xa9z", 1, "a"}, // widths count characters, not bytes
        {"a\xc3\xa9z", 2, "a\xc3\xa9"},
        {"\xe2\x82\xac\xe2\x82\xac", 1, "\xe2\x82\xac"}, // € is three bytes, one character
        {std::string(60, 'n'), 50, std::string(50, 'n')},
    };
    // Streaming c.in names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(CDatabaseHelper::CutText(c.in, c.width), c.out) << c.in;
}

// The first save of a new name asks nothing; later saves of the same name must ask.
TEST_F(Fixture, OverwriteQuestionDecidesTheSave)
{
    SavingHelper h(Ctx());
    ASSERT_TRUE(h.SaveName("O'Brien's board", "first"));
    EXPECT_TRUE(prompt.AskedList().empty());

    clock.Advance(3600);
    prompt.Queue(PromptAnswer::No);
    // A name that differs only in letter case finds the stored row, so the prompt asks with Yes
    // and No buttons. No returns false and leaves both the description and the modified time as
    // they were.
    EXPECT_FALSE(h.SaveName("o'brien's BOARD", "second"));
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    ASSERT_FALSE(prompt.AskedList().empty());
    EXPECT_EQ(prompt.AskedList().back().buttons, PromptButtons::YesNo);
    EXPECT_EQ(h.Column("O'Brien's board", "strDesc").ToText(), "first");
    EXPECT_EQ(h.Column("O'Brien's board", "dtModified").ToText(), "2026-03-01 10:00:00");

    prompt.Queue(PromptAnswer::Yes);
    // Yes overwrites in place. The clock moved 3600 seconds, so dtModified is one hour later, and
    // the empty description becomes NULL.
    EXPECT_TRUE(h.SaveName("O'Brien's board", ""));
    EXPECT_EQ(h.Count("O'Brien's board"), 1);
    EXPECT_TRUE(h.Column("O'Brien's board", "strDesc").IsNull()); // empty text stored as NULL
    EXPECT_EQ(h.Column("O'Brien's board", "dtModified").ToText(), "2026-03-01 11:00:00");
}

TEST_F(Fixture, ConfigRowRoundTrip)
{
    CDatabaseHelper h(Ctx());
    ConfigTexts shipped;
    // The shipped sysconfig.dcm row supplies the first colour; a NULL column leaves the field's
    // prior value alone.
    h.LoadConfig(shipped);
    EXPECT_EQ(shipped.bgColor1, "128128255");
    EXPECT_EQ(shipped.schedulerFolder, ""); // NULL keeps the empty default

    // A text saved empty is stored as NULL, so loading it back keeps whatever the output already
    // held, as "kept" shows.
    ConfigTexts saved{"000255000", "001002003", "255255255", "", "", 32767};
    h.SaveConfig(saved);
    ConfigTexts loaded;
    loaded.schedulerFolder = "kept";
    h.LoadConfig(loaded);
    EXPECT_EQ(loaded.bgColor1, "000255000");
    // ConfigStringToColor reads the text as three three-digit parts, so "000255000" gives red 0,
    // green 255, blue 0.
    EXPECT_EQ(ConfigStringToColor(loaded.bgColor1), (Rgb{0, 255, 0}));
    EXPECT_EQ(loaded.tvCountryCode, 32767);
    EXPECT_EQ(loaded.schedulerFolder, "kept"); // stored as NULL, so the output keeps what it held

    saved.schedulerFolder = "/srv/quillot";
    h.SaveConfig(saved);
    h.LoadConfig(loaded);
    EXPECT_EQ(loaded.schedulerFolder, "/srv/quillot");
}

// With the config row deleted, LoadConfig keeps the default country code 852 and SaveConfig
// inserts no row. Once the file is removed, LoadConfig throws ado::Error and does not create the
// file again.
TEST_F(Fixture, ConfigWithoutRowWritesNothingAndMissingFileRaises)
{
    {
        ado::Connection c(base.Database("sysconfig.dcm").string());
        c.Execute("DELETE FROM config");
    }
    CDatabaseHelper h(Ctx());
    ConfigTexts t;
    h.LoadConfig(t);
    EXPECT_EQ(t.tvCountryCode, 852);
    h.SaveConfig(ConfigTexts{"1", "2", "3", "x", "y", 1});
    {
        ado::Connection c(base.Database("sysconfig.dcm").string());
        EXPECT_EQ(ado::Recordset(c, "config").RecordCount(), 0);
    }
    std::filesystem::remove(base.Database("sysconfig.dcm"));
    EXPECT_THROW(h.LoadConfig(t), ado::Error);
    EXPECT_FALSE(std::filesystem::exists(base.Database("sysconfig.dcm")));
}
