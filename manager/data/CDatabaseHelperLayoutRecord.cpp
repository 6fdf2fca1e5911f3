// The layout row of one name as the zone editor and the schedules read and write it, and the items of
// a sequence as the schedule dialog lays them into a zone.
#include "CDatabaseHelper.h"

#include "MediaPath.h"

namespace {

constexpr const char* kLayoutFile = "layout.dcm";

// Builds edge column names: zone 3's "Left" gives "iL3Left".
std::string Col(const char* edge, int zone) { return "iL" + std::to_string(zone) + edge; }
// Zone 3 gives "bTopMost3".
std::string FlagCol(int zone) { return "bTopMost" + std::to_string(zone); }

// Zone numbers in the column names start at 1, and zone n fills index n-1. Each top-most flag is
// stored as 1 or 0, however the column holds it.
void ReadZones(const ado::Recordset& rs, std::array<LayoutZoneEdges, LayoutRecord::kZoneCount>& zones,
               std::array<int32_t, LayoutRecord::kZoneCount>& flags)
{
    for (int n = 1; n <= LayoutRecord::kZoneCount; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        flags[i] = rs.GetBool(FlagCol(n)) ? 1 : 0;
        zones[i].left = rs.GetInt16(Col("Left", n));
        zones[i].top = rs.GetInt16(Col("Top", n));
        zones[i].right = rs.GetInt16(Col("Right", n));
        zones[i].bottom = rs.GetInt16(Col("Bottom", n));
    }
}

} // namespace

// Gives "<database folder>/photo/<name>.bmp" for any name, without checking it.
std::string CDatabaseHelper::LayoutPicturePath(const std::string& name) const
{
    return mediapath::Join(mediapath::Join(DatabaseFolder(), "photo"), name + ".bmp");
}

bool CDatabaseHelper::LoadLayout(const std::string& name, LayoutRecord& layout)
{
    ado::Connection c = OpenDatabase(kLayoutFile);
    // The lookup uses the name cut to kNameWidth, the same cut SaveLayout writes under, while the
    // name as given is stored in the record.
    ado::Recordset rs(c, "layoutmst", {{"strlayoutname", CutText(name, LayoutRecord::kNameWidth)}});
    // With no match, the result is false and the record is left untouched.
    if (rs.IsEOF())
        return false;
    layout.strLayoutName = name;
    rs.ReadText("strSeq", layout.strSeq);
    ReadZones(rs, layout.zones, layout.bTopMost);
    layout.iNoOfParition = rs.GetInt16("iNoOfParition");
    layout.iScreenWidth = rs.GetInt16("iScreenWidth");
    layout.iScreenHeight = rs.GetInt16("iScreenHeight");
    return true;
}

// Reads only the zone edges, the top-most flags and the partition count; screen size and order
// text are not read.
bool CDatabaseHelper::LoadLayoutForSchedule(const std::string& name, LayoutZonesForSchedule& zones)
{
    ado::Connection c = OpenDatabase(kLayoutFile);
    ado::Recordset rs(c, "layoutmst", {{"strlayoutname", CutText(name, LayoutRecord::kNameWidth)}});
    if (rs.IsEOF())
        return false;
    ReadZones(rs, zones.zones, zones.bTopMost);
    zones.iNoOfParition = rs.GetInt16("iNoOfParition");
    return true;
}

bool CDatabaseHelper::SaveLayout(const LayoutRecord& layout)
{
    // The name is cut before it is checked, so the check applies to the exact text that is stored
    // and used as the picture name.
    const std::string name = CutText(layout.strLayoutName, LayoutRecord::kNameWidth);
    // The name is also the picture's file name.
    if (!mediapath::IsSafeFileName(name + ".bmp") || name.empty())
        throw ado::Error(ado::kErrBadArgument, "A layout name cannot be empty or contain \"/\", \"\\\", \"..\" or "
                                               "control characters: \"" +
                                                   name + "\".");
    ado::Connection c = OpenDatabase(kLayoutFile);
    ado::Recordset rs(c, "layoutmst", {{"strlayoutname", name}});
    // When BeginSave declines, the result is false and nothing is written. In every other case,
    // each column below is set on the recordset's current row.
    if (BeginSave(rs) == SaveTarget::Declined)
        return false;
    rs.SetValue("strLayoutName", name);
    // The order text is cut to kZoneOrderWidth before it is stored.
    rs.SetValue("strSeq", ado::Value(CutText(layout.strSeq, LayoutRecord::kZoneOrderWidth)));
    rs.SetValue("iScreenWidth", layout.iScreenWidth);
    rs.SetValue("iScreenHeight", layout.iScreenHeight);
    rs.SetValue("iNoOfParition", layout.iNoOfParition);
    for (int n = 1; n <= LayoutRecord::kZoneCount; ++n) {
        const LayoutZoneEdges& z = layout.zones[static_cast<size_t>(n - 1)];
        rs.SetValue(Col("Left", n), z.left);
        rs.SetValue(Col("Top", n), z.top);
        rs.SetValue(Col("Right", n), z.right);
        rs.SetValue(Col("Bottom", n), z.bottom);
        // Any nonzero flag is stored as true.
        rs.SetValue(FlagCol(n), layout.bTopMost[static_cast<size_t>(n - 1)] != 0);
    }
    rs.Update();
    return true;
}

std::vector<SequenceItemEntry> CDatabaseHelper::LoadSequenceItemsForSchedule(const std::string& sequenceName)
{
    // Forwards unchanged to LoadSequenceItems.
    return LoadSequenceItems(sequenceName);
}
