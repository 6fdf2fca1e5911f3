#pragma once
// Escaping for texts pasted into generated pages. Every text that comes from content (messages, titles,
// paths, font names, feed items) passes through one of these before it enters a page, so no text can
// end an element or an attribute early or add markup of its own. Texts are UTF-8.
#include <cstdint>
#include <string>

namespace pagetext {

// Element content: & < > " and ' become character references.
std::string EscapeText(const std::string& text);

// An attribute value in apostrophes or double quotes: as EscapeText, and control characters (line
// ends included) become numeric references.
std::string EscapeAttribute(const std::string& value);

// A file path used as an attribute value that the browser reads as an address: as EscapeAttribute,
// and the characters that would end the path part of an address ('%', '#', '?') are percent-encoded,
// so "a#1.jpg" loads that file.
std::string EscapePathAttribute(const std::string& path);

// A font family written bare into a style sheet: only letters, digits, blanks, non-ASCII characters
// and - _ . , & + stay; anything that could end the declaration, the rule or the style element goes.
std::string CssFontFamily(const std::string& family);

// A value inside a script string in double quotes that the script hands on as HTML: escaped as an
// attribute value, then backslashes doubled.
std::string ScriptHtmlAttribute(const std::string& value);

// Six upper-case hexadecimal digits RRGGBB of a colour value (red in the low byte, then green, blue).
std::string ColorHex(uint32_t colorRef);

} // namespace pagetext
