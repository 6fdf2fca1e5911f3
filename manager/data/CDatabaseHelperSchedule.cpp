// The schedule data methods of CDatabaseHelper: the per-schedule database file, the schedule list,
// the full content fetch and the wizard's expansion of sequences into zone items.
#include "CDatabaseHelper.h"

#include "AtomicFile.h"
#include "Leftovers.h"
#include "MediaPath.h"
#include "ScheduleRules.h"
#include "StringTable.h"
#include "WizardSlot.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// This string-table id is passed to LoadResString for the overwrite question in
// ScheduleNameExists.
constexpr unsigned kIdsOverwrite = 61615;
// Widths for cutting text: the list's schedule name and description, and an item's strText.
constexpr size_t kNameWidth = 50;
constexpr size_t kDescWidth = 255;
constexpr size_t kTextWidth = 255;

// The index order matches EdgeArray's switch: 0 Left, 1 Top, 2 Right, 3 Bottom. Edge(5, 2) gives
// "iL5Right".
const char* const kZoneEdges[4] = {"Left", "Top", "Right", "Bottom"};

std::string Edge(int zone, int edge) { return "iL" + std::to_string(zone) + kZoneEdges[edge]; }

// Any edge other than 0 to 2 maps to iBottom, so callers keep edge in 0..3.
std::array<int32_t, 12>& EdgeArray(ScheduleTimeSlot& s, int edge)
{
    switch (edge) {
    case 0: return s.iLeft;
    case 1: return s.iTop;
    case 2: return s.iRight;
    default: return s.iBottom;
    }
}

const std::array<int32_t, 12>& EdgeArray(const ScheduleTimeSlot& s, int edge)
{
    // Reuses the writable overload. The caller only gets a const reference, so nothing is written
    // through it.
    return EdgeArray(const_cast<ScheduleTimeSlot&>(s), edge);
}

// Any nonzero value becomes true.
ado::Value Flag(int32_t v) { return ado::Value(v != 0); }

// Turns a boolean column into the 1/0 form that the slot and entry flags use.
int32_t ReadFlag(const ado::Recordset& rs, const char* column) { return rs.GetBool(column) ? 1 : 0; }

Rgb ReadColour(const ado::Recordset& rs, const char* column) { return StringToColor(rs.GetText(column)); }

// Reads errno only when it builds the message. Callers therefore restore errno after any close or
// unlink that could change it.
[[noreturn]] void RaiseErrno(const std::string& what)
{
    throw ado::Error(ado::kErrFail, what + ": " + std::strerror(errno));
}

// A private copy of the template in the schedule folder; removed again unless it was put in place. Its
// name carries this process's id, so that what a killed save left is known for a dead process's.
constexpr const char* kDraftPrefix = ".schedule-draft";

// Copies the template into a uniquely named file in the target folder and syncs it to disk. If any
// step fails, the partial file is deleted and an ado::Error is thrown. The destructor deletes the
// copy unless Commit has taken ownership of it.
class ScheduleDraft {
public:
    ScheduleDraft(const std::string& templatePath, const std::string& folder)
    {
        std::string name = leftovers::OwnTemplate(folder, kDraftPrefix);
        // mkstemp overwrites the template's trailing characters in place, so afterwards `name`
        // holds the path of the file it created.
        const int out = ::mkstemp(name.data());
        if (out < 0)
            RaiseErrno("cannot create a file in " + folder);
        // The path is recorded before the template is opened, so that every later failure can
        // remove the new file through Discard.
        m_path = name;
        const int in = ::open(templatePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            // errno is saved because close and Discard may change it before the error is raised.
            const int e = errno;
            ::close(out);
            Discard();
            // A missing template gets its own file-not-found error code; every other open failure
            // falls through to the generic one.
            if (e == ENOENT)
                throw ado::Error(ado::kErrFileNotFound, "Could not find file '" + templatePath + "'.");
            errno = e;
            RaiseErrno("cannot read " + templatePath);
        }
        char buffer[65536];
        ssize_t n;
        bool ok = true;
        // Short writes are retried from offset `done`. A write that returns zero or less ends the
        // copy as failed.
        while ((n = ::read(in, buffer, sizeof buffer)) > 0) {
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
                if (w <= 0) {
                    ok = false;
                    break;
                }
                done += w;
            }
            if (!ok)
                break;
        }
        // The copy succeeds only if every write completed, the last read returned 0 (end of file,
        // not an error) and fsync worked, so the bytes are on disk before they can be committed.
        ok = ok && n == 0 && ::fsync(out) == 0;
        // errno is captured before the closes below can overwrite it.
        const int e = errno;
        ::close(in);
        ::close(out);
        if (!ok) {
            Discard();
            errno = e;
            RaiseErrno("cannot copy " + templatePath);
        }
    }
    // Removes the draft if Commit never ran or if construction stopped partway.
    ~ScheduleDraft() { Discard(); }
    ScheduleDraft(const ScheduleDraft&) = delete;
    ScheduleDraft& operator=(const ScheduleDraft&) = delete;

    const std::string& Path() const { return m_path; }

    // Puts the draft in place of `target`, durably.
    void Commit(const std::string& target)
    {
        std::string error;
        // Whether or not the draft was placed, its "-journal" companion is unlinked and the path
        // is cleared. The destructor then leaves the file alone, and the CommitFile message is
        // thrown only on failure.
        const bool placed = atomicfile::CommitFile(m_path, target, &error);
        ::unlink((m_path + "-journal").c_str());
        m_path.clear();
        if (!placed)
            throw ado::Error(ado::kErrFail, error);
    }

private:
    void Discard()
    {
        // Once Commit or an earlier Discard has cleared the path, this does nothing.
        if (m_path.empty())
            return;
        ::unlink(m_path.c_str());
        ::unlink((m_path + "-journal").c_str());
        m_path.clear();
    }

    std::string m_path;
};

// Reads the 62 columns of a content row; a NULL column leaves the member as it was.
void ReadContentRow(const ado::Recordset& rs, ContentRecord& r)
{
    auto text = [&](const char* c, std::string& m) { rs.ReadText(c, m); };
    // A colour column that is NULL leaves the member unchanged; otherwise its text is parsed by
    // StringToColor.
    auto colour = [&](const char* c, Rgb& m) {
        if (!rs.IsNull(c))
            m = StringToColor(rs.GetText(c));
    };
    // Integer and flag columns that are NULL are skipped. Flags are stored as 1 or 0.
    auto integer = [&](const char* c, int32_t& m) {
        if (!rs.IsNull(c))
            m = rs.Get(c).ToInt32();
    };
    auto flag = [&](const char* c, int32_t& m) {
        if (!rs.IsNull(c))
            m = rs.Get(c).ToBool() ? 1 : 0;
    };
    text("strContentName", r.strContentName);
    text("strDesc", r.strDesc);
    text("strWebSite", r.strWebSite);
    text("strVideoFile", r.strVideoFile);
    text("strTypeCode", r.strTypeCode);
    text("strTypeName", r.strTypeName);
    text("strFgPic", r.strFgPic);
    text("strBgPic", r.strBgPic);
    text("strText", r.strText);
    text("strFontName", r.strFontName);
    text("strFontSize", r.strFontSize);
    text("strNumberalFont", r.strNumberalFont);
    text("strSelectChannel", r.strSelectChannel);
    text("strdevicesource", r.strdevicesource);
    text("strCounterText", r.strCounterText);
    text("strTicketText", r.strTicketText);
    colour("strBgColor", r.strBgColor);
    colour("strFgColor", r.strFgColor);
    colour("strNumberalColor", r.strNumberalColor);
    colour("strHoursHandColor", r.strHoursHandColor);
    colour("strMintuesHandColor", r.strMintuesHandColor);
    colour("strSecondsHandColor", r.strSecondsHandColor);
    colour("strPreColor", r.strPreColor);
    colour("strCurrColor", r.strCurrColor);
    integer("iScrollType", r.iScrollType);
    integer("iImageEffect", r.iImageEffect);
    integer("iImageEffect1", r.iImageEffect1);
    integer("iImageEffect2", r.iImageEffect2);
    integer("iImageEffect3", r.iImageEffect3);
    integer("iLang", r.iLang);
    integer("iDelay", r.iDelay);
    integer("iDuration", r.iDuration);
    integer("iTextBehavior", r.iTextBehavior);
    integer("iTextDirection", r.iTextDirection);
    integer("iTextTopPos", r.iTextTopPos);
    integer("iQueX", r.iQueX);
    integer("iTextScrollPixel", r.iTextScrollPixel);
    integer("iRoundStyle", r.iRoundStyle);
    integer("iHandStyle", r.iHandStyle);
    integer("iNumberalStyle", r.iNumberalStyle);
    integer("iSecHandStyle", r.iSecHandStyle);
    integer("iDigLeftPos", r.iDigLeftPos);
    integer("iDigTopPos", r.iDigTopPos);
    integer("iTVCountryCode", r.iTVCountryCode);
    integer("iQueY", r.iQueY);
    integer("iLineSpace", r.iLineSpace);
    integer("iNoLine", r.iNoLine);
    integer("iVideoInput", r.iVideoInput);
    integer("iVideoStand", r.iVideoStand);
    flag("bMute", r.bMute);
    flag("bAspectRatio", r.bAspectRatio);
    flag("bSelectBgColor", r.bSelectBgColor);
    flag("bSelectBgPic", r.bSelectBgPic);
    flag("bAutoCycle", r.bAutoCycle);
    flag("bFontBold", r.bFontBold);
    flag("bFontItalic", r.bFontItalic);
    flag("bFontUnderLine", r.bFontUnderLine);
    flag("bShowSecHand", r.bShowSecHand);
    flag("bDigClockTime", r.bDigClockTime);
    flag("bDigClockWeek", r.bDigClockWeek);
    flag("bDigClockYMD", r.bDigClockYMD);
    flag("bShowIcon", r.bShowIcon);
}

ado::Filter ContentFilter(const std::string& name, const std::string& typeCode)
{
    // A row matches only when both the content name and the type code are equal.
    return {{"strcontentname", name}, {"strTypeCode", typeCode}};
}

} // namespace

// ---- Date texts ----

std::string CDatabaseHelper::FormatDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return DateTime::FromParts(year, month, day, hour, minute, second).ToDateText();
}

std::string CDatabaseHelper::FormatDateKey(int year, int month, int day, int hour, int minute, int second)
{
    // Gives the same key text that the writers store in strStartTime and strEndTime.
    return DateTime::FromParts(year, month, day, hour, minute, second).ToKey14();
}

std::string CDatabaseHelper::ScheduleFilePath(const std::string& name) const
{
    // An invalid name throws before any path is built. WriteScheduleHeaders, LoadSchedule and
    // DeleteSchedule therefore never touch a file for it.
    if (!schedulerules::IsValidScheduleName(name))
        throw ado::Error(ado::kErrBadArgument, "'" + name + "' cannot be the name of a schedule file.");
    return mediapath::Join(DatabasePath("schedule"), name + ".dcm");
}

// ---- Writing a schedule file ----

int CDatabaseHelper::RemoveDeadScheduleDrafts() const
{
    // Clears the drafts that earlier saves left in the schedule folder and returns what Sweep
    // returns.
    return leftovers::Sweep(DatabasePath("schedule"), kDraftPrefix);
}

// Builds the whole schedule in a private copy of the schedule.dcm template, inside one
// transaction, and only then puts that copy over the target. Any failure before then throws and
// leaves the existing schedule file as it was, while the draft's destructor removes the copy. The
// result is true whenever the function returns.
bool CDatabaseHelper::WriteScheduleHeaders(const std::string& name, const ScheduleSlotMap& slotMap, bool everyday)
{
    const std::string target = ScheduleFilePath(name);
    const std::string folder = DatabasePath("schedule");
    std::error_code ec;
    // The error code is ignored here; a folder that cannot be made shows up as the draft's own
    // creation error.
    fs::create_directories(folder, ec);

    ScheduleDraft draft(DatabasePath("schedule.dcm"), folder);
    {
        ado::Connection c(draft.Path());
        ado::Transaction transaction(c);
        ado::Recordset headers(c, "ScheduleHdr");
        ado::Recordset details(c, "scheduledtl");
        for (const auto& [key, slotPtr] : slotMap) {
            // Map entries whose slot pointer is null are skipped.
            if (!slotPtr)
                continue;
            const ScheduleTimeSlot& s = *slotPtr;
            const DateTime start = s.StartFromParts();
            const DateTime end = s.EndFromParts();
            headers.AddNew();
            // The everyday flag given by the caller goes into every header row.
            headers.SetValue("bEveryday", everyday);
            headers.SetValue("strStartTime", start.ToKey14());
            headers.SetValue("strEndTime", end.ToKey14());
            headers.SetValue("dtStartTime", start);
            headers.SetValue("dtEndTime", end);
            headers.SetValue("iStartYear", s.iStartYear);
            headers.SetValue("iStartMonth", s.iStartMonth);
            headers.SetValue("iStartDay", s.iStartDay);
            headers.SetValue("iStartHour", s.iStartHour);
            headers.SetValue("iStartMin", s.iStartMin);
            headers.SetValue("iStartSecond", s.iStartSecond);
            headers.SetValue("iEndYear", s.iEndYear);
            headers.SetValue("iEndMonth", s.iEndMonth);
            headers.SetValue("iEndDay", s.iEndDay);
            headers.SetValue("iEndHour", s.iEndHour);
            headers.SetValue("iEndMin", s.iEndMin);
            headers.SetValue("iEndSecond", s.iEndSecond);
            headers.SetValue("strLayoutName", ado::Value::TextOrNull(s.strLayoutName));
            headers.SetValue("iNoOfParition", s.iNoOfParition);
            headers.SetValue("strUserName", ado::Value::TextOrNull(s.strUserName));
            // This sets 4 edges times 12 zones, 48 columns. Edge 2 of zone 5 writes s.iRight[4]
            // into "iL5Right".
            for (int edge = 0; edge < 4; ++edge)
                for (int z = 1; z <= 12; ++z)
                    headers.SetValue(Edge(z, edge), EdgeArray(s, edge)[static_cast<size_t>(z - 1)]);
            for (int z = 1; z <= 12; ++z)
                headers.SetValue("bTopMost" + std::to_string(z), Flag(s.bTopMost[static_cast<size_t>(z - 1)]));
            headers.Update();
            // The slot's item rows are written right after its header, in the same transaction.
            WriteSlotItems(s, details);
        }
        // Commit runs only after every slot and its items have been written.
        transaction.Commit();
    }
    draft.Commit(target);
    return true;
}

void CDatabaseHelper::WriteSlotItems(const ScheduleTimeSlot& slot, ado::Recordset& details)
{
    // Zone lists with no entries add no rows. Every other list gets the slot's times and layout
    // name.
    for (const auto& list : slot.zoneItems)
        if (!list.IsEmpty())
            WriteScheduleDetail(list, details, slot.dtStartTime, slot.dtEndTime, slot.strLayoutName);
}

void CDatabaseHelper::WriteScheduleDetail(const SortedScheduleEntryArray& zoneList, ado::Recordset& rs,
                                          const DateTime& slotStart, const DateTime& slotEnd,
                                          const std::string& layoutName)
{
    // The layout value is built once and shared by every row of this zone list.
    const ado::Value layout = ado::Value::TextOrNull(layoutName);
    for (int i = 0; i < zoneList.GetSize(); ++i) {
        // Each entry is copied out of the list before its fields are written.
        const ScheduleEntry e = zoneList.GetAt(i);
        const DateTime start = e.StartFromParts();
        const DateTime end = e.EndFromParts();
        auto text = [](const std::string& t) { return ado::Value::TextOrNull(t); };
        rs.AddNew();
        rs.SetValue("iLang", e.iLang);
        rs.SetValue("iVideoInput", e.iVideoInput);
        rs.SetValue("iVideoStand", e.iVideoStand);
        rs.SetValue("strdevicesource", text(e.strDeviceSource));
        rs.SetValue("strSelectChannel", text(e.strSelectChannel));
        // A country code of zero or below is written as an empty value instead of a number.
        rs.SetValue("iTVCountryCode", e.iTVCountryCode > 0 ? ado::Value(e.iTVCountryCode) : ado::Value());
        // Every item row also carries its slot's start and end times.
        rs.SetValue("dtMasterStartTime", slotStart);
        rs.SetValue("dtMasterEndTime", slotEnd);
        rs.SetValue("strLayoutName", layout);
        rs.SetValue("iDigLeftPos", e.iDigLeftPos);
        rs.SetValue("iDigTopPos", e.iDigTopPos);
        rs.SetValue("bDigClockYMD", Flag(e.bDigClockYMD));
        rs.SetValue("bDigClockTime", Flag(e.bDigClockTime));
        rs.SetValue("bDigClockWeek", Flag(e.bDigClockWeek));
        rs.SetValue("strStartTime", start.ToKey14());
        rs.SetValue("strEndTime", end.ToKey14());
        rs.SetValue("dtStartTime", start);
        rs.SetValue("dtEndTime", end);
        rs.SetValue("strKey", text(e.strKey));
        rs.SetValue("iStartYear", e.iStartYear);
        rs.SetValue("iStartMonth", e.iStartMonth);
        rs.SetValue("iStartDay", e.iStartDay);
        rs.SetValue("iStartHour", e.iStartHour);
        rs.SetValue("iStartMin", e.iStartMin);
        rs.SetValue("iStartSecond", e.iStartSecond);
        rs.SetValue("iEndYear", e.iEndYear);
        rs.SetValue("iEndMonth", e.iEndMonth);
        rs.SetValue("iEndDay", e.iEndDay);
        rs.SetValue("iEndHour", e.iEndHour);
        rs.SetValue("iEndMin", e.iEndMin);
        rs.SetValue("iEndSecond", e.iEndSecond);
        rs.SetValue("strContentType", text(e.strContentType));
        rs.SetValue("strContentName", text(e.strContentName));
        rs.SetValue("iDuration", e.iDuration);
        rs.SetValue("iParitionID", e.iParitionID);
        rs.SetValue("strWebSite", text(e.strWebSite));
        rs.SetValue("iScrollType", e.iScrollType);
        rs.SetValue("strVideoFile", text(e.strVideoFile));
        rs.SetValue("bMute", Flag(e.bMute));
        rs.SetValue("strTypeCode", text(e.strTypeCode));
        rs.SetValue("strTypeName", text(e.strTypeName));
        rs.SetValue("bSelectBgColor", Flag(e.bSelectBgColor));
        rs.SetValue("bSelectBgPic", Flag(e.bSelectBgPic));
        rs.SetValue("strFgColor", ColorToString(e.strFgColor));
        rs.SetValue("strBgColor", ColorToString(e.strBgColor));
        rs.SetValue("iImageEffect", e.iImageEffect);
        rs.SetValue("iImageEffect1", e.iImageEffect1);
        rs.SetValue("iImageEffect2", e.iImageEffect2);
        rs.SetValue("iImageEffect3", e.iImageEffect3);
        rs.SetValue("iDelay", e.iDelay);
        rs.SetValue("bAutoCycle", Flag(e.bAutoCycle));
        rs.SetValue("bAspectRatio", Flag(e.bAspectRatio));
        rs.SetValue("strFgPic", text(e.strFgPic));
        rs.SetValue("strBgPic", text(e.strBgPic));
        // The text is cut to 255 characters.
        rs.SetValue("strText", CutOrNull(e.strText, kTextWidth));
        rs.SetValue("strFontName", text(e.strFontName));
        rs.SetValue("strFontSize", text(e.strFontSize));
        rs.SetValue("bFontBold", Flag(e.bFontBold));
        rs.SetValue("bFontItalic", Flag(e.bFontItalic));
        rs.SetValue("bFontUnderLine", Flag(e.bFontUnderLine));
        rs.SetValue("iTextTopPos", e.iTextTopPos);
        rs.SetValue("iTextDirection", e.iTextDirection);
        rs.SetValue("iTextBehavior", e.iTextBehavior);
        rs.SetValue("iTextScrollPixel", e.iTextScrollPixel);
        rs.SetValue("strTicketText", text(e.strTicketText));
        rs.SetValue("strCounterText", text(e.strCounterText));
        rs.SetValue("strPreColor", ColorToString(e.strPreColor));
        rs.SetValue("strCurrColor", ColorToString(e.strCurrColor));
        rs.SetValue("iNoLine", e.iNoLine);
        rs.SetValue("iQueY", e.iQueY);
        rs.SetValue("iQueX", e.iQueX);
        rs.SetValue("iLineSpace", e.iLineSpace);
        rs.SetValue("bShowIcon", Flag(e.bShowIcon));
        rs.Update();
    }
}

// ---- Reading a schedule file ----

void CDatabaseHelper::LoadSchedule(const std::string& name, ScheduleSlotMap& slotMap)
{
    // Each header row becomes a new slot stored under s.Key(). A later row with the same key
    // replaces the earlier slot, and the caller's map is not cleared first.
    ado::Connection c(ScheduleFilePath(name));
    ado::Recordset rs(c, "schedulehdr");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        auto slot = std::make_unique<ScheduleTimeSlot>();
        ScheduleTimeSlot& s = *slot;
        s.bEveryday = ReadFlag(rs, "bEveryDay");
        s.iNoOfParition = rs.GetInt32("iNoOfParition");
        s.iStartYear = rs.GetInt32("iStartYear");
        s.iStartMonth = rs.GetInt32("iStartMonth");
        s.iStartDay = rs.GetInt32("iStartDay");
        s.iStartHour = rs.GetInt32("iStartHour");
        s.iStartMin = rs.GetInt32("iStartMin");
        s.iStartSecond = rs.GetInt32("iStartSecond");
        s.iEndYear = rs.GetInt32("iEndYear");
        s.iEndMonth = rs.GetInt32("iEndMonth");
        s.iEndDay = rs.GetInt32("iEndDay");
        s.iEndHour = rs.GetInt32("iEndHour");
        s.iEndMin = rs.GetInt32("iEndMin");
        s.iEndSecond = rs.GetInt32("iEndSecond");
        // Fills the four edge arrays for all 12 zones from the "iL<zone><edge>" columns.
        for (int edge = 0; edge < 4; ++edge)
            for (int z = 1; z <= 12; ++z)
                EdgeArray(s, edge)[static_cast<size_t>(z - 1)] = rs.GetInt32(Edge(z, edge));
        for (int z = 1; z <= 12; ++z)
            s.bTopMost[static_cast<size_t>(z - 1)] = ReadFlag(rs, ("bTopMost" + std::to_string(z)).c_str());
        s.strLayoutName = rs.GetText("strLayoutName");
        // The slot's times are rebuilt from the read parts, not read from the date columns.
        s.dtStartTime = s.StartFromParts();
        s.dtEndTime = s.EndFromParts();
        const std::string key = s.Key();
        // The items are read over the same connection, by key, before the slot is moved into the
        // map.
        LoadScheduleItems(c, s, key);
        slotMap[key] = std::move(slot);
    }
}

void CDatabaseHelper::LoadScheduleItems(ado::Connection& connection, ScheduleTimeSlot& slot, const std::string& key)
{
    // Rows come in start-time order, so each zone list receives its items earliest first.
    ado::Recordset rs(connection, "scheduledtl", {{"strKey", key}}, "dtstarttime");
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ScheduleEntry e;
        e.strPreColor = ReadColour(rs, "strPreColor");
        e.strCurrColor = ReadColour(rs, "strCurrColor");
        e.iNoLine = rs.GetInt32("iNoLine");
        e.iLang = rs.GetInt32("iLang");
        e.iQueX = rs.GetInt32("iQueX");
        e.iQueY = rs.GetInt32("iQueY");
        e.iLineSpace = rs.GetInt32("iLineSpace");
        e.bShowIcon = ReadFlag(rs, "bShowIcon");
        e.strTicketText = rs.GetText("strTicketText");
        e.strCounterText = rs.GetText("strCounterText");
        e.strDeviceSource = rs.GetText("strDeviceSource");
        e.strSelectChannel = rs.GetText("strSelectChannel");
        e.iVideoInput = rs.GetInt32("iVideoInput");
        e.iVideoStand = rs.GetInt32("iVideoStand");
        e.iTVCountryCode = rs.GetInt32("iTvCountryCode");
        e.iStartYear = rs.GetInt32("iStartYear");
        e.iStartMonth = rs.GetInt32("iStartMonth");
        e.iStartDay = rs.GetInt32("iStartDay");
        e.iStartHour = rs.GetInt32("iStartHour");
        e.iStartMin = rs.GetInt32("iStartMin");
        e.iStartSecond = rs.GetInt32("iStartSecond");
        e.iEndYear = rs.GetInt32("iEndYear");
        e.iEndMonth = rs.GetInt32("iEndMonth");
        e.iEndDay = rs.GetInt32("iEndDay");
        e.iEndHour = rs.GetInt32("iEndHour");
        e.iEndMin = rs.GetInt32("iEndMin");
        e.iEndSecond = rs.GetInt32("iEndSecond");
        e.iDuration = rs.GetInt32("iDuration");
        e.strContentName = rs.GetText("strContentName");
        e.strContentType = rs.GetText("strContentType");
        e.iParitionID = rs.GetInt32("iParitionID");
        e.strWebSite = rs.GetText("strWebSite");
        e.iScrollType = rs.GetInt32("iScrollType");
        e.strVideoFile = rs.GetText("strVideoFile");
        e.bMute = ReadFlag(rs, "bMute");
        e.bAspectRatio = ReadFlag(rs, "bAspectRatio");
        e.strTypeCode = rs.GetText("strTypeCode");
        e.strTypeName = rs.GetText("strTypeName");
        e.strFgPic = rs.GetText("strFgPic");
        e.strBgPic = rs.GetText("strBgPic");
        e.bSelectBgColor = ReadFlag(rs, "bSelectBgColor");
        e.bSelectBgPic = ReadFlag(rs, "bSelectBgPic");
        e.strBgColor = ReadColour(rs, "strBgColor");
        e.strFgColor = ReadColour(rs, "strFgColor");
        e.iImageEffect = rs.GetInt32("iImageEffect");
        e.iDelay = rs.GetInt32("iDelay");
        e.bAutoCycle = ReadFlag(rs, "bAutoCycle");
        e.strText = rs.GetText("strText");
        e.strFontName = rs.GetText("strFontName");
        e.strFontSize = rs.GetText("strFontSize");
        e.bFontBold = ReadFlag(rs, "bFontBold");
        e.bFontItalic = ReadFlag(rs, "bFontItalic");
        e.bFontUnderLine = ReadFlag(rs, "bFontUnderLine");
        e.iImageEffect1 = rs.GetInt32("iImageEffect1");
        e.iImageEffect2 = rs.GetInt32("iImageEffect2");
        e.iImageEffect3 = rs.GetInt32("iImageEffect3");
        e.iTextBehavior = rs.GetInt32("iTextBehavior");
        e.iTextDirection = rs.GetInt32("iTextDirection");
        e.iTextTopPos = rs.GetInt32("iTextTopPos");
        e.iTextScrollPixel = rs.GetInt32("iTextScrollPixel");
        e.iDigLeftPos = rs.GetInt32("iDigLeftPos");
        e.iDigTopPos = rs.GetInt32("iDigTopPos");
        e.bDigClockYMD = ReadFlag(rs, "bDigClockYMD");
        e.bDigClockTime = ReadFlag(rs, "bDigClockTime");
        e.bDigClockWeek = ReadFlag(rs, "bDigClockWeek");
        e.strKey = key;
        // The entry's times are rebuilt from its parts, as for the slot.
        e.dtStartTime = e.StartFromParts();
        e.dtEndTime = e.EndFromParts();
        if (e.iParitionID < 1 || e.iParitionID > 12)
            continue; // no zone of the slot holds it
        SortedScheduleEntryArray& list = slot.zoneItems[static_cast<size_t>(e.iParitionID - 1)];
        // Only the first item added to each zone is marked for preview. If zone 3 gets items at
        // 10:00 and then 10:05, only the 10:00 one has bPreviewItem set to 1.
        e.bPreviewItem = list.IsEmpty() ? 1 : 0;
        list.Add(e);
    }
}

// ---- The schedule list ----

ScheduleListRowData CDatabaseHelper::MakeScheduleListRow(const std::string& name, const std::string& desc,
                                                         const std::optional<DateTime>& modified,
                                                         const std::string& startText, const std::string& endText,
                                                         const std::string& status, bool everyday,
                                                         const DateTime& upload, const std::string& uploadSuccess)
{
    ScheduleListRowData row;
    row.strScheduleName = name;
    row.strDesc = desc;
    row.strMasterStart = startText;
    row.strMasterEnd = endText;
    row.strStatus = status;
    row.strUploadSuccess = uploadSuccess;
    row.bEveryday = everyday ? 1 : 0;
    // With no modified date, strModified keeps its default value.
    if (modified)
        row.strModified = modified->ToDateText();
    // The start text is always parsed. The end text is parsed only when it is not empty; otherwise
    // dtMasterEnd keeps its default.
    row.dtMasterStart = ParseDateTextByPositions(startText);
    if (!endText.empty())
        row.dtMasterEnd = ParseDateTextByPositions(endText);
    row.dtUpload = upload;
    return row;
}

std::vector<ScheduleListRowData> CDatabaseHelper::LoadScheduleList(const std::string& status)
{
    ado::Connection c = OpenDatabase("schedulelist.dcm");
    ado::Filter filter;
    // An empty status adds no filter, so every row is returned.
    if (!status.empty())
        filter.push_back({"strStatus", status});
    ado::Recordset rs(c, "ScheduleList", filter);
    std::vector<ScheduleListRowData> rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // The upload time is put together from six separate integer columns.
        const DateTime upload =
            DateTime::FromParts(rs.GetInt32("iUploadYear"), rs.GetInt32("iUploadMonth"), rs.GetInt32("iUploadDay"),
                                rs.GetInt32("iUploadHour"), rs.GetInt32("iUploadMin"), rs.GetInt32("iUploadSecond"));
        rows.push_back(MakeScheduleListRow(rs.GetText("strScheduleName"), rs.GetText("strDesc"),
                                           rs.GetDate<DateTime>("dtmodified"), rs.GetText("strMasterStart"),
                                           rs.GetText("strMasterEnd"), rs.GetText("strStatus"), rs.GetBool("bEveryday"),
                                           upload, rs.GetText("strUploadSuccess")));
    }
    return rows;
}

// When the recordset has no current row, a new one is added; otherwise the found row is
// overwritten. Status is always set to "S" and the modified time to now. A date text that does not
// parse is written as an empty value, and the result is always 1.
int CDatabaseHelper::WriteScheduleListRow(ado::Recordset& rows, const std::string& name, const std::string& desc,
                                          const std::string& startText, const std::string& endText, bool everyday)
{
    auto parsed = [](const std::string& text) {
        bool valid = false;
        const DateTime t = ParseDateTextByPositions(text, &valid);
        return valid ? ado::Value(t) : ado::Value();
    };
    if (rows.IsEOF())
        rows.AddNew();
    rows.SetValue("bEveryday", everyday);
    rows.SetValue("strScheduleName", CutOrNull(name, kNameWidth));
    rows.SetValue("strDesc", CutOrNull(desc, kDescWidth));
    rows.SetValue("strStatus", "S");
    rows.SetValue("dtmodified", Now());
    rows.SetValue("strMasterStart", ado::Value::TextOrNull(startText));
    rows.SetValue("strMasterEnd", ado::Value::TextOrNull(endText));
    rows.SetValue("dtMasterStart", parsed(startText));
    rows.SetValue("dtMasterEnd", parsed(endText));
    rows.Update();
    return 1;
}

int CDatabaseHelper::SaveScheduleListRow(const std::string& name, const std::string& desc, const std::string& startText,
                                         const std::string& endText, bool everyday)
{
    ado::Connection c = OpenDatabase("schedulelist.dcm");
    // Looks the row up by the name cut to kNameWidth, the same cut WriteScheduleListRow stores, so
    // saving a long name again finds the row it wrote before.
    ado::Recordset rs(c, "schedulelist", {{"strScheduleName", CutText(name, kNameWidth)}});
    return WriteScheduleListRow(rs, name, desc, startText, endText, everyday);
}

bool CDatabaseHelper::DeleteSchedule(const std::string& name)
{
    const std::string path = ScheduleFilePath(name);
    // A file that is already gone counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false; // in use or not ours to delete: the schedule stays listed
    ado::Connection c = OpenDatabase("schedulelist.dcm");
    ado::Recordset rs(c, "schedulelist", {{"strScheduleName", name}});
    // Every list row with this name is removed, duplicates included.
    for (; !rs.IsEOF(); rs.MoveNext())
        rs.Delete();
    return true;
}

int CDatabaseHelper::ScheduleNameExists(const std::string& name)
{
    // Returns 0 when the name is free, or when it exists and the user answers Yes to overwriting
    // it. Returns 1 only when the name exists and the user declines, so 0 means the save may go
    // on.
    ado::Connection c = OpenDatabase("schedulelist.dcm");
    ado::Recordset rs(c, "ScheduleList", {{"strScheduleName", name}});
    if (rs.IsEOF())
        return 0;
    return Ask().Show(LoadResString(kIdsOverwrite), PromptButtons::YesNo, PromptIcon::Question) == PromptAnswer::Yes
               ? 0
               : 1;
}

// ---- Content rows for schedule building ----

int CDatabaseHelper::LoadContentForDialog(const std::string& name, const std::string& typeCode, ContentRecord& record)
{
    ado::Connection c = OpenDatabase("content.dcm");
    ado::Recordset rs(c, "content", ContentFilter(name, typeCode));
    // Takes the first matching row, and 0 means there was none. The record is changed only in
    // columns that are not NULL, so the caller's values stand for the rest.
    if (rs.IsEOF())
        return 0;
    ReadContentRow(rs, record);
    return 1;
}

// Uses the caller's connection, so a whole wizard run opens content.dcm once. Each match is read
// into a fresh default record and appended to `records`, so the last element is the one just
// found.
int CDatabaseHelper::LoadContentForWizard(ado::Connection& content, const std::string& name,
                                          const std::string& typeCode, ContentRecordArray& records)
{
    ContentRecord record;
    ado::Recordset rs(content, "content", ContentFilter(name, typeCode));
    if (rs.IsEOF())
        return 0;
    ReadContentRow(rs, record);
    records.Add(record);
    return 1;
}

// ---- The wizard's expansion ----

DateTime CDatabaseHelper::ExpandTimeRange(ado::Recordset& sequenceRows, ado::Connection& content,
                                          const DateTime& slotStart, const DateTime& slotEnd, const DateTime& passStart,
                                          const DateTime& rangeEnd, const std::string& zoneId, ScheduleSlotMap& slotMap,
                                          ContentRecordArray& cache, int& cached, int& mode, ContentRecordArray& replay)
{
    std::vector<SequenceItemEntry> items;
    if (mode == 1) {
        for (const ContentRecord& r : replay)
            items.push_back({r.strContentName, r.strDesc, r.strTypeCode, r.iDuration});
    } else {
        // A NULL column keeps the value of the row before.
        SequenceItemEntry item;
        // Rewinds the rows so that each call reads the sequence from its first row; an empty
        // recordset is left as it is.
        if (!sequenceRows.IsEOF())
            sequenceRows.MoveFirst();
        for (; !sequenceRows.IsEOF(); sequenceRows.MoveNext()) {
            sequenceRows.ReadText("strcontentname", item.contentName);
            sequenceRows.ReadText("strcontentdesc", item.contentDesc);
            if (!sequenceRows.IsNull("iDuration"))
                item.duration_s = sequenceRows.Get("iDuration").ToInt32();
            sequenceRows.ReadText("strTypeCode", item.typeCode);
            items.push_back(item);
        }
    }

    // The key is the start text followed by the end text, the same form BuildWizardItem builds.
    // When no slot or zone matches, a null list is passed on to ExpandPass.
    const std::string key = slotStart.ToDateText() + slotEnd.ToDateText();
    const auto slot = slotMap.find(key);
    SortedScheduleEntryArray* list = slot != slotMap.end() && slot->second ? slot->second->ZoneList(zoneId) : nullptr;
    // The first pass fetches the content rows into the cache; later passes take them from it by position.
    const int fetch = cached;
    auto row = [&](size_t i, const SequenceItemEntry& item) -> std::optional<ContentRecord> {
        if (fetch == 0) {
            if (LoadContentForWizard(content, item.contentName, item.typeCode, cache) == 0)
                return std::nullopt;
            return cache[cache.GetSize() - 1];
        }
        // An index past the end of the cache gives a default ContentRecord.
        return static_cast<int>(i) < cache.GetSize() ? cache[static_cast<int>(i)] : ContentRecord{};
    };
    const wizardslot::PassResult pass =
        wizardslot::ExpandPass(items, row, passStart, rangeEnd, key, ZoneNumberOfId(zoneId), list);

    if (mode != 1) {
        // Later passes replay the items this one reached.
        const size_t reached = std::min(items.size(), static_cast<size_t>(pass.made) + (pass.ok ? 0 : 1));
        for (size_t i = 0; i < reached; ++i) {
            ContentRecord kept;
            kept.strContentName = items[i].contentName;
            kept.strDesc = items[i].contentDesc;
            kept.iDuration = items[i].duration_s;
            kept.strTypeCode = items[i].typeCode;
            replay.Add(kept);
        }
    }
    if (!pass.ok) {
        cached = 0;
        return pass.last;
    }
    cached = 1;
    mode = 1;
    return pass.last;
}

int CDatabaseHelper::BuildWizardItem(ado::Connection& content, const DateTime& start, const DateTime& end,
                                     int32_t duration_s, const std::string& typeCode, const std::string& name,
                                     const std::string& zoneId, ScheduleSlotMap& slotMap,
                                     const std::string& slotStartText, const std::string& slotEndText, int cached,
                                     ContentRecordArray& cache, int index)
{
    ContentRecord record;
    // When nothing is cached, the content row is fetched, and a failed lookup is the only case
    // that returns -1. Otherwise the record is taken from the cache at `index`, and an index past
    // its end leaves a default record.
    if (cached == 0) {
        if (LoadContentForWizard(content, name, typeCode, cache) == 0)
            return -1;
        record = cache[cache.GetSize() - 1];
    } else if (index < cache.GetSize()) {
        record = cache[index];
    }

    ScheduleEntry e = wizardslot::MakeItem(record, start, end, duration_s, typeCode, name);
    const std::string key = slotStartText + slotEndText;
    const auto it = slotMap.find(key);
    // When no slot or zone matches, the item is dropped and 1 is still returned.
    if (it == slotMap.end() || !it->second)
        return 1;
    SortedScheduleEntryArray* list = it->second->ZoneList(zoneId);
    if (!list)
        return 1;
    e.strKey = key;
    e.iParitionID = ZoneNumberOfId(zoneId);
    list->Add(e);
    return 1;
}

DateTime CDatabaseHelper::GetSequencePassEnd(const std::string& sequence, const DateTime& rangeStart,
                                             const DateTime& rangeEnd, int& flag)
{
    // The flag is set to 1 on every call.
    flag = 1;
    return wizardslot::PassEnd(LoadSequenceItems(sequence), rangeStart, rangeEnd);
}

bool CDatabaseHelper::ExpandZoneSequence(const std::string& sequence, const std::string& zoneId,
                                         ScheduleSlotMap& slotMap, const std::string& slotKey, bool repeat)
{
    // When no slot has this key, or the sequence has no rows, the result is true and nothing is
    // added.
    const auto it = slotMap.find(slotKey);
    if (it == slotMap.end() || !it->second)
        return true;
    const DateTime slotStart = it->second->StartFromParts();
    const DateTime slotEnd = it->second->EndFromParts();

    ado::Connection sequences = OpenDatabase("sequence.dcm");
    // Rows are ordered by strseqorder and selected by the sequence name cut to kNameWidth.
    ado::Recordset rows(sequences, "seqDtl", {{"strseqname", CutText(sequence, kNameWidth)}}, "strseqorder");
    if (rows.IsEOF())
        return true; // a sequence without rows fills nothing
    ado::Connection content = OpenDatabase("content.dcm");
    ContentRecordArray cache, replay;
    int cached = 0, mode = 0;
    DateTime cursor = slotStart;
    // Each pass fills from the cursor up to the slot's end. A pass that fails makes the result
    // false at once.
    while (cursor.ToSerialSeconds() < slotEnd.ToSerialSeconds()) {
        const DateTime last = ExpandTimeRange(rows, content, slotStart, slotEnd, cursor, slotEnd, zoneId, slotMap,
                                              cache, cached, mode, replay);
        if (cached == 0)
            return false;
        // When repeating, the next pass starts at NextItemStart of the last time. For a pass from
        // 10:00, if that value is not later than 10:00 the loop stops, which keeps it from running
        // forever.
        const DateTime next = schedulerules::NextItemStart(last);
        if (!repeat || next.ToSerialSeconds() <= cursor.ToSerialSeconds())
            break;
        cursor = next;
    }
    return true;
}
