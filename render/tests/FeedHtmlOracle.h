#pragma once
// What every filtered description must be, whatever went in: each "<" starts a tag of the kept
// elements, written as the filter writes tags (lower-case name, attributes name="value" with no
// double quote inside), no attribute that runs script or styles the page, and each address attribute
// a web address. Shared by the filter's tests and its fuzz target. Returns the first problem, or "".
#include <regex>
#include <set>
#include <string>

namespace feedhtmloracle {

inline std::string Check(const std::string& filtered)
{
    static const std::set<std::string> elements = {
        "a",    "abbr", "address", "article", "aside", "b",    "bdi",  "bdo",    "big",   "blockquote", "br",
        "caption", "center", "cite", "code", "col",   "colgroup", "dd", "del",   "details", "dfn",   "div",
        "dl",   "dt",   "em",      "figcaption", "figure", "font", "footer", "h1", "h2",   "h3",    "h4",
        "h5",   "h6",   "header",  "hr",      "i",     "img",  "ins",  "kbd",    "li",    "main",  "mark",
        "nav",  "ol",   "p",       "pre",     "q",     "rp",   "rt",   "ruby",   "s",     "samp",  "section",
        "small", "span", "strike", "strong",  "sub",   "summary", "sup", "table", "tbody", "td",   "tfoot",
        "th",   "thead", "time",   "tr",      "tt",    "u",    "ul",   "var",    "wbr",
    };
    static const std::regex tag(R"(^<(/?)([a-z0-9]+)((?: [a-z-]+="[^"<>]*")*)>)");
    static const std::regex attribute(R"( ([a-z-]+)="([^"]*)\")");
    for (size_t at = filtered.find('<'); at != std::string::npos; at = filtered.find('<', at + 1)) {
        std::smatch m;
        const std::string rest = filtered.substr(at, 4096);
        if (!std::regex_search(rest, m, tag))
            return "a '<' that starts no tag at " + std::to_string(at);
        if (!elements.count(m[2].str()))
            return "element <" + m[2].str() + "> is not kept";
        if (!m[1].str().empty() && m[3].length() != 0)
            return "an end tag with attributes";
        const std::string attributes = m[3].str();
        for (std::sregex_iterator it(attributes.begin(), attributes.end(), attribute), end; it != end; ++it) {
            const std::string name = (*it)[1].str();
            const std::string value = (*it)[2].str();
            if (name.rfind("on", 0) == 0 || name == "style" || name == "srcdoc" || name == "srcset" || name == "id"
                || name == "name")
                return "attribute " + name + " is not kept";
            if (name == "href" || name == "src" || name == "cite") {
                const bool web = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0
                    || (name == "href" && value.rfind("mailto:", 0) == 0)
                    || (name == "src" && value.rfind("data:image/", 0) == 0 && value.rfind("data:image/svg", 0) != 0)
                    || (name == "src" && value.rfind("file:", 0) == 0);
                if (!web)
                    return "address " + value + " in " + name;
            }
        }
    }
    return {};
}

} // namespace feedhtmloracle
