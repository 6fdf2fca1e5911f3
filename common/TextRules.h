#pragma once
// Small text rules shared by the record builders and the database writers.
#include <cstddef>
#include <cstdint>
#include <string>

// The longest prefix of a UTF-8 text that fits in `maxBytes` bytes without splitting a character.
std::string CutAtCharBoundary(const std::string& text, size_t maxBytes);

// The first `maxChars` characters of a UTF-8 text: what a text column of that width keeps (database
// widths count characters, as the dialogs' edits do; record fields count bytes, see above).
std::string CutToCharacters(const std::string& text, size_t maxChars);

// The decimal value of a text's leading digits, as atoi reads it: leading blanks, an optional sign,
// then digits; no digits give 0. Values beyond 32 bits are held at the nearest limit.
int32_t LeadingDecimal(const std::string& text);

// A text as messages and log lines show it: every control character (a line break, an escape) is
// written as "\n", "\r", "\t" or "\xHH", so that a name that came from outside can neither break a line
// of a log nor forge one. Everything else stays as it is.
std::string PrintableText(const std::string& text);
