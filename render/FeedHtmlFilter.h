#pragma once
// The markup of a feed item's description becomes markup of the feed page. Before it does, this filter
// removes what could run code in the page or change what the page is: script elements with their
// content, event-handler attributes (on...), srcdoc, elements that load plug-ins or change the
// document (object, embed, applet, meta, base, link, frame, frameset) and the SVG and MathML wrappers,
// and any address that is not a web address (http, https, mailto; data: pictures; file addresses only
// in a feed read from a file). Relative addresses are resolved against the feed's address. Everything
// else stays: the description is re-written tag by tag, every attribute quoted, every stray "<"
// escaped, every element whose content the browser reads as plain text closed before the end.
#include <string>

namespace feedhtml {

// `feedAddress` is where the feed came from: an http or https URL, a file:// URL or a file path.
std::string Filter(const std::string& html, const std::string& feedAddress);

// True for an absolute http or https address (the only links a feed page's item titles carry).
bool IsWebLink(const std::string& address);

} // namespace feedhtml
