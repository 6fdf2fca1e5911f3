#pragma once
// What every filtered description must be, whatever went in: each "<" starts a tag of the kept
// elements, written as the filter writes tags (lower-case name, attributes name="value" with no
// double quote inside), no attribute that runs script or styles the page, and each address attribute
// a web address. Shared by the filter's tests and its fuzz target. Returns the first problem, or "".
#include <cctype>
#include <set>
#include <string>

namespace feedhtmloracle {

inline std::string Check(const std::string& filtered)
{
    static const std::set<std::string> elements = {
        "a",          "abbr",    "address", "article", "aside",  "b",    "bdi",     "bdo",        "big",
        "blockquote", "br",      "caption", "center",  "cite",   "code", "col",     "colgroup",   "dd",
        "del",        "details", "dfn",     "div",     "dl",     "dt",   "em",      "figcaption", "figure",
        "font",       "footer",  "h1",      "h2",      "h3",     "h4",   "h5",      "h6",         "header",
        "hr",         "i",       "img",     "ins",     "kbd",    "li",   "main",    "mark",       "nav",
        "ol",         "p",       "pre",     "q",       "rp",     "rt",   "ruby",    "s",          "samp",
        "section",    "small",   "span",    "strike",  "strong", "sub",  "summary", "sup",        "table",
        "tbody",      "td",      "tfoot",   "th",      "thead",  "time", "tr",      "tt",         "u",
        "ul",         "var",     "wbr",
    };
    const auto lower = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    for (size_t at = filtered.find('<'); at != std::string::npos; at = filtered.find('<', at + 1)) {
        // <name( attr="value")*> or </name>, read by hand: the values of a page can be long.
        size_t i = at + 1;
        const bool end = i < filtered.size() && filtered[i] == '/';
        if (end)
            ++i;
        const size_t nameStart = i;
        while (i < filtered.size() && lower(filtered[i]))
            ++i;
        const std::string name = filtered.substr(nameStart, i - nameStart);
        if (name.empty())
            return "a '<' that starts no tag at " + std::to_string(at);
        if (!elements.count(name))
            return "element <" + name + "> is not kept";
        while (i < filtered.size() && filtered[i] == ' ') {
            if (end)
                return "an end tag with attributes";
            const size_t attributeStart = ++i;
            while (i < filtered.size() && (lower(filtered[i]) || filtered[i] == '-'))
                ++i;
            const std::string attribute = filtered.substr(attributeStart, i - attributeStart);
            if (attribute.empty() || filtered.compare(i, 2, "=\"") != 0)
                return "a malformed attribute in <" + name + ">";
            const size_t valueStart = i + 2;
            const size_t valueEnd = filtered.find('"', valueStart);
            if (valueEnd == std::string::npos)
                return "an unterminated value in <" + name + ">";
            std::string value = filtered.substr(valueStart, valueEnd - valueStart);
            if (value.find_first_of("<>") != std::string::npos)
                return "an angle bracket inside a value of <" + name + ">";
            for (char& c : value) // schemes and media types are read without regard to case
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            i = valueEnd + 1;
            if (attribute.rfind("on", 0) == 0 || attribute == "style" || attribute == "srcdoc" ||
                attribute == "srcset" || attribute == "id" || attribute == "name")
                return "attribute " + attribute + " is not kept";
            if (attribute == "href" || attribute == "src" || attribute == "cite") {
                const bool web = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0 ||
                                 (attribute == "href" && value.rfind("mailto:", 0) == 0) ||
                                 (attribute == "src" && value.rfind("data:image/", 0) == 0 &&
                                  value.rfind("data:image/svg", 0) != 0) ||
                                 (attribute == "src" && value.rfind("file:", 0) == 0);
                if (!web)
                    return "address " + value + " in " + attribute;
            }
        }
        if (i >= filtered.size() || filtered[i] != '>')
            return "a tag that does not end at " + std::to_string(at);
    }
    return {};
}

} // namespace feedhtmloracle
