/*
 * Sends a browse button's open-file choice to a chooser put in place with SetChooser, or else to a
 * Qt open dialog whose filter is built from the pipe-separated filter string. ChooseStoredFile
 * then counts the chosen path in UTF-8 characters. A path longer than the stored width is refused
 * with a warning through the data context's prompt, when there is one, and an empty path comes
 * back.
 */
#include "EditorFiles.h"

#include "DataContext.h"
#include "Prompt.h"
#include "TextRules.h"

#include <QFileDialog>
#include <QStringList>

namespace editorfiles {
namespace {
// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
// once and widths compare in characters, not bytes.
size_t CharacterCount(const std::string& text)
{
    size_t chars = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++chars;
    return chars;
}

Chooser& Current()
{
    // A function-local static that starts empty, so choices go to the Qt dialog until SetChooser
    // fills it.
    static Chooser chooser;
    return chooser;
}
} // namespace

void SetChooser(Chooser chooser) { Current() = std::move(chooser); }

std::string QtFilterOf(const std::string& mfcFilter)
{
    const QStringList parts = QString::fromStdString(mfcFilter).split('|');
    QStringList filters;
    // Walks label/pattern pairs: an unpaired last part, or the empty label after the closing "||",
    // ends the walk.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters.join(QStringLiteral(";;")).toStdString();
}

std::string ChooseOpenFile(QWidget* parent, const std::string& mfcFilter)
{
    if (Current())
        return Current()(parent, mfcFilter);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QString::fromStdString(QtFilterOf(mfcFilter)))
        .toStdString();
}

std::string PathTooLongText(const std::string& path, size_t width)
{
    return "The path of the chosen file has " + std::to_string(CharacterCount(path)) + " characters; at most " +
           std::to_string(width) +
           " are stored for it, and a shortened path would name another file. Move or "
           "rename the file to shorten its path, and choose it again.\n" +
           PrintableText(path);
}

std::string ChooseStoredFile(QWidget* parent, const std::string& mfcFilter, size_t width)
{
    const std::string path = ChooseOpenFile(parent, mfcFilter);
    // A cancelled choice is "", which has zero characters and always passes.
    if (CharacterCount(path) <= width)
        return path;
    if (Prompt* prompt = DataContext::Current().prompt)
        prompt->Show(PathTooLongText(path, width), PromptButtons::Ok, PromptIcon::Warning);
    return {};
}

} // namespace editorfiles
