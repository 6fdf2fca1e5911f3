#pragma once
// The manager's one data-access class. A caller builds one on the stack, calls a method, and lets it
// go; every method opens its own connection to one database file under "<base>/database/", runs one
// query and closes everything before it returns. Failures raise ado::Error; nothing is caught here,
// the command that called answers it.
//
// The methods of each area live in a file of their own: CDatabaseHelper.cpp (conventions, configuration,
// scrambler), CDatabaseHelperContent.cpp, CDatabaseHelperSchedule.cpp, …
#include "ColorText.h"
#include "DataContext.h"
#include "LayoutRows.h"
#include "Recordset.h"
#include "UnitRows.h"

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

    // ---- Layouts and sequences (CDatabaseHelperLayout.cpp) ----
    // Layout rows live in `layoutmst` of layout.dcm and sequences in `seqhdr`/`seqdtl` of sequence.dcm;
    // a name is looked up as given, without regard to case.

    // Gives the grid one picture per layout, in ascending order of name: "<base>/database/photo/<name>.bmp",
    // each with its zone count as item data. Thumbnails already in the grid stay (the grid refreshes the
    // one whose picture it shows). A layout whose name cannot be a file name has no picture.
    void LoadLayoutList(LayoutThumbnailSink& grid);
    // Deletes the first layout row of the name; the picture file stays. False for an empty name (nothing
    // opened), true otherwise, also when no row had the name.
    bool DeleteLayout(const std::string& name);
    // Every sequence, most recent save first.
    std::vector<SequenceListRow> LoadSequenceList();
    // Deletes the sequence's seqhdr row and all of its seqdtl rows. False for an empty name, else true.
    bool DeleteSequence(const std::string& name);

    // ---- Schedules (CDatabaseHelperSchedule.cpp) ----

    // ---- Display units, analysis codes, history (CDatabaseHelperUnit.cpp) ----
    // Unit rows live in `computermst` of computer.dcm, their addresses scrambled.

    // Every unit, most recently modified first, its IP address unscrambled.
    std::vector<DispUnitListRow> LoadDispUnitList();
    // Deletes the first unit row of the name. False for an empty name (nothing opened), else true.
    bool DeleteDispUnit(const std::string& name);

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
