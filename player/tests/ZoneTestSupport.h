#pragma once
// Helpers of the zone window tests: media made with ffmpeg at test time, free UDP ports, and (from
// tests/support) waiting while the event loop turns and colour checks on grabbed pictures.
#include "ScreenChecks.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace zonetest {

using screentest::comesWithin;
using screentest::IsColour;
using screentest::turn;
using screentest::waitUntil;

// A clip of one colour: `seconds` long, 25 frames per second.
inline QString MakeColourClip(const QTemporaryDir& dir, const QString& name, const QString& colour, int width,
                              int height, double seconds)
{
    const QString path = dir.filePath(name);
    const QString cmd = QString("ffmpeg -loglevel error -y -f lavfi -i color=c=%1:size=%2x%3:rate=25:duration=%4 "
                                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '%5'")
                            .arg(colour)
                            .arg(width)
                            .arg(height)
                            .arg(seconds)
                            .arg(path);
    return std::system(cmd.toUtf8().constData()) == 0 ? path : QString();
}

// A UDP port that nothing uses right now.
inline int FreeUdpPort()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Streams a coloured MPEG transport stream to 127.0.0.1:port in real time until stopped.
class StreamSender {
public:
    void Start(int port, const QString& colour)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("ffmpeg",
                        {"-loglevel", "error", "-re", "-f", "lavfi", "-i",
                         QString("color=c=%1:size=160x120:rate=25").arg(colour), "-t", "60", "-c:v", "mpeg2video", "-g",
                         "5", "-f", "mpegts", QString("udp://127.0.0.1:%1?pkt_size=1316").arg(port)});
        m_process.waitForStarted();
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    ~StreamSender() { Stop(); }

private:
    QProcess m_process;
};

} // namespace zonetest
