#include "EditorFiles.h"

#include <QFileDialog>
#include <QStringList>

namespace editorfiles {
namespace {
Chooser& Current()
{
    static Chooser chooser;
    return chooser;
}
} // namespace

void SetChooser(Chooser chooser) { Current() = std::move(chooser); }

std::string QtFilterOf(const std::string& mfcFilter)
{
    const QStringList parts = QString::fromStdString(mfcFilter).split('|');
    QStringList filters;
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

} // namespace editorfiles
