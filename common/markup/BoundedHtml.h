#pragma once
// The one way outside HTML is parsed (gumbo, an HTML5 parser), within a markup::Budget:
//
// - first a scan that reads the markup as the parser's tokenizer does (comments closed by "-->", "--!>",
//   "<!-->" and "<!--->"; attributes written without blanks between them, a="1"b="2" and a/b/c; the text
//   of scripts and style sheets; end tags' attributes, which the parser reads too) and finds where the
//   markup must be cut: before the first tag past the node limit, the first tag of more attributes than
//   allowed, the first element nested deeper than allowed (the scan counts more, never fewer);
// - then the parse of what is left, in which every node the parser makes (the copies it makes of
//   formatting elements, too) and every block of memory it takes are counted, with the time and the
//   process's growth. A parse that passes the nodes or the memory is stopped and the markup read again
//   only up to an earlier tag, so that what is read is the markup up to about where the limit was
//   passed; one that runs out of time or is given up leaves no tree.
//
// The tree's memory is one list of blocks, freed at once without walking the tree (no nesting can run
// the stack out).
#include "MarkupBudget.h"

#include <atomic>
#include <memory>
#include <string>

struct GumboInternalNode;
struct GumboInternalOutput;

namespace markup {

struct HtmlOptions {
    Limits limits;
    bool fragment = false;                     // the markup is the inside of a <div>, not a document
    const std::atomic<bool>* abandon = nullptr; // the parse is given up once it holds true
    Budget::Clock::time_point deadline = Budget::Clock::time_point::max(); // besides limits.maxTime
};

// Where a scan of the tags alone says the markup must be cut.
struct ScanCut {
    size_t at = std::string::npos; // the first byte not read, or npos
    Exceeded why = Exceeded::Nothing;
};
ScanCut ScanHtml(const std::string& html, const Limits& limits);

class HtmlTree {
public:
    HtmlTree(const HtmlTree&) = delete;
    HtmlTree& operator=(const HtmlTree&) = delete;
    ~HtmlTree();

    // The root element (<html>, or the fragment's root), or null when nothing could be read (the parse
    // ran out of time or was given up).
    const GumboInternalNode* Root() const;
    // The bytes of the markup the tree holds: all of them unless it was cut.
    size_t ReadBytes() const { return m_readBytes; }
    size_t TotalBytes() const { return m_totalBytes; }
    bool WasCut() const { return m_what != Exceeded::Nothing; }
    Exceeded What() const { return m_what; }
    // Why it was cut or not read, for a log line: "read up to byte 1234 of 45000: more than 50000 nodes"
    // or "not read: longer than 2000 ms"; "" when whole.
    std::string Why() const;
    // Nodes the parser made for the tree (copies included).
    size_t Nodes() const { return m_nodes; }

private:
    friend std::unique_ptr<HtmlTree> ParseHtml(const std::string& html, const HtmlOptions& options);
    struct Arena;
    HtmlTree();

    std::unique_ptr<Arena> m_arena;
    GumboInternalOutput* m_output = nullptr;
    size_t m_readBytes = 0;
    size_t m_totalBytes = 0;
    size_t m_nodes = 0;
    Exceeded m_what = Exceeded::Nothing;
    std::string m_why;
};

// Never null.
std::unique_ptr<HtmlTree> ParseHtml(const std::string& html, const HtmlOptions& options);

// The nodes below `root` (itself included), counted without recursion.
size_t CountNodes(const GumboInternalNode* root);

} // namespace markup
