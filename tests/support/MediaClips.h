#pragma once
// Small clips made with ffmpeg at test time: colour bars of a size and length, optionally with a tone.
#include <QDir>
#include <QString>

#include <cstdlib>

namespace mediaclips {

// The clip's path, or "" when ffmpeg could not make it.
inline QString Make(const QDir& dir, const QString& name, int width, int height, double seconds, bool withSound = false)
{
    const QString path = dir.filePath(name);
    QString cmd = QString("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=%1x%2:rate=25:duration=%3 ")
                      .arg(width)
                      .arg(height)
                      .arg(seconds);
    if (withSound)
        cmd += QString("-f lavfi -i sine=frequency=440:duration=%1 -c:a aac ").arg(seconds);
    cmd += QString("-c:v libx264 -preset ultrafast -pix_fmt yuv420p '%1'").arg(path);
    return std::system(cmd.toUtf8().constData()) == 0 ? path : QString();
}

} // namespace mediaclips
