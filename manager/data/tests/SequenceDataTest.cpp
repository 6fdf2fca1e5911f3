// Sequence records: the position keys, saving and replacing items in one transaction, empty sequences,
// gaps left by deleted content, long names and names with quotes.
#include "CDatabaseHelper.h"
#include "TempBaseFolder.h"

#include <gtest/gtest.h>

namespace {

// Each test builds a fresh helper per call, so state passes between calls only through the
// database files, the prompt and the clock.
struct SequenceData : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt{PromptAnswer::Yes};
    FakeClock clock{DateTime::FromParts(2026, 3, 1, 10, 0, 0)};
    CDatabaseHelper Helper() { return CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}); }

    // Seeded sequences are removed first so every count starts at zero; items go before their
    // headers.
    void SetUp() override
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        c.Execute("DELETE FROM seqdtl");
        c.Execute("DELETE FROM seqhdr");
    }

    // (name, key) of every seqdtl row, in stored order of the key.
    std::vector<std::pair<std::string, std::string>> Rows(const std::string& sequence)
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        ado::Recordset rs(c, "seqdtl", {{"strseqname", sequence}}, "strseqorder");
        std::vector<std::pair<std::string, std::string>> rows;
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.emplace_back(rs.GetText("strcontentname"), rs.GetText("strseqorder"));
        return rows;
    }
    long Count(const std::string& table)
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        return ado::Recordset(c, table).RecordCount();
    }
    // Each entry gets the description "about " followed by its name, type code "1" and the value
    // 10, so reads can be compared field by field.
    static std::vector<SequenceItemEntry> Items(std::initializer_list<const char*> names)
    {
        std::vector<SequenceItemEntry> items;
        for (const char* n : names)
            items.push_back({n, std::string("about ") + n, "1", 10});
        return items;
    }
};

} // namespace

TEST_F(SequenceData, PositionKeysAreFourDigitsOfTheIndex)
{
    // The key is the index modulo 10000, padded to four digits: 12 gives "0012", and 10000 wraps
    // to "0000". Saving 10000 or more items is therefore refused.
    const std::vector<std::pair<int, const char*>> cases = {{0, "0000"},   {1, "0001"},    {12, "0012"},
                                                            {999, "0999"}, {9999, "9999"}, {10000, "0000"}};
    for (const auto& [index, key] : cases)
        EXPECT_EQ(CDatabaseHelper::SequenceOrderKey(index), key) << index;
}

TEST_F(SequenceData, SavingAgainReplacesAllItemsInOneTransaction)
{
    ASSERT_TRUE(Helper().SaveSequence("Morning", "first", Items({"A", "B", "C", "D", "E"})));
    ASSERT_TRUE(Helper().SaveSequence("Other", "", Items({"X"})));
    clock.Advance(60);
    prompt.Queue(PromptAnswer::Yes);
    // The lowercase name finds the "Morning" header, and Yes replaces its five items with three.
    // The repeated "C" is kept, keys restart at "0000", and "Other" is untouched.
    ASSERT_TRUE(Helper().SaveSequence("morning", "second", Items({"C", "A", "C"})));
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    using R = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows("Morning"), (R{{"C", "0000"}, {"A", "0001"}, {"C", "0002"}}));
    EXPECT_EQ(Rows("Other"), (R{{"X", "0000"}}));
    EXPECT_EQ(Count("seqhdr"), 2);
    // The last saved sequence heads the list.
    const auto list = Helper().LoadSequenceList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].desc, "second");
    // The clock moved 60 seconds before the overwrite, so the header's modified time is one minute
    // later and the list shows it first.
    EXPECT_EQ(list[0].modifiedText, "2026/03/01 10:01:00");
    const auto items = Helper().LoadSequenceItems("MORNING");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], (SequenceItemEntry{"A", "about A", "1", 10}));

    // No to the overwrite question writes nothing.
    prompt.Queue(PromptAnswer::No);
    // No returns false and writes nothing, so the three items and the description "second" remain.
    EXPECT_FALSE(Helper().SaveSequence("Morning", "third", Items({"Z"})));
    EXPECT_EQ(Rows("Morning").size(), 3u);

    // A failure while the items are written leaves the header and the old items as they were.
    {
        ado::Connection c(base.Database("sequence.dcm").string());
        // The trigger aborts the insert of the third item, after the old items were removed and
        // the header updated. Because these steps share one transaction, the rollback restores the
        // old items and the old description.
        c.Execute("CREATE TRIGGER refuse BEFORE INSERT ON seqdtl WHEN NEW.strcontentname = 'Boom' "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_THROW(Helper().SaveSequence("Morning", "fourth", Items({"P", "Q", "Boom", "R"})), ado::Error);
    EXPECT_EQ(Rows("Morning"), (R{{"C", "0000"}, {"A", "0001"}, {"C", "0002"}}));
    EXPECT_EQ(Helper().LoadSequenceList()[0].desc, "second");
}

TEST_F(SequenceData, EmptySequenceHasAHeaderAndNoItems)
{
    // An empty item list still writes a header. IsSequenceEmpty is true both for that header and
    // for a name with no header.
    ASSERT_TRUE(Helper().SaveSequence("Nothing yet", "", {}));
    EXPECT_EQ(Count("seqhdr"), 1);
    EXPECT_TRUE(Helper().IsSequenceEmpty("Nothing yet"));
    EXPECT_TRUE(Helper().IsSequenceEmpty("no such sequence"));
    EXPECT_TRUE(Helper().LoadSequenceItems("Nothing yet").empty());
    ASSERT_TRUE(Helper().SaveSequence("One", "", Items({"A"})));
    EXPECT_FALSE(Helper().IsSequenceEmpty("one"));
    // A description left empty is stored as NULL and reads back empty.
    ado::Connection c(base.Database("sequence.dcm").string());
    // The lookup column is spelled strSeqName here and strseqname elsewhere, and both forms are
    // used against the same table.
    EXPECT_TRUE(ado::Recordset(c, "seqhdr", {{"strSeqName", "One"}}).IsNull("strSeqDesc"));
}

TEST_F(SequenceData, DeletedContentLeavesAGapThatKeepsTheOrder)
{
    ASSERT_TRUE(Helper().SaveSequence("Three", "", Items({"A", "B", "C"})));
    ASSERT_TRUE(Helper().SaveSequence("Solo", "", Items({"B"})));
    // DeleteContent removes every seqdtl row naming that content and does not renumber the rest.
    // Keys "0000" and "0002" remain, so the order still holds.
    ASSERT_TRUE(Helper().DeleteContent("B"));
    using R = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows("Three"), (R{{"A", "0000"}, {"C", "0002"}}));
    const auto items = Helper().LoadSequenceItems("Three");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].contentName, "A");
    EXPECT_EQ(items[1].contentName, "C");
    // The sequence that held only that content keeps its header and is empty.
    EXPECT_TRUE(Helper().IsSequenceEmpty("Solo"));
    EXPECT_EQ(Count("seqhdr"), 2);
}

TEST_F(SequenceData, LongNamesAreStoredAndFoundCutAndQuotesWork)
{
    // A 60-character name is stored cut to 50. Each call below cuts it the same way before looking
    // it up, so all of them find the stored row.
    const std::string longName(60, 'q');
    const std::string cut(50, 'q');
    ASSERT_TRUE(Helper().SaveSequence(longName, "", Items({"A"})));
    // Saved twice under the long name: the one stored row is found, asked about, and replaced.
    prompt.Queue(PromptAnswer::Yes);
    ASSERT_TRUE(Helper().SaveSequence(longName, "", Items({"B", "C"})));
    // Only the second save asks, since only it finds an existing row.
    EXPECT_EQ(prompt.AskedList().size(), 1u);
    EXPECT_EQ(Count("seqhdr"), 1);
    EXPECT_EQ(Helper().LoadSequenceList()[0].name, cut);
    EXPECT_EQ(Rows(cut).size(), 2u);
    EXPECT_FALSE(Helper().IsSequenceEmpty(longName));
    EXPECT_EQ(Helper().LoadSequenceItems(longName).size(), 2u);
    EXPECT_TRUE(Helper().DeleteSequence(longName));
    EXPECT_EQ(Count("seqhdr"), 0);
    EXPECT_EQ(Count("seqdtl"), 0);

    // The quotes and the SQL-like text are stored and matched as plain data. Deleting removes only
    // that sequence's header and item, leaving "Other".
    const std::string quoted = "Bob's \"best\" ' OR '1'='1";
    ASSERT_TRUE(Helper().SaveSequence(quoted, "it's", Items({"O'Neil"})));
    ASSERT_TRUE(Helper().SaveSequence("Other", "", Items({"A"})));
    EXPECT_EQ(Helper().LoadSequenceItems(quoted)[0].contentName, "O'Neil");
    EXPECT_TRUE(Helper().DeleteSequence(quoted));
    EXPECT_EQ(Count("seqhdr"), 1);
    EXPECT_EQ(Count("seqdtl"), 1);
}

TEST_F(SequenceData, RefusesWhatTheKeysCannotHold)
{
    // kMaxSequenceItems entries are accepted, and the last key is "9999".
    std::vector<SequenceItemEntry> many(CDatabaseHelper::kMaxSequenceItems, SequenceItemEntry{"A", "", "1", 1});
    ASSERT_TRUE(Helper().SaveSequence("Full", "", many));
    EXPECT_EQ(Rows("Full").back().second, "9999");
    many.push_back({"B", "", "1", 1});
    prompt.Clear();
    // One more item throws ado::Error with kErrBadArgument, and the message names the limit 10000.
    // The throw comes before any prompt or write.
    try {
        Helper().SaveSequence("Too many", "", many);
        ADD_FAILURE() << "saved";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.Code(), ado::kErrBadArgument);
        EXPECT_NE(e.Message().find("10000"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(prompt.AskedList().empty());
    EXPECT_EQ(Count("seqhdr"), 1);
    // An empty sequence name also throws, and the header count stays at one.
    EXPECT_THROW(Helper().SaveSequence("", "", {}), ado::Error);
    EXPECT_EQ(Count("seqhdr"), 1);
}
