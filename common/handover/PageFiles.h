#pragma once
// The files a local web page references by relative path, so that the page can travel with them and
// show where it goes as it shows where it was made: pictures, style sheets, scripts, media, frames (read
// in turn) and what style sheets and style attributes name with url() and @import. The page is read with
// an HTML5 parser (gumbo), as a browser reads it.
//
// Only files inside the page's own folder are taken: a reference is a relative path (no scheme, no
// leading '/' or '\'), its query and fragment are dropped, it is percent-decoded and resolved against
// the folder of the file it is written in; one that would leave the page's folder ("../x" from the page,
// a link that points out of it) is left out, and so is a missing file. Web addresses are no files and
// stay as they are. The number and the total size of the files are bounded, and so is the work: the
// references looked at in one file and in all, and the time the reading takes.
//
// A page is read the one bounded way outside markup is read (markup::ParseHtml): up to its maxTags-th
// node (what the parser makes, counted as it makes them), up to where its elements would nest deeper
// than maxDepth, up to a tag of more than maxAttributes attributes, while the process grows by no more
// than maxParseBytes and within the time left; markup hidden behind odd comments or written without
// blanks is counted all the same. A page whose parse runs out of time is read again from its start in
// pieces (its first 16 KB even when the time is up, given half a second), and the longest piece read
// gives its files. A page cut by a bound still carries the files it named before the cut, and a note
// and a cut say so; so do a file whose references are looked at only in part (per file, in all, or
// for want of time) and a file some of whose files are left out over maxFiles or maxBytes. Pages in
// UTF-16 or UTF-32 with a byte-order mark are read as such. Every text of the page in a note or a cut
// is written as PrintableText writes it: none holds a line break.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pagefiles {

struct Limits {
    size_t maxFiles = 256;                       // referenced files, the page itself not counted
    uint64_t maxBytes = uint64_t(256) << 20;     // their total size
    uint64_t maxReadBytes = uint64_t(4) << 20;   // a page or style sheet larger than this is carried unread
    size_t maxReferencesPerFile = 4096;          // references looked at in one page or style sheet
    size_t maxReferences = 16384;                // references looked at in all
    size_t maxTags = 50000;                      // a page is read up to its this-many-th tag
    size_t maxDepth = 1000;                      // and up to where its elements would nest deeper than this
    size_t maxAttributes = 1000;                 // and up to a tag of more attributes than this
    uint64_t maxParseBytes = uint64_t(96) << 20; // memory the parse of one page may hold
    std::chrono::milliseconds maxTime{5000};     // then what was found so far is the answer
    // An earlier end than maxTime: one time budget shared by the readings of several pages.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    size_t maxNotes = 20;                        // notes kept word for word; the rest are only counted
};

struct Reference {
    std::string source;   // the file on this computer
    std::string relative; // its path relative to the page's folder, '/'-separated, normalised
};

struct Files {
    std::vector<Reference> files;   // in the order first met
    std::vector<std::string> notes; // "<reference>: <why>" for the first references not carried or not read
    size_t notesLeftOut = 0;        // further notes, counted only
    std::string stopped;            // why the reading ended before every reference was looked at, or ""
    // "<file>: <why>" for each page, frame or style sheet read only in part or not read, or some of whose
    // files are left out; the page's own path, the others' relative to its folder. The first maxNotes
    // word for word, then one line that counts the rest.
    std::vector<std::string> cuts;
};

// One line that sums up what was left behind and why ("" when nothing was): the number of notes, the
// first of them, and why the reading stopped early.
std::string Summary(const Files& files);

// The files the page `pagePath` references (never the page itself).
Files ReferencedFiles(const std::string& pagePath, const Limits& limits = {});

// One reference as a page or style sheet writes it, in the file whose folder is `fromFolder` (relative to
// the page's folder, "" for the page's own): the path relative to the page's folder, or nothing. `why`
// says why a file reference is refused, and stays empty for what is no file reference (an empty text, a
// fragment, a web or data address).
std::optional<std::string> Resolve(const std::string& reference, const std::string& fromFolder, std::string* why);

} // namespace pagefiles
