#pragma once
// A combo box with an edit field that keeps a history of typed texts in the manager's profile:
// section (for example "Addresses"), entries "<prefix>0", "<prefix>1", … with entry 0 the newest,
// and the current text under the current-entry key (else the prefix, else "Last").
#include <QComboBox>

class HistoryComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 10;

    explicit HistoryComboBox(QWidget* parent = nullptr);

    // Adds the stored entries at the end of the list, in stored order; with `remember` it then selects
    // the remembered text (or puts it into the edit field). Nothing happens for an empty section or prefix.
    void LoadEntries(const QString& section, const QString& prefix, bool remember = true,
                     const QString& currentKey = {});
    // With `addCurrent` the trimmed edit text becomes entry 0 (an older copy in any letter case goes);
    // then the first entries (at most the maximum plus one) are written, and the edit text when
    // remembering.
    void SaveEntries(bool addCurrent = true);

private:
    QString RememberKey() const;

    QString m_section;
    QString m_prefix;
    QString m_currentKey;
    bool m_remember = true;
};
