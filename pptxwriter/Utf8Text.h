// UTF-8 helpers of the PPTX writer: splitting a text into characters, repairing
// invalid sequences, converting UTF-16, and keeping text valid inside XML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace utf8text {

// The characters of a UTF-8 text, each as its own byte sequence. A byte that does not
// start a valid sequence becomes one U+FFFD character of its own.
std::vector<std::string> SplitCharacters(std::string_view text);

// The text with every invalid byte sequence replaced by U+FFFD.
std::string Repair(std::string_view text);

// UTF-16 units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string FromUtf16(std::u16string_view units);

// The text as it may stand in an XML 1.0 document: repaired UTF-8 without the control
// characters XML forbids (all below U+0020 but tab, line feed and carriage return) and
// without U+FFFE and U+FFFF.
std::string ForXml(std::string_view text);

// Appends the UTF-8 form of one code point.
void AppendCodePoint(std::string& out, char32_t cp);

} // namespace utf8text
