#pragma once
// The markup of a feed item's description becomes markup of the feed page. Before it does, this filter
// parses it the way a browser parses the inside of a <div> (an HTML5 parser: gumbo) and writes the tree
// again with an allow-list: known text-level and block elements with a few presentational attributes;
// elements that hold script, style, raw text, templates, forms, frames, plug-ins or foreign content
// (SVG, MathML) go with everything inside them; any other element goes but its content stays; comments
// and CDATA go. Every text is escaped and every kept element is closed, so nothing of a description can
// reach past its own <div>. Addresses are kept only when they are web addresses (http, https; mailto on
// links; data: pictures other than SVG; file addresses only for pictures of a feed read from a file),
// resolved against the feed's address.
//
// What a description may cost is bounded (markup::ParseHtml): the nodes the parser makes for it (the
// copies of formatting elements it re-opens too), the attributes of a tag, its bytes, the time and the
// memory the process grows by. A description over a bound is shown up to where it passed it; one with
// more tags than kMaxTags, or one that cannot be read in its time, is shown as text. The markup written
// is then read once more as the browser will read it: when that reading makes more nodes than were
// written (elements a browser would re-open or move), the description is shown as its text alone, so
// that the page's own parse cannot grow past what was counted here.
#include "BoundedHtml.h"

#include <string>

namespace feedhtml {

// Descriptions with more tags than this are not parsed: they are shown escaped, as plain characters.
inline constexpr size_t kMaxTags = 20000;

// What one description may cost when nothing else is said.
markup::Limits ItemLimits();

struct Filtered {
    std::string html;        // the markup for the page
    std::string cut;         // why the description is shown only in part or as text, "" when whole
    size_t nodes = 0;        // the nodes the markup makes (elements and texts)
    bool abandoned = false;  // the reading was given up: `html` is empty
};

// `feedAddress` is where the feed came from: an http or https URL, a file:// URL or a file path.
// `options.fragment` is taken as true.
Filtered FilterWithin(const std::string& html, const std::string& feedAddress, markup::HtmlOptions options);

// The same within ItemLimits(): the markup alone.
std::string Filter(const std::string& html, const std::string& feedAddress);

// True for an absolute http or https address (the only links a feed page's item titles carry).
bool IsWebLink(const std::string& address);

} // namespace feedhtml
