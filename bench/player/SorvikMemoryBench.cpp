// Memory of the player over a long looping schedule. Two zones play, round after round, a web page, a
// stop, an RSS feed page (from a local feed file), a stop and a picture, as a schedule that loops does.
// The reference is the memory of the player and its web-engine processes after the warm-up rounds; each
// later sample is printed as a ratio to it, with the number of renderer processes. A player that keeps
// what it ended shows a ratio that grows with the rounds; a flat one stays near 1.
#include "CPlayerDlg.h"
#include "CommandCodes.h"
#include "ProcessTable.h"
#include "ZoneItemRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void Turn(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Resident memory (kB) of this process and every process below it, and how many of those are the web
// engine's page processes.
struct Tree {
    qint64 rss_kB = 0;
    int renderers = 0;
};

Tree MeasureTree()
{
    return {proctable::TreeKilobytes(::getpid()), proctable::RenderersBelow(::getpid())};
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 200;
    const int warmUp = std::max(2, rounds / 10);

    QTemporaryDir dir;
    QStringList pages;
    for (const char* colour : {"#ff00ff", "#00ffff", "#ffff00"}) {
        const QString page = dir.filePath(QString("page%1.html").arg(pages.size()));
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write(QString("<html><body style='margin:0;background:%1'><h1>Page</h1></body></html>").arg(colour).toUtf8());
        pages << page;
    }
    const QString feed = dir.filePath("feed.xml");
    {
        QFile f(feed);
        f.open(QIODevice::WriteOnly);
        f.write("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
                "<item><title>One</title><description>First</description></item>"
                "<item><title>Two</title><description>Second</description></item></channel></rss>");
    }
    QImage red(320, 240, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath("red.png");
    red.save(picture);

    CPlayerDlg player;
    player.resize(1280, 720);
    player.show();

    std::printf("rounds: %d (reference after %d)\n", rounds, warmUp);
    qint64 reference = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= rounds; ++round) {
        for (int zone : {1, 2}) {
            const ZoneRect rect = zone == 1 ? ZoneRect{0, 0, 640, 720} : ZoneRect{640, 0, 1280, 720};
            // The item for `ms`, then the zone's stop.
            const auto play = [&](const ZoneItemFields& item, int ms) {
                Send(player, *BuildZoneItemRecord(item, {rect, 0, zone}, RecordSender::Scheduler));
                Turn(ms);
                Send(player, Stop(zone));
            };
            ZoneItemFields web;
            web.strContentType = "5";
            web.strWebSite = pages[(round + zone) % pages.size()].toStdString();
            web.iScrollType = 999;
            play(web, 150);
            ZoneItemFields rss;
            rss.strContentType = "8";
            rss.strWebSite = feed.toStdString();
            play(rss, 150);
            ZoneItemFields pic;
            pic.strContentType = "0";
            pic.strFgPic = picture.toStdString();
            play(pic, 100);
        }
        if (round == warmUp || round % std::max(1, rounds / 10) == 0 || round == rounds) {
            Turn(1000);
            const Tree t = MeasureTree();
            if (round == warmUp)
                reference = t.rss_kB;
            if (reference > 0)
                std::printf("round %4d  %6.1f s  memory %8lld kB  ratio %.2f  renderers %d\n", round,
                            clock.elapsed() / 1000.0, static_cast<long long>(t.rss_kB),
                            double(t.rss_kB) / double(reference), t.renderers);
            std::fflush(stdout);
        }
    }
    return 0;
}
