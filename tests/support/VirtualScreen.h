#pragma once
// A virtual screen for the end-to-end tests: Xvfb on a display number it finds free itself
// (-displayfd, so parallel tests never race for one), grabs of the whole screen through ffmpeg's
// x11grab, and colour probes that wait until each point shows its colour. Programs under test get
// DISPLAY = Display() and QT_QPA_PLATFORM = xcb. Needs Xvfb and ffmpeg.
#include "ScreenChecks.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screentest {

// A point of the screen and the colour it should show; `what` names it in failures.
struct Probe {
    const char* what;
    int x, y;
    QRgb colour;
};

// How many pixels of the area show the colour (within `tolerance`): text drawn in a zone, for one.
inline int CountColour(const QImage& picture, const QRect& area, QRgb colour, int tolerance = 60)
{
    int n = 0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += IsColour(picture.pixel(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

class VirtualScreen {
public:
    VirtualScreen(int width, int height) : m_width(width), m_height(height) {}
    ~VirtualScreen() { Stop(); }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Starts the X server; false with the reason when it did not come up within 10 seconds.
    bool Start(std::string* error = nullptr)
    {
        // Xvfb writes the display number it took to the descriptor given, here its standard output.
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(m_width).arg(m_height),
                              "-nolisten", "tcp"});
        if (!m_xvfb.waitForStarted(5000))
            return Fail(error, "Xvfb could not be started");
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n')) {
            if (timer.elapsed() > 10000 || m_xvfb.state() == QProcess::NotRunning)
                return Fail(error, "Xvfb did not name its display");
            m_xvfb.waitForReadyRead(100);
            out += m_xvfb.readAllStandardOutput();
        }
        bool ok = false;
        m_display = out.trimmed().toInt(&ok);
        if (!ok)
            return Fail(error, "Xvfb named no display number: " + out.toStdString());
        return true;
    }

    void Stop()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000)) {
            m_xvfb.kill();
            m_xvfb.waitForFinished(2000);
        }
    }

    QString Display() const { return QString(":%1").arg(m_display); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The whole screen; a null picture when the grab failed. The grab goes to a file of this screen's own
    // (another run of the same test may write the same `pngPath` at the same time) and is copied to
    // `pngPath`, when given, for a person to look at.
    QImage Grab(const QString& pngPath = QString()) const
    {
        const QString own = m_grabs.filePath("grab.png");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                                QString("%1x%2").arg(m_width).arg(m_height), "-i", Display(), "-frames:v", "1", own});
        if (!ffmpeg.waitForFinished(15000)) {
            ffmpeg.kill();
            ffmpeg.waitForFinished(2000);
            return {};
        }
        QImage shot(own);
        if (!shot.isNull() && !pngPath.isEmpty()) {
            QFile::remove(pngPath);
            QFile::copy(own, pngPath);
        }
        return shot;
    }

    // Grabs into `pngPath` until every probe shows its colour or `timeoutMs` has passed. Returns the
    // probes that did not, as lines for a failure message (empty when all did); the last grab stays.
    std::vector<std::string> WaitForColours(const QString& pngPath, const std::vector<Probe>& probes,
                                            int timeoutMs) const
    {
        QImage shot;
        auto wrong = [&] {
            std::vector<std::string> lines;
            for (const Probe& p : probes) {
                const QRgb seen = shot.isNull() ? 0u : shot.pixel(p.x, p.y);
                if (shot.isNull() || !IsColour(seen, p.colour))
                    lines.push_back(QString("%1 at %2,%3 shows #%4, expected #%5")
                                        .arg(p.what)
                                        .arg(p.x)
                                        .arg(p.y)
                                        .arg(seen & 0xFFFFFF, 6, 16, QChar('0'))
                                        .arg(p.colour & 0xFFFFFF, 6, 16, QChar('0'))
                                        .toStdString());
            }
            return lines;
        };
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            shot = Grab(pngPath);
            std::vector<std::string> lines = wrong();
            if (lines.empty() || timer.elapsed() > timeoutMs) {
                if (shot.isNull())
                    lines.insert(lines.begin(), "no grab of the screen");
                return lines;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Grabs into `pngPath` until `accept(picture)` holds or `timeoutMs` has passed; the last grab stays.
    template <class Accept>
    bool WaitForGrab(const QString& pngPath, Accept accept, int timeoutMs) const
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const QImage shot = Grab(pngPath);
            if (!shot.isNull() && accept(shot))
                return true;
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // WaitForColours as a test expectation: each wrong probe is a failure naming the grab.
    bool ExpectColours(const QString& pngPath, const std::vector<Probe>& probes, int timeoutMs) const
    {
        const std::vector<std::string> wrong = WaitForColours(pngPath, probes, timeoutMs);
        for (const std::string& line : wrong)
            ADD_FAILURE() << QDir::toNativeSeparators(pngPath).toStdString() << ": " << line;
        return wrong.empty();
    }

private:
    static bool Fail(std::string* error, const std::string& why)
    {
        if (error)
            *error = why;
        return false;
    }

    int m_width, m_height;
    int m_display = -1;
    QTemporaryDir m_grabs;
    QProcess m_xvfb;
};

} // namespace screentest
