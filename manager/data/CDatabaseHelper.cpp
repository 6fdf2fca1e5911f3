/*
 * Holds the data-access class's shared conventions, its configuration-row methods and its
 * scrambler wrappers. Every path is built from the context's base folder, and each method opens
 * its own connection through OpenDatabase on a file in that folder's "database" subfolder. Methods
 * that may ask the operator reach the prompt through Ask, which throws std::logic_error when the
 * context has none, so a helper without a prompt can still be used for reads. BeginSave is the
 * step a save calls once its recordset is filtered.
 */
#include "CDatabaseHelper.h"

#include "MediaPath.h"
#include "StringScrambler.h"
#include "StringTable.h"
#include "TextRules.h"

#include <stdexcept>

namespace {
constexpr unsigned kIdsOverwrite = 61615;
}

// The context is copied into m_ctx when the helper is built, so a later DataContext::SetCurrent
// does not change an existing helper.
CDatabaseHelper::CDatabaseHelper() : m_ctx(DataContext::Current()) {}
CDatabaseHelper::CDatabaseHelper(const DataContext& context) : m_ctx(context) {}
CDatabaseHelper::~CDatabaseHelper() = default;

std::string CDatabaseHelper::DatabaseFolder() const { return mediapath::Join(m_ctx.baseFolder, "database"); }

std::string CDatabaseHelper::DatabasePath(const std::string& file) const
{
    return mediapath::Join(DatabaseFolder(), file);
}

ado::Connection CDatabaseHelper::OpenDatabase(const std::string& file) const
{
    return ado::Connection(DatabasePath(file));
}

Prompt& CDatabaseHelper::Ask() const
{
    if (!m_ctx.prompt)
        throw std::logic_error("CDatabaseHelper used without a prompt");
    return *m_ctx.prompt;
}

std::string CDatabaseHelper::CutText(const std::string& text, size_t width) { return CutToCharacters(text, width); }

ado::Value CDatabaseHelper::CutOrNull(const std::string& text, size_t width)
{
    return ado::Value::TextOrNull(CutText(text, width));
}

CDatabaseHelper::SaveTarget CDatabaseHelper::BeginSave(ado::Recordset& rs)
{
    // Not at EOF means the filter found a row; any answer but Yes returns Declined and leaves the
    // recordset untouched.
    if (!rs.IsEOF()) {
        if (Ask().Show(LoadResString(kIdsOverwrite), PromptButtons::YesNo, PromptIcon::Question) != PromptAnswer::Yes)
            return SaveTarget::Declined;
        return SaveTarget::ExistingRow;
    }
    // Only the empty case starts a row, so a NewRow save never asks the operator.
    rs.AddNew();
    return SaveTarget::NewRow;
}

void CDatabaseHelper::LoadConfig(ConfigTexts& config)
{
    ado::Connection c = OpenDatabase("sysconfig.dcm");
    ado::Recordset rs(c, "config");
    if (rs.IsEOF())
        return;
    rs.ReadText("strBgColor1", config.bgColor1);
    // The NULL check keeps the earlier value (852 by default) rather than reading NULL as a
    // number.
    if (!rs.IsNull("iTVCountryCode"))
        config.tvCountryCode = rs.GetInt16("iTVCountryCode");
    rs.ReadText("strBgColor2", config.bgColor2);
    rs.ReadText("strTextColor", config.textColor);
    rs.ReadText("struser", config.schedulerFolder);
    rs.ReadText("strpassword", config.storedPassword);
}

void CDatabaseHelper::SaveConfig(const ConfigTexts& config)
{
    ado::Connection c = OpenDatabase("sysconfig.dcm");
    ado::Recordset rs(c, "config");
    if (rs.IsEOF())
        return; // the row is never added
    rs.SetValue("strBgColor1", ado::Value::TextOrNull(config.bgColor1));
    rs.SetValue("strBgColor2", ado::Value::TextOrNull(config.bgColor2));
    rs.SetValue("strTextColor", ado::Value::TextOrNull(config.textColor));
    rs.SetValue("iTVCountryCode", config.tvCountryCode);
    rs.SetValue("strUser", ado::Value::TextOrNull(config.schedulerFolder));
    rs.Update();
}

void CDatabaseHelper::ClearStoredPassword()
{
    ado::Connection c = OpenDatabase("sysconfig.dcm");
    // The old text is overwritten in the file too, not only unlinked from the row.
    c.Execute("PRAGMA secure_delete = ON");
    c.Execute("UPDATE config SET strpassword = NULL");
}

std::optional<std::string> CDatabaseHelper::ScrambleText(const std::string& text)
{
    return scrambler::ScrambleText(text);
}

std::optional<std::string> CDatabaseHelper::UnscrambleText(const std::string& text)
{
    return scrambler::UnscrambleText(text);
}
