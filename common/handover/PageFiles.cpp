/*
 * Collects the local files that an HTML page needs, so that they can be carried with it.
 * ReferencedFiles reads the page and, breadth first, each frame and style sheet it names.
 * PageReferences parses a page through the bounded HTML parser, and TreeReferences walks the Gumbo
 * tree for the attributes and styles that name files. StyleReferences scans style sheets for
 * url(…) and @import. Resolve turns each reference into a path relative to the page's folder, and
 * every file must prove to be a regular file inside that folder once links are resolved. Bounds on
 * bytes, files, references, notes and time can end the walk early, and Summary puts what happened
 * on one line.
 */
#include "PageFiles.h"

#include "BoundedHtml.h"
#include "MediaPath.h"
#include "TextRules.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace pagefiles {

namespace {

// Plain files are only carried along. Page files are parsed as HTML and StyleSheet files are
// scanned for their references; ReferencedFiles queues only these two kinds for reading.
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
    // Example: "data:image/png…" gives "data", while "img/a:b.png" gives "" because '/' comes
    // before the colon. A text without a colon also gives "".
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
    // No escapes are honoured: the next quote of the same kind closes the text, so 'a"b' gives
    // a"b.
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
    // An unquoted argument ends at the first ')', so "url( a.png )" gives "a.png", and a name that
    // holds ')' is cut there.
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
    // Comments are dropped first, so that a url( inside one names nothing; a comment that is never
    // closed drops the rest of the sheet.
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
    // tolower keeps each byte in place, so positions found in `lower` index `text` as well.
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
    // This pass also meets the url( of each @import url(…) and adds it a second time with urlKind.
    // ReferencedFiles keeps only the first entry for a path, so the StyleSheet entry added above
    // is the one that is followed.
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
    // Example: "a.png 1x, b.png 2x" gives a.png and b.png; each descriptor after the first blank
    // is dropped, and an empty candidate adds nothing.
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
    // Only the direct text children are joined, which for a style element is its sheet.
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA || child->type == GUMBO_NODE_WHITESPACE)
            text += child->v.text.text;
    }
    return text;
}

// A page's text as UTF-8: one in UTF-16 or UTF-32 with a byte-order mark is decoded (what is no
// character becomes U+FFFD, a last unit cut short goes); any other is read as it is, a UTF-8 mark aside.
std::string Utf8Of(const std::string& bytes)
{
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const auto append = [](std::string& out, uint32_t cp) {
        // Values past U+10FFFF and lone surrogates are written as U+FFFD.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3F));
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    };
    // The UTF-32 little-endian mark FF FE 00 00 also starts with the UTF-16 mark FF FE, so the
    // UTF-32 marks are tested first.
    const bool utf32le = bytes.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0;
    const bool utf32be = bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
    if (utf32le || utf32be) {
        std::string out;
        out.reserve(bytes.size() / 2);
        // The condition i + 3 < size drops a last unit shorter than four bytes.
        for (size_t i = 4; i + 3 < bytes.size(); i += 4)
            append(out, utf32le ? byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24
                                : byte(i + 3) | byte(i + 2) << 8 | byte(i + 1) << 16 | byte(i) << 24);
        return out;
    }
    const bool utf16le = bytes.compare(0, 2, "\xFF\xFE") == 0;
    const bool utf16be = bytes.compare(0, 2, "\xFE\xFF") == 0;
    if (utf16le || utf16be) {
        const auto unit = [&](size_t i) { return utf16le ? byte(i) | byte(i + 1) << 8 : byte(i + 1) | byte(i) << 8; };
        std::string out;
        out.reserve(bytes.size());
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const uint32_t u = unit(i);
            // A high surrogate joins with a following low one. Example: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = U+1F600. An unpaired surrogate goes to append, which writes
            // U+FFFD.
            if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
                const uint32_t low = unit(i + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            append(out, u);
        }
        return out;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return bytes.substr(3);
    return bytes;
}

struct PageRead {
    std::vector<Found> found; // at most `cap` (and one)
    std::string cut;          // why only a part of the page was read, or ""
    bool unread = false;      // the page was not read: its time ran out
    bool timeCut = false;     // read in part because its time ran out: `found` is all that is left of it
};

// What the elements below `root` name, in document order; at most `cap` (and one).
void TreeReferences(const GumboNode* root, size_t cap, std::vector<Found>& out)
{
    // An explicit stack rather than recursion keeps the depth of a deep page off the call stack.
    std::vector<const GumboNode*> stack = {root};
    while (!stack.empty() && !Full(out, cap)) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        // Text, comment and document nodes name nothing and hold no elements to walk.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& e = node->v.element;
        auto take = [&](const char* name, Kind kind = Kind::Plain) {
            if (const char* value = Attribute(e, name))
                out.push_back({value, kind});
        };
        // Old pages give tables and bodies a background picture.
        take("background");
        // url(…) in an inline style is gathered for every element, whatever its tag.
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
            // Only an image button loads its src; other input types are skipped.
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
        // A frame's document is itself a page, so ReferencedFiles reads it in turn.
        case GUMBO_TAG_FRAME: take("src", Kind::Page); break;
        case GUMBO_TAG_LINK: {
            const char* rel = Attribute(e, "rel");
            const std::string r = rel ? Lower(rel) : std::string();
            // The rel test finds substrings, so "alternate stylesheet" and "apple-touch-icon" both
            // match.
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
}

std::string ReadOnlyUpTo(size_t readBytes, size_t totalBytes, const std::string& why)
{
    // Example: "read for the files it references only up to byte 16384 of 50000 (…)".
    return "read for the files it references only up to byte " + std::to_string(readBytes) + " of " +
           std::to_string(totalBytes) + " (" + why + ")";
}

// A page whose parse runs out of time is read again from its start, a piece at a time: first its first
// kFirstPiece bytes, given kFirstPieceTime even when the time is up, then twice as much while time is
// left; the longest piece read whole gives the page's references.
constexpr size_t kFirstPiece = 16 * 1024;
constexpr std::chrono::milliseconds kFirstPieceTime{500};

// What one page names, in document order. Three quarters of the time left go to the parse of the whole
// page; the rest to the pieces that are read when that parse runs out of time (`tooLong` says why then).
PageRead PageReferences(const std::string& html, const Limits& limits, std::chrono::steady_clock::time_point deadline,
                        const std::string& tooLong)
{
    using Clock = std::chrono::steady_clock;
    PageRead read;
    const size_t cap = limits.maxReferencesPerFile;
    markup::HtmlOptions options;
    // read() admits files up to maxReadBytes, but the decoded text can be longer, for example
    // UTF-16 that turns into three-byte UTF-8. The byte bound is raised to the text's size so that
    // it does not cut the parse.
    options.limits.maxBytes = std::max<uint64_t>(limits.maxReadBytes, html.size());
    options.limits.maxNodes = limits.maxTags;
    options.limits.maxDepth = limits.maxDepth;
    options.limits.maxAttributes = limits.maxAttributes;
    options.limits.maxGrowth = limits.maxParseBytes;
    options.limits.maxTime = limits.maxTime;
    const Clock::time_point start = Clock::now();
    // Example: with 400 ms left, the whole-page parse may run for 300 ms. A deadline already past
    // gives zero, so the whole parse is due at once.
    options.deadline = start + std::max(deadline - start, Clock::duration::zero()) * 3 / 4;
    std::unique_ptr<markup::HtmlTree> tree = markup::ParseHtml(html, options);
    // A root means a tree was built, maybe from only a first part of the page. The cut's reason
    // keeps only the text after the first ": " of Why().
    if (tree->Root()) {
        if (tree->WasCut())
            read.cut = ReadOnlyUpTo(tree->ReadBytes(), tree->TotalBytes(),
                                    tree->Why().substr(tree->Why().find(": ") + 2));
        TreeReferences(tree->Root(), cap, read.found);
        return read;
    }
    // With no tree at all, the parser's reason is kept for the case where no piece can be read
    // either.
    const std::string whyUnread = tree->Why();
    tree.reset();

    size_t readBytes = 0;
    size_t piece = std::min(kFirstPiece, html.size());
    for (;;) {
        size_t length = html.size();
        if (piece < html.size()) {
            // The piece ends before the last '<' at or before its end, so that no tag is split.
            // Example: piece 16384 with the last '<' at 16300 gives length 16300; with no '<', or
            // one only at 0, the piece ends at its own length.
            const size_t tag = html.rfind('<', piece);
            length = tag == std::string::npos || tag == 0 ? piece : tag;
        }
        const Clock::time_point now = Clock::now();
        // The first piece gets at least kFirstPieceTime even when the deadline has already passed;
        // later pieces only get the time left.
        const Clock::time_point end = readBytes == 0 ? std::max(deadline, now + kFirstPieceTime) : deadline;
        // A piece that would read no further than the last one is not parsed again, but it still
        // doubles.
        if (length > readBytes && now < end) {
            markup::HtmlOptions pieceOptions = options;
            pieceOptions.deadline = end;
            pieceOptions.limits.maxTime =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1);
            const std::unique_ptr<markup::HtmlTree> part = markup::ParseHtml(html.substr(0, length), pieceOptions);
            // A piece that yields no tree ends the loop; `found` keeps the last piece that parsed.
            if (!part->Root())
                break;
            std::vector<Found> found;
            TreeReferences(part->Root(), cap, found);
            // Each longer piece holds what the shorter one named, so its list replaces the earlier
            // one.
            read.found = std::move(found);
            readBytes = part->ReadBytes();
            if (part->WasCut())
                break; // a bound of its own: a longer piece would be cut there too
        }
        if (length >= html.size())
            break;
        piece *= 2;
    }
    // No piece parsed at all: ReferencedFiles stops the walk at this page.
    if (readBytes == 0) {
        read.unread = true;
        read.cut = whyUnread;
        return read;
    }
    read.timeCut = true;
    if (readBytes < html.size())
        read.cut = ReadOnlyUpTo(readBytes, html.size(), tooLong);
    return read;
}

std::string Folder(const std::string& relative)
{
    // Example: "css/a/b.css" gives "css/a", and "a.png" gives "" (the page's own folder).
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

bool Inside(const fs::path& file, const fs::path& folder)
{
    auto f = file.begin();
    // Whole path elements are compared, so "/srv/page/a.png" is inside "/srv/page", while
    // "/srv/pages/a.png" is not.
    for (auto p = folder.begin(); p != folder.end(); ++p, ++f) {
        if (p->empty())
            continue; // a trailing separator
        if (f == file.end() || *f != *p)
            return false;
    }
    return true;
}

} // namespace

// `why` stays empty for references that name no file of the page (a fragment, a web address), so
// that the caller notes only the refusals.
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
    // A bare "#…" points into the page itself.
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
    // Example: "a.png?v=2#x" becomes "a.png". The cut comes before decoding, so an encoded "%3F"
    // stays part of the name.
    text = text.substr(0, text.find_first_of("?#"));
    // The browser reads a backslash in a file address as a separator.
    std::replace(text.begin(), text.end(), '\\', '/');
    const std::string decoded = mediapath::PercentDecoded(text);
    if (std::any_of(decoded.begin(), decoded.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return refuse("a control character in the path");
    if (decoded.empty() || decoded.back() == '/')
        return refuse("a folder, no file");
    // A leading "%2F" decodes to '/', which is still an absolute path.
    if (decoded[0] == '/')
        return refuse("an absolute path"); // written as "%2F…"
    const fs::path joined = fromFolder.empty() ? fs::path(decoded) : fs::path(fromFolder) / decoded;
    const fs::path normal = joined.lexically_normal();
    // `fromFolder` is the folder of the referencing file, relative to the page's folder. Example:
    // "../img/a.png" from "css" gives "img/a.png", while "../../x.png" normalises to "../x.png"
    // and is refused.
    if (normal.empty() || *normal.begin() == "..")
        return refuse("outside the page's folder");
    // Example: "a/." normalises to "a/", whose file name is empty, so it is refused as a folder.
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
    // The folder is resolved once, so that each file's resolved path can be compared with it. A
    // folder that cannot be resolved gives an empty result.
    const fs::path realFolder = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
    if (ec)
        return result;

    // A file whose size cannot be read, or that is larger than maxReadBytes, is never read into
    // memory.
    auto read = [&](const fs::path& file, std::string* text) {
        std::error_code sizeError;
        const auto size = fs::file_size(file, sizeError);
        if (sizeError || size > limits.maxReadBytes)
            return false;
        std::ifstream in(file, std::ios::binary);
        text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    };

    // Notes and cuts name what the page wrote: a line break in a reference stays "\n", and no log line
    // that shows them can be forged.
    const auto note = [&](const std::string& text) {
        if (result.notes.size() < limits.maxNotes)
            result.notes.push_back(PrintableText(text));
        else
            ++result.notesLeftOut;
    };
    // Cuts beyond maxNotes are only counted, and one closing line at the end reports how many
    // there were.
    size_t cutsLeftOut = 0;
    const auto cut = [&](const std::string& name, const std::string& why) {
        if (result.cuts.size() < limits.maxNotes)
            result.cuts.push_back(PrintableText(name + ": " + why));
        else
            ++cutsLeftOut;
    };
    const auto cutPage = [&](const std::string& name, const std::string& why) {
        note(name + ": " + why);
        cut(name, why);
    };
    // The walk ends at the earlier of the caller's deadline and maxTime from now.
    const auto deadline = std::min(limits.deadline, std::chrono::steady_clock::now() + limits.maxTime);
    const auto outOfTime = [&] { return std::chrono::steady_clock::now() > deadline; };
    // A caller's deadline (anything but the clock's maximum) is called "the time left"; otherwise
    // the text gives maxTime in milliseconds.
    const std::string tooLong =
        "the page's files took longer than " +
        (limits.deadline < std::chrono::steady_clock::time_point::max() ? std::string("the time left")
                                                                        : std::to_string(limits.maxTime.count()) + " ms");

    struct Pending {
        std::string relative; // "" for the page itself
        Kind kind;
    };
    // The queue starts with the page itself, which has an empty relative path.
    std::deque<Pending> pending = {{std::string(), Kind::Page}};
    // Holds the relative paths already taken, so each file is carried and read at most once, and
    // pages that frame each other cannot loop.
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
            result.stopped = PrintableText(name) + " and what follows not read: " + tooLong;
            cut(name, "not read, " + tooLong);
            break;
        }
        const fs::path file = current.relative.empty() ? page : realFolder / current.relative;
        std::string text;
        const std::string unread = "not read for the files it references (larger than " +
                                   std::to_string(limits.maxReadBytes) + " bytes, or unreadable)";
        // An unreadable page is both noted and cut; an unreadable style sheet is only noted.
        if (!read(file, &text)) {
            if (current.kind == Kind::Page)
                cutPage(name, unread);
            else
                note(name + ": " + unread);
            continue;
        }
        // Decoded to UTF-8 first, so that the parser and the style scan see the same text whatever
        // the page's encoding.
        text = Utf8Of(text);
        std::vector<Found> found;
        // A page cut by its time keeps what it named before the cut: those are all looked at.
        bool timeCut = false;
        if (current.kind == Kind::Page) {
            PageRead page = PageReferences(text, limits, deadline, tooLong);
            if (page.unread) {
                result.stopped = PrintableText(name) + " and what follows not read: " + tooLong;
                cut(name, "not read, " + tooLong);
                break;
            }
            if (!page.cut.empty())
                cutPage(name, page.cut);
            timeCut = page.timeCut;
            found = std::move(page.found);
        } else {
            // References in a sheet are Plain, so files named by url(…) are carried but not read;
            // only its @import sheets are read in turn.
            StyleReferences(text, Kind::Plain, found, limits.maxReferencesPerFile);
        }
        // Frees the text before the references are resolved, so only one file's text is held at a
        // time.
        text = std::string(); // only one file's text at a time
        // Lists stop one past the cap. Example: with a cap of 500, a list of 501 is cut back to
        // 500 and the cut is reported.
        if (found.size() > limits.maxReferencesPerFile) {
            found.resize(limits.maxReferencesPerFile);
            cutPage(name, "only its first " + std::to_string(limits.maxReferencesPerFile) + " references looked at");
        }
        const std::string from = Folder(current.relative);
        size_t overFiles = 0, overBytes = 0; // files it names that are left out over the bounds
        for (const Found& f : found) {
            // The count runs across all files of the walk. Example: with maxReferences 1000, the
            // 1001st reference stops everything.
            if (references++ >= limits.maxReferences) {
                result.stopped = "references from " + PrintableText(f.reference) +
                                 " on not looked at: the page's files name more than " +
                                 std::to_string(limits.maxReferences);
                cut(name, "its references from " + f.reference + " on not looked at, the page's files name more than " +
                              std::to_string(limits.maxReferences));
                break;
            }
            // The clock is read only at every 256th reference. It is skipped for a page cut by its
            // time, so that all it named before the cut is looked at.
            if (!timeCut && references % 256 == 0 && outOfTime()) {
                result.stopped = "references from " + PrintableText(f.reference) + " on not looked at: " + tooLong;
                cut(name, "its references from " + f.reference + " on not looked at, " + tooLong);
                break;
            }
            std::string why;
            const std::optional<std::string> relative = Resolve(f.reference, from, &why);
            if (!relative) {
                if (!why.empty())
                    note(f.reference + ": " + why);
                continue;
            }
            // A path already taken is skipped without a note.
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
                ++overFiles;
                continue;
            }
            const uint64_t size = fs::file_size(real, ec);
            // A size that cannot be read counts as too large.
            if (ec || bytes + size > limits.maxBytes) {
                note(f.reference + ": left out, the page's files would exceed " + std::to_string(limits.maxBytes) +
                     " bytes");
                ++overBytes;
                continue;
            }
            bytes += size;
            // Keeps the path under the resolved folder as written (not the link target), together
            // with its relative name.
            result.files.push_back({source.string(), *relative});
            if (f.kind != Kind::Plain)
                pending.push_back({*relative, f.kind});
        }
        const auto leftOut = [](size_t n) {
            return std::to_string(n) + (n == 1 ? " file it names left out, " : " files it names left out, ");
        };
        // One cut for each file gives the number of files it named that were left out over each
        // bound.
        if (overFiles > 0)
            cut(name, leftOut(overFiles) + "the page references more than " + std::to_string(limits.maxFiles) +
                          " files");
        if (overBytes > 0)
            cut(name, leftOut(overBytes) + "the page's files would exceed " + std::to_string(limits.maxBytes) +
                          " bytes");
    }
    if (cutsLeftOut > 0)
        result.cuts.push_back(PrintableText(pagePath) + ": " + std::to_string(cutsLeftOut) +
                              " more of its files read only in part or not read");
    return result;
}

std::string Summary(const Files& files)
{
    // Nothing to say when there are no notes and the walk was not stopped, however many files were
    // carried.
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
