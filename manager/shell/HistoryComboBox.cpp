/*
 * Keeps a combo box's history in QSettings under one group. LoadEntries must run first: it sets
 * the section and prefix that SaveEntries checks and writes under, so a save before any load does
 * nothing. Entries are read in order until the first empty value, so an empty stored entry ends
 * the list.
 */
#include "HistoryComboBox.h"

#include <QLineEdit>
#include <QSettings>

HistoryComboBox::HistoryComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // NoInsert stops Enter from adding the edit text to the list; only SaveEntries adds it, at the
    // top.
    setInsertPolicy(QComboBox::NoInsert);
}

QString HistoryComboBox::RememberKey() const
{
    if (!m_currentKey.isEmpty())
        return m_currentKey;
    if (!m_prefix.isEmpty())
        return m_prefix;
    return QStringLiteral("Last");
}

void HistoryComboBox::LoadEntries(const QString& section, const QString& prefix, bool remember,
                                  const QString& currentKey)
{
    if (section.isEmpty() || prefix.isEmpty())
        return;
    m_section = section;
    m_prefix = prefix;
    m_currentKey = currentKey;
    m_remember = remember;

    QSettings profile;
    profile.beginGroup(m_section);
    for (int n = 0;; ++n) {
        const QString value = profile.value(QStringLiteral("%1%2").arg(m_prefix).arg(n)).toString();
        if (value.isEmpty())
            break;
        addItem(value);
    }
    if (!m_remember)
        return;
    QString last;
    // Tries the keys in the same order RememberKey uses when writing, skipping empty ones, so the
    // text saved under the current-entry key wins.
    for (const QString& key : {m_currentKey, m_prefix, QStringLiteral("Last")}) {
        if (key.isEmpty())
            continue;
        last = profile.value(key).toString();
        if (!last.isEmpty())
            break;
    }
    if (last.isEmpty())
        return;
    const int found = findText(last, Qt::MatchFixedString); // without regard to case
    if (found >= 0)
        setCurrentIndex(found);
    else if (isEditable())
        setEditText(last);
}

void HistoryComboBox::SaveEntries(bool addCurrent)
{
    if (m_section.isEmpty())
        return;
    if (addCurrent) {
        const QString text = currentText().trimmed();
        if (!text.isEmpty()) {
            insertItem(0, text);
            if (!m_prefix.isEmpty()) {
                // Walks backwards so removals do not shift indices still to be visited, and stops
                // above 0 to keep the new copy. Example: list "a", "B" with "b" typed becomes "b",
                // "a", "B", then "b", "a".
                for (int i = count() - 1; i > 0; --i)
                    if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                        removeItem(i);
                setCurrentIndex(0);
            }
        }
    }
    QSettings profile;
    profile.beginGroup(m_section);
    // At most kMaxEntries + 1 = 11 entries are written, numbered 0 to 10.
    const int n = std::min(count(), kMaxEntries + 1);
    for (int i = 0; i < n; ++i)
        profile.setValue(QStringLiteral("%1%2").arg(m_prefix).arg(i), itemText(i));
    if (m_remember)
        profile.setValue(RememberKey(), currentText());
}
