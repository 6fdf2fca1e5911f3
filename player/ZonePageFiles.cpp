/*
 * Builds two page-file paths per window from a process-wide serial, hands them out in turn through
 * Next, and deletes both when the object is destroyed.
 */
#include "ZonePageFiles.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace {
std::atomic<int> g_serial{0};
}

ZonePageFiles::ZonePageFiles(QString folder, const QString& prefix, int zone)
{
    // The serial keeps windows with the same prefix and zone apart: prefix "E", zone 3, serial 7
    // gives E3-7a.htm and E3-7b.htm.
    const int serial = ++g_serial;
    for (int i = 0; i < 2; ++i)
        m_paths[i] =
            QDir(folder).filePath(QString("%1%2-%3%4.htm").arg(prefix).arg(zone).arg(serial).arg(char('a' + i)));
}

ZonePageFiles::~ZonePageFiles()
{
    for (const QString& p : m_paths)
        QFile::remove(p);
}

QString ZonePageFiles::Next()
{
    // m_turn starts at -1, so calls go 0, 1, 0, 1, and so on.
    m_turn = (m_turn + 1) % 2;
    m_current = m_paths[m_turn];
    return m_current;
}
