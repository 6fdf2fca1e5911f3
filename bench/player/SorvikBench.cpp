// Zone latency of the player. For each kind (picture, clock, web page, video, TV) and run:
//   first:  a freshly made player window (the reference) gets the item; time until its zone shows it;
//   warm:   the running player gets the same item again after a stop; time until the zone shows it;
//   gap:    in the running player, a stop then the next item; time from the stop's arrival until the
//           zone shows the new item.
// Medians over the runs, each printed with its ratio to the first-item reference and in frames of 25 fps.
// Records go through the dispatcher as they arrive from the endpoint; frames are read from the screen.
#include "CPlayerDlg.h"
#include "CommandCodes.h"
#include "ZoneItemRecord.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool Near(QRgb c, QRgb want)
{
    return std::abs(qRed(c) - qRed(want)) < 60 && std::abs(qGreen(c) - qGreen(want)) < 60 &&
           std::abs(qBlue(c) - qBlue(want)) < 60;
}

// Turns the event loop until the window's pixel at (x, y) has the colour; the elapsed ms, or -1.
double WaitForColour(CPlayerDlg& player, QElapsedTimer& clock, int x, int y, QRgb colour)
{
    while (clock.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        const QImage px = player.screen()->grabWindow(player.winId(), x, y, 1, 1).toImage();
        if (!px.isNull() && Near(px.pixel(0, 0), colour))
            return clock.nsecsElapsed() / 1e6;
    }
    return -1;
}

// Watches the pixel from a timer, so that frames painted while the dispatcher pauses count too.
class Probe {
public:
    Probe(CPlayerDlg& player, int x, int y, QRgb colour) : m_player(player), m_x(x), m_y(y), m_colour(colour)
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Check(); });
        m_clock.start();
        m_timer.start();
    }
    // Milliseconds from the probe's start to the first matching frame (-1 after 20 s).
    double Wait()
    {
        while (m_found < 0 && m_clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 2);
        return m_found;
    }

private:
    void Check()
    {
        if (m_found >= 0)
            return;
        const QImage px = m_player.screen()->grabWindow(m_player.winId(), m_x, m_y, 1, 1).toImage();
        if (!px.isNull() && Near(px.pixel(0, 0), m_colour))
            m_found = m_clock.nsecsElapsed() / 1e6;
    }
    CPlayerDlg& m_player;
    int m_x, m_y;
    QRgb m_colour;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_found = -1;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Kind {
    const char* name;
    ZoneItemFields item;
    QRgb colour;
};

void Send(CPlayerDlg& player, const CommandRecord& r) { player.Dispatcher().OnCopyData(r.Code(), r.View()); }

CommandRecord Stop(int zone)
{
    CommandRecord r(CMD_STOP_ZONE);
    r.SetZone({}, 0, zone);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath("red.png");
    red.save(picture);
    const QString clip = dir.filePath("blue.mkv");
    QProcess::execute("ffmpeg",
                      {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:size=320x240:rate=25:duration=5",
                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip});
    const QString page = dir.filePath("page.html");
    {
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write("<html><body style='margin:0;background:#ff00ff'></body></html>");
    }

    std::vector<Kind> kinds;
    {
        ZoneItemFields f;
        f.strContentType = "0";
        f.strFgPic = picture.toStdString();
        kinds.push_back({"picture", f, qRgb(255, 0, 0)});
    }
    {
        ZoneItemFields f;
        f.strContentType = "4";
        f.strBgColor = {0, 255, 0};
        f.bDigClockTime = 1;
        kinds.push_back({"clock", f, qRgb(0, 255, 0)});
    }
    {
        ZoneItemFields f;
        f.strContentType = "5";
        f.strWebSite = page.toStdString();
        f.iScrollType = 999;
        kinds.push_back({"web page", f, qRgb(255, 0, 255)});
    }
    {
        ZoneItemFields f;
        f.strContentType = "2";
        f.strVideoFile = clip.toStdString();
        f.bMute = 1;
        kinds.push_back({"video", f, qRgb(0, 0, 255)});
    }
    {
        ZoneItemFields f;
        f.strContentType = "6";
        f.strDeviceSource = "Test Pattern Generator";
        kinds.push_back({"TV", f, qRgb(255, 255, 255)});
    }

    const ZoneTarget zone{{0, 0, 320, 240}, 0, 2};
    const int px = 10, py = 100;
    std::printf("%-9s %12s %12s %8s %12s %8s %10s\n", "kind", "first ms", "warm ms", "ratio", "gap ms", "ratio",
                "frames");
    for (const Kind& k : kinds) {
        const CommandRecord record = *BuildZoneItemRecord(k.item, zone, RecordSender::Scheduler);
        std::vector<double> first, warm, gap;
        CPlayerDlg running;
        running.setGeometry(0, 0, 640, 480);
        running.show();
        // The engines warm up once before measuring.
        Send(running, record);
        QElapsedTimer warmup;
        warmup.start();
        WaitForColour(running, warmup, px, py, k.colour);
        for (int i = 0; i < runs; ++i) {
            {
                CPlayerDlg fresh;
                fresh.setGeometry(0, 0, 640, 480);
                fresh.show();
                Probe probe(fresh, px, py, k.colour);
                Send(fresh, record);
                first.push_back(probe.Wait());
            }
            {
                Send(running, Stop(zone.partitionId));
                Probe black(running, px, py, qRgb(0, 0, 0));
                black.Wait();
            }
            {
                Probe probe(running, px, py, k.colour);
                Send(running, record);
                warm.push_back(probe.Wait());
            }
            {
                Probe probe(running, px, py, k.colour);
                Send(running, Stop(zone.partitionId));
                Send(running, record);
                gap.push_back(probe.Wait());
            }
        }
        const double f = Median(first), w = Median(warm), g = Median(gap);
        std::printf("%-9s %12.1f %12.1f %8.2f %12.1f %8.2f %10.1f\n", k.name, f, w, f > 0 ? w / f : 0, g,
                    f > 0 ? g / f : 0, w / 40.0);
        std::fflush(stdout);
    }
    std::printf("(times run from the record's arrival; the dispatcher's pauses after video and TV items hold the\n"
                " sender, not the screen, so frames painted during them count)\n");
    return 0;
}
