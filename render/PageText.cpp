/*
 * Escapes content text for each place a generated page puts it: element text, attribute values,
 * file addresses, style sheet font names and script strings, plus a colour value as hex digits.
 * EscapeText and EscapeAttribute share one table of five character references. The path form runs
 * EscapeAttribute after its own encoding, and the script form runs it before, so the extra
 * encoding and the references combine.
 */
#include "PageText.h"

#include <cstdio>

namespace pagetext {

namespace {

bool AppendReference(std::string& out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; return true;
    case '<': out += "&lt;"; return true;
    case '>': out += "&gt;"; return true;
    case '"': out += "&quot;"; return true;
    case '\'': out += "&#39;"; return true;
    default: return false;
    }
}

} // namespace

std::string EscapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!AppendReference(out, c))
            out += c;
    return out;
}

std::string EscapeAttribute(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (AppendReference(out, c))
            continue;
        // Control bytes and DEL become decimal references: a tab (0x09) gives "&#9;" and a line
        // feed gives "&#10;". Bytes 0x80 and up pass unchanged, so UTF-8 sequences stay whole.
        if (u < 0x20 || u == 0x7F)
            out += "&#" + std::to_string(u) + ";";
        else
            out += c;
    }
    return out;
}

std::string EscapePathAttribute(const std::string& path)
{
    std::string encoded;
    encoded.reserve(path.size());
    for (char c : path) {
        switch (c) {
        // Percent-encoding runs before EscapeAttribute, so "a&b#.jpg" becomes "a&b%23.jpg" and
        // then "a&amp;b%23.jpg". An existing "%20" becomes "%2520", so it names that file
        // literally.
        case '%': encoded += "%25"; break;
        case '#': encoded += "%23"; break;
        case '?': encoded += "%3F"; break;
        default: encoded += c;
        }
    }
    return EscapeAttribute(encoded);
}

std::string CssFontFamily(const std::string& family)
{
    std::string out;
    out.reserve(family.size());
    for (char c : family) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == ' ' || c == '-' || c == '_' || c == '.' || c == ',' || c == '&' || c == '+';
        if (keep)
            out += c;
    }
    return out;
}

std::string ScriptHtmlAttribute(const std::string& value)
{
    std::string out;
    // Backslashes are doubled after the references are in, so the script string reads back the
    // escaped value. Quotes are already references and cannot end the string.
    for (char c : EscapeAttribute(value)) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string ColorHex(uint32_t colorRef)
{
    char text[8];
    // Red is the low byte: 0x00336699 gives "996633". The buffer holds the six digits and the
    // terminator.
    std::snprintf(text, sizeof text, "%02X%02X%02X", colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
    return text;
}

} // namespace pagetext
