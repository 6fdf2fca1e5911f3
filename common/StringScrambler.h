#pragma once
// A reversible character substitution between two 95-character alphabets, used for display-unit
// addresses in the unit table and for the schedule name in the scheduler's settings file.
// The manager and the scheduler carry the same pair of tables.
#include <optional>
#include <string>

namespace scrambler {

constexpr size_t kAlphabetSize = 95;
constexpr size_t kMaxTextLength = 1023; // texts of 1024 characters or more are refused

extern const char kPlainAlphabet[kAlphabetSize + 1];
extern const char kScrambledAlphabet[kAlphabetSize + 1];

// Maps each character found in `from` to the character at the same position in `to`; other
// characters (bytes above 127, control characters) pass unchanged.
std::string ScrambleString(const std::string& source, const char* from, const char* to);

// No text (nullopt) for an empty input or one of 1024 characters or more.
std::optional<std::string> ScrambleText(const std::string& text);
std::optional<std::string> UnscrambleText(const std::string& text);

} // namespace scrambler
