// The content library's data methods: content rows of every type, content types, TV channels and the
// delete of an item with its sequence rows.
#include "CDatabaseHelper.h"

#include "ContentTypeCode.h"
#include "ContentWidths.h"
#include "TextRules.h"

namespace {

// Content rows, content types and channel rows all live in this database file. Every method here
// that reads or writes them opens its own connection to it.
constexpr const char* kContentFile = "content.dcm";
// Sequence rows are kept in a separate database file. DeleteContent therefore needs a second
// connection to remove an item's sequence rows, apart from the one it used for the content row.
constexpr const char* kSequenceFile = "sequence.dcm";

// Widths to which the writers cut their texts (the editors' boxes hold no more).
using namespace contentwidth;

// An uncut text, NULL when empty.
ado::Value Text(const std::string& text) { return ado::Value::TextOrNull(text); }

// Colours are stored as the text that ColorToString makes. ReadColour turns that text back with
// StringToColor, so the two functions must keep one format.
ado::Value Colour(Rgb colour) { return ado::Value(ColorToString(colour)); }

// Single-row loads: a NULL column leaves the field as the editor made it.
void ReadInt32(const ado::Recordset& rs, const char* column, int& target)
{
    // The field keeps the value the editor gave it unless the column holds a value. So a row saved
    // before a column was filled still opens with the editor's default.
    const ado::Value v = rs.Get(column);
    if (!v.IsNull())
        target = v.ToInt32();
}

// The stored integer taken as its low 16 bits, sign-extended.
void ReadInt16(const ado::Recordset& rs, const char* column, int& target)
{
    // Values outside the 16-bit range wrap when read. For example, a stored 40000 becomes 40000 -
    // 65536 = -25536, and 70000 becomes 70000 - 65536 = 4464.
    const ado::Value v = rs.Get(column);
    if (!v.IsNull())
        target = v.ToInt16();
}

// Like ReadInt32, this leaves the target unchanged when the column is NULL.
void ReadBool(const ado::Recordset& rs, const char* column, bool& target)
{
    const ado::Value v = rs.Get(column);
    if (!v.IsNull())
        target = v.ToBool();
}

// A colour column; NULL and short texts read as black channels (the ColorText reading rules).
void ReadColour(const ado::Recordset& rs, const char* column, Rgb& target)
{
    // Unlike the other readers, this one always assigns. A NULL column still overwrites the
    // editor's colour, with whatever StringToColor makes of the empty text.
    target = StringToColor(rs.GetText(column));
}

// The background choice is rebuilt from bSelectBgColor alone.
void ReadBackgroundChoice(const ado::Recordset& rs, bool& selectBgColor, bool& selectBgPic)
{
    const ado::Value v = rs.Get("bSelectBgColor");
    // When the column is NULL, both flags keep the editor's values.
    if (v.IsNull())
        return;
    selectBgColor = v.ToBool();
    // The stored bSelectBgPic is never read back. A row holding true in both columns opens with
    // the colour chosen and the picture not chosen.
    selectBgPic = !selectBgColor;
}

// The columns that a Text row and an RSS Text row share (name, description, the banner's look and
// timing): one writer and one reader for both kinds.
template <class Banner>
void WriteBannerColumns(ado::Recordset& rs, const Banner& item, const std::string& typeName, const DateTime& modified)
{
    // The caller looks up typeName and supplies the timestamp, so both banner kinds label and date
    // their rows the same way. Column meanings are shared across content types: for example, iQueX
    // holds the banner's left offset here but a queue item's x position elsewhere.
    rs.SetValue("iLang", item.behaviour);
    rs.SetValue("strContentName", CDatabaseHelper::CutOrNull(item.name, kNameWidth));
    rs.SetValue("strTypeCode", Text(item.typeCode));
    rs.SetValue("strTypeName", Text(typeName));
    rs.SetValue("strBgColor", Colour(item.bgColor));
    rs.SetValue("strFgColor", Colour(item.fgColor));
    rs.SetValue("strDesc", CDatabaseHelper::CutOrNull(item.desc, kDescWidth));
    rs.SetValue("strFgPic", Text(item.fgPic));
    rs.SetValue("strBgPic", Text(item.bgPic));
    rs.SetValue("strFontName", Text(item.fontName));
    rs.SetValue("strFontSize", Text(item.fontSize));
    rs.SetValue("bSelectBgColor", item.selectBgColor);
    rs.SetValue("bSelectBgPic", item.selectBgPic);
    rs.SetValue("bAutoCycle", item.repeat);
    rs.SetValue("bFontBold", item.bold);
    rs.SetValue("bFontItalic", item.italic);
    rs.SetValue("bFontUnderLine", item.underline);
    rs.SetValue("iDelay", item.delay);
    rs.SetValue("iDuration", item.duration_s);
    rs.SetValue("iTextBehavior", item.fadeEdge);
    rs.SetValue("iTextDirection", item.direction);
    rs.SetValue("iTextTopPos", item.top_px);
    rs.SetValue("iQueX", item.left_px);
    rs.SetValue("iTextScrollpixel", item.scrollSpeed);
    rs.SetValue("dtModified", modified);
}

// This reads back every column that WriteBannerColumns writes, except the name, type and
// foreground picture. The caller fills in the name from the name it looked up.
template <class Banner>
void ReadBannerColumns(const ado::Recordset& rs, Banner& item)
{
    rs.ReadText("strDesc", item.desc);
    ReadBackgroundChoice(rs, item.selectBgColor, item.selectBgPic);
    ReadColour(rs, "strBgColor", item.bgColor);
    ReadColour(rs, "strFgColor", item.fgColor);
    rs.ReadText("strFontName", item.fontName);
    rs.ReadText("strFontSize", item.fontSize);
    ReadBool(rs, "bFontBold", item.bold);
    ReadBool(rs, "bFontItalic", item.italic);
    ReadBool(rs, "bFontUnderLine", item.underline);
    ReadInt16(rs, "iTextBehavior", item.fadeEdge);
    ReadInt16(rs, "iTextDirection", item.direction);
    ReadInt16(rs, "iTextTopPos", item.top_px);
    ReadInt16(rs, "iQueX", item.left_px);
    ReadInt16(rs, "iTextScrollpixel", item.scrollSpeed);
    ReadInt32(rs, "iDuration", item.duration_s);
    ReadInt16(rs, "iDelay", item.delay);
    ReadBool(rs, "bAutoCycle", item.repeat);
    rs.ReadText("strBgPic", item.bgPic);
    ReadInt16(rs, "iLang", item.behaviour);
}

} // namespace

// ---- Shared steps ----

bool CDatabaseHelper::SaveContentRow(const std::string& name, const std::function<void(ado::Recordset&)>& write)
{
    // The row is looked up by the name as it is stored, so a long name finds its own row again.
    const std::string stored = CutText(name, kNameWidth);
    // A name that is empty once cut is refused with an exception rather than a false result. A
    // false result means the save was declined.
    if (stored.empty())
        throw ado::Error(ado::kErrBadArgument, "A content item needs a name.");
    ado::Connection c = OpenDatabase(kContentFile);
    ado::Recordset rs(c, "content", {{"strcontentname", stored}});
    // When BeginSave declines, nothing is written and the caller gets false. The write callback
    // only runs once the row is open for saving.
    if (BeginSave(rs) == SaveTarget::Declined)
        return false;
    // The callback sets the columns of this one row. The row is then written once by Update, so a
    // callback that throws leaves the row unwritten.
    write(rs);
    rs.Update();
    return true;
}

// Loading looks the row up by the cut name, exactly as saving does. A name longer than kNameWidth
// therefore still finds the row that its save created.
bool CDatabaseHelper::LoadContentRow(const std::string& name, const std::function<void(const ado::Recordset&)>& read)
{
    ado::Connection c = OpenDatabase(kContentFile);
    ado::Recordset rs(c, "content", {{"strcontentname", CutText(name, kNameWidth)}});
    // When no row matches, the item is left untouched and the caller gets false.
    if (rs.IsEOF())
        return false;
    read(rs);
    return true;
}

// ---- Content types and lists ----

std::string CDatabaseHelper::GetContentTypeName(const std::string& code)
{
    ado::Connection c = OpenDatabase(kContentFile);
    ado::Recordset rs(c, "contenttype", {{"strTypecode", code}});
    // An unknown code gives an empty name. The writers pass it through Text, so strTypeName is
    // stored as NULL in that case.
    if (rs.IsEOF())
        return {};
    return rs.GetText("strTypeName");
}

std::vector<ContentTypeEntry> CDatabaseHelper::LoadContentTypes()
{
    ado::Connection c = OpenDatabase(kContentFile);
    // Types come back ordered by their code, which is the order in which the list shows them.
    ado::Recordset rs(c, "contenttype", {}, "strTypeCode");
    std::vector<ContentTypeEntry> types;
    for (; !rs.IsEOF(); rs.MoveNext())
        types.push_back({rs.GetText("strTypeCode"), rs.GetText("strTypeName")});
    return types;
}

std::vector<ContentListRow> CDatabaseHelper::LoadContentList()
{
    ado::Connection c = OpenDatabase(kContentFile);
    // The most recently modified items come first.
    ado::Recordset rs(c, "content", {}, "dtmodified DESC");
    std::vector<ContentListRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ContentListRow row;
        row.name = rs.GetText("strContentName");
        row.desc = rs.GetText("strDesc");
        row.duration_s = rs.GetInt32("iDuration");
        row.typeName = rs.GetText("strTypeName");
        row.typeCode = rs.GetText("strTypeCode");
        row.modified = rs.GetDate<DateTime>("dtModified");
        // A row with no modification date keeps an empty modifiedText instead of failing the whole
        // list.
        if (row.modified)
            row.modifiedText = row.modified->ToDateText();
        // The list icon is chosen from the type code alone, not from the stored type name.
        row.imageIndex = ContentTypeCode::ImageIndexOf(row.typeCode);
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Picture ----

bool CDatabaseHelper::SaveImageContent(const ImageContent& item)
{
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        // The type name is copied into the content row at save time. A later change to the type
        // table does not alter rows already saved.
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("iImageEffect", item.effect);
        rs.SetValue("iImageEffect1", item.effectParam1);
        rs.SetValue("iImageEffect2", item.effectParam2);
        rs.SetValue("iImageEffect3", item.effectParam3);
        rs.SetValue("strFgPic", Text(item.fgPic));
        rs.SetValue("strBgPic", Text(item.bgPic));
        rs.SetValue("bSelectBgColor", item.selectBgColor);
        rs.SetValue("bSelectBgPic", item.selectBgPic);
        rs.SetValue("strBgColor", Colour(item.bgColor));
        rs.SetValue("iDelay", item.delay);
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("bAutoCycle", item.repeat);
        rs.SetValue("dtModified", Now());
    });
}

bool CDatabaseHelper::LoadImageContent(const std::string& name, ImageContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        // The item keeps the name as the caller passed it, which can be longer than the stored
        // strContentName. Each loader here does the same.
        item.name = name;
        rs.ReadText("strFgPic", item.fgPic);
        ReadBackgroundChoice(rs, item.selectBgColor, item.selectBgPic);
        ReadColour(rs, "strBgColor", item.bgColor);
        ReadInt16(rs, "iImageEffect", item.effect);
        ReadInt16(rs, "iImageEffect1", item.effectParam1);
        ReadInt16(rs, "iImageEffect2", item.effectParam2);
        ReadInt16(rs, "iImageEffect3", item.effectParam3);
        ReadInt32(rs, "iDuration", item.duration_s);
        ReadInt16(rs, "iDelay", item.delay);
        ReadBool(rs, "bAutoCycle", item.repeat);
        rs.ReadText("strBgPic", item.bgPic);
        rs.ReadText("strDesc", item.desc);
    });
}

// ---- Digital clock ----

bool CDatabaseHelper::SaveClockContent(const ClockContent& item)
{
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strBgColor", Colour(item.bgColor));
        rs.SetValue("strFgColor", Colour(item.fgColor));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        // Unlike the banner writers, the clock cuts its background picture path to kLongTextWidth.
        rs.SetValue("strBgPic", CutOrNull(item.bgPic, kLongTextWidth));
        rs.SetValue("strFontName", Text(item.fontName));
        rs.SetValue("strFontSize", Text(item.fontSize));
        rs.SetValue("bSelectBgColor", item.selectBgColor);
        rs.SetValue("bSelectBgPic", item.selectBgPic);
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("dtModified", Now());
        rs.SetValue("iDigLeftPos", item.leftPercent);
        rs.SetValue("iDigTopPos", item.topPercent);
        rs.SetValue("bDigClockYMD", item.showDate);
        rs.SetValue("bDigClockTime", item.showTime);
        rs.SetValue("bDigClockWeek", item.showWeekday);
    });
}

bool CDatabaseHelper::LoadClockContent(const std::string& name, ClockContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        ReadBackgroundChoice(rs, item.selectBgColor, item.selectBgPic);
        ReadColour(rs, "strBgColor", item.bgColor);
        ReadColour(rs, "strFgColor", item.fgColor);
        rs.ReadText("strFontName", item.fontName);
        rs.ReadText("strFontSize", item.fontSize);
        ReadInt16(rs, "iDigLeftPos", item.leftPercent);
        ReadInt16(rs, "iDigTopPos", item.topPercent);
        ReadBool(rs, "bDigClockYMD", item.showDate);
        ReadBool(rs, "bDigClockTime", item.showTime);
        ReadBool(rs, "bDigClockWeek", item.showWeekday);
        ReadInt32(rs, "iDuration", item.duration_s);
        rs.ReadText("strBgPic", item.bgPic);
        rs.ReadText("strDesc", item.desc);
    });
}

// ---- Video and DVD ----

bool CDatabaseHelper::SaveVideoContent(const VideoContent& item)
{
    // The video path is stored in strVideoFile. The RSS feed writer uses the same column for its
    // channel header, so the meaning of the column depends on strTypeCode.
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        rs.SetValue("strVideoFile", CutOrNull(item.videoFile, kLongTextWidth));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("bAutoCycle", item.repeat);
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("bMute", item.mute);
        rs.SetValue("bAspectRatio", item.keepAspectRatio);
        rs.SetValue("dtModified", Now());
    });
}

bool CDatabaseHelper::LoadVideoContent(const std::string& name, VideoContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strVideoFile", item.videoFile);
        ReadInt32(rs, "iDuration", item.duration_s);
        ReadBool(rs, "bAutoCycle", item.repeat);
        ReadBool(rs, "bMute", item.mute);
        rs.ReadText("strDesc", item.desc);
        ReadBool(rs, "bAspectRatio", item.keepAspectRatio);
    });
}

// ---- Text message ----

bool CDatabaseHelper::SaveTextContent(const TextContent& item)
{
    // The message text goes into strText. Only this writer sets that column, and
    // WriteBannerColumns fills in everything else.
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        rs.SetValue("strText", CutOrNull(item.text, kLongTextWidth));
        WriteBannerColumns(rs, item, GetContentTypeName(item.typeCode), Now());
    });
}

bool CDatabaseHelper::LoadTextContent(const std::string& name, TextContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strText", item.text);
        ReadBannerColumns(rs, item);
    });
}

// ---- RSS text ----

bool CDatabaseHelper::SaveRssTextContent(const RssTextContent& item)
{
    // The row is selected by a bound condition on the name, like every other save.
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        // RSS text reuses columns meant for other types. The feed goes in strWebSite, the prefix
        // in strCounterText, the suffix in strtickettext, the item count in iImageEffect and the
        // show mode in iQueY. LoadRssTextContent reads the same columns back.
        rs.SetValue("strWebSite", CutOrNull(item.feedAddress, kLongTextWidth));
        rs.SetValue("strCounterText", CutOrNull(item.titlePrefix, kTitleAffixWidth));
        rs.SetValue("strtickettext", CutOrNull(item.titleSuffix, kTitleAffixWidth));
        rs.SetValue("iImageEffect", item.itemCount);
        rs.SetValue("iQueY", item.showMode);
        WriteBannerColumns(rs, item, GetContentTypeName(item.typeCode), Now());
    });
}

bool CDatabaseHelper::LoadRssTextContent(const std::string& name, RssTextContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strWebSite", item.feedAddress);
        // An empty prefix or suffix is stored as NULL: a stored row's NULL is that empty text, not the
        // editor's brackets, so opening and saving the item keeps it empty.
        item.titlePrefix = rs.GetText("strCounterText");
        item.titleSuffix = rs.GetText("strtickettext");
        // The show mode and item count pass through ReadInt16, so only their low 16 bits come
        // back.
        ReadInt16(rs, "iQueY", item.showMode);
        ReadInt16(rs, "iImageEffect", item.itemCount);
        ReadBannerColumns(rs, item);
    });
}

// ---- Web page, Flash, PowerPoint ----

bool CDatabaseHelper::SaveWebPageContent(const WebPageContent& item)
{
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        // A web page's address goes in strWebSite, the same column that Flash and PowerPoint use
        // for their file paths.
        rs.SetValue("strWebSite", CutOrNull(item.address, kLongTextWidth));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("bAutoCycle", item.repeat);
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("iDelay", item.delay);
        rs.SetValue("iScrollType", item.scrollType);
        rs.SetValue("dtModified", Now());
    });
}

bool CDatabaseHelper::LoadWebPageContent(const std::string& name, WebPageContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strWebSite", item.address);
        ReadBool(rs, "bAutoCycle", item.repeat);
        // These integers are read at full 32-bit width, unlike the banner fields that pass through
        // ReadInt16.
        ReadInt32(rs, "iScrollType", item.scrollType);
        ReadInt32(rs, "iDelay", item.delay);
        ReadInt32(rs, "iDuration", item.duration_s);
        rs.ReadText("strDesc", item.desc);
    });
}

bool CDatabaseHelper::SaveFlashContent(const FlashContent& item)
{
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        // The Flash file path is cut to kLongTextWidth and stored in strWebSite. LoadFlashContent
        // reads it back from the same column.
        rs.SetValue("strWebSite", CutOrNull(item.file, kLongTextWidth));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("dtModified", Now());
        rs.SetValue("strBgColor", Colour(item.bgColor));
        rs.SetValue("bAspectRatio", item.keepAspectRatio);
    });
}

bool CDatabaseHelper::LoadFlashContent(const std::string& name, FlashContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strWebSite", item.file);
        ReadInt32(rs, "iDuration", item.duration_s);
        rs.ReadText("strDesc", item.desc);
        ReadColour(rs, "strBgColor", item.bgColor);
        ReadBool(rs, "bAspectRatio", item.keepAspectRatio);
    });
}

bool CDatabaseHelper::SavePowerPointContent(const PowerPointContent& item)
{
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        // A PowerPoint row holds only the file, the name, the type, the description and the
        // duration. The other columns stay as BeginSave left them.
        rs.SetValue("strWebSite", CutOrNull(item.file, kLongTextWidth));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("dtModified", Now());
    });
}

bool CDatabaseHelper::LoadPowerPointContent(const std::string& name, PowerPointContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strWebSite", item.file);
        ReadInt32(rs, "iDuration", item.duration_s);
        rs.ReadText("strDesc", item.desc);
    });
}

// ---- RSS feed ----

bool CDatabaseHelper::SaveRssFeederContent(const RssFeederContent& item)
{
    // The RSS feed stores its columns in other types' slots. The header colour goes in strBgColor,
    // the text colour in strFgColor, the item count in iImageEffect, the refresh interval in
    // seconds in iDelay, and the channel header in strVideoFile.
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        rs.SetValue("strWebSite", CutOrNull(item.address, kLongTextWidth));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("iScrollType", item.scrollType);
        rs.SetValue("dtModified", Now());
        rs.SetValue("strBgColor", Colour(item.headerColor));
        rs.SetValue("strFgColor", Colour(item.textColor));
        rs.SetValue("iImageEffect", item.itemCount);
        // The refresh interval in seconds is kept in iDelay. LoadRssFeederContent reads it back at
        // full 32-bit width.
        rs.SetValue("iDelay", item.refresh_s);
        rs.SetValue("strVideoFile", CutOrNull(item.channelHeader, kLongTextWidth));
        rs.SetValue("strFontName", Text(item.fontName));
        rs.SetValue("strFontSize", Text(item.fontSize));
    });
}

bool CDatabaseHelper::LoadRssFeederContent(const std::string& name, RssFeederContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strWebSite", item.address);
        rs.ReadText("strFontName", item.fontName);
        rs.ReadText("strFontSize", item.fontSize);
        ReadInt32(rs, "iScrollType", item.scrollType);
        ReadInt32(rs, "iDelay", item.refresh_s);
        ReadInt32(rs, "iDuration", item.duration_s);
        ReadInt32(rs, "iImageEffect", item.itemCount);
        rs.ReadText("strDesc", item.desc);
        rs.ReadText("strVideoFile", item.channelHeader);
        ReadColour(rs, "strBgColor", item.headerColor);
        ReadColour(rs, "strFgColor", item.textColor);
    });
}

// ---- Queue ticket and Online Information (write only) ----

bool CDatabaseHelper::SaveQueueContent(const QueueContent& item)
{
    // Queue items are saved but never loaded in this file. Their colours for previous and current
    // numbers have their own columns, strPreColor and strCurrColor.
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        rs.SetValue("strPreColor", Colour(item.previousColor));
        rs.SetValue("strCurrColor", Colour(item.currentColor));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        rs.SetValue("strTypeName", Text(GetContentTypeName(item.typeCode)));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("dtModified", Now());
        rs.SetValue("strTicketText", CutOrNull(item.ticketText, kLongTextWidth));
        rs.SetValue("strCounterText", CutOrNull(item.counterText, kLongTextWidth));
        rs.SetValue("strFontName", Text(item.fontName));
        rs.SetValue("strFontSize", Text(item.fontSize));
        rs.SetValue("bFontBold", item.bold);
        rs.SetValue("bFontItalic", item.italic);
        rs.SetValue("bFontUnderLine", item.underline);
        rs.SetValue("iQueX", item.x_px);
        rs.SetValue("iQueY", item.y_px);
        rs.SetValue("iLineSpace", item.lineSpace_px);
        rs.SetValue("iNoLine", item.lineCount);
        rs.SetValue("bShowIcon", item.showIcon);
        rs.SetValue("strBgColor", Colour(item.bgColor));
        rs.SetValue("strBgPic", Text(item.bgPic));
        rs.SetValue("bSelectBgColor", item.selectBgColor);
    });
}

bool CDatabaseHelper::SaveOnlineInfoContent(const OnlineInfoContent& item)
{
    return SaveContentRow(item.name, [&](ado::Recordset& rs) {
        // The encoder address is stored through Text, so an empty address becomes NULL and a
        // non-empty one is written uncut.
        rs.SetValue("strVideoFile", Text(item.encoderAddress));
        rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
        rs.SetValue("strTypeCode", Text(item.typeCode));
        // Here the type name is cut to kShortTypeNameWidth before it is stored. The other writers
        // store it uncut.
        rs.SetValue("strTypeName", CutOrNull(GetContentTypeName(item.typeCode), kShortTypeNameWidth));
        rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
        rs.SetValue("iDuration", item.duration_s);
        rs.SetValue("dtModified", Now());
    });
}

// ---- TV capture and its channels ----

bool CDatabaseHelper::SaveTvCaptureContent(const TvCaptureContent& item)
{
    // The TV save does not use SaveContentRow. It repeats that method's name check and lookup
    // itself, so that it can keep the connection and write the channel rows on it.
    const std::string stored = CutText(item.name, kNameWidth);
    if (stored.empty())
        throw ado::Error(ado::kErrBadArgument, "A content item needs a name.");
    // The type name is looked up before the write begins, so that no second connection reads while
    // this one holds the write lock.
    ado::Connection c = OpenDatabase(kContentFile);
    ado::Recordset rs(c, "content", {{"strcontentname", stored}});
    // Declining returns before the transaction opens, so neither the content row nor any channel
    // row is touched.
    if (BeginSave(rs) == SaveTarget::Declined)
        return false;
    const std::string typeName = GetContentTypeName(item.typeCode);

    // The content row, the removal of the old channels and the new channel rows share this
    // transaction, and only t.Commit() completes them together.
    ado::Transaction t(c);
    rs.SetValue("iVideoStand", item.videoStandard);
    rs.SetValue("iVideoInput", item.videoInput);
    rs.SetValue("iDuration", item.duration_s);
    rs.SetValue("iTVCountryCode", item.countryCode);
    rs.SetValue("strContentName", CutOrNull(item.name, kNameWidth));
    rs.SetValue("strTypeCode", Text(item.typeCode));
    rs.SetValue("strTypeName", Text(typeName));
    rs.SetValue("strDesc", CutOrNull(item.desc, kDescWidth));
    rs.SetValue("bMute", item.mute);
    rs.SetValue("dtModified", Now());
    rs.SetValue("strDeviceSource", Text(item.deviceSource));
    rs.SetValue("strSelectChannel", CutOrNull(item.selectedChannel, kChannelWidth));
    rs.SetValue("bAspectRatio", item.keepAspectRatio);
    // The content row is written before the channel rows are rewritten, and both go through the
    // same connection c.
    rs.Update();

    // The item's channels are replaced as a whole.
    {
        // The lookup uses the same cut name as the content row. A long name therefore finds the
        // channel rows that were stored under its cut form.
        ado::Recordset old(c, "channeldtl", {{"strcontentname", stored}});
        for (; !old.IsEOF(); old.MoveNext())
            old.Delete();
    }
    // The block above closes the deleting recordset before this one opens on the same condition.
    // New rows are added through this fresh recordset.
    ado::Recordset channels(c, "channeldtl", {{"strcontentname", stored}});
    // An empty channel list adds no rows, so the item is left with no channels at all.
    AddChannelRow(channels, item.name, item.channels);
    t.Commit();
    return true;
}

bool CDatabaseHelper::LoadTvCaptureContent(const std::string& name, TvCaptureContent& item)
{
    return LoadContentRow(name, [&](const ado::Recordset& rs) {
        item.name = name;
        rs.ReadText("strdevicesource", item.deviceSource);
        ReadInt32(rs, "iDuration", item.duration_s);
        ReadInt16(rs, "iVideoInput", item.videoInput);
        ReadInt16(rs, "iVideoStand", item.videoStandard);
        ReadBool(rs, "bMute", item.mute);
        ReadBool(rs, "bAspectRatio", item.keepAspectRatio);
        rs.ReadText("strDesc", item.desc);
        rs.ReadText("strSelectChannel", item.selectedChannel);
    });
}

// The recordset must already be open on the channeldtl table. Each entry becomes its own row,
// added and written in list order.
void CDatabaseHelper::AddChannelRow(ado::Recordset& channels, const std::string& name,
                                    const std::vector<ChannelEntry>& list)
{
    for (const ChannelEntry& entry : list) {
        channels.AddNew();
        // The name is cut to the same width that the lookups use, so LoadChannelList and the next
        // save find these rows again.
        channels.SetValue("strContentName", CutOrNull(name, kNameWidth));
        // Only the leading decimal of the entered number is stored as an integer. LoadChannelList
        // gives it back through std::to_string, so the reloaded text is the plain decimal form of
        // the stored value.
        channels.SetValue("iChannelNo", LeadingDecimal(entry.number));
        channels.SetValue("strChannelName", CutOrNull(entry.name, kChannelNameWidth));
        channels.Update();
    }
}

std::vector<ChannelEntry> CDatabaseHelper::LoadChannelList(const std::string& name)
{
    ado::Connection c = OpenDatabase(kContentFile);
    ado::Recordset rs(c, "channeldtl", {{"strcontentname", CutText(name, kNameWidth)}});
    std::vector<ChannelEntry> list;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ChannelEntry entry;
        entry.name = rs.GetText("strChannelName");
        // The channel number is read as 16 bits and turned back into text for the editor's list.
        entry.number = std::to_string(rs.GetInt16("iChannelNo"));
        list.push_back(std::move(entry));
    }
    return list;
}

// ---- Delete ----

bool CDatabaseHelper::DeleteContent(std::string name)
{
    // An empty name deletes nothing and returns false. Every other name returns true, even when no
    // row matched.
    if (name.empty())
        return false;
    // Both lookups use the cut name, so a name longer than kNameWidth removes the rows that were
    // saved under its cut form.
    const std::string stored = CutText(name, kNameWidth);
    {
        ado::Connection c = OpenDatabase(kContentFile);
        ado::Recordset rs(c, "content", {{"strcontentname", stored}});
        // When no row matches, nothing is deleted here, but the item's sequence rows are still
        // removed below.
        if (rs.RecordCount() != 0)
            rs.Delete(); // the first row of the name only
    }
    // No sequence keeps an item that no longer exists.
    {
        // The sequence file has no transaction shared with the content file. The content row is
        // already gone before this connection opens.
        ado::Connection c = OpenDatabase(kSequenceFile);
        ado::Recordset rs(c, "seqdtl", {{"strcontentname", stored}});
        // Every sequence row that names the item is removed, not only the first.
        for (; !rs.IsEOF(); rs.MoveNext())
            rs.Delete();
    }
    return true;
}
