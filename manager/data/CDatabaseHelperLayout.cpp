// The layout list data methods of CDatabaseHelper.
#include "CDatabaseHelper.h"

#include "MediaPath.h"

// Rows come in strlayoutname order. The zone count is set just before AddFile so that it attaches
// to that layout's grid item. Layouts whose names cannot form a safe file name get no item.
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
    // Only an empty name returns false. The result is true whether or not a row matched, and the
    // picture file is not removed.
    if (name.empty())
        return false;
    ado::Connection c = OpenDatabase("layout.dcm");
    ado::Recordset rs(c, "layoutmst", {{"strlayoutname", name}});
    if (rs.RecordCount() > 0)
        rs.Delete();
    return true;
}
