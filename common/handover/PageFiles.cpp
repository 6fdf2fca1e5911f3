#include "PageFiles.h"

#include "MediaPath.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace pagefiles {

namespace {

enum class Kind { Plain, Page, StyleSheet };

struct Found {
    std::string reference;
    Kind kind = Kind::Plain;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Trimmed(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && IsBlank(text[a]))
        ++a;
    while (b > a && IsBlank(text[b - 1]))
        --b;
    return text.substr(a, b - a);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The scheme of an address ("http" of "http://…"), or empty when the text has none.
std::string SchemeOf(const std::string& text)
{
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    for (size_t i = 1; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ':')
            return Lower(text.substr(0, i));
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

// The quoted text that starts at `at` ('…' or "…"), or nothing.
std::optional<std::string> Quoted(const std::string& text, size_t at)
{
    if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
        return std::nullopt;
    const size_t close = text.find(text[at], at + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return text.substr(at + 1, close - at - 1);
}

// What url(…) names, `at` just after its "url(": quoted or not, blanks around it aside.
std::optional<std::string> UrlArgument(const std::string& text, size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (auto q = Quoted(text, at))
        return q;
    const size_t close = text.find(')', at);
    if (close == std::string::npos)
        return std::nullopt;
    return Trimmed(text.substr(at, close - at));
}

// Lists of references stop one past their cap, so that the reader knows there were more.
bool Full(const std::vector<Found>& out, size_t cap) { return out.size() > cap; }

// What a style sheet names: url(…) anywhere and @import "…", comments aside; at most `cap` (and one).
void StyleReferences(const std::string& css, Kind urlKind, std::vector<Found>& out, size_t cap)
{
    std::string text;
    text.reserve(css.size());
    for (size_t i = 0; i < css.size(); ++i) {
        if (css.compare(i, 2, "/*") == 0) {
            const size_t end = css.find("*/", i + 2);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }
        text += css[i];
    }
    const std::string lower = Lower(text);
    // Imports first: an @import url(…) is a style sheet to read, and the url(…) below names it again.
    for (size_t at = lower.find("@import"); at != std::string::npos && !Full(out, cap);
         at = lower.find("@import", at + 7)) {
        size_t i = at + 7;
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (auto q = Quoted(text, i)) {
            out.push_back({*q, Kind::StyleSheet});
        } else if (lower.compare(i, 4, "url(") == 0) {
            if (auto u = UrlArgument(text, i + 4))
                out.push_back({*u, Kind::StyleSheet});
        }
    }
    for (size_t at = lower.find("url("); at != std::string::npos && !Full(out, cap); at = lower.find("url(", at + 4))
        if (auto u = UrlArgument(text, at + 4))
            out.push_back({*u, urlKind});
}

const char* Attribute(const GumboElement& element, const char* name)
{
    const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
    return a ? a->value : nullptr;
}

void SourceSet(const char* value, std::vector<Found>& out)
{
    if (!value)
        return;
    const std::string set = value;
    size_t start = 0;
    while (start <= set.size()) {
        const size_t comma = set.find(',', start);
        const std::string candidate =
            Trimmed(set.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        const size_t blank = std::find_if(candidate.begin(), candidate.end(), IsBlank) - candidate.begin();
        if (blank > 0)
            out.push_back({candidate.substr(0, blank), Kind::Plain});
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

std::string TextOf(const GumboNode& node)
{
    std::string text;
    const GumboVector& children = node.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA || child->type == GUMBO_NODE_WHITESPACE)
            text += child->v.text.text;
    }
    return text;
}

// Elements that add no level of nesting: void ones and those whose end tag may be left out (the next
// of their kind closes them).
bool IsFlat(const std::string& name)
{
    static const std::set<std::string> flat = {
        "area",  "base",  "basefont", "bgsound", "br",     "col",      "embed", "frame",  "hr",    "image",
        "img",   "input", "isindex",  "keygen",  "link",   "meta",     "param", "source", "track", "wbr",
        "p",     "li",    "dt",       "dd",      "option", "optgroup", "tr",    "td",     "th",    "thead",
        "tbody", "tfoot", "colgroup", "rb",      "rt",     "rp",       "rtc",   "html",   "head",  "body",
    };
    return flat.count(name) != 0;
}

// Elements whose text is no markup: the scan skips to their end tag.
bool IsRawText(const std::string& name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp";
}

struct Cut {
    size_t at = std::string::npos; // where the markup is cut, or npos
    std::string why;
};

// Where the reading of a page's markup ends: before its maxTags-th tag, where its elements would nest
// deeper than maxDepth, or at a tag of more than maxAttributes attributes (the parser compares each with
// all before it). A scan of the tags estimates the nesting (no tree): a start tag opens an element unless
// the element is flat or the tag closes itself ("/>"), an end tag closes the innermost open element of
// its name and those inside it; comments and the text of scripts and style sheets are skipped.
Cut MarkupCut(const std::string& html, size_t maxTags, size_t maxDepth, size_t maxAttributes)
{
    const std::string lower = Lower(html);
    const auto isNameStart = [&](size_t i) {
        return i < lower.size() && std::isalpha(static_cast<unsigned char>(lower[i]));
    };
    size_t tags = 0;
    std::vector<std::string> open; // the elements open at this point, as the scan sees them
    for (size_t at = lower.find('<'); at != std::string::npos; at = lower.find('<', at + 1)) {
        if (lower.compare(at, 4, "<!--") == 0) {
            at = lower.find("-->", at + 4);
            if (at == std::string::npos)
                break;
            continue;
        }
        const bool closing = at + 1 < lower.size() && lower[at + 1] == '/';
        const size_t nameStart = at + (closing ? 2 : 1);
        if (!isNameStart(nameStart))
            continue;
        size_t nameEnd = nameStart;
        while (nameEnd < lower.size() && !IsBlank(lower[nameEnd]) && lower[nameEnd] != '/' && lower[nameEnd] != '>')
            ++nameEnd;
        const std::string name = lower.substr(nameStart, nameEnd - nameStart);
        if (++tags > maxTags)
            return {at, "only its first " + std::to_string(maxTags) + " tags read for the files it references"};
        // The tag's end, quoted values aside, and about how many attributes it has (every word after a
        // blank counts: more, never fewer).
        size_t close = nameEnd, attributes = 0;
        char previous = ' ';
        for (; close < lower.size() && lower[close] != '>'; ++close) {
            const char c = lower[close];
            if ((c == '"' || c == '\'') && previous == '=') {
                close = lower.find(c, close + 1);
                if (close == std::string::npos)
                    break;
            } else if (!IsBlank(c) && c != '/' && IsBlank(previous)) {
                ++attributes;
            }
            if (!IsBlank(c))
                previous = c;
            else if (previous != '=')
                previous = ' ';
        }
        if (attributes > maxAttributes)
            return {at, "read for the files it references only up to a tag of more than " +
                            std::to_string(maxAttributes) + " attributes"};
        if (close >= lower.size())
            break;
        if (closing) {
            // An end tag closes the innermost open element of its name and those inside it; one with no
            // such element open is ignored, as the parser ignores it.
            const auto innermost = std::find(open.rbegin(), open.rend(), name);
            if (innermost != open.rend())
                open.erase(std::prev(innermost.base()), open.end());
        } else if (!IsFlat(name) && lower[close - 1] != '/') {
            open.push_back(name);
            if (open.size() > maxDepth)
                return {at, "read for the files it references only up to where its elements nest deeper than " +
                                std::to_string(maxDepth)};
        }
        at = close;
        if (!closing && IsRawText(name)) {
            const size_t end = lower.find("</" + name, close);
            if (end == std::string::npos)
                break;
            at = end - 1;
        }
    }
    return {};
}

// The memory of one parse: every block the parser takes is counted and linked, so that the parse can be
// stopped when it holds too much or runs past its time, and its tree freed without walking it.
struct ParseBudget {
    struct Block {
        Block* prev;
        Block* next;
        size_t size;
    };
    static constexpr size_t kHeader =
        (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

    ParseBudget(uint64_t maxHeld, std::chrono::steady_clock::time_point deadline) : maxHeld(maxHeld), deadline(deadline)
    {}
    ParseBudget(const ParseBudget&) = delete;
    ParseBudget& operator=(const ParseBudget&) = delete;
    ~ParseBudget()
    {
        while (blocks.next != &blocks) {
            Block* block = blocks.next;
            blocks.next = block->next;
            std::free(block);
        }
    }

    // Neither touches an object with a destructor: the parse is left with longjmp, and only the
    // parser's C frames lie between here and ParseWithin.
    static void* Allocate(void* userdata, size_t size)
    {
        auto* b = static_cast<ParseBudget*>(userdata);
        if (b->held + size > b->maxHeld)
            b->Stop(Exceeded::Memory);
        if (++b->allocations % 64 == 0 && std::chrono::steady_clock::now() > b->deadline)
            b->Stop(Exceeded::Time);
        auto* block = static_cast<Block*>(std::malloc(kHeader + size));
        if (!block)
            b->Stop(Exceeded::Memory);
        block->size = size;
        block->prev = &b->blocks;
        block->next = b->blocks.next;
        b->blocks.next->prev = block;
        b->blocks.next = block;
        b->held += size;
        return reinterpret_cast<char*>(block) + kHeader;
    }
    static void Free(void* userdata, void* pointer)
    {
        if (!pointer)
            return;
        auto* b = static_cast<ParseBudget*>(userdata);
        auto* block = reinterpret_cast<Block*>(static_cast<char*>(pointer) - kHeader);
        block->prev->next = block->next;
        block->next->prev = block->prev;
        b->held -= block->size;
        std::free(block);
    }

    enum class Exceeded { Nothing, Memory, Time };
    [[noreturn]] void Stop(Exceeded what)
    {
        exceeded = what;
        std::longjmp(jump, 1);
    }

    std::jmp_buf jump;
    Block blocks{&blocks, &blocks, 0};
    uint64_t held = 0;
    const uint64_t maxHeld;
    const std::chrono::steady_clock::time_point deadline;
    unsigned allocations = 0;
    Exceeded exceeded = Exceeded::Nothing;
};

// The parse of `html` within `budget`, or null when the budget stopped it. Its tree lives in the budget.
GumboOutput* ParseWithin(ParseBudget& budget, const std::string& html)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseBudget::Allocate;
    options.deallocator = &ParseBudget::Free;
    options.userdata = &budget;
    options.max_errors = 0; // each error would keep a copy of the open elements: quadratic on deep pages
    if (setjmp(budget.jump) != 0)
        return nullptr;
    return gumbo_parse_with_options(&options, html.data(), html.size());
}

struct PageRead {
    std::vector<Found> found;                                        // at most `cap` (and one)
    std::string cut;                                                 // why only a part of the page was read, or ""
    ParseBudget::Exceeded exceeded = ParseBudget::Exceeded::Nothing; // the page was not read
};

// What one page names, in document order.
PageRead PageReferences(std::string html, const Limits& limits, std::chrono::steady_clock::time_point deadline)
{
    PageRead read;
    const size_t cap = limits.maxReferencesPerFile;
    std::vector<Found>& out = read.found;
    const Cut cut = MarkupCut(html, limits.maxTags, limits.maxDepth, limits.maxAttributes);
    if (cut.at != std::string::npos) {
        html.resize(cut.at);
        read.cut = cut.why;
    }
    ParseBudget budget(limits.maxParseBytes, deadline);
    GumboOutput* output = ParseWithin(budget, html);
    if (!output) {
        read.exceeded = budget.exceeded;
        return read;
    }
    std::vector<const GumboNode*> stack = {output->root};
    while (!stack.empty() && !Full(out, cap)) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& e = node->v.element;
        auto take = [&](const char* name, Kind kind = Kind::Plain) {
            if (const char* value = Attribute(e, name))
                out.push_back({value, kind});
        };
        // Old pages give tables and bodies a background picture.
        take("background");
        if (const char* style = Attribute(e, "style"))
            StyleReferences(style, Kind::Plain, out, cap);
        switch (e.tag) {
        case GUMBO_TAG_IMG:
            take("src");
            take("lowsrc");
            take("dynsrc");
            SourceSet(Attribute(e, "srcset"), out);
            break;
        case GUMBO_TAG_SOURCE:
            take("src");
            SourceSet(Attribute(e, "srcset"), out);
            break;
        case GUMBO_TAG_INPUT:
            if (const char* type = Attribute(e, "type"); type && Lower(type) == "image")
                take("src");
            break;
        case GUMBO_TAG_VIDEO:
            take("src");
            take("poster");
            break;
        case GUMBO_TAG_AUDIO:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_SCRIPT: take("src"); break;
        case GUMBO_TAG_OBJECT: take("data"); break;
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_FRAME: take("src", Kind::Page); break;
        case GUMBO_TAG_LINK: {
            const char* rel = Attribute(e, "rel");
            const std::string r = rel ? Lower(rel) : std::string();
            if (r.find("stylesheet") != std::string::npos)
                take("href", Kind::StyleSheet);
            else if (r.find("icon") != std::string::npos || r.find("preload") != std::string::npos)
                take("href");
            break;
        }
        case GUMBO_TAG_STYLE: StyleReferences(TextOf(*node), Kind::Plain, out, cap); break;
        default: break;
        }
        // Children in document order: pushed last first.
        for (unsigned i = e.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
    // The tree goes with the budget: gumbo_destroy_output would recurse as deep as the tree is.
    return read;
}

std::string Folder(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

bool Inside(const fs::path& file, const fs::path& folder)
{
    auto f = file.begin();
    for (auto p = folder.begin(); p != folder.end(); ++p, ++f) {
        if (p->empty())
            continue; // a trailing separator
        if (f == file.end() || *f != *p)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> Resolve(const std::string& reference, const std::string& fromFolder, std::string* why)
{
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (why)
        why->clear();
    std::string text = Trimmed(reference);
    if (text.empty() || text[0] == '#')
        return std::nullopt;
    const std::string scheme = SchemeOf(text);
    // One letter before the colon is a drive ("C:\pics\a.png"), not a scheme.
    if (scheme == "file" || scheme.size() == 1)
        return refuse("an absolute path");
    if (!scheme.empty())
        return std::nullopt; // a web, data or script address: no file of the page
    if (text[0] == '/' || text[0] == '\\')
        return refuse("an absolute path");
    text = text.substr(0, text.find_first_of("?#"));
    // The browser reads a backslash in a file address as a separator.
    std::replace(text.begin(), text.end(), '\\', '/');
    const std::string decoded = mediapath::PercentDecoded(text);
    if (std::any_of(decoded.begin(), decoded.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return refuse("a control character in the path");
    if (decoded.empty() || decoded.back() == '/')
        return refuse("a folder, no file");
    if (decoded[0] == '/')
        return refuse("an absolute path"); // written as "%2F…"
    const fs::path joined = fromFolder.empty() ? fs::path(decoded) : fs::path(fromFolder) / decoded;
    const fs::path normal = joined.lexically_normal();
    if (normal.empty() || *normal.begin() == "..")
        return refuse("outside the page's folder");
    if (normal == "." || normal.filename().empty())
        return refuse("a folder, no file");
    return normal.generic_string();
}

Files ReferencedFiles(const std::string& pagePath, const Limits& limits)
{
    Files result;
    std::error_code ec;
    const fs::path page = fs::path(pagePath);
    const fs::path folder = page.parent_path();
    const fs::path realFolder = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return result;

    auto read = [&](const fs::path& file, std::string* text) {
        std::error_code sizeError;
        const auto size = fs::file_size(file, sizeError);
        if (sizeError || size > limits.maxReadBytes)
            return false;
        std::ifstream in(file, std::ios::binary);
        text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    };

    const auto note = [&](std::string text) {
        if (result.notes.size() < limits.maxNotes)
            result.notes.push_back(std::move(text));
        else
            ++result.notesLeftOut;
    };
    const auto started = std::chrono::steady_clock::now();
    const auto outOfTime = [&] { return std::chrono::steady_clock::now() - started > limits.maxTime; };

    struct Pending {
        std::string relative; // "" for the page itself
        Kind kind;
    };
    std::deque<Pending> pending = {{std::string(), Kind::Page}};
    std::set<std::string> seen;
    uint64_t bytes = 0;
    size_t references = 0;
    while (!pending.empty() && result.stopped.empty()) {
        const Pending current = pending.front();
        pending.pop_front();
        if (current.kind == Kind::Plain)
            continue;
        const std::string name = current.relative.empty() ? pagePath : current.relative;
        if (outOfTime()) {
            result.stopped = name + " and what follows not read: the page's files took longer than " +
                             std::to_string(limits.maxTime.count()) + " ms";
            break;
        }
        const fs::path file = current.relative.empty() ? page : realFolder / current.relative;
        std::string text;
        if (!read(file, &text)) {
            note(name + ": not read for the files it references (larger than " + std::to_string(limits.maxReadBytes) +
                 " bytes, or unreadable)");
            continue;
        }
        std::vector<Found> found;
        if (current.kind == Kind::Page) {
            PageRead page = PageReferences(std::move(text), limits, started + limits.maxTime);
            if (page.exceeded == ParseBudget::Exceeded::Time) {
                result.stopped = name + " and what follows not read: the page's files took longer than " +
                                 std::to_string(limits.maxTime.count()) + " ms";
                break;
            }
            if (page.exceeded == ParseBudget::Exceeded::Memory) {
                note(name + ": not read for the files it references (its markup took more than " +
                     std::to_string(limits.maxParseBytes) + " bytes to read)");
                continue;
            }
            if (!page.cut.empty())
                note(name + ": " + page.cut);
            found = std::move(page.found);
        } else {
            StyleReferences(text, Kind::Plain, found, limits.maxReferencesPerFile);
        }
        text = std::string(); // only one file's text at a time
        if (found.size() > limits.maxReferencesPerFile) {
            found.resize(limits.maxReferencesPerFile);
            note(name + ": only its first " + std::to_string(limits.maxReferencesPerFile) + " references looked at");
        }
        const std::string from = Folder(current.relative);
        for (const Found& f : found) {
            if (references++ >= limits.maxReferences) {
                result.stopped = "references from " + f.reference +
                                 " on not looked at: the page's files name more than " +
                                 std::to_string(limits.maxReferences);
                break;
            }
            if (references % 256 == 0 && outOfTime()) {
                result.stopped = "references from " + f.reference +
                                 " on not looked at: the page's files took longer than " +
                                 std::to_string(limits.maxTime.count()) + " ms";
                break;
            }
            std::string why;
            const std::optional<std::string> relative = Resolve(f.reference, from, &why);
            if (!relative) {
                if (!why.empty())
                    note(f.reference + ": " + why);
                continue;
            }
            if (!seen.insert(*relative).second)
                continue;
            const fs::path source = realFolder / *relative;
            // What the page names must be a file inside its folder, links resolved.
            const fs::path real = fs::canonical(source, ec);
            if (ec || !fs::is_regular_file(real, ec)) {
                note(f.reference + ": no such file");
                continue;
            }
            if (!Inside(real, realFolder)) {
                note(f.reference + ": outside the page's folder");
                continue;
            }
            if (result.files.size() >= limits.maxFiles) {
                note(f.reference + ": left out, the page references more than " + std::to_string(limits.maxFiles) +
                     " files");
                continue;
            }
            const uint64_t size = fs::file_size(real, ec);
            if (ec || bytes + size > limits.maxBytes) {
                note(f.reference + ": left out, the page's files would exceed " + std::to_string(limits.maxBytes) +
                     " bytes");
                continue;
            }
            bytes += size;
            result.files.push_back({source.string(), *relative});
            if (f.kind != Kind::Plain)
                pending.push_back({*relative, f.kind});
        }
    }
    return result;
}

std::string Summary(const Files& files)
{
    const size_t total = files.notes.size() + files.notesLeftOut;
    if (total == 0 && files.stopped.empty())
        return {};
    std::string text =
        std::to_string(files.files.size()) + (files.files.size() == 1 ? " file carried" : " files carried");
    if (total > 0) {
        text += ", " + std::to_string(total) + (total == 1 ? " note" : " notes");
        if (!files.notes.empty())
            text += " (" + files.notes.front() + (total > 1 ? ", …)" : ")");
    }
    if (!files.stopped.empty())
        text += "; " + files.stopped;
    return text;
}

} // namespace pagefiles
