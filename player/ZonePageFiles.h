#pragma once
// The page files of one image or clock zone window in the player's private temporary folder. A window
// writes each new page to the file its view is not showing (two files per window, used in turn), so a
// refresh never rewrites the page on screen and the folder never fills up; the window's files go with it.
#include <QString>

class ZonePageFiles {
public:
    // prefix: "E" for pictures, "C" for clocks; zone: the zone number.
    ZonePageFiles(QString folder, const QString& prefix, int zone);
    ~ZonePageFiles();
    ZonePageFiles(const ZonePageFiles&) = delete;
    ZonePageFiles& operator=(const ZonePageFiles&) = delete;

    // The path of the next page to write (the one not on show).
    QString Next();
    // The page on show (empty before the first Next).
    const QString& Current() const { return m_current; }

private:
    QString m_paths[2];
    int m_turn = -1;
    QString m_current;
};
