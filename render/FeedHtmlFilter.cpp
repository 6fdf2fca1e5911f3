/*
 * Turns a feed item's HTML into restricted markup. It parses the HTML as a gumbo fragment under
 * limits, then Writer walks the tree: it keeps listed elements with listed attributes and drops
 * listed elements with their content. It unwraps every other element, and resolves and vets
 * addresses against the feed's address. Input with too many '<' or no element root is shown as
 * escaped text, and an abandoned parse gives an empty result marked abandoned. The written markup
 * is parsed again, and if it yields clearly more nodes than were written, or is cut, only the
 * item's escaped text is kept.
 */
#include "FeedHtmlFilter.h"

#include "MediaPath.h"
#include "PageText.h"
#include "TextRules.h"

#include <QString>
#include <QUrl>

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace feedhtml {

namespace {

// Elements written again (HTML namespace only). Everything else either goes with its content or is
// unwrapped (its content stays).
const std::set<std::string>& KeptElements()
{
    static const std::set<std::string> kept = {
        "a",          "abbr",    "address", "article", "aside",  "b",    "bdi",     "bdo",        "big",
        "blockquote", "br",      "caption", "center",  "cite",   "code", "col",     "colgroup",   "dd",
        "del",        "details", "dfn",     "div",     "dl",     "dt",   "em",      "figcaption", "figure",
        "font",       "footer",  "h1",      "h2",      "h3",     "h4",   "h5",      "h6",         "header",
        "hr",         "i",       "img",     "ins",     "kbd",    "li",   "main",    "mark",       "nav",
        "ol",         "p",       "pre",     "q",       "rp",     "rt",   "ruby",    "s",          "samp",
        "section",    "small",   "span",    "strike",  "strong", "sub",  "summary", "sup",        "table",
        "tbody",      "td",      "tfoot",   "th",      "thead",  "time", "tr",      "tt",         "u",
        "ul",         "var",     "wbr",
    };
    return kept;
}

// Elements that go with everything inside them.
const std::set<std::string>& DroppedWithContent()
{
    static const std::set<std::string> dropped = {
        "script",   "style",    "template", "noscript", "noembed", "noframes",  "iframe", "frame",
        "frameset", "object",   "embed",    "applet",   "param",   "select",    "option", "optgroup",
        "datalist", "textarea", "title",    "xmp",      "head",    "meta",      "link",   "base",
        "svg",      "math",     "canvas",   "audio",    "video",   "source",    "track",  "input",
        "button",   "keygen",   "portal",   "dialog",   "slot",    "plaintext",
    };
    return dropped;
}

// Attributes kept on every kept element; addresses are checked on their own.
bool IsKeptAttribute(const std::string& name)
{
    static const std::set<std::string> kept = {
        "title",       "lang",        "dir",      "align",    "valign", "width",  "height", "border",
        "cellpadding", "cellspacing", "colspan",  "rowspan",  "alt",    "color",  "face",   "size",
        "start",       "type",        "reversed", "datetime", "hspace", "vspace", "abbr",   "scope",
        "span",        "nowrap",      "bgcolor",  "headers",  "class",  "open",   "value",
    };
    return kept.count(name) != 0;
}

bool IsAddressAttribute(const std::string& element, const std::string& name)
{
    return (element == "a" && name == "href") || (element == "img" && name == "src") ||
           ((element == "q" || element == "blockquote" || element == "del" || element == "ins") && name == "cite");
}

bool IsVoid(const std::string& element)
{
    return element == "br" || element == "hr" || element == "img" || element == "col" || element == "wbr";
}

std::string ElementName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    // Gumbo narrows the original tag text to the bare name, which is then lower-cased by hand.
    gumbo_tag_from_original_text(&original);
    std::string name(original.data ? original.data : "", original.length);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

// Text without the characters a page never shows and a parser would replace on reading it again:
// control characters (tabs and line ends stay) and noncharacters. The parser's output is UTF-8.
std::string PlainText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte alone: for example 0xE2 gives 3, and a
        // stray continuation byte (0x80 to 0xBF) is taken as a 2-byte lead.
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        uint32_t cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        // For example C2 85 decodes to (0x02 << 6) | 0x05 = 0x85, a C1 control, which is dropped.
        // A sequence cut short by the end of the text stops decoding at the end.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const bool control = (cp < 0x20 && cp != '\t' && cp != '\n') || (cp >= 0x7F && cp <= 0x9F);
        // The mask catches the last two code points of every plane, such as U+FFFE, U+FFFF and
        // U+1FFFE.
        const bool nonCharacter = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
        if (!control && !nonCharacter)
            out.append(text, i, length);
        i += length;
    }
    return out;
}

class Writer {
public:
    explicit Writer(const std::string& feedAddress)
    {
        // A file path that is not an address becomes a file URL, so relative links resolve against
        // the feed file's folder and file: images become allowed.
        if (mediapath::IsFilePath(feedAddress) && !mediapath::IsAddress(feedAddress))
            m_base = QUrl::fromLocalFile(QString::fromStdString(feedAddress));
        else
            m_base = QUrl(QString::fromStdString(feedAddress));
        m_localFeed = m_base.isLocalFile();
    }

    // Writes the children of `root` without recursion: a deep tree needs no deep stack.
    std::string Write(const GumboNode* root)
    {
        struct Step {
            const GumboNode* node;
            unsigned next;     // index of the next child to visit
            std::string close; // the end tag written after the children
        };
        std::vector<Step> stack;
        // The root is pushed with no end tag, so only its children are written and never its own
        // tag.
        stack.push_back({root, 0, {}});
        while (!stack.empty()) {
            Step& top = stack.back();
            const GumboVector& children = top.node->v.element.children;
            if (top.next >= children.length) {
                m_out += top.close;
                stack.pop_back();
                continue;
            }
            // The index is advanced before any push_back, because the push may move the stack and
            // leave `top` dangling; `top` is not touched again in this round.
            const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
            switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                m_out += pagetext::EscapeText(PlainText(child->v.text.text));
                ++m_nodes;
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                std::string close;
                // Unwrapped elements come back with an empty end tag, so their children are
                // written without any markup around them.
                if (Enter(*child, close))
                    stack.push_back({child, 0, std::move(close)});
                break;
            }
            default: // comments, the document
                break;
            }
        }
        return m_out;
    }

    // The elements and texts written.
    size_t Nodes() const { return m_nodes; }

private:
    // Writes the start tag of a kept element; false when its content is not visited.
    bool Enter(const GumboNode& node, std::string& close)
    {
        const GumboElement& element = node.v.element;
        // Template contents and foreign elements such as svg or math content are skipped together
        // with everything inside them.
        if (node.type == GUMBO_NODE_TEMPLATE || element.tag_namespace != GUMBO_NAMESPACE_HTML)
            return false;
        const std::string name = ElementName(element);
        if (DroppedWithContent().count(name))
            return false;
        if (!KeptElements().count(name))
            return true; // unwrapped
        // Only kept elements count as nodes; unwrapped ones do not.
        ++m_nodes;
        m_out += "<" + name;
        for (unsigned i = 0; i < element.attributes.length; ++i)
            WriteAttribute(name, *static_cast<const GumboAttribute*>(element.attributes.data[i]));
        m_out += ">";
        // Void elements get no end tag, which matches how a parser reads them.
        if (!IsVoid(name))
            close = "</" + name + ">";
        return true;
    }

    void WriteAttribute(const std::string& element, const GumboAttribute& attribute)
    {
        // Namespaced attributes (xlink:, xml: and the like) are never written.
        if (attribute.attr_namespace != GUMBO_ATTR_NAMESPACE_NONE)
            return;
        const std::string name = attribute.name;
        const std::string value = attribute.value;
        if (IsAddressAttribute(element, name)) {
            // The browser ignores blanks around an address and tabs and line ends inside it.
            std::string address = value;
            address.erase(std::remove_if(address.begin(), address.end(),
                                         [](char c) { return c == '\t' || c == '\n' || c == '\r'; }),
                          address.end());
            const QString trimmed = QString::fromStdString(address).trimmed();
            QUrl url(trimmed);
            // An empty address stays empty and is refused by Allowed; a non-empty relative one is
            // resolved against the feed's address.
            if (url.isRelative() && !trimmed.isEmpty())
                url = m_base.resolved(url);
            if (Allowed(element, name, url))
                m_out += " " + name + "=\"" +
                         pagetext::EscapeAttribute(url.toString(QUrl::FullyEncoded).toStdString()) + "\"";
            // An address that is refused drops the attribute entirely, because address attributes
            // never fall through to the kept list.
            return;
        }
        if (IsKeptAttribute(name))
            m_out += " " + name + "=\"" + pagetext::EscapeAttribute(PlainText(value)) + "\"";
    }

    bool Allowed(const std::string& element, const std::string& name, const QUrl& url) const
    {
        if (!url.isValid() || url.isEmpty())
            return false;
        const QString scheme = url.scheme().toLower();
        // Web addresses need a host, so a bare "http:" is refused.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            return !url.host().isEmpty();
        // Mail links are allowed only as link targets, never as image sources or citations.
        if (scheme == QLatin1String("mailto"))
            return name == "href";
        // Inline data is allowed only for image sources with an image type, and never for SVG.
        if (scheme == QLatin1String("data"))
            return element == "img" && url.path().startsWith(QLatin1String("image/"), Qt::CaseInsensitive) &&
                   !url.path().startsWith(QLatin1String("image/svg"), Qt::CaseInsensitive);
        if (scheme == QLatin1String("file"))
            return m_localFeed && element == "img";
        // Every other scheme is refused.
        return false;
    }

    std::string m_out;
    size_t m_nodes = 0;
    QUrl m_base;
    bool m_localFeed = false;
};

// The texts of a tree, escaped, without its markup.
std::string TextOnly(const GumboNode* root)
{
    std::string out;
    std::vector<const GumboNode*> stack = {root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA)
            out += pagetext::EscapeText(PlainText(node->v.text.text));
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement& element = node->v.element;
        // Dropped elements and foreign content are skipped together with their texts.
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML || DroppedWithContent().count(ElementName(element)))
            continue;
        // Children are pushed in reverse so that they are popped in document order.
        for (unsigned i = element.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    }
    return out;
}

// The nodes a browser may make beyond those written (a table's body, a text split by a cell) before
// the markup counts as growing when it is read again.
size_t Slack(size_t written) { return 64 + written / 8; }

} // namespace

markup::Limits ItemLimits()
{
    markup::Limits limits;
    limits.maxNodes = kMaxTags;
    // Nesting depth is bounded only by the node count.
    limits.maxDepth = kMaxTags; // nesting costs no more than the nodes it takes; the page's engine flattens it
    limits.maxAttributes = 1000;
    limits.maxBytes = uint64_t(1) << 20;
    limits.maxTime = std::chrono::milliseconds(2000);
    limits.maxGrowth = uint64_t(64) << 20;
    return limits;
}

Filtered FilterWithin(const std::string& html, const std::string& feedAddress, markup::HtmlOptions options)
{
    Filtered result;
    // Item HTML is always parsed as a fragment, whatever the caller passed in.
    options.fragment = true;
    const auto asText = [&](const std::string& why) {
        // No page needs that much; its characters are shown as characters, as many as may be read.
        result.html = pagetext::EscapeText(PlainText(CutAtCharBoundary(html, options.limits.maxBytes)));
        result.nodes = 1;
        result.cut = why + "; shown as text";
        return result;
    };
    // This is a cheap check before parsing: every tag needs at least one '<', so more '<' than
    // kMaxTags rules the input out.
    if (static_cast<size_t>(std::count(html.begin(), html.end(), '<')) > kMaxTags)
        return asText("more than " + std::to_string(kMaxTags) + " tags");
    const auto tree = markup::ParseHtml(html, options);
    if (tree->What() == markup::Exceeded::Abandoned) {
        // An abandoned parse leaves the html empty and gives the reason in cut.
        result.abandoned = true;
        result.cut = tree->Why();
        return result;
    }
    if (!tree->Root() || tree->Root()->type != GUMBO_NODE_ELEMENT)
        return asText(tree->Why());
    Writer writer(feedAddress);
    result.html = writer.Write(tree->Root());
    result.nodes = writer.Nodes();
    result.cut = tree->Why();

    // Read again as the page's engine will read it: it must make no more than was written.
    markup::HtmlOptions again = options;
    // For example, 100 written nodes give a limit of 100 + 76 + 8 = 184.
    again.limits.maxNodes = result.nodes + Slack(result.nodes) + 8; // the fragment's own root and the like
    // Escaping can make the output longer than the input, so the byte limit is raised to at least
    // its size.
    again.limits.maxBytes = std::max<uint64_t>(again.limits.maxBytes, result.html.size());
    const auto reread = markup::ParseHtml(result.html, again);
    if (reread->What() == markup::Exceeded::Abandoned) {
        // Everything written is discarded, so that an abandoned reread leaves no partial html.
        result = Filtered{};
        result.abandoned = true;
        result.cut = reread->Why();
        return result;
    }
    // One is taken off the count for the fragment's own root.
    const size_t rereadNodes = reread->Root() ? markup::CountNodes(reread->Root()) - 1 : 0;
    if (!reread->Root() || reread->WasCut() || rereadNodes > result.nodes + Slack(result.nodes)) {
        const std::string grown = "its markup grows when read again (" + std::to_string(result.nodes) +
                                  " nodes written, " + (reread->Root() ? std::to_string(rereadNodes) : "more") +
                                  " read)";
        // The fallback rebuilds the text from the original tree, not from the reread markup.
        result.html = TextOnly(tree->Root());
        result.nodes = 1;
        result.cut = (result.cut.empty() ? "" : result.cut + "; ") + grown + "; shown as its text";
    }
    return result;
}

std::string Filter(const std::string& html, const std::string& feedAddress)
{
    markup::HtmlOptions options;
    options.limits = ItemLimits();
    // Only the html is returned, so an abandoned parse comes back as an empty string.
    return FilterWithin(html, feedAddress, options).html;
}

bool IsWebLink(const std::string& address)
{
    const QUrl url(QString::fromStdString(address).trimmed());
    const QString scheme = url.scheme().toLower();
    // Only http and https addresses with a host count, after surrounding blanks are trimmed.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace feedhtml
