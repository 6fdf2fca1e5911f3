#include "RssFeed.h"

#include "PageCharset.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

namespace rssfeed {

namespace {

// The document as text: a byte-order mark or the declaration's encoding decides; UTF-8 otherwise.
bool DecodeDocument(const QByteArray& bytes, QString& text)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
        return true;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QString out;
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
    const QString head = QString::fromLatin1(bytes.left(200));
    const QRegularExpressionMatch match = declaration.match(head);
    const QString encoding = match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("utf-8");
    if (encoding == QLatin1String("utf-8") || encoding == QLatin1String("utf8")) {
        text = QString::fromUtf8(bytes);
        return true;
    }
    std::string utf8;
    if (!pagecharset::DecodeToUtf8(bytes.toStdString(), encoding.toStdString(), utf8))
        return false;
    text = QString::fromStdString(utf8);
    return true;
}

struct Element {
    QString name;
    QString text; // everything inside, in order
    std::vector<Element*> children;
};

} // namespace

bool ParseItems(const QByteArray& document, int maxItems, std::vector<RssItem>& items)
{
    items.clear();
    QString text;
    if (!DecodeDocument(document, text))
        return false;

    // A small tree: the texts of an element's descendants are added to every open ancestor.
    std::vector<std::unique_ptr<Element>> all;
    std::vector<Element*> open;
    std::vector<Element*> itemElements;
    QXmlStreamReader reader(text);
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto element = std::make_unique<Element>();
            element->name = reader.qualifiedName().toString();
            if (!open.empty())
                open.back()->children.push_back(element.get());
            if (element->name == QLatin1String("item"))
                itemElements.push_back(element.get());
            open.push_back(element.get());
            all.push_back(std::move(element));
            sawRoot = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            for (Element* e : open)
                e->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !sawRoot)
        return false;

    const auto childText = [](const Element* item, const char* name) {
        for (const Element* child : item->children)
            if (child->name == QLatin1String(name))
                return child->text.trimmed().toStdString();
        return std::string();
    };
    const size_t count = maxItems > 0 ? std::min(itemElements.size(), static_cast<size_t>(maxItems)) : 0;
    for (size_t i = 0; i < count; ++i) {
        const Element* item = itemElements[i];
        items.push_back({childText(item, "title"), childText(item, "link"), childText(item, "description")});
    }
    return true;
}

} // namespace rssfeed
