#pragma once
// The manager's one data-access class. A caller builds one on the stack, calls a method, and lets it
// go; every method opens its own connection to one database file under "<base>/database/", runs one
// query and closes everything before it returns. Failures raise ado::Error; nothing is caught here,
// the command that called answers it.
//
// The methods of each area live in a file of their own: CDatabaseHelper.cpp (conventions, configuration,
// scrambler), CDatabaseHelperContent.cpp, CDatabaseHelperSchedule.cpp, …
#include "ColorText.h"
#include "ContentRecord.h"
#include "ContentRecords.h"
#include "DataContext.h"
#include "LayoutRecord.h"
#include "LayoutRows.h"
#include "Recordset.h"
#include "ScheduleListRowData.h"
#include "ScheduleTimeSlot.h"
#include "UnitRows.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The configuration row as the application object keeps it between load and save.
struct ConfigTexts {
    std::string bgColor1;
    std::string bgColor2;
    std::string textColor;
    std::string schedulerFolder;
    // A file-transfer password that an older manager kept in the row (strpassword): read so that it can
    // move to the FTP settings (UnitTransferSettings); never written back.
    std::string storedPassword;
    int tvCountryCode = 852;
};

class CDatabaseHelper {
public:
    CDatabaseHelper();
    explicit CDatabaseHelper(const DataContext& context);
    virtual ~CDatabaseHelper();

    std::string GetBaseFolder() const { return m_ctx.baseFolder; }
    // "<base>/database/<file>".
    std::string DatabasePath(const std::string& file) const;
    std::string DatabaseFolder() const;

    // ---- Conventions shared by every data method ----
    // Cuts a text to its first `width` characters (never inside a character).
    static std::string CutText(const std::string& text, size_t width);
    // A cut text, NULL when empty.
    static ado::Value CutOrNull(const std::string& text, size_t width);

    // ---- Configuration row ----
    // Fills the outputs from the one row; NULL columns, and all outputs when there is no row, keep what
    // they held. The TV country code is read as a 16-bit value.
    void LoadConfig(ConfigTexts& config);
    // Writes the row; never adds one. Empty texts are stored as NULL; the password column is left as
    // it is (only ClearStoredPassword changes it).
    void SaveConfig(const ConfigTexts& config);
    // Empties the row's password column (NULL), overwriting the old text in the file.
    void ClearStoredPassword();

    // ---- String scrambler (results by value; no text for empty input or 1024 characters and more) ----
    static std::optional<std::string> ScrambleText(const std::string& text);
    static std::optional<std::string> UnscrambleText(const std::string& text);

    // ---- Content library (CDatabaseHelperContent.cpp) ----
    // Content rows live in `content` of content.dcm, one per name. Every save and load finds the row by
    // its name as stored (cut to 50 bytes first, compared without regard to case) whatever its type.
    // A save asks 61615 when the row exists; on No nothing is written and it returns false. It writes
    // only the columns of its type (texts cut to their widths, empty texts as NULL, colours as
    // ColorText, the type name from contenttype, dtModified the clock's time); a save over a row of
    // another type turns it into the saving type and leaves the other columns as they were. An empty
    // name raises ado::Error(kErrBadArgument) and writes nothing.
    // A load that finds no row changes nothing and returns false; otherwise it sets the record's name to
    // the name passed and reads its columns; a NULL text, integer or boolean leaves the field as it was,
    // a NULL colour reads as black. Loads never set the type code.

    // The strTypeName of the contenttype row of this code; empty when there is none.
    std::string GetContentTypeName(const std::string& code);
    // Every contenttype row, in order of strTypeCode.
    std::vector<ContentTypeEntry> LoadContentTypes();
    // Every content row, most recent save first.
    std::vector<ContentListRow> LoadContentList();

    bool SaveImageContent(const ImageContent& item);
    bool LoadImageContent(const std::string& name, ImageContent& item);
    bool SaveClockContent(const ClockContent& item);
    bool LoadClockContent(const std::string& name, ClockContent& item);
    // Video ("2") and DVD ("3") share one row layout.
    bool SaveVideoContent(const VideoContent& item);
    bool LoadVideoContent(const std::string& name, VideoContent& item);
    bool SaveTextContent(const TextContent& item);
    bool LoadTextContent(const std::string& name, TextContent& item);
    bool SaveRssTextContent(const RssTextContent& item);
    bool LoadRssTextContent(const std::string& name, RssTextContent& item);
    bool SaveWebPageContent(const WebPageContent& item);
    bool LoadWebPageContent(const std::string& name, WebPageContent& item);
    bool SaveFlashContent(const FlashContent& item);
    bool LoadFlashContent(const std::string& name, FlashContent& item);
    bool SavePowerPointContent(const PowerPointContent& item);
    bool LoadPowerPointContent(const std::string& name, PowerPointContent& item);
    bool SaveRssFeederContent(const RssFeederContent& item);
    bool LoadRssFeederContent(const std::string& name, RssFeederContent& item);
    // Queue-ticket and Online Information items have no load of their own (their codes open the RSS
    // editors).
    bool SaveQueueContent(const QueueContent& item);
    bool SaveOnlineInfoContent(const OnlineInfoContent& item);
    // The content row and the item's channel rows (all replaced), in one transaction: a failure leaves
    // both as they were.
    bool SaveTvCaptureContent(const TvCaptureContent& item);
    // Fills every field but the country code and the channels (see LoadChannelList).
    bool LoadTvCaptureContent(const std::string& name, TvCaptureContent& item);
    // Adds one channeldtl row per channel, in list order, to an open recordset on channeldtl.
    void AddChannelRow(ado::Recordset& channels, const std::string& name, const std::vector<ChannelEntry>& list);
    // The channeldtl rows of one item, in stored order; the number as "%d" of its 16-bit value.
    std::vector<ChannelEntry> LoadChannelList(const std::string& name);

    // Deletes the first content row of the name, then every seqdtl row naming it (sequence.dcm);
    // channeldtl rows and schedule databases stay. An empty name deletes nothing and gives false;
    // otherwise true, also when no row had the name.
    bool DeleteContent(std::string name);

private:
    // The save convention on the content row of one name; `write` sets the columns of the type.
    bool SaveContentRow(const std::string& name, const std::function<void(ado::Recordset&)>& write);
    // The first content row of one name, handed to `read`; false when there is none.
    bool LoadContentRow(const std::string& name, const std::function<void(const ado::Recordset&)>& read);

public:
    // ---- Layouts (CDatabaseHelperLayout.cpp, CDatabaseHelperLayoutRecord.cpp) ----
    // Layout rows live in `layoutmst` of layout.dcm; a name is looked up without regard to case.

    // Gives the grid one picture per layout, in ascending order of name: "<base>/database/photo/<name>.bmp",
    // each with its zone count as item data. Thumbnails already in the grid stay (the grid refreshes the
    // one whose picture it shows). A layout whose name cannot be a file name has no picture.
    void LoadLayoutList(LayoutThumbnailSink& grid);
    // Deletes the first layout row of the name; the picture file stays. False for an empty name (nothing
    // opened), true otherwise, also when no row had the name.
    bool DeleteLayout(const std::string& name);

    // ---- Sequence records (CDatabaseHelperSequence.cpp) ----
    // A sequence is its seqhdr row and its seqdtl rows, ordered by the position key strseqorder. Names
    // are stored cut to 50 characters and looked up the same way, so a long name saved twice is one
    // sequence.
    static constexpr size_t kSequenceNameWidth = 50;
    // The four-digit key has room for this many positions; a longer sequence cannot be saved.
    static constexpr int kMaxSequenceItems = 10000;
    // The position key of the item at a 0-based index: "0000", "0001", ... "9999".
    static std::string SequenceOrderKey(int index);
    // Every sequence, most recent save first.
    std::vector<SequenceListRow> LoadSequenceList();
    // Deletes the sequence's seqhdr row and all of its seqdtl rows, in one transaction. False for an
    // empty name, else true.
    bool DeleteSequence(const std::string& name);
    // Writes the header (name cut to 50, description, modification time now) and replaces all of the
    // sequence's items by `items`, keyed "0000" on, in one transaction: a failure leaves both tables as
    // they were. An existing sequence is overwritten only after Yes to 61615; false, nothing written,
    // on No. An empty name or more than kMaxSequenceItems items raise kErrBadArgument before anything
    // is asked or written.
    bool SaveSequence(const std::string& name, const std::string& desc, const std::vector<SequenceItemEntry>& items);
    // The items of a stored sequence in their order (NULL texts read empty, a NULL duration 0).
    std::vector<SequenceItemEntry> LoadSequenceItems(const std::string& name);
    // True when the sequence has no item row (also when there is no such sequence).
    bool IsSequenceEmpty(const std::string& name);

    // The layout row of one name, the zone editor's and the schedules' side (CDatabaseHelperLayoutRecord.cpp).
    // A name is looked up as it is stored: cut to 50 characters. Integer columns are read as 16-bit values.
    // Fills every field of the record from the row (the name from the argument, the zone order only when
    // not NULL); false, record untouched, when there is no such row.
    bool LoadLayout(const std::string& name, LayoutRecord& layout);
    // The zone part of the row (all twelve zones, whatever the count); false, outputs untouched, when none.
    bool LoadLayoutForSchedule(const std::string& name, LayoutZonesForSchedule& zones);
    // Writes all 65 columns: a new row, or the row of that name after Yes to the overwrite question
    // (61615). The name is stored cut to 50 characters and the zone order to 24. Returns false, nothing
    // written, when the operator declines. A name that cannot be a file name (empty, separators, "..",
    // control characters) raises kErrBadArgument: it names the layout's picture file.
    bool SaveLayout(const LayoutRecord& layout);
    // "<base>/database/photo/<name>.bmp".
    std::string LayoutPicturePath(const std::string& name) const;
    // The schedule dialog's name for LoadSequenceItems.
    std::vector<SequenceItemEntry> LoadSequenceItemsForSchedule(const std::string& sequenceName);

    // ---- Schedules (CDatabaseHelperSchedule.cpp) ----
    // A schedule is its file "<base>/database/schedule/<name>.dcm" and its row in schedulelist.dcm.
    // Every method that creates, opens or deletes a schedule file raises kErrBadArgument for a name that
    // cannot be a file name (empty, separators, "..", control characters).

    // Date texts of six parts: "2009/03/05 08:00:00" (the year as its decimal text, every other part as
    // the last two characters of "00" and its decimal text) and the 14-digit key "20090305080000".
    static std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second);
    static std::string FormatDateKey(int year, int month, int day, int hour, int minute, int second);
    std::string ScheduleFilePath(const std::string& name) const;

    // Writes the schedule's file anew: a copy of the template "schedule.dcm" in the same folder receives
    // one ScheduleHdr row per slot (every row with the given every-day flag) and one scheduledtl row per
    // zone item, in one transaction, and replaces the old file only when everything is written. On a
    // failure the old file stays as it was. Returns true.
    bool WriteScheduleHeaders(const std::string& name, const ScheduleSlotMap& slotMap, bool everyday);
    // Removes the drafts (and their journals) that saves of processes no longer running left in the
    // schedule folder; a running save's are kept. Returns how many files went.
    int RemoveDeadScheduleDrafts() const;
    // The items of zones 1 to 12 of a slot, each non-empty zone through WriteScheduleDetail.
    void WriteSlotItems(const ScheduleTimeSlot& slot, ado::Recordset& details);
    // One scheduledtl row per entry of the zone list, in list order.
    void WriteScheduleDetail(const SortedScheduleEntryArray& zoneList, ado::Recordset& details,
                             const DateTime& slotStart, const DateTime& slotEnd, const std::string& layoutName);

    // Puts one new slot per ScheduleHdr row of the schedule's file into the map (a slot of the same key
    // is replaced), each with its items; the first item of each zone carries the preview mark. Integer
    // columns are read as 32-bit values; NULL reads as 0 (texts as empty, colours as black).
    void LoadSchedule(const std::string& name, ScheduleSlotMap& slotMap);
    void LoadScheduleItems(ado::Connection& connection, ScheduleTimeSlot& slot, const std::string& key);

    // The schedule-list rows, all of them for an empty status, else those of that status letter.
    std::vector<ScheduleListRowData> LoadScheduleList(const std::string& status = {});
    static ScheduleListRowData MakeScheduleListRow(const std::string& name, const std::string& desc,
                                                   const std::optional<DateTime>& modified,
                                                   const std::string& startText, const std::string& endText,
                                                   const std::string& status, bool everyday, const DateTime& upload,
                                                   const std::string& uploadSuccess);
    // Writes the schedule's row on a recordset of schedulelist filtered by the name (a new row when it
    // holds none): status "S", the modification time now, the master range as texts and dates. Returns 1.
    int WriteScheduleListRow(ado::Recordset& rows, const std::string& name, const std::string& desc,
                             const std::string& startText, const std::string& endText, bool everyday);
    // Opens schedulelist.dcm and writes the row of the name through WriteScheduleListRow.
    int SaveScheduleListRow(const std::string& name, const std::string& desc, const std::string& startText,
                            const std::string& endText, bool everyday);
    // Deletes the schedule's file and its row. A file that is already missing counts as deleted; false
    // (and the row kept) when the file exists and cannot be deleted.
    bool DeleteSchedule(const std::string& name);
    // 0 when the name is free or the user agrees to overwrite (61615, Yes/No); 1 when the user declines.
    int ScheduleNameExists(const std::string& name);

    // The content row of a name and type code, read completely into the record (NULL columns leave the
    // member as it was): 1 when found, 0 when not (the record untouched).
    int LoadContentForDialog(const std::string& name, const std::string& typeCode, ContentRecord& record);
    // The same on the caller's connection to content.dcm, appending the row to the array.
    int LoadContentForWizard(ado::Connection& content, const std::string& name, const std::string& typeCode,
                             ContentRecordArray& records);

    // One pass of a zone's sequence from `passStart`: items laid end to end, each its duration long, cut
    // at the range end, one second apart. The first pass (mode 0) reads the sequence rows and fetches the
    // content rows into the cache, keeping a replay list; later passes (mode 1) replay both. Returns the
    // end of the last item made (the zero date when none); `cached` is 1 after a pass that succeeded, 0
    // when a content row was missing.
    DateTime ExpandTimeRange(ado::Recordset& sequenceRows, ado::Connection& content, const DateTime& slotStart,
                             const DateTime& slotEnd, const DateTime& passStart, const DateTime& rangeEnd,
                             const std::string& zoneId, ScheduleSlotMap& slotMap, ContentRecordArray& cache,
                             int& cached, int& mode, ContentRecordArray& replay);
    // Makes one item of a pass and appends it to the zone list of the slot: 1, or -1 when its content
    // row does not exist.
    int BuildWizardItem(ado::Connection& content, const DateTime& start, const DateTime& end, int32_t duration_s,
                        const std::string& typeCode, const std::string& name, const std::string& zoneId,
                        ScheduleSlotMap& slotMap, const std::string& slotStartText, const std::string& slotEndText,
                        int cached, ContentRecordArray& cache, int index);
    // Where one pass of the sequence over the range would end, without making items; sets flag to 1.
    DateTime GetSequencePassEnd(const std::string& sequence, const DateTime& rangeStart, const DateTime& rangeEnd,
                                int& flag);
    // The schedule wizard's expansion of one zone over its slot: passes of the sequence from the slot
    // start, one pass unless `repeat`; false when a content item of the sequence does not exist (the
    // items made before it stay).
    bool ExpandZoneSequence(const std::string& sequence, const std::string& zoneId, ScheduleSlotMap& slotMap,
                            const std::string& slotKey, bool repeat);

    // ---- Display units, analysis codes, history (CDatabaseHelperUnit.cpp) ----
    // Unit rows live in `computermst` of computer.dcm, their addresses scrambled.

    // Names are matched without regard to case; filters bind their values, so any name works.

    // Every unit, most recently modified first, its IP address unscrambled.
    std::vector<DispUnitListRow> LoadDispUnitList();
    // Deletes the first unit row of the name. False for an empty name (nothing opened), else true.
    bool DeleteDispUnit(const std::string& name);
    // Deletes the first unit row of the name whose stored address (either column) is `address`: a unit
    // that asks to leave removes itself, never another unit of that name. True when a row went.
    bool DeleteDispUnitAt(const std::string& name, const std::string& address);
    // Edits the row of the old name (never adds one): the texts cut to their widths, both addresses
    // scrambled, dtModified now. False after "Record already exist" when another unit has the new name
    // (the unit's own row, found under its old name exactly, does not count); true otherwise, also when
    // the old name has no row any more (nothing written).
    bool SaveDispUnit(const DispUnitValues& unit);
    // A unit's registration: answers the unit on `port` of its address (CMD_UNIT_KNOWN for a known name,
    // CMD_UNIT_ADDED for a new one) before anything is written, whether or not the unit can be reached;
    // then adds the row of a new name (name cut to 50, description to 255, the address scrambled into
    // both address columns). A known name keeps its row, even when the address differs. Returns whether
    // a row was added.
    bool RegisterDispUnit(const std::string& name, const std::string& desc, const std::string& address,
                          uint16_t port = 7000);
    // Every unit in table order for the wizards' lists: name, address (strFTPAddress unscrambled),
    // analysis descriptions 1 to 3.
    std::vector<UnitListItem> LoadUnitsForAdHoc();
    // The same; `all` also receives each unit's name and address alone.
    std::vector<UnitListItem> LoadUnitsForTransfer(std::vector<UnitListItem>& all);

    // Analysis codes live in `analysiscode` of ancodemst.dcm, keyed by the code.
    // Every code, least recently modified first.
    std::vector<AnalysisCodeRow> LoadAnalysisCodes();
    // Updates the code's row or adds one (code cut to 15, description to 100, dtModified now).
    void SaveAnalysisCode(const std::string& code, const std::string& desc);
    // Deletes the first row of the code. False for an empty code (nothing opened), else true.
    bool DeleteAnalysisCode(const std::string& code);

    // ---- Upload history (CDatabaseHelperUploadHistory.cpp) ----
    // `history` of uploadhistory.dcm: one row per display unit and batch.
    // A waiting row (status "R") for a timed upload due at the given time. The batch is the moment of
    // the call as 14 digits (yyyymmddhhmmss).
    void AddUploadHistory(const std::string& scheduleName, const std::string& ipAddress, int year, int month, int day,
                          int hour, int minute, int second, const std::string& unitName);
    // Every row, oldest first.
    std::vector<UploadHistoryRow> LoadUploadHistory();
    // Sets the status of the first row (in table order) whose batch and unit name are exactly these.
    void SetUploadResult(const std::string& batch, const std::string& status, const std::string& unitName);
    // Deletes every row of the batch and unit name. Returns true.
    bool DeleteUploadHistory(const std::string& batch, const std::string& unitName);
    // The files of "<baseFolder>/database/schedule/<name>.dcm" for an upload to a unit, by the same rule
    // as the hand-over (CollectScheduleFiles). A missing schedule database shows "<name> Schedule not
    // found" and leaves the map as it was.
    void CollectScheduleFilesForUpload(const std::string& scheduleName, const std::string& baseFolder,
                                       std::vector<std::pair<std::string, std::string>>& map);

    // ---- Hand-over to the local scheduler (CDatabaseHelperHandover.cpp) ----
    // The local files a schedule's items name: (the file on this computer, its name below the scheduler's
    // Data folder, '/'-separated: a local page's folder holds sub-folders), each pair once, in the order
    // first met. The hand-over copies each file to "<scheduler folder>/Data/<name>", an upload sends it as
    // "data//<name>".
    using MediaFileMap = std::vector<std::pair<std::string, std::string>>;
    // Reads every scheduledtl row of "<base>/database/schedule/<name>.dcm" and enters every local file
    // its picture, background, video and web-site columns name, by the one rule the scheduler reads them
    // with (ScheduleHandover::LocalFileOf: file paths and file addresses of any item, Power Point
    // packages included); then, for each local page, the files it references (pagefiles), into its folder.
    // A file that can have no name below Data is entered with an empty name (the copy reports it).
    void CollectScheduleFiles(const std::string& scheduleName, MediaFileMap& map);
    // Sets strStatus and dtModified (now) of the schedule's list row; writes nothing when there is none.
    void SetScheduleStatus(const std::string& scheduleName, const std::string& status);
    // The local pages of one collection are read for their files within one time, all together; each is
    // announced before it is read (its position from 0, the number of pages, the page).
    static constexpr std::chrono::milliseconds kPagesTime{10000};
    using PageProgress = std::function<void(size_t index, size_t count, const std::string& page)>;
    void SetPageProgress(PageProgress progress) { m_pageProgress = std::move(progress); }
    // What the last collection could not carry of its pages: "<page>: <why>" for each page or frame read
    // only in part (the files named before the cut are carried) or not read. Texts from the pages are
    // written as PrintableText writes them.
    const std::vector<std::string>& PageCuts() const { return m_pageCuts; }

protected:
    // The one collection of CollectScheduleFiles and CollectScheduleFilesForUpload, on a schedule file.
    void CollectFilesOf(const std::string& databasePath, MediaFileMap& map);

    enum class SaveTarget { NewRow, ExistingRow, Declined };
    // The save convention: a row found by the recordset's filter is overwritten only after Yes to the
    // overwrite question; otherwise a new row is started.
    SaveTarget BeginSave(ado::Recordset& rs);

    ado::Connection OpenDatabase(const std::string& file) const;
    Prompt& Ask() const;
    DateTime Now() const { return m_ctx.clock->Now(); }

    DataContext m_ctx;
    PageProgress m_pageProgress;
    std::vector<std::string> m_pageCuts;
};
