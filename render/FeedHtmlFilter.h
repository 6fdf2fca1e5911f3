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
#include <string>

namespace feedhtml {

// Descriptions with more tags than this are not parsed: they are shown escaped, as plain characters.
inline constexpr size_t kMaxTags = 20000;

// `feedAddress` is where the feed came from: an http or https URL, a file:// URL or a file path.
std::string Filter(const std::string& html, const std::string& feedAddress);

// True for an absolute http or https address (the only links a feed page's item titles carry).
bool IsWebLink(const std::string& address);

} // namespace feedhtml
