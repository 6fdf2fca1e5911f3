#pragma once
// The manager's one data-access class. A caller builds one on the stack, calls a method, and lets it
// go; every method opens its own connection to one database file under "<base>/database/", runs one
// query and closes everything before it returns. Failures raise ado::Error; nothing is caught here,
// the command that called answers it.
//
// The methods of each area live in a file of their own: CDatabaseHelper.cpp (conventions, configuration,
// scrambler), CDatabaseHelperContent.cpp, CDatabaseHelperSchedule.cpp, …
#include "ColorText.h"
#include "ContentRecords.h"
#include "DataContext.h"
#include "Recordset.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The configuration row as the application object keeps it between load and save.
struct ConfigTexts {
    std::string bgColor1;
    std::string bgColor2;
    std::string textColor;
    std::string schedulerFolder;
    std::string password;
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
    // Cuts a text to at most `width` bytes at a UTF-8 character boundary.
    static std::string CutText(const std::string& text, size_t width);
    // A cut text, NULL when empty.
    static ado::Value CutOrNull(const std::string& text, size_t width);

    // ---- Configuration row ----
    // Fills the outputs from the one row; NULL columns, and all outputs when there is no row, keep what
    // they held. The TV country code is read as a 16-bit value.
    void LoadConfig(ConfigTexts& config);
    // Writes the row; never adds one. Empty texts are stored as NULL.
    void SaveConfig(const ConfigTexts& config);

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

    // ---- Layouts and sequences (CDatabaseHelperLayout.cpp) ----

    // ---- Schedules (CDatabaseHelperSchedule.cpp) ----

    // ---- Display units, analysis codes, history (CDatabaseHelperUnit.cpp) ----

protected:
    enum class SaveTarget { NewRow, ExistingRow, Declined };
    // The save convention: a row found by the recordset's filter is overwritten only after Yes to the
    // overwrite question; otherwise a new row is started.
    SaveTarget BeginSave(ado::Recordset& rs);

    ado::Connection OpenDatabase(const std::string& file) const;
    Prompt& Ask() const;
    DateTime Now() const { return m_ctx.clock->Now(); }

    DataContext m_ctx;
};
