#pragma once
// A virtual screen for the end-to-end tests: Xvfb on a display number it finds free itself
// (-displayfd, so parallel tests never race for one), grabs of the whole screen read straight from the
// X server, and colour probes that wait until each point shows its colour. Programs under test get
// DISPLAY = Display() and QT_QPA_PLATFORM = xcb. Needs Xvfb; link `suite_virtual_screen` (xcb).
#include "ScreenChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <sys/prctl.h>
#include <sys/types.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <source_location>
#include <string>
#include <vector>

namespace screentest {

// A point of the screen and the colour it should show; `what` names it in failures.
struct Probe {
    const char* what;
    int x, y;
    QRgb colour;
};

class VirtualScreen {
public:
    VirtualScreen(int width, int height) : m_width(width), m_height(height) {}
    ~VirtualScreen() { Stop(); }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Starts the X server; false with the reason when it did not come up while the test may wait
    // (suitetest::Patience_ms: on a busy machine Xvfb may take many seconds to name its display). The
    // server ends with this process, also when the test is killed (its socket and lock go with it), and
    // the display it took is written down for the sweep after a killed run (SUITE_TEST_RUN_DIR).
    bool Start(std::string* error = nullptr, const std::source_location& where = std::source_location::current())
    {
        const int patience_ms = suitetest::Patience_ms();
        const suitetest::WaitNote note(where, patience_ms);
        // Xvfb writes the display number it took to the descriptor given, here its standard output.
        m_xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(m_width).arg(m_height),
                              "-nolisten", "tcp"});
        if (!m_xvfb.waitForStarted(patience_ms))
            return Fail(error, "Xvfb could not be started: " + m_xvfb.errorString().toStdString());
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains('\n')) {
            if (timer.elapsed() > patience_ms || m_xvfb.state() == QProcess::NotRunning)
                return Fail(error, QString("Xvfb did not name its display (%1 after %2 s; it said: %3)")
                                       .arg(m_xvfb.state() == QProcess::NotRunning ? "it ended" : "still running")
                                       .arg(timer.elapsed() / 1000)
                                       .arg(QString::fromLocal8Bit(m_xvfb.readAllStandardError().right(2000)))
                                       .toStdString());
            m_xvfb.waitForReadyRead(100);
            out += m_xvfb.readAllStandardOutput();
        }
        // What it says from now on is not kept.
        m_xvfb.closeReadChannel(QProcess::StandardError);
        bool ok = false;
        m_display = out.trimmed().toInt(&ok);
        if (!ok)
            return Fail(error, "Xvfb named no display number: " + out.toStdString());
        if (const char* run = std::getenv("SUITE_TEST_RUN_DIR"); run && *run)
            std::ofstream(std::string(run) + "/displays", std::ios::app) << m_display << "\n";
        return true;
    }

    void Stop()
    {
        if (m_x) {
            xcb_disconnect(m_x);
            m_x = nullptr;
        }
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000)) {
            m_xvfb.kill();
            m_xvfb.waitForFinished(2000);
        }
    }

    QString Display() const { return QString(":%1").arg(m_display); }
    // The X server's process (a test stops it to hold up the programs on its screen).
    pid_t ServerPid() const { return pid_t(m_xvfb.processId()); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The whole screen as the X server holds it; a null picture when it cannot be read. A grab is read
    // in this process (a few milliseconds), so that a test waiting for a slow program does not take the
    // processor from it with a program started for every look.
    QImage Grab() const
    {
        if (!m_x) {
            m_x = xcb_connect(Display().toUtf8().constData(), nullptr);
            if (xcb_connection_has_error(m_x)) {
                xcb_disconnect(m_x);
                m_x = nullptr;
                return {};
            }
        }
        const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        if (!root || root->root_depth != 24)
            return {};
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_x,
            xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, 0, 0, uint16_t(m_width), uint16_t(m_height), ~0u),
            nullptr);
        if (!reply)
            return {};
        // Depth 24 in 32-bit pixels, the server's byte order (Xvfb: this machine's): QImage's RGB32.
        QImage shot;
        const size_t bytes = size_t(xcb_get_image_data_length(reply));
        if (bytes >= size_t(m_width) * size_t(m_height) * 4) {
            shot = QImage(m_width, m_height, QImage::Format_RGB32);
            const uint8_t* data = xcb_get_image_data(reply);
            for (int y = 0; y < m_height; ++y)
                std::memcpy(shot.scanLine(y), data + size_t(y) * size_t(m_width) * 4, size_t(m_width) * 4);
        }
        std::free(reply);
        return shot;
    }

    // The whole screen, also saved as a PNG file at `pngPath` for a person to look at.
    QImage Grab(const QString& pngPath) const
    {
        const QImage shot = Grab();
        if (!shot.isNull())
            shot.save(pngPath);
        return shot;
    }

    // Grabs until every probe shows its colour or the bound of a wait for what comes within `timeoutMs`
    // on a quiet machine has passed (suitetest::WaitBound_ms). Returns the probes that did not, as lines
    // for a failure message (empty when all did); the last grab stays at `pngPath`.
    std::vector<std::string> WaitForColours(const QString& pngPath, const std::vector<Probe>& probes, int timeoutMs,
                                            const std::source_location& where = std::source_location::current()) const
    {
        timeoutMs = suitetest::WaitBound_ms(timeoutMs);
        const suitetest::WaitNote note(where, timeoutMs);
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
            shot = Grab();
            std::vector<std::string> lines = wrong();
            if (lines.empty() || timer.elapsed() > timeoutMs) {
                if (shot.isNull())
                    lines.insert(lines.begin(), "no grab of the screen");
                else
                    shot.save(pngPath);
                return lines;
            }
            turn(kGrabInterval_ms);
        }
    }

    // Grabs until `accept(picture)` holds or the bound of a wait for what comes within `timeoutMs` on a
    // quiet machine has passed; the last grab stays at `pngPath` (when one is given).
    template <class Accept>
    bool WaitForGrab(const QString& pngPath, Accept accept, int timeoutMs,
                     const std::source_location& where = std::source_location::current()) const
    {
        timeoutMs = suitetest::WaitBound_ms(timeoutMs);
        const suitetest::WaitNote note(where, timeoutMs);
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            const QImage shot = Grab();
            const bool accepted = !shot.isNull() && accept(shot);
            if (accepted || timer.elapsed() > timeoutMs) {
                if (!shot.isNull() && !pngPath.isEmpty())
                    shot.save(pngPath);
                return accepted;
            }
            turn(kGrabInterval_ms);
        }
    }

    // WaitForColours as a test expectation: each wrong probe is a failure naming the grab.
    bool ExpectColours(const QString& pngPath, const std::vector<Probe>& probes, int timeoutMs,
                       const std::source_location& where = std::source_location::current()) const
    {
        const std::vector<std::string> wrong = WaitForColours(pngPath, probes, timeoutMs, where);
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

    // Between two looks at the screen the test's own event loop turns. Each look has the X server copy
    // the whole screen; looking much more often keeps it busy when the programs under test want it
    // (their software-rendered windows go to the screen through it), which on a loaded machine held a
    // player's first web view up for many seconds.
    static constexpr int kGrabInterval_ms = 250;

    int m_width, m_height;
    int m_display = -1;
    QProcess m_xvfb;
    mutable xcb_connection_t* m_x = nullptr; // the grabs' connection, made at the first grab
};

// For a test program whose own windows show on the screen: starts it (an application object lives
// only while it starts, before the program makes its own) and points this process's Qt at it (xcb, the
// web engine's sandbox off). False, with the reason on stderr, when the screen did not come up.
// Whether the program only lists its tests (CTest's listing): that needs no screen, and must not wait for
// one on a busy machine (a listing that takes too long ends the whole run).
inline bool ListingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

inline bool StartForThisProcess(VirtualScreen& screen, int& argc, char** argv)
{
    if (ListingOnly(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    std::string error;
    {
        QCoreApplication starter(argc, argv); // the screen's process needs an application object
        if (!screen.Start(&error)) {
            std::fprintf(stderr, "no virtual screen: %s\n", error.c_str());
            return false;
        }
    }
    qputenv("DISPLAY", screen.Display().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

} // namespace screentest
