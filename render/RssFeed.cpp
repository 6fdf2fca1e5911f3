/*
 * Turns a feed document into RssItem records. DecodeDocument first turns the bytes into text. A
 * streaming XML reader then walks the tokens, keeping a stack of open elements with their role. It
 * appends the character data of captured item children to one shared buffer and records each
 * child's text as a Slice of offsets into it. Only after the whole document has been read without
 * error are the slices cut out, trimmed and turned into items.
 */
#include "RssFeed.h"

#include "PageCharset.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <vector>

namespace rssfeed {

namespace {

// The document as text: a byte-order mark or the declaration's encoding decides; UTF-8 otherwise.
bool DecodeDocument(const QByteArray& bytes, QString& text)
{
    // A UTF-8 byte-order mark is dropped and the rest is read as UTF-8, whatever a declaration
    // says.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
        return true;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QString out;
        // Each pair of bytes after the mark is one UTF-16 code unit. With FF FE the low byte comes
        // first, so 41 00 gives 'A'. An odd last byte is dropped.
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
            out += QChar(static_cast<char16_t>(hi << 8 | lo));
        }
        text = out;
        return true;
    }
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // The declaration is searched for in the first 200 bytes, read as Latin-1.
    const QString head = QString::fromLatin1(bytes.left(200));
    const QRegularExpressionMatch match = declaration.match(head);
    // No declaration, or one without an encoding, means UTF-8.
    const QString encoding = match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("utf-8");
    if (encoding == QLatin1String("utf-8") || encoding == QLatin1String("utf8")) {
        text = QString::fromUtf8(bytes);
        return true;
    }
    std::string utf8;
    // Any other name goes to pagecharset, and a name it cannot decode fails the whole document.
    if (!pagecharset::DecodeToUtf8(bytes.toStdString(), encoding.toStdString(), utf8))
        return false;
    text = QString::fromStdString(utf8);
    return true;
}

// A range of the document's character data: the text of an element is everything between its start
// and its end, so one buffer holds the texts of all elements, each a slice of it.
struct Slice {
    qsizetype begin = 0;
    qsizetype end = -1; // -1 while the element is open
};

struct ItemTexts {
    Slice title, link, description;
    bool hasTitle = false, hasLink = false, hasDescription = false;
};

} // namespace

bool ParseItems(const QByteArray& document, int maxItems, std::vector<RssItem>& items, const std::atomic<bool>* abandon)
{
    items.clear();
    QString text;
    if (!DecodeDocument(document, text))
        return false;

    // For each open element: the item it belongs to as a child (-1 for none) and which child it is.
    enum class Role { None, Item, Title, Link, Description };
    struct Open {
        Role role = Role::None;
        size_t item = 0;
    };
    // A zero or negative maxItems gives a limit of 0, so no item is ever recorded.
    const size_t limit = maxItems > 0 ? static_cast<size_t>(maxItems) : 0;
    std::vector<Open> open;
    std::vector<ItemTexts> found;
    QString buffer; // character data inside the elements whose text is kept
    int capturing = 0;
    QXmlStreamReader reader(text);
    bool sawRoot = false;
    // The flag is looked at every so many tokens: often enough to end within moments, seldom enough
    // to cost nothing.
    constexpr unsigned kTokensBetweenLooks = 4096;
    unsigned tokens = 0;
    while (!reader.atEnd()) {
        // The flag is read only on every 4096th token, so for most tokens the check costs one
        // counter increment.
        if (abandon && ++tokens % kTokensBetweenLooks == 0 && abandon->load())
            return false;
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The depth is checked before the push, so the stack never holds more than kMaxDepth
            // entries.
            if (open.size() >= static_cast<size_t>(kMaxDepth))
                return false;
            sawRoot = true;
            Open entry;
            const QStringView name = reader.qualifiedName();
            const Open* parent = open.empty() ? nullptr : &open.back();
            if (name == QLatin1String("item")) {
                // Items past the limit are still pushed, with Role::None. Their children then find
                // no item parent, and nothing inside them is captured.
                if (found.size() < limit) {
                    found.emplace_back();
                    entry.role = Role::Item;
                    entry.item = found.size() - 1;
                }
            } else if (parent && parent->role == Role::Item) {
                ItemTexts& item = found[parent->item];
                const auto take = [&](bool& has, Slice& slice, Role role) {
                    // Only the first title, link or description of an item is captured; a second
                    // one stays Role::None.
                    if (has)
                        return;
                    has = true;
                    // The slice starts where the buffer ends now. Character data of anything
                    // nested inside, other elements included, lands in the same slice.
                    slice.begin = buffer.size();
                    entry.role = role;
                    entry.item = parent->item;
                    // capturing counts the captured elements that are open, so text is kept while
                    // any of them is open.
                    ++capturing;
                };
                if (name == QLatin1String("title"))
                    take(item.hasTitle, item.title, Role::Title);
                else if (name == QLatin1String("link"))
                    take(item.hasLink, item.link, Role::Link);
                else if (name == QLatin1String("description"))
                    take(item.hasDescription, item.description, Role::Description);
            }
            open.push_back(entry);
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (open.empty())
                break;
            const Open entry = open.back();
            open.pop_back();
            if (entry.role == Role::Title || entry.role == Role::Link || entry.role == Role::Description) {
                ItemTexts& item = found[entry.item];
                Slice& slice = entry.role == Role::Title  ? item.title
                               : entry.role == Role::Link ? item.link
                                                          : item.description;
                // With an empty buffer, <title>Hi</title> gives begin 0 and end 2, and a following
                // <link>x</link> gives begin 2 and end 3.
                slice.end = buffer.size();
                --capturing;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (capturing > 0)
                buffer += reader.text();
            break;
        default: break;
        }
    }
    // A reader error, a document without any element, or a late abandon all give false with no
    // items, since items was cleared at the start.
    if (reader.hasError() || !sawRoot || (abandon && abandon->load()))
        return false;

    const auto textOf = [&](bool has, const Slice& slice) {
        // An unclosed slice keeps end -1 and gives the empty text, the same as a missing child.
        if (!has || slice.end < slice.begin)
            return std::string();
        return QStringView(buffer).mid(slice.begin, slice.end - slice.begin).trimmed().toString().toStdString();
    };
    for (const ItemTexts& item : found)
        items.push_back({textOf(item.hasTitle, item.title), textOf(item.hasLink, item.link),
                         textOf(item.hasDescription, item.description)});
    return true;
}

} // namespace rssfeed
