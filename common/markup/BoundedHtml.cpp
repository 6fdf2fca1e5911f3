#include "BoundedHtml.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace markup {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Elements that add no level of nesting: void ones and those whose end tag may be left out (the next of
// their kind, or their parent's end, closes them).
bool IsFlat(const std::string& name)
{
    static const char* const flat[] = {
        "area",  "base",  "basefont", "bgsound", "br",     "col",      "embed", "frame",  "hr",    "image",
        "img",   "input", "isindex",  "keygen",  "link",   "meta",     "param", "source", "track", "wbr",
        "p",     "li",    "dt",       "dd",      "option", "optgroup", "tr",    "td",     "th",    "thead",
        "tbody", "tfoot", "colgroup", "rb",      "rt",     "rp",       "rtc",   "html",   "head",  "body",
    };
    return std::find(std::begin(flat), std::end(flat), name) != std::end(flat);
}

// Elements whose text is no markup, as long as no foreign content (SVG, MathML) has begun: inside it a
// <style> or a <script> holds markup, so the scan then reads their text as markup too (more, never
// fewer).
bool IsRawText(const std::string& name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp";
}

// Where a comment that starts at `at` ("<!--") ends (the byte after it), or npos when it runs to the end.
size_t CommentEnd(const std::string& html, size_t at)
{
    const size_t body = at + 4;
    if (html.compare(body, 1, ">") == 0)
        return body + 1; // <!-->
    if (html.compare(body, 2, "->") == 0)
        return body + 2; // <!--->
    for (size_t dash = html.find("--", body); dash != std::string::npos; dash = html.find("--", dash + 1)) {
        if (html.compare(dash + 2, 1, ">") == 0)
            return dash + 3;
        if (html.compare(dash + 2, 2, "!>") == 0)
            return dash + 4;
    }
    return std::string::npos;
}

// The attributes of the tag whose name ends at `from`, read as the tokenizer reads them; `close` gets
// the byte after the tag's '>' (npos when the markup ends inside the tag: the parser then drops it).
size_t TagAttributes(const std::string& html, size_t from, size_t& close)
{
    enum class State { BeforeName, Name, AfterName, BeforeValue, Unquoted, AfterQuoted };
    State state = State::BeforeName;
    size_t attributes = 0;
    close = std::string::npos;
    for (size_t q = from; q < html.size(); ++q) {
        const char c = html[q];
        switch (state) {
        case State::BeforeName:
        case State::AfterName:
        case State::AfterQuoted:
            if (IsBlank(c)) {
                if (state == State::AfterQuoted)
                    state = State::BeforeName;
                continue;
            }
            if (c == '>') {
                close = q + 1;
                return attributes;
            }
            if (c == '/') { // a '/' not before '>' is dropped; what follows starts an attribute
                state = State::BeforeName;
                continue;
            }
            if (c == '=' && state == State::AfterName) {
                state = State::BeforeValue;
                continue;
            }
            ++attributes; // this character starts a name ('=' too, before any name)
            state = State::Name;
            continue;
        case State::Name:
            if (IsBlank(c))
                state = State::AfterName;
            else if (c == '/')
                state = State::BeforeName;
            else if (c == '=')
                state = State::BeforeValue;
            else if (c == '>') {
                close = q + 1;
                return attributes;
            }
            continue;
        case State::BeforeValue:
            if (IsBlank(c))
                continue;
            if (c == '>') {
                close = q + 1;
                return attributes;
            }
            if (c == '"' || c == '\'') {
                q = html.find(c, q + 1);
                if (q == std::string::npos)
                    return attributes;
                state = State::AfterQuoted;
                continue;
            }
            state = State::Unquoted;
            continue;
        case State::Unquoted:
            if (IsBlank(c))
                state = State::BeforeName;
            else if (c == '>') {
                close = q + 1;
                return attributes;
            }
            continue;
        }
    }
    return attributes;
}

} // namespace

ScanCut ScanHtml(const std::string& html, const Limits& limits)
{
    std::string lower = html.substr(0, std::min<uint64_t>(html.size(), limits.maxBytes));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const ScanCut whole = html.size() > limits.maxBytes ? ScanCut{size_t(limits.maxBytes), Exceeded::Bytes} : ScanCut{};
    size_t startTags = 0;
    bool foreign = false;
    std::vector<std::string> open;                 // the elements open, as the scan sees them
    std::unordered_map<std::string, size_t> opened; // how many of each name are open
    size_t i = 0;
    for (;;) {
        const size_t at = lower.find('<', i);
        if (at == std::string::npos || at + 1 >= lower.size())
            return whole;
        size_t p = at + 1;
        const char c = lower[p];
        if (c == '!' || c == '?' || (c == '/' && p + 1 < lower.size() && !IsLetter(lower[p + 1]))) {
            // A comment, a doctype, CDATA outside foreign content or a bogus comment: to its end. (In
            // foreign content CDATA runs to "]]>"; read to the first '>', the scan counts more.)
            const size_t end = lower.compare(at, 4, "<!--") == 0 ? CommentEnd(lower, at) : lower.find('>', p);
            if (end == std::string::npos)
                return whole;
            i = end;
            continue;
        }
        const bool closing = c == '/';
        if (closing)
            ++p;
        if (!IsLetter(lower[p])) {
            i = p; // a '<' of the text
            continue;
        }
        size_t nameEnd = p;
        while (nameEnd < lower.size() && !IsBlank(lower[nameEnd]) && lower[nameEnd] != '/' && lower[nameEnd] != '>')
            ++nameEnd;
        const std::string name = lower.substr(p, nameEnd - p);
        size_t close = 0;
        const size_t attributes = TagAttributes(lower, nameEnd, close);
        // The parser compares each attribute with all before it, end tags' too.
        if (attributes > limits.maxAttributes)
            return {at, Exceeded::Attributes};
        if (close == std::string::npos)
            return whole; // the markup ends inside the tag, which the parser drops
        if (closing) {
            // An end tag closes the innermost open element of its name and those inside it; one with no
            // such element open is ignored, as the parser ignores it.
            if (opened[name] > 0) {
                while (!open.empty()) {
                    const std::string last = std::move(open.back());
                    open.pop_back();
                    --opened[last];
                    if (last == name)
                        break;
                }
            }
        } else {
            if (++startTags > limits.maxNodes)
                return {at, Exceeded::Nodes};
            foreign = foreign || name == "svg" || name == "math";
            if (!IsFlat(name) && lower[close - 2] != '/') {
                open.push_back(name);
                ++opened[name];
                if (open.size() > limits.maxDepth)
                    return {at, Exceeded::Depth};
            }
            if (!foreign && IsRawText(name)) {
                // To the first end tag of its name (the parser cannot end the text any earlier).
                size_t end = close;
                for (;;) {
                    end = lower.find("</" + name, end);
                    if (end == std::string::npos)
                        return whole;
                    const size_t after = end + 2 + name.size();
                    if (after >= lower.size() || IsBlank(lower[after]) || lower[after] == '/' || lower[after] == '>')
                        break;
                    end = after;
                }
                close = end;
            }
        }
        i = close;
    }
}

// The memory of one parse: every block the parser takes is counted and linked, so that the parse can be
// stopped at any allocation and its tree freed without walking it.
struct HtmlTree::Arena {
    struct Block {
        Block* prev;
        Block* next;
        size_t size;
    };
    static constexpr size_t kHeader =
        (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

    explicit Arena(Budget& budget) : budget(budget) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena()
    {
        while (blocks.next != &blocks) {
            Block* block = blocks.next;
            blocks.next = block->next;
            std::free(block);
        }
    }

    // Neither touches an object with a destructor: the parse is left with longjmp, and only the parser's
    // C frames lie between here and Parse.
    static void* Allocate(void* userdata, size_t size)
    {
        auto* a = static_cast<Arena*>(userdata);
        const bool ok = size == sizeof(GumboNode) ? a->budget.TakeNodes(1) : a->budget.Tick();
        if (!ok)
            std::longjmp(a->jump, 1);
        if (a->held + size > a->budget.GetLimits().maxGrowth) {
            a->budget.Exceed(Exceeded::Memory);
            std::longjmp(a->jump, 1);
        }
        auto* block = static_cast<Block*>(std::malloc(kHeader + size));
        if (!block) {
            a->budget.Exceed(Exceeded::Memory);
            std::longjmp(a->jump, 1);
        }
        block->size = size;
        block->prev = &a->blocks;
        block->next = a->blocks.next;
        a->blocks.next->prev = block;
        a->blocks.next = block;
        a->held += size;
        return reinterpret_cast<char*>(block) + kHeader;
    }
    static void Free(void* userdata, void* pointer)
    {
        if (!pointer)
            return;
        auto* a = static_cast<Arena*>(userdata);
        auto* block = reinterpret_cast<Block*>(static_cast<char*>(pointer) - kHeader);
        block->prev->next = block->next;
        block->next->prev = block->prev;
        a->held -= block->size;
        std::free(block);
    }

    // The parse of `size` bytes, or null when the budget stopped it.
    GumboOutput* Parse(const char* data, size_t size, bool fragment)
    {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &Arena::Allocate;
        options.deallocator = &Arena::Free;
        options.userdata = this;
        options.max_errors = 0; // each error would keep a copy of the open elements: quadratic on deep pages
        if (fragment) {
            options.fragment_context = GUMBO_TAG_DIV;
            options.fragment_namespace = GUMBO_NAMESPACE_HTML;
        }
        if (setjmp(jump) != 0)
            return nullptr;
        return gumbo_parse_with_options(&options, data, size);
    }

    Budget& budget;
    std::jmp_buf jump;
    Block blocks{&blocks, &blocks, 0};
    uint64_t held = 0;
};

HtmlTree::HtmlTree() = default;
HtmlTree::~HtmlTree() = default;

const GumboNode* HtmlTree::Root() const { return m_output ? m_output->root : nullptr; }

std::string HtmlTree::Why() const
{
    if (m_what == Exceeded::Nothing)
        return {};
    if (!m_output)
        return "not read: " + m_why;
    return "read up to byte " + std::to_string(m_readBytes) + " of " + std::to_string(m_totalBytes) + ": " + m_why;
}

std::unique_ptr<HtmlTree> ParseHtml(const std::string& html, const HtmlOptions& options)
{
    std::unique_ptr<HtmlTree> tree(new HtmlTree);
    tree->m_totalBytes = html.size();
    const Budget::Clock::time_point deadline =
        std::min(options.deadline, Budget::Clock::now() + options.limits.maxTime);
    size_t length = html.size();
    const ScanCut scan = ScanHtml(html, options.limits);
    if (scan.why != Exceeded::Nothing) {
        length = scan.at;
        tree->m_what = scan.why;
        Budget explain(options.limits);
        explain.Exceed(scan.why);
        tree->m_why = explain.Why();
    }
    for (;;) {
        Budget budget(options.limits, options.abandon);
        budget.SetDeadline(deadline);
        auto arena = std::make_unique<HtmlTree::Arena>(budget);
        GumboOutput* output = arena->Parse(html.data(), length, options.fragment);
        if (output) {
            tree->m_arena = std::move(arena);
            tree->m_output = output;
            tree->m_readBytes = length;
            tree->m_nodes = budget.Nodes();
            return tree;
        }
        tree->m_what = budget.What();
        tree->m_why = budget.Why();
        arena.reset();
        if (budget.What() != Exceeded::Nodes && budget.What() != Exceeded::Memory)
            return tree; // out of time or given up: nothing read
        if (length == 0)
            return tree; // cannot happen: an empty parse makes a few nodes only
        // Read again up to an earlier tag, about half as much.
        const size_t half = length / 2;
        const size_t tag = half == 0 ? std::string::npos : html.rfind('<', half);
        length = tag == std::string::npos || tag == 0 ? half : tag;
    }
}

size_t CountNodes(const GumboNode* root)
{
    if (!root)
        return 0;
    size_t count = 0;
    std::vector<const GumboNode*> stack = {root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        ++count;
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboVector& children = node->v.element.children;
            for (unsigned i = 0; i < children.length; ++i)
                stack.push_back(static_cast<const GumboNode*>(children.data[i]));
        }
    }
    return count;
}

} // namespace markup
