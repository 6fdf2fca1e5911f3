/*
 * Reads and writes the two keys of the scheduler's settings section through ProfileFile,
 * scrambling the schedule name on its way in and out.
 */
#include "LastScheduleIni.h"

#include "ProfileFile.h"
#include "StringScrambler.h"

namespace {

std::string ReadValue(const std::string& path, const char* key)
{
    // The stored value is cut to 259 characters before it is unscrambled. An empty value makes
    // UnscrambleText give nothing, which ReadName turns into "".
    return ProfileFile(path).GetString(LastScheduleIni::kSection, key).substr(0, LastScheduleIni::kMaxValueLength);
}

} // namespace

std::string LastScheduleIni::ReadName() const
{
    return scrambler::UnscrambleText(ReadValue(m_path, kName)).value_or(std::string());
}

bool LastScheduleIni::ReadLogSwitch() const { return ReadValue(m_path, kLog) == "Y"; }

bool LastScheduleIni::WriteName(const std::string& name, std::string* error) const
{
    return ProfileFile(m_path).WriteString(kSection, kName, scrambler::ScrambleText(name).value_or(std::string()),
                                           error);
}

bool LastScheduleIni::WriteLogSwitch(bool on, std::string* error) const
{
    return ProfileFile(m_path).WriteString(kSection, kLog, on ? "Y" : "N", error);
}
