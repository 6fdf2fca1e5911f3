// The sequence records of CDatabaseHelper: a seqhdr row and its seqdtl rows in sequence.dcm.
#include "CDatabaseHelper.h"

#include <cstdio>

namespace {
// The file every sequence method here opens: seqhdr holds the header rows and seqdtl the item
// rows.
constexpr const char* kSequenceFile = "sequence.dcm";
} // namespace

// Reads every seqhdr row, newest dtModified first; a row with no stored date keeps an empty
// modifiedText.
std::vector<SequenceListRow> CDatabaseHelper::LoadSequenceList()
{
    std::vector<SequenceListRow> rows;
    ado::Connection c = OpenDatabase(kSequenceFile);
    ado::Recordset rs(c, "seqhdr", {}, "dtmodified DESC");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        SequenceListRow row;
        row.name = rs.GetText("strSeqName");
        row.desc = rs.GetText("strSeqDesc");
        if (const auto modified = rs.GetDate<DateTime>("dtModified"))
            row.modifiedText = modified->ToDateText();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool CDatabaseHelper::DeleteSequence(const std::string& name)
{
    // An empty name returns false before the database is opened; any other name returns true, even
    // when no row matched.
    if (name.empty())
        return false;
    ado::Connection c = OpenDatabase(kSequenceFile);
    // The name is cut to kSequenceNameWidth just as SaveSequence stores it, so an over-long name
    // still finds its rows.
    const std::string stored = CutText(name, kSequenceNameWidth);
    ado::Transaction t(c);
    {
        ado::Recordset header(c, "seqhdr", {{"strseqname", stored}});
        // The header goes only when one exists, while the item rows below are deleted regardless.
        if (header.RecordCount() > 0)
            header.Delete();
    }
    ado::Recordset items(c, "seqdtl", {{"strseqname", stored}});
    for (; !items.IsEOF(); items.MoveNext())
        items.Delete();
    t.Commit();
    return true;
}

// Builds the seqdtl order key from the last four characters of the five-digit zero-padded index: 7
// gives "00007" and then "0007", 123 gives "0123". The fixed width keeps text order equal to
// numeric order, which LoadSequenceItems relies on when it sorts by strseqorder.
std::string CDatabaseHelper::SequenceOrderKey(int index)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", index);
    const std::string text = digits;
    return text.substr(text.size() - 4);
}

bool CDatabaseHelper::SaveSequence(const std::string& name, const std::string& desc,
                                   const std::vector<SequenceItemEntry>& items)
{
    const std::string stored = CutText(name, kSequenceNameWidth);
    // The name and item-count checks throw before anything is opened, so a rejected call leaves
    // the file untouched.
    if (stored.empty())
        throw ado::Error(ado::kErrBadArgument, "A sequence needs a name.");
    if (items.size() > static_cast<size_t>(kMaxSequenceItems))
        throw ado::Error(ado::kErrBadArgument, "A sequence holds at most " + std::to_string(kMaxSequenceItems) +
                                                   " items; this one has " + std::to_string(items.size()) +
                                                   ". Nothing was saved.");

    ado::Connection c = OpenDatabase(kSequenceFile);
    ado::Recordset header(c, "seqhdr", {{"strseqname", stored}});
    // When BeginSave reports Declined the call returns false before the transaction starts and
    // nothing is written.
    if (BeginSave(header) == SaveTarget::Declined)
        return false;

    ado::Transaction transaction(c);
    header.SetValue("strSeqName", stored);
    header.SetValue("strSeqDesc", ado::Value::TextOrNull(desc));
    header.SetValue("dtModified", Now());
    header.Update();

    // All old item rows are deleted and the list rewritten in full, so item i gets key
    // SequenceOrderKey(i) and removed items leave no rows.
    ado::Recordset old(c, "seqdtl", {{"strseqname", stored}});
    for (; !old.IsEOF(); old.MoveNext())
        old.Delete();
    ado::Recordset rows(c, "seqdtl", {{"strseqname", stored}});
    for (size_t i = 0; i < items.size(); ++i) {
        const SequenceItemEntry& item = items[i];
        rows.AddNew();
        rows.SetValue("strseqname", stored);
        rows.SetValue("strseqorder", SequenceOrderKey(static_cast<int>(i)));
        rows.SetValue("strcontentname", ado::Value::TextOrNull(item.contentName));
        rows.SetValue("strcontentdesc", ado::Value::TextOrNull(item.contentDesc));
        rows.SetValue("iDuration", item.duration_s);
        rows.SetValue("strTypeCode", ado::Value::TextOrNull(item.typeCode));
        rows.Update();
    }
    transaction.Commit();
    return true;
}

std::vector<SequenceItemEntry> CDatabaseHelper::LoadSequenceItems(const std::string& name)
{
    std::vector<SequenceItemEntry> items;
    ado::Connection c = OpenDatabase(kSequenceFile);
    ado::Recordset rs(c, "seqdtl", {{"strseqname", CutText(name, kSequenceNameWidth)}}, "strseqorder");
    for (; !rs.IsEOF(); rs.MoveNext())
        items.push_back({rs.GetText("strcontentname"), rs.GetText("strcontentdesc"), rs.GetText("strTypeCode"),
                         rs.GetInt32("iDuration")});
    return items;
}

// True when no seqdtl row carries the cut name, which also holds for a name with no sequence at
// all.
bool CDatabaseHelper::IsSequenceEmpty(const std::string& name)
{
    ado::Connection c = OpenDatabase(kSequenceFile);
    ado::Recordset rs(c, "seqdtl", {{"strseqname", CutText(name, kSequenceNameWidth)}});
    return rs.IsEOF();
}
