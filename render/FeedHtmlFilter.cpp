#include "FeedHtmlFilter.h"

#include "MediaPath.h"
#include "PageText.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace feedhtml {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& s, size_t at, const std::string& prefix)
{
    if (at + prefix.size() > s.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != prefix[i])
            return false;
    return true;
}

struct Attribute {
    std::string name;
    std::string value; // as written, references not resolved
};

struct Tag {
    std::string name;
    std::vector<Attribute> attributes;
};

// Reads a tag's name and attributes from `i` (just after "<" or "</"), the way the browser's tokenizer
// does, up to and including the closing ">". False when the text ends first.
bool ReadTag(const std::string& s, size_t& i, Tag& tag)
{
    const size_t n = s.size();
    while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>')
        tag.name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
    while (true) {
        while (i < n && (IsSpace(s[i]) || s[i] == '/'))
            ++i;
        if (i >= n)
            return false;
        if (s[i] == '>') {
            ++i;
            return true;
        }
        Attribute attribute;
        attribute.name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
        while (i < n && !IsSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=')
            attribute.name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
        size_t j = i;
        while (j < n && IsSpace(s[j]))
            ++j;
        if (j < n && s[j] == '=') {
            i = j + 1;
            while (i < n && IsSpace(s[i]))
                ++i;
            if (i >= n)
                return false;
            if (s[i] == '"' || s[i] == '\'') {
                const char quote = s[i];
                const size_t close = s.find(quote, i + 1);
                if (close == std::string::npos)
                    return false;
                attribute.value = s.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                while (i < n && !IsSpace(s[i]) && s[i] != '>')
                    attribute.value += s[i++];
            }
        }
        const bool seen = std::any_of(tag.attributes.begin(), tag.attributes.end(),
                                      [&](const Attribute& a) { return a.name == attribute.name; });
        if (!seen)
            tag.attributes.push_back(std::move(attribute));
    }
}

// Character references in an attribute value: numeric ones and the named ones that addresses use.
std::string ResolveReferences(const std::string& value)
{
    static const std::map<std::string, std::string> named = {
        {"amp", "&"},     {"lt", "<"},       {"gt", ">"},      {"quot", "\""},  {"apos", "'"},
        {"nbsp", "\xC2\xA0"}, {"colon", ":"}, {"tab", "\t"},   {"newline", "\n"}, {"sol", "/"},
        {"period", "."},  {"lpar", "("},     {"rpar", ")"},    {"num", "#"},    {"percnt", "%"},
        {"quest", "?"},   {"equals", "="},   {"plus", "+"},    {"comma", ","},  {"semi", ";"},
    };
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        size_t j = i + 1;
        if (j < value.size() && value[j] == '#') {
            ++j;
            const bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex)
                ++j;
            const size_t digitsStart = j;
            uint32_t cp = 0;
            while (j < value.size() && (hex ? std::isxdigit(static_cast<unsigned char>(value[j]))
                                            : std::isdigit(static_cast<unsigned char>(value[j])))) {
                cp = std::min<uint32_t>(cp * (hex ? 16 : 10)
                                            + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(value[j]))
                                                                        ? value[j] - '0'
                                                                        : std::tolower(value[j]) - 'a' + 10),
                                        0x110000);
                ++j;
            }
            if (j == digitsStart) {
                out += value[i++];
                continue;
            }
            if (j < value.size() && value[j] == ';')
                ++j;
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toStdString();
            i = j;
            continue;
        }
        while (j < value.size() && std::isalnum(static_cast<unsigned char>(value[j])))
            ++j;
        const std::string name = Lower(value.substr(i + 1, j - i - 1));
        const auto found = named.find(name);
        const bool terminated = j < value.size() && value[j] == ';';
        if (found != named.end() && (terminated || name == "amp" || name == "lt" || name == "gt" || name == "quot")) {
            out += found->second;
            i = terminated ? j + 1 : j;
        } else {
            out += value[i++];
        }
    }
    return out;
}

enum class Drop { Nothing, Tag, TagAndContent };

Drop DropOf(const std::string& element)
{
    static const std::set<std::string> withContent = {"script", "noscript", "noembed", "noframes"};
    static const std::set<std::string> tagOnly = {"object", "embed", "applet", "param", "meta", "base", "link",
                                                  "frame", "frameset", "svg", "math", "plaintext"};
    if (withContent.count(element))
        return Drop::TagAndContent;
    if (tagOnly.count(element))
        return Drop::Tag;
    return Drop::Nothing;
}

// Elements whose content the browser reads as plain text up to their end tag.
bool IsRawText(const std::string& element)
{
    static const std::set<std::string> raw = {"style", "xmp", "textarea", "title", "iframe", "script",
                                              "noscript", "noembed", "noframes"};
    return raw.count(element) != 0;
}

bool IsAddressAttribute(const std::string& name)
{
    static const std::set<std::string> names = {"href", "src", "action", "formaction", "data", "codebase", "cite",
                                                "background", "poster", "longdesc", "lowsrc", "dynsrc",
                                                "xlink:href", "ping", "manifest"};
    return names.count(name) != 0;
}

class Filterer {
public:
    Filterer(const std::string& html, const std::string& feedAddress) : m_s(html)
    {
        if (mediapath::IsFilePath(feedAddress) && !mediapath::IsAddress(feedAddress)) {
            m_base = QUrl::fromLocalFile(QString::fromStdString(feedAddress));
        } else {
            m_base = QUrl(QString::fromStdString(feedAddress));
        }
        m_localFeed = m_base.isLocalFile();
    }

    std::string Run()
    {
        const size_t n = m_s.size();
        size_t i = 0;
        while (i < n) {
            if (m_s[i] != '<') {
                const size_t next = std::min(m_s.find('<', i), n);
                m_out.append(m_s, i, next - i);
                i = next;
                continue;
            }
            if (m_s.compare(i, 4, "<!--") == 0) {
                i = CommentEnd(i + 4);
            } else if (i + 1 < n && (m_s[i + 1] == '!' || m_s[i + 1] == '?')) {
                i = BogusCommentEnd(i + 2);
            } else if (i + 1 < n && m_s[i + 1] == '/') {
                if (i + 2 >= n) {
                    m_out += "&lt;/";
                    i = n;
                } else if (m_s[i + 2] == '>') {
                    i += 3;
                } else if (IsAlpha(m_s[i + 2])) {
                    size_t j = i + 2;
                    Tag tag;
                    if (!ReadTag(m_s, j, tag))
                        break;
                    if (DropOf(tag.name) == Drop::Nothing)
                        m_out += "</" + tag.name + ">";
                    i = j;
                } else {
                    i = BogusCommentEnd(i + 2);
                }
            } else if (i + 1 < n && IsAlpha(m_s[i + 1])) {
                size_t j = i + 1;
                Tag tag;
                if (!ReadTag(m_s, j, tag))
                    break;
                i = StartTag(tag, j);
            } else {
                m_out += "&lt;";
                ++i;
            }
        }
        return m_out;
    }

private:
    size_t CommentEnd(size_t from) const
    {
        if (m_s.compare(from, 1, ">") == 0)
            return from + 1;
        if (m_s.compare(from, 2, "->") == 0)
            return from + 2;
        const size_t a = m_s.find("-->", from);
        const size_t b = m_s.find("--!>", from);
        if (a == std::string::npos && b == std::string::npos)
            return m_s.size();
        return a <= b ? a + 3 : b + 4;
    }

    size_t BogusCommentEnd(size_t from) const
    {
        const size_t close = m_s.find('>', from);
        return close == std::string::npos ? m_s.size() : close + 1;
    }

    // Where the raw text of `element` that starts at `from` ends: its end tag, or the end of the text.
    size_t RawTextEnd(const std::string& element, size_t from) const
    {
        for (size_t at = m_s.find("</", from); at != std::string::npos; at = m_s.find("</", at + 1)) {
            const size_t after = at + 2 + element.size();
            if (StartsWithNoCase(m_s, at + 2, element) && (after >= m_s.size() || IsSpace(m_s[after])
                                                           || m_s[after] == '/' || m_s[after] == '>'))
                return at;
        }
        return m_s.size();
    }

    // Past the end tag that starts at `at` (or the end of the text).
    size_t SkipEndTag(size_t at) const
    {
        if (at >= m_s.size())
            return at;
        size_t j = at + 2;
        Tag ignored;
        if (!ReadTag(m_s, j, ignored))
            return m_s.size();
        return j;
    }

    size_t StartTag(const Tag& tag, size_t after)
    {
        const Drop drop = DropOf(tag.name);
        if (drop == Drop::TagAndContent)
            return SkipEndTag(RawTextEnd(tag.name, after));
        if (drop == Drop::Tag)
            return after;

        m_out += "<" + tag.name;
        for (const Attribute& attribute : tag.attributes)
            WriteAttribute(tag.name, attribute);
        m_out += ">";
        if (!IsRawText(tag.name))
            return after;

        const size_t end = RawTextEnd(tag.name, after);
        if (tag.name != "iframe")
            m_out.append(m_s, after, end - after);
        m_out += "</" + tag.name + ">";
        return SkipEndTag(end);
    }

    void WriteAttribute(const std::string& element, const Attribute& attribute)
    {
        const std::string& name = attribute.name;
        if (name.rfind("on", 0) == 0 || name == "srcdoc" || name == "srcset" || name == "imagesrcset")
            return;
        if (!IsAddressAttribute(name)) {
            std::string value;
            for (char c : attribute.value)
                value += c == '"' ? std::string("&quot;") : std::string(1, c);
            m_out += " " + name + "=\"" + value + "\"";
            return;
        }
        std::string address = ResolveReferences(attribute.value);
        // The browser ignores blanks around an address and tabs and line ends inside it.
        address.erase(std::remove_if(address.begin(), address.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }),
                      address.end());
        const QString trimmed = QString::fromStdString(address).trimmed();
        QUrl url(trimmed);
        if (url.isRelative() && !trimmed.isEmpty())
            url = m_base.resolved(url);
        if (!Allowed(element, name, url))
            return;
        m_out += " " + name + "=\"" + pagetext::EscapeAttribute(url.toString(QUrl::FullyEncoded).toStdString()) + "\"";
    }

    bool Allowed(const std::string& element, const std::string& name, const QUrl& url) const
    {
        if (!url.isValid() || url.isEmpty())
            return false;
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return true;
        if (scheme == QLatin1String("mailto"))
            return name == "href";
        if (scheme == QLatin1String("data"))
            return (name == "src" || name == "poster" || name == "background") && element != "iframe"
                && url.path().startsWith(QLatin1String("image/"), Qt::CaseInsensitive)
                && !url.path().startsWith(QLatin1String("image/svg"), Qt::CaseInsensitive);
        if (scheme == QLatin1String("file"))
            return m_localFeed && element != "iframe" && name != "href" && name != "action" && name != "formaction";
        return false;
    }

    const std::string& m_s;
    std::string m_out;
    QUrl m_base;
    bool m_localFeed = false;
};

} // namespace

std::string Filter(const std::string& html, const std::string& feedAddress)
{
    return Filterer(html, feedAddress).Run();
}

bool IsWebLink(const std::string& address)
{
    const QUrl url(QString::fromStdString(address).trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace feedhtml
