// Layout and sequence data methods of CDatabaseHelper.
#include "CDatabaseHelper.h"

#include "MediaPath.h"

void CDatabaseHelper::LoadLayoutList(LayoutThumbnailSink& grid)
{
    const std::string photoFolder = mediapath::Join(DatabaseFolder(), "photo");
    ado::Connection c = OpenDatabase("layout.dcm");
    ado::Recordset rs(c, "layoutmst", {}, "strlayoutname");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const std::string name = rs.GetText("strLayoutName");
        const int zones = rs.GetInt32("iNoOfParition");
        if (!mediapath::IsSafeFileName(name + ".bmp"))
            continue; // such a name cannot have a picture file of its own
        grid.SetNextItemData(zones);
        grid.AddFile(mediapath::Join(photoFolder, name + ".bmp"), std::string(), false);
    }
}

bool CDatabaseHelper::DeleteLayout(const std::string& name)
{
    if (name.empty())
        return false;
    ado::Connection c = OpenDatabase("layout.dcm");
    ado::Recordset rs(c, "layoutmst", {{"strlayoutname", name}});
    if (rs.RecordCount() > 0)
        rs.Delete();
    return true;
}

std::vector<SequenceListRow> CDatabaseHelper::LoadSequenceList()
{
    std::vector<SequenceListRow> rows;
    ado::Connection c = OpenDatabase("sequence.dcm");
    ado::Recordset rs(c, "seqhdr", {}, "dtmodified DESC");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        SequenceListRow row;
        row.name = rs.GetText("strSeqName");
        row.desc = rs.GetText("strSeqDesc");
        if (const auto modified = rs.GetDate("dtModified"))
            row.modifiedText = modified->ToDateText();
        rows.push_back(std::move(row));
    }
    return rows;
}

bool CDatabaseHelper::DeleteSequence(const std::string& name)
{
    if (name.empty())
        return false;
    ado::Connection c = OpenDatabase("sequence.dcm");
    const std::string stored = CutText(name, kSequenceNameWidth);
    ado::Transaction t(c);
    {
        ado::Recordset header(c, "seqhdr", {{"strseqname", stored}});
        if (header.RecordCount() > 0)
            header.Delete();
    }
    ado::Recordset items(c, "seqdtl", {{"strseqname", stored}});
    for (; !items.IsEOF(); items.MoveNext())
        items.Delete();
    t.Commit();
    return true;
}
