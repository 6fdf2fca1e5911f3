/*
 * Reads a handed-over schedule database and the unit's configuration row through the ado wrapper.
 * ReadScheduleHeaders walks the schedulehdr rows in order of strEndTime and builds one partition
 * per row. On the same connection it fills that partition's zones from the scheduledtl rows that
 * share the slot key formed from the row's start and end, rewriting each item's media paths on the
 * way. ado::Error becomes a false result with a message where a method offers one; otherwise it
 * propagates. The config pair reads and writes the first row of schedulerconfig, creating the file
 * and the table from a bundled SQL script when they are missing.
 */
#include "SchedulerDatabase.h"

#include "TextRules.h"

#include "MediaPath.h"
#include "Recordset.h"

#include <QFile>

#include <filesystem>
#include <string>

namespace {

constexpr const char* kConfigTable = "schedulerconfig";

// Reads six integer columns named by the prefix plus Year, Month, Day, Hour, Min and Second;
// prefix "iStart" reads iStartYear through iStartSecond.
DateTime ReadParts(const ado::Recordset& rs, const char* prefix)
{
    const std::string p = prefix;
    return DateTime::FromParts(rs.GetInt32(p + "Year"), rs.GetInt32(p + "Month"), rs.GetInt32(p + "Day"),
                               rs.GetInt32(p + "Hour"), rs.GetInt32(p + "Min"), rs.GetInt32(p + "Second"));
}

// A boolean column as 1 or 0, for the int32 flag fields.
int32_t Flag(const ado::Recordset& rs, const char* column) { return rs.GetBool(column) ? 1 : 0; }

// The script comes from the program's Qt resources. A missing resource is thrown as ado::Error, so
// callers of PutSchedulerConfig meet a single error type.
std::string ConfigSchema()
{
    QFile schema(":/quillot/scheduler_sysconfig.sql");
    if (!schema.open(QIODevice::ReadOnly))
        throw ado::Error(ado::kErrFail, "the configuration schema is missing from the program");
    return schema.readAll().toStdString();
}

} // namespace

std::string SchedulerDatabase::FormatSlotKey(const DateTime& start, const DateTime& end)
{
    // This key selects the scheduledtl rows by strKey, so any change here changes which items each
    // slot finds.
    return start.ToDateText() + end.ToDateText();
}

bool SchedulerDatabase::ReadScheduleHeaders(const std::string& scheduleName, PartitionArray& partitions,
                                            std::string* error) const
{
    // Fills the error only when the caller asked for it, and returns false so that `return
    // fail(...)` ends the read.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // The name is checked before it is turned into a file path.
    if (!ScheduleHandover::IsValidScheduleName(scheduleName))
        return fail("\"" + PrintableText(scheduleName) + "\" is no schedule name");
    // Slots collect in a local array, so `partitions` stays untouched when any row fails.
    PartitionArray read;
    try {
        ado::Connection c(m_folder.ScheduleDatabase(scheduleName));
        // Ordering by strEndTime gives the slots ordered by their end.
        ado::Recordset rs(c, "schedulehdr", {}, "strEndTime");
        for (; !rs.IsEOF(); rs.MoveNext()) {
            auto p = std::make_unique<SchedulePartition>();
            p->iNoOfParition = rs.GetInt32("iNoOfParition");
            p->start = ReadParts(rs, "iStart");
            p->end = ReadParts(rs, "iEnd");
            for (int n = 1; n <= kZoneCount; ++n) {
                const std::string z = std::to_string(n);
                const size_t i = static_cast<size_t>(n - 1);
                // Zone 3, for example, reads iL3Left, iL3Top, iL3Right, iL3Bottom and bTopMost3.
                p->zoneRects[i] = ZoneRect{rs.GetInt32("iL" + z + "Left"), rs.GetInt32("iL" + z + "Top"),
                                           rs.GetInt32("iL" + z + "Right"), rs.GetInt32("iL" + z + "Bottom")};
                p->topMost[i] = rs.GetBool("bTopMost" + z) ? 1 : 0;
            }
            p->everyDay = rs.GetBool("bEveryDay");
            p->strLayoutName = rs.GetText("strLayoutName");
            // Items are read inside the same try, so a failing item row fails the whole schedule.
            ReadScheduleItems(c, *p, FormatSlotKey(p->start, p->end));
            read.push_back(std::move(p));
        }
    } catch (const ado::Error& e) {
        return fail(e.Message());
    }
    partitions = std::move(read);
    return true;
}

void SchedulerDatabase::ReadScheduleItems(ado::Connection& connection, SchedulePartition& partition,
                                          const std::string& slotKey) const
{
    // Only rows whose strKey equals the slot key, ordered by strEndTime, so each zone's items come
    // ordered by their end.
    ado::Recordset rs(connection, "scheduledtl", {{"strKey", slotKey}}, "strEndTime");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ContentItem item;
        ZoneItemFields& f = item.fields;
        item.slotKey = slotKey;
        item.start = ReadParts(rs, "iStart");
        item.end = ReadParts(rs, "iEnd");
        // The zone number is checked only after every column has been read.
        item.zone = rs.GetInt32("iParitionID");
        // Every text column reads as empty when it holds NULL.
        f.iLang = rs.GetInt32("iLang");
        f.strContentType = rs.GetText("strContentType");
        item.strContentName = rs.GetText("strContentName");
        f.strWebSite = rs.GetText("strWebSite");
        f.iScrollType = rs.GetInt32("iScrollType");
        f.strVideoFile = rs.GetText("strVideoFile");
        f.bMute = Flag(rs, "bMute");
        f.bAspectRatio = Flag(rs, "bAspectRatio");
        item.strTypeCode = rs.GetText("strTypeCode");
        item.strTypeName = rs.GetText("strTypeName");
        f.strFgPic = rs.GetText("strFgPic");
        f.strBgPic = rs.GetText("strBgPic");
        item.bSelectBgColor = Flag(rs, "bSelectBgColor");
        f.bSelectBgPic = Flag(rs, "bSelectBgPic");
        // Colour columns pass through ParseColorText before they are stored.
        f.strBgColor = ParseColorText(rs.GetText("strBgColor"));
        f.strFgColor = ParseColorText(rs.GetText("strFgColor"));
        f.iImageEffect = rs.GetInt32("iImageEffect");
        f.iImageEffect1 = rs.GetInt32("iImageEffect1");
        f.iImageEffect2 = rs.GetInt32("iImageEffect2");
        f.iImageEffect3 = rs.GetInt32("iImageEffect3");
        f.iDelay = rs.GetInt32("iDelay");
        item.iDuration = rs.GetInt32("iDuration");
        f.bAutoCycle = Flag(rs, "bAutoCycle");
        f.strText = rs.GetText("strText");
        f.strFontName = rs.GetText("strFontName");
        f.strFontSize = rs.GetText("strFontSize");
        f.bFontBold = Flag(rs, "bFontBold");
        f.bFontItalic = Flag(rs, "bFontItalic");
        f.bFontUnderLine = Flag(rs, "bFontUnderLine");
        f.iQueX = rs.GetInt32("iQueX");
        f.iTextTopPos = rs.GetInt32("iTextTopPos");
        f.iTextDirection = rs.GetInt32("iTextDirection");
        f.iTextBehavior = rs.GetInt32("iTextBehavior");
        f.iTextScrollPixel = rs.GetInt32("iTextScrollPixel");
        item.iRoundStyle = rs.GetInt32("iRoundStyle");
        item.iHandStyle = rs.GetInt32("iHandStyle");
        item.iNumberalStyle = rs.GetInt32("iNumberalStyle");
        item.strNumberalFont = rs.GetText("strNumberalFont");
        item.strNumberalColor = ParseColorText(rs.GetText("strNumberalColor"));
        item.bShowSecHand = Flag(rs, "bShowSecHand");
        item.iSecHandStyle = rs.GetInt32("iSecHandStyle");
        item.strHoursHandColor = ParseColorText(rs.GetText("strHoursHandColor"));
        item.strMintuesHandColor = ParseColorText(rs.GetText("strMintuesHandColor"));
        item.strSecondsHandColor = ParseColorText(rs.GetText("strSecondsHandColor"));
        f.iDigLeftPos = rs.GetInt32("iDigLeftPos");
        f.iDigTopPos = rs.GetInt32("iDigTopPos");
        f.bDigClockTime = Flag(rs, "bDigClockTime");
        f.bDigClockWeek = Flag(rs, "bDigClockWeek");
        f.bDigClockYMD = Flag(rs, "bDigClockYMD");
        f.strSelectChannel = rs.GetText("strSelectChannel");
        f.iTVCountryCode = rs.GetInt32("iTvCountryCode");
        f.strDeviceSource = rs.GetText("strDeviceSource");
        item.strPreColor = ParseColorText(rs.GetText("strPreColor"));
        item.strCurrColor = ParseColorText(rs.GetText("strCurrColor"));
        f.strTicketText = rs.GetText("strTicketText");
        f.strCounterText = rs.GetText("strCounterText");
        item.iLineSpace = rs.GetInt32("iLineSpace");
        item.iNoLine = rs.GetInt32("iNoLine");
        f.iQueY = rs.GetInt32("iQueY");
        item.bShowIcon = Flag(rs, "bShowIcon");
        f.iVideoInput = rs.GetInt32("iVideoInput");
        f.iVideoStand = rs.GetInt32("iVideoStand");

        RewriteItemPaths(item, m_folder);
        // Zone() uses at(), which would throw std::out_of_range, an exception the catch in
        // ReadScheduleHeaders does not handle; this test drops such items first.
        if (item.zone < 1 || item.zone > kZoneCount)
            continue;
        partition.Zone(item.zone).push_back(std::move(item));
    }
}

void SchedulerDatabase::RewriteItemPaths(ContentItem& item, const ScheduleHandover& folder)
{
    using Column = ScheduleHandover::MediaColumn;
    ZoneItemFields& f = item.fields;
    // The type that decides the record (and so what the player opens) decides the rule: an RSS feed's
    // strVideoFile is its header text, a Web Page's local page lives in its own folder.
    const std::string& type = f.strContentType;
    // Every column is rewritten under the item's content type, so the same stored text can map
    // differently for different types.
    f.strVideoFile = folder.Rewrite(type, Column::VideoFile, f.strVideoFile);
    f.strFgPic = folder.Rewrite(type, Column::Picture, f.strFgPic);
    f.strBgPic = folder.Rewrite(type, Column::BackgroundPicture, f.strBgPic);
    f.strWebSite = folder.Rewrite(type, Column::WebSite, f.strWebSite);
}

bool SchedulerDatabase::ReadSchedulerConfig(std::string& managerAddress, std::string& unitName,
                                            std::string* error) const
{
    const std::string path = m_folder.ConfigDatabase();
    std::string flag;
    try {
        // A missing file or table returns false without touching `error` or the outputs.
        if (!std::filesystem::exists(path))
            return false;
        ado::Connection c(path);
        if (!c.HasTable(kConfigTable))
            return false;
        ado::Recordset rs(c, kConfigTable);
        // Only the first row is read. With no row the flag stays empty and the result is false.
        if (!rs.IsEOF()) {
            rs.ReadText("strIPaddress", managerAddress);
            rs.ReadText("strData1", flag);
            rs.ReadText("strData2", unitName);
        }
    } catch (const ado::Error& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    // The comparison is exact: "y" or "Y " reads as not configured.
    return flag == "Y" || flag == "X";
}

void SchedulerDatabase::PutSchedulerConfig(const std::string& managerAddress, const std::string& setupFlag,
                                           const std::string& unitName) const
{
    const std::string path = m_folder.ConfigDatabase();
    std::error_code ec;
    // Any failure is kept in `ec` and not raised, so the steps below run regardless.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!std::filesystem::exists(path))
        ado::Connection::CreateFile(path);
    ado::Connection c(path);
    // The schema script runs only when the table is missing, so an existing table keeps its rows.
    if (!c.HasTable(kConfigTable))
        c.ExecuteScript(ConfigSchema());
    ado::Recordset rs(c, kConfigTable);
    // A row is added only to an empty table; otherwise the first row is overwritten.
    if (rs.IsEOF())
        rs.AddNew();
    rs.SetValue("strIPAddress", managerAddress);
    rs.SetValue("strData1", setupFlag);
    rs.SetValue("strData2", unitName);
    rs.Update();
}
