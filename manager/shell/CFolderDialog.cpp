/*
 * Runs a non-native, folders-only file dialog that opens at the stored start folder and writes the
 * choice through the result pointer.
 */
#include "CFolderDialog.h"

#include <QFileDialog>

bool CFolderDialog::DoModal(QWidget* parent)
{
    QFileDialog dlg(parent, QStringLiteral("Choose folder"), QString::fromStdString(m_start));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dlg.selectedFiles();
    // When the dialog reports no selected entry, the folder it was showing is taken; with a null
    // result pointer nothing is stored, but OK still returns true.
    const QString folder = chosen.isEmpty() ? dlg.directory().absolutePath() : chosen.first();
    if (m_result)
        *m_result = folder.toStdString();
    return true;
}
