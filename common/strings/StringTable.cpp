/*
 * Serves LoadResString from a hash that Table fills once, on first use, from the strings.tsv
 * resource. Each line gives a numeric identifier before the first tab and the unescaped text after
 * it. An unknown identifier yields QHash's default value, an empty string.
 */
#include "StringTable.h"

#include <QFile>
#include <QHash>

namespace {

// Lines are "identifier<TAB>text"; the text escapes line feed, tab and backslash as \n, \t and \\.
std::string Unescape(const QByteArray& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // A backslash before any other character keeps that character, and a lone backslash at the
        // end is kept as it is.
        if (ch == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += ch;
        }
    }
    return out;
}

const QHash<unsigned, std::string>& Table()
{
    static const QHash<unsigned, std::string> table = [] {
        QHash<unsigned, std::string> t;
        QFile f(QStringLiteral(":/strings/strings.tsv"));
        // qFatal ends the program when the resource cannot be opened.
        if (!f.open(QIODevice::ReadOnly))
            qFatal("string table resource missing");
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            const qsizetype tab = line.indexOf('\t');
            // Lines without a tab or starting with one are skipped, as are identifiers that are
            // not unsigned numbers; a repeated identifier replaces the earlier text.
            if (tab <= 0)
                continue;
            bool ok = false;
            const unsigned id = line.left(tab).toUInt(&ok);
            if (ok)
                t.insert(id, Unescape(line.mid(tab + 1)));
        }
        return t;
    }();
    return table;
}

} // namespace

std::string LoadResString(unsigned id) { return Table().value(id); }
