// The real Sorvik on a virtual screen: Xvfb, the xcb platform, a private IPC folder. The test sends it
// the records the scheduler sends (picture, clock, web page, video, Flash, TV, text, overlay, stop), grabs the
// screen with ffmpeg and checks the pixels of each zone; the grabs stay in the build's test
// output (sorvik_e2e/) for a person to look at.
#include "CommandCodes.h"
#include "FeedServer.h"
#include "FlashContentServer.h"
#include "MainThreadStat.h"
#include "MessageSender.h"
#include "PackageBuilder.h"
#include "PlayerCommandSender.h"
#include "PageProcessWatch.h"
#include "PlayerHost.h"
#include "ProcessTable.h"
#include "WebPaintWatch.h"
#include "ProgramProcesses.h"
#include "SorvikOnScreen.h"
#include "SuitePaths.h"
#include "OneBusyProcessor.h"
#include "SwfWriter.h"
#include "TestBus.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneHandover.h"
#include "ZoneItemRecord.h"
#include "ZoneTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <mutex>
#include <thread>
#include <tuple>

#include <xcb/xcb.h>

#include <sched.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
// Xlib's macros collide with names of the tests and of Qt.
#undef None
#undef Status
#undef Bool
#undef Always

using namespace zonetest;
using screentest::Probe;
using screentest::VirtualScreen;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class PlayerE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        shots = QString::fromStdString(suitepaths::OutputDir("sorvik_e2e"));
        std::string error;
        ASSERT_TRUE(screen.Start(&error)) << error;

        // The player and this test meet in a private folder.
        ipcDir = work.filePath("ipc");
        screentest::UseMeetingFolder(ipcDir);
        player.setProcessEnvironment(screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path()));
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error;
    }
    void TearDown() override
    {
        if (player.state() != QProcess::NotRunning) {
            ipc::SendClose(kPlayerWindowClass);
            if (!player.waitForFinished(suitetest::WaitBound_ms(15000))) {
                ADD_FAILURE() << "the player did not end after its close" << screentest::HangReport(player);
                player.kill();
            }
            player.waitForFinished(2000);
        }
        screen.Stop();
    }

    void Send(const ZoneItemFields& item, ZoneRect rect, int zone, int topMost = 0)
    {
        auto record = BuildZoneItemRecord(item, {rect, topMost, zone}, RecordSender::Scheduler);
        ASSERT_TRUE(record);
        const ipc::SendResult r = SendPlayerCommand(*record);
        ASSERT_EQ(r.status, ipc::SendStatus::Delivered) << r.error << FirstHangReport();
    }
    // The player's threads and processes (HangReport) the first time a record of the test finds no answer:
    // what the player waited for then is what the failure needs; later records add nothing. The player is
    // the one the records go to: the fixture's, or the test's own once it has started one.
    std::string FirstHangReport()
    {
        QProcess& driven = ownPlayer ? *ownPlayer : player;
        if (hangReported || driven.state() == QProcess::NotRunning)
            return {};
        hangReported = true;
        return screentest::HangReport(driven);
    }
    // A player of the test's own, whose output the test reads, in place of the fixture's. A player that does
    // not come up fails the test saying what was waited for: callers stop then (ASSERT_NO_FATAL_FAILURE), as
    // nothing after it has a player to talk to.
    void StartOwnPlayer(QProcess& own, const QProcessEnvironment& env, const QStringList& arguments)
    {
        if (player.state() != QProcess::NotRunning) {
            ipc::SendClose(kPlayerWindowClass);
            ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(15000)))
                << "the fixture's player did not end when asked to close, so that the test's own could start: "
                << player.errorString().toStdString() << screentest::HangReport(player);
        }
        own.setProcessEnvironment(env);
        own.setProcessChannelMode(QProcess::MergedChannels);
        ownPlayer = &own;
        std::string error;
        ASSERT_TRUE(screentest::StartSorvik(own, &error, arguments))
            << "the test's own player (" << arguments.join(' ').toStdString() << ") did not come up: " << error
            << "; it said: " << own.readAll().toStdString();
    }
    // A player of the test's own whose log says when its Flash runtime is ready and what its Flash views'
    // processes hold; returns once the runtime is ready (made with the player, it takes a while on a busy
    // machine), its log so far in `log`.
    void StartFlashPlayer(QProcess& own, QByteArray& log)
    {
        QProcessEnvironment env = screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path());
        env.insert("QT_LOGGING_RULES", "render.flash.debug=true;sorvik.flashprocess.debug=true;sorvik.spare.debug=true");
        ASSERT_NO_FATAL_FAILURE(StartOwnPlayer(own, env, {"MyChildProcess"}));
        ASSERT_TRUE(waitUntil([&] { return Logged(own, log, "Flash player ready"); }, 90000))
            << "the Flash runtime never got ready:\n"
            << log.toStdString();
    }
    // A feed of one headline, for the feed zone beside the zones under test.
    static void ServeNews(FeedServerThread& feeds)
    {
        feeds.Server().Set("/feed.xml", {200, "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
                                              "<item><title>One</title><description>First</description></item>"
                                              "</channel></rss>"});
    }
    // Whether an own player's log has said `text` so far (what it said is gathered in `output`).
    static bool Logged(QProcess& own, QByteArray& output, const char* text)
    {
        output += own.readAll();
        return output.contains(text);
    }
    void Stop(int zone)
    {
        CommandRecord r(CMD_STOP_ZONE);
        r.SetZone({}, 0, zone);
        const ipc::SendResult sent = SendPlayerCommand(r);
        ASSERT_EQ(sent.status, ipc::SendStatus::Delivered) << sent.error << FirstHangReport();
    }
    // Waits until every probe shows its colour; the last grab is kept under `name`.
    bool Expect(const QString& name, const std::vector<Probe>& probes, int timeoutMs = 25000)
    {
        return screen.ExpectColours(QDir(shots).filePath(name + ".png"), probes, timeoutMs);
    }

    // A picture item of one colour (made in the work folder), over a background of that colour.
    ZoneItemFields Picture(const char* name, QColor colour);

    // The picture, clock and feed zones beside a zone under test (at its right and below it); each switch sends
    // every one of them its next item (the feed zone a feed page one time, a picture the next) and waits
    // until all have come in.
    static constexpr ZoneRect kPictureZone{520, 0, 1024, 380}, kClockZone{0, 400, 500, 768},
        kFeedZone{520, 400, 1024, 768};
    struct OtherZones {
        int round = 0;
        qint64 slowest_ms = 0; // the slowest switch since it was last cleared
    };
    void SwitchOtherZones(OtherZones& others, const std::string& feedUrl, const QString& shot);

    QTemporaryDir work;
    QString shots, ipcDir;
    VirtualScreen screen{kWidth, kHeight};
    QProcess player;
    bool hangReported = false; // FirstHangReport has printed its report
    QPointer<QProcess> ownPlayer; // the test's own player (StartOwnPlayer), null once it is gone
};

ZoneItemFields Item(const char* typeCode)
{
    ZoneItemFields f;
    f.strContentType = typeCode;
    return f;
}

void PlayerE2e::SwitchOtherZones(OtherZones& others, const std::string& feedUrl, const QString& shot)
{
    static const QRgb pictures[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    static const QRgb clocks[] = {qRgb(0, 255, 0), qRgb(128, 0, 255)};
    const QRgb picture = pictures[others.round % 3], clock = clocks[others.round % 2];
    const bool feedNow = others.round % 2 == 0;
    const int round = ++others.round;
    QElapsedTimer switching;
    switching.start();
    Send(Picture(qPrintable(QString("picture-%1.png").arg(round)), QColor(picture)), kPictureZone, 2);
    ZoneItemFields c = Item("4");
    c.strBgColor = {uint8_t(qRed(clock)), uint8_t(qGreen(clock)), uint8_t(qBlue(clock))};
    c.strFgColor = {255, 255, 255};
    c.strFontName = "Arial";
    c.strFontSize = "20";
    c.bDigClockTime = 1;
    Send(c, kClockZone, 3);
    Stop(4);
    if (feedNow) {
        ZoneItemFields rss = Item("8");
        rss.strWebSite = feedUrl;
        Send(rss, kFeedZone, 4);
    } else {
        Send(Picture(qPrintable(QString("feed-zone-%1.png").arg(round)), QColor(picture)), kFeedZone, 4);
    }
    const bool came = Expect(shot, {{"picture", 770, 190, picture},
                                    {"clock", 480, 760, clock},
                                    {feedNow ? "feed page" : "picture instead of the feed", 1000, 760,
                                     feedNow ? qRgb(255, 255, 255) : picture}});
    // The clock comes in with its time (white, at the zone's top left), never as an empty box of its colour;
    // and no zone with the mark the player puts in a page's corner while it waits for the page's frames.
    if (came) {
        const QString path = QDir(shots).filePath(shot + ".png");
        const QImage grabbed(path);
        const int white =
            screentest::CountColour(grabbed, QRect(kClockZone.left, kClockZone.top, 250, 40), qRgb(255, 255, 255));
        EXPECT_GE(white, 30) << "the clock zone showed its colour without its time (" << white
                             << " white pixels): " << path.toStdString();
        for (const ZoneRect& z : {kPictureZone, kClockZone, kFeedZone}) {
            int marked = 0;
            for (QRgb mark : WebPaintWatch::kMarkColours)
                marked += screentest::CountColour(grabbed, QRect(z.right - 12, z.bottom - 12, 12, 12), mark, 20);
            EXPECT_EQ(marked, 0) << "the zone at (" << z.left << ", " << z.top << ") showed the mark in its corner: "
                                 << path.toStdString();
        }
    }
    others.slowest_ms = std::max(others.slowest_ms, switching.elapsed());
}

ZoneItemFields PlayerE2e::Picture(const char* name, QColor colour)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = work.filePath(name);
    EXPECT_TRUE(img.save(path));
    ZoneItemFields pic = Item("0");
    pic.strFgPic = path.toStdString();
    pic.strBgColor = {uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue())};
    return pic;
}

} // namespace

TEST_F(PlayerE2e, EveryZoneShowsItsContentAndStopsClearIt)
{
    // Content made for the run.
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = work.filePath("red picture.png");
    ASSERT_TRUE(red.save(picture));
    const QString clip = MakeColourClip(work, "blue.mkv", "blue", 160, 120, 2.0);
    ASSERT_FALSE(clip.isEmpty());
    const QString page = work.filePath("page.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body style='margin:0;background:#ff00ff'></body></html>");
    }
    const QString movie = work.filePath("yellow.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 160, 120, 255, 255, 0));

    const ZoneRect picZone{0, 0, 340, 250}, clockZone{350, 0, 680, 250}, webZone{690, 0, 1024, 250};
    const ZoneRect videoZone{0, 260, 340, 510}, flashZone{350, 260, 680, 510};

    ZoneItemFields pic = Item("0");
    pic.strFgPic = picture.toStdString();
    pic.strBgColor = {0, 0, 0};
    pic.iDelay = 10;
    Send(pic, picZone, 0);

    ZoneItemFields clock = Item("4");
    clock.strBgColor = {0, 255, 0};
    clock.strFgColor = {255, 255, 255};
    clock.strFontName = "Arial";
    clock.strFontSize = "28";
    clock.bDigClockTime = 1;
    Send(clock, clockZone, 1);

    ZoneItemFields web = Item("5");
    web.strWebSite = page.toStdString();
    web.iScrollType = 999;
    Send(web, webZone, 2);

    ZoneItemFields video = Item("2");
    video.strVideoFile = clip.toStdString();
    video.bAutoCycle = 1;
    video.bMute = 1;
    Send(video, videoZone, 3);

    ZoneItemFields flash = Item("7");
    flash.strWebSite = movie.toStdString();
    flash.bAspectRatio = 0;
    Send(flash, flashZone, 4);

    ZoneItemFields text = Item("1");
    text.strText = "Welcome to the signage suite";
    text.strBgColor = {0, 255, 255};
    text.strFgColor = {0, 0, 0};
    text.strFontName = "Arial";
    text.strFontSize = "40";
    text.iTextScrollPixel = 3;
    Send(text, {690, 260, 1024, 510}, 5);

    ZoneItemFields tv = Item("6");
    tv.strDeviceSource = "Test Pattern Generator";
    tv.strSelectChannel = "21";
    tv.bMute = 1;
    Send(tv, {0, 520, 340, 768}, 6);

    std::vector<Probe> probes = {
        {"TV (white bar)", 10, 600, qRgb(255, 255, 255)}, {"TV (blue bar)", 330, 600, qRgb(0, 0, 255)},
        {"picture", 170, 125, qRgb(255, 0, 0)},           {"clock", 670, 240, qRgb(0, 255, 0)},
        {"web page", 850, 125, qRgb(255, 0, 255)},        {"video", 170, 385, qRgb(0, 0, 255)},
        {"background", 850, 700, qRgb(0, 0, 0)},          {"text", 1015, 500, qRgb(0, 255, 255)},
    };
    if (QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        probes.push_back({"Flash", 515, 385, qRgb(255, 255, 0)});
    // The Flash runtime is compiled as the player starts: on a busy machine that takes tens of seconds.
    Expect("01-all-zones", probes, 90000);

    // A stop hides the picture and ends the video; the other zones stay.
    Stop(0);
    Stop(3);
    Expect("02-stopped", {{"picture", 170, 125, qRgb(0, 0, 0)},
                          {"video", 170, 385, qRgb(0, 0, 0)},
                          {"clock", 670, 240, qRgb(0, 255, 0)},
                          {"web page", 850, 125, qRgb(255, 0, 255)}});

    // The next picture command for the stopped zone shows it again.
    Send(pic, picZone, 0);
    Expect("03-picture-again", {{"picture", 170, 125, qRgb(255, 0, 0)}});

    // An overlay text in the bottom band (zone 13) covers what is there, and ends after its display time.
    {
        ZoneItemFields overlay = Item("1");
        overlay.strText = "Overlay";
        overlay.strBgColor = {255, 128, 0};
        overlay.strFgColor = {255, 255, 255};
        overlay.strFontName = "Arial";
        overlay.strFontSize = "30";
        auto record = BuildZoneItemRecord(overlay, {{0, 0, 0, 0}, 1, 13}, RecordSender::Scheduler);
        ASSERT_TRUE(record);
        record->SetInt(field::OverlayFlag, 1);
        record->SetInt(field::OverlayDuration, 2);
        ASSERT_EQ(SendPlayerCommand(*record).status, ipc::SendStatus::Delivered);
        Expect("04-overlay",
               {{"overlay", 700, 760, qRgb(255, 128, 0)}, {"TV under the overlay", 10, 600, qRgb(255, 255, 255)}});
        Expect("05-overlay-ended", {{"overlay gone", 700, 760, qRgb(0, 0, 0)}}, 10000);
    }

    // Closing the window ends the player.
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(10000)))
        << "player did not end: " << player.errorString().toStdString() << screentest::HangReport(player);
}

namespace {

// The pointer as the X server shows it: moved to a point, and whether its picture has a visible pixel.
class Pointer {
public:
    explicit Pointer(const QString& display) : m_display(XOpenDisplay(display.toUtf8().constData())) {}
    ~Pointer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const
    {
        int event = 0, error = 0;
        return m_display && XFixesQueryExtension(m_display, &event, &error);
    }
    void MoveTo(int x, int y) const
    {
        XWarpPointer(m_display, 0L, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XFlush(m_display);
    }
    bool Visible() const
    {
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (!image)
            return true;
        bool visible = false;
        for (int i = 0; i < image->width * image->height && !visible; ++i)
            visible = (image->pixels[i] >> 24) != 0;
        XFree(image);
        return visible;
    }

private:
    Display* m_display;
};

// A feed server that takes connections and never answers: the fetch waits until the player gives up.
class SilentServer {
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        for (int c : m_clients)
            ::close(c);
        ::close(m_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/feed.xml"; }
    // Takes the waiting connections; true while every one taken is still open (its fetch still waits).
    bool FetchStillWaiting()
    {
        for (int c; (c = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
            m_clients.push_back(c);
        if (m_clients.empty())
            return false;
        for (int c : m_clients) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(c, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
            }
            if (n == 0)
                return false; // the player hung up: it gave the feed up
        }
        return true;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
    std::vector<int> m_clients;
};

} // namespace

// What a zone shows is its latest item, whatever came before, and nothing shows a pointer.
TEST_F(PlayerE2e, AZoneShowsItsLatestItemAndOverlaysStayOnTop)
{
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = work.filePath("red.png");
    ASSERT_TRUE(red.save(picture));
    const QString page = work.filePath("page.html");
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body style='margin:0;background:#ff00ff;cursor:pointer'><a href='#'"
                " style='display:block;height:100%'>link</a></body></html>");
    }
    const ZoneRect zone{100, 100, 500, 400};
    ZoneItemFields web = Item("5");
    web.strWebSite = page.toStdString();
    web.iScrollType = 999;
    Send(web, zone, 2);
    Expect("10-web-page", {{"web page", 300, 250, qRgb(255, 0, 255)}});

    // The pointer over the web page shows nothing.
    Pointer pointer(screen.Display());
    ASSERT_TRUE(pointer.Ok());
    pointer.MoveTo(290, 240);
    turn(300);
    pointer.MoveTo(300, 250);
    turn(700);
    EXPECT_FALSE(pointer.Visible()) << "the pointer shows on the player's screen";

    // Web page, stop, picture in one zone: the picture shows.
    Stop(2);
    ZoneItemFields pic = Item("0");
    pic.strFgPic = picture.toStdString();
    pic.strBgColor = {255, 0, 0};
    Send(pic, zone, 2);
    Expect("11-picture-after-web", {{"picture", 300, 250, qRgb(255, 0, 0)}});
    // And the next page in the zone shows over the stopped picture.
    Stop(2);
    Send(web, zone, 2);
    Expect("12-web-again", {{"web page", 300, 250, qRgb(255, 0, 255)}});
    Stop(2);
    Send(pic, zone, 2);
    Expect("13-picture-again", {{"picture", 300, 250, qRgb(255, 0, 0)}});

    // An ad-hoc text (topmost 0, as the manager and the scheduler send it) over a topmost full-screen zone.
    Send(pic, {0, 0, kWidth, kHeight}, 3, 1);
    Expect("14-full-screen", {{"full-screen picture", 900, 700, qRgb(255, 0, 0)}});
    ZoneItemFields overlay = Item("1");
    overlay.strText = "Ad-hoc";
    overlay.strBgColor = {255, 128, 0};
    overlay.strFgColor = {255, 255, 255};
    overlay.strFontName = "Arial";
    overlay.strFontSize = "30";
    auto record = BuildZoneItemRecord(overlay, {{0, 0, 0, 0}, 0, 0}, RecordSender::Scheduler);
    ASSERT_TRUE(record);
    record->SetInt(field::OverlayFlag, 1);
    record->SetInt(field::OverlayDuration, 30);
    ASSERT_EQ(SendPlayerCommand(*record).status, ipc::SendStatus::Delivered);
    Expect("15-overlay-on-top", {{"overlay", 900, 700, qRgb(255, 128, 0)}});
}

// A zone rectangle far beyond the screen is clipped: the player lives on and shows the next item.
TEST_F(PlayerE2e, AHugeZoneRectangleLeavesThePlayerAlive)
{
    QImage blue(64, 48, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString picture = work.filePath("blue.png");
    ASSERT_TRUE(blue.save(picture));
    ZoneItemFields pic = Item("0");
    pic.strFgPic = picture.toStdString();
    pic.strBgColor = {0, 0, 255};
    Send(pic, {0, 0, 100000, 100000}, 1);
    Expect("20-huge-zone", {{"clipped picture", kWidth - 10, kHeight - 10, qRgb(0, 0, 255)}});
    Stop(1);
    ZoneItemFields text = Item("1");
    text.strText = "after";
    text.strBgColor = {0, 255, 255};
    text.strFgColor = {0, 0, 0};
    text.strFontName = "Arial";
    text.strFontSize = "20";
    Send(text, {-50000, 600, 50000, 768}, 2, 1);
    Expect("21-next-item", {{"text", 500, 700, qRgb(0, 255, 255)}});
    EXPECT_EQ(player.state(), QProcess::Running);
}

// A feed whose server never answers holds nothing up: the record is answered at once and the next
// zone's picture shows while the feed is still being waited for.
TEST_F(PlayerE2e, ADeadFeedServerDelaysNoOtherZone)
{
    SilentServer server;
    ZoneItemFields feed = Item("8");
    feed.strWebSite = server.Url();
    feed.strVideoFile = "<b>News</b>";
    QElapsedTimer sinceFeed;
    sinceFeed.start();
    Send(feed, {0, 0, 500, 768}, 1);
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString picture = work.filePath("green.png");
    ASSERT_TRUE(green.save(picture));
    ZoneItemFields pic = Item("0");
    pic.strFgPic = picture.toStdString();
    pic.strBgColor = {0, 255, 0};
    Send(pic, {520, 0, 1024, 768}, 2);
    Expect("30-picture-beside-a-dead-feed", {{"picture", 770, 380, qRgb(0, 255, 0)}});
    const bool waiting = server.FetchStillWaiting();
    // Only a picture that came within the feed's time tells: on a machine busy enough to take longer, the
    // player has given the feed up by then either way.
    const qint64 took_ms = sinceFeed.elapsed();
    if (took_ms < PlayerHost::kFeedTimeout_ms)
        EXPECT_TRUE(waiting) << "the picture came " << took_ms << " ms after the feed's record, after the feed had "
                             << "been given up";
    else
        std::cout << "the picture came " << took_ms << " ms after the feed's record, past the feed's time: whether "
                  << "it waited for the feed is not told\n";
}

// Items that cannot be shown, each after a picture in its zone as the scheduler plays them (the picture's
// slot ends with its stop, the next item comes): unreadable, cut and refused PowerPoint packages, a video
// file of garbage, feeds without items and a feed whose server fails. The picture stays on the screen for
// the item's slot, never a blank box, a zone that had nothing stays black, and the player's log has one
// line for each item, naming it and why, at its default level.
TEST_F(PlayerE2e, AnItemThatCannotBeShownLeavesThePictureBeforeIt)
{
    FeedServerThread feeds;
    feeds.Server().Set("/atom.xml", {200, "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
                                          "<title>A</title><entry><title>Entry</title></entry></feed>"});
    feeds.Server().Set("/empty.xml", {200, "<rss version=\"2.0\"><channel><title>Nothing yet</title></channel></rss>"});
    feeds.Server().Set("/failing.xml", {500, "<html>Internal error</html>"});

    struct Case {
        std::string name;
        ZoneItemFields item;
        std::string named; // what its log line names
        const char* why;   // and says
    };
    std::vector<Case> cases;
    int n = 0;
    for (const UnshowablePackage& package : UnshowablePackages(true)) {
        const QString path = work.filePath(QString("unshowable%1.pptx").arg(++n));
        ASSERT_TRUE(package.write(path)) << package.name;
        ZoneItemFields deck = Item("2");
        deck.strVideoFile = path.toStdString();
        deck.bMute = 1;
        cases.push_back({package.name, deck, path.toStdString(), package.why});
    }
    const QString garbage = work.filePath("garbage.mp4");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(256 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + i / 13) & 0xFF);
        f.write(bytes);
    }
    ZoneItemFields video = Item("2");
    video.strVideoFile = garbage.toStdString();
    video.bMute = 1;
    video.bAutoCycle = 1;
    cases.push_back({"a video file of garbage", video, garbage.toStdString(), "cannot play"});
    for (const auto& [path, name, why] : {std::tuple{"/atom.xml", "an Atom feed", "read without items"},
                                          std::tuple{"/empty.xml", "an empty channel", "read without items"},
                                          std::tuple{"/failing.xml", "a feed whose server fails", "could not be read"}}) {
        ZoneItemFields feed = Item("8");
        feed.strWebSite = feeds.Server().Url(path);
        cases.push_back({name, feed, feed.strWebSite, why});
    }
    ASSERT_LE(cases.size(), 11u);

    // One player for the whole table, its log at the default level.
    QProcess own;
    QProcessEnvironment env = player.processEnvironment();
    env.remove("QT_LOGGING_RULES");
    ASSERT_NO_FATAL_FAILURE(StartOwnPlayer(own, env, {"MyChildProcess"}));
    QByteArray output;
    // Twelve zones of 256 x 256: one per case, and the last one, which shows nothing before its item.
    const auto zoneRect = [](size_t i) {
        const int x = int(i % 4) * 256, y = int(i / 4) * 256;
        return ZoneRect{x, y, x + 248, y + 248};
    };
    const auto centre = [&](size_t i) { return QPoint(zoneRect(i).left + 124, zoneRect(i).top + 124); };
    std::vector<QRgb> colours;
    std::vector<Probe> pictures;
    for (size_t i = 0; i < cases.size(); ++i) {
        const QColor colour = QColor::fromHsv(int(i) * 300 / int(cases.size()), 255, 255);
        colours.push_back(colour.rgb());
        Send(Picture(qPrintable(QString("picture%1.png").arg(i)), colour), zoneRect(i), int(i));
        pictures.push_back({cases[i].name.c_str(), centre(i).x(), centre(i).y(), colour.rgb()});
    }
    Expect("90-pictures-before", pictures, 90000);

    // Each picture's slot ends, and the item that cannot be shown comes.
    for (size_t i = 0; i < cases.size(); ++i) {
        Stop(int(i));
        Send(cases[i].item, zoneRect(i), int(i));
    }
    const size_t fresh = 11;
    const QString nothingBefore = work.filePath("nothing-before.mp4");
    ASSERT_TRUE(QFile::copy(garbage, nothingBefore));
    ZoneItemFields first = video;
    first.strVideoFile = nothingBefore.toStdString();
    Send(first, zoneRect(fresh), int(fresh));

    for (const Case& c : cases)
        EXPECT_TRUE(waitUntil([&] { return Logged(own, output, c.named.c_str()); }, 60000))
            << c.name << ": no line names it\n"
            << output.toStdString();
    // The pictures stay for the items' slots: longer than a stop's grace with nothing after it.
    QElapsedTimer watched;
    watched.start();
    std::string lost;
    QImage shot;
    comesWithin(
        [&] {
            shot = screen.Grab();
            for (size_t i = 0; i < cases.size() && lost.empty(); ++i)
                if (!screentest::IsColour(shot.pixel(centre(i)), colours[i]))
                    lost = cases[i].name + " showed #" +
                           QString::number(shot.pixel(centre(i)) & 0xFFFFFF, 16).toStdString();
            if (lost.empty() && !screentest::IsColour(shot.pixel(centre(fresh)), qRgb(0, 0, 0)))
                lost = "the zone without a picture showed #" +
                       QString::number(shot.pixel(centre(fresh)) & 0xFFFFFF, 16).toStdString();
            return !lost.empty();
        },
        2 * ZoneHandover::kStopGrace_ms + 1000);
    shot.save(QDir(shots).filePath("91-unshowable-items.png"));
    EXPECT_EQ(lost, "") << "after " << watched.elapsed() << " ms";

    // One line for each item at the default level, naming it and why.
    output += own.readAll();
    const QList<QByteArray> lines = output.split('\n');
    for (const Case& c : cases) {
        int naming = 0;
        QByteArray line;
        for (const QByteArray& l : lines)
            if (l.contains(c.named.c_str())) {
                ++naming;
                line = l;
            }
        EXPECT_EQ(naming, 1) << c.name << "\n" << output.toStdString();
        EXPECT_TRUE(line.contains(c.why)) << c.name << ": " << line.toStdString();
    }
    EXPECT_EQ(output.count(nothingBefore.toUtf8()), 1) << output.toStdString();
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(own.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "the player did not end after its close" << screentest::HangReport(own);
}

// A loop of web pages and feeds in two zones keeps the web engine's renderers as few as the zones.
TEST_F(PlayerE2e, LoopingPagesAndFeedsKeepTheRenderersBounded)
{
    QStringList pages;
    for (const char* colour : {"#ff00ff", "#00ffff", "#ffff00"}) {
        const QString page = work.filePath(QString("page%1.html").arg(pages.size()));
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("<html><body style='margin:0;background:%1'></body></html>").arg(colour).toUtf8());
        pages << page;
    }
    const QString feed = work.filePath("feed.xml");
    {
        QFile f(feed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
                "<item><title>One</title><description>First</description></item></channel></rss>");
    }
    for (int round = 0; round < 12; ++round) {
        for (int zone : {1, 2}) {
            const ZoneRect rect = zone == 1 ? ZoneRect{0, 0, 500, 768} : ZoneRect{520, 0, 1024, 768};
            ZoneItemFields web = Item("5");
            web.strWebSite = pages[(round + zone) % pages.size()].toStdString();
            web.iScrollType = 999;
            Send(web, rect, zone);
            Stop(zone);
            ZoneItemFields rss = Item("8");
            rss.strWebSite = feed.toStdString();
            Send(rss, rect, zone);
            Stop(zone);
        }
    }
    ZoneItemFields web = Item("5");
    web.strWebSite = pages[0].toStdString();
    web.iScrollType = 999;
    Send(web, {0, 0, 500, 768}, 1);
    Expect("40-after-the-loop",
           {{"last page", 250, 380, qRgb(255, 0, 255)}, {"stopped zone", 770, 380, qRgb(0, 0, 0)}});
    int renderers = 0;
    EXPECT_TRUE(waitUntil([&] { return (renderers = proctable::RenderersBelow(pid_t(player.processId()))) <= 4; }, 20000))
        << renderers << " renderer processes for two web zones";
    EXPECT_GE(renderers, 1) << "the page on screen has a renderer: the count sees them";
}

// An operator's page whose script runs away (loops after it has drawn, or allocates without end; from a
// file or from the web), or a page served as HTML without end (no script at all; fast, or slowly while its
// zone moves on), holds up no other zone: pictures, clocks and feed pages in the zones beside it switch as
// before, its page process is ended with one line that names the page by its own address and why, the
// player's processes never hold more than a page's bound beyond what they held before, the zone keeps what
// it showed (or shows its next page), and the zone's next page comes in.
TEST_F(PlayerE2e, ARunawayPageHoldsUpNoOtherZoneAndIsEnded)
{
    FeedServerThread feeds;
    ServeNews(feeds);
    QProcess own;
    ASSERT_NO_FATAL_FAILURE(
        StartOwnPlayer(own, screentest::SorvikEnvironment(screen.Display(), ipcDir, work.path()), {"MyChildProcess"}));
    QByteArray log;
    const pid_t pid = pid_t(own.processId());

    const ZoneRect pageZone{0, 0, 500, 380}; // beside the other zones
    auto page = [&](const QString& name, const QByteArray& html) {
        QFile f(work.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
        return f.fileName();
    };
    auto webItem = [](const std::string& address) {
        ZoneItemFields web = Item("5");
        web.strWebSite = address;
        web.iScrollType = 999;
        return web;
    };
    auto plain = [](QRgb colour) {
        return QString("<html><body style='margin:0;background:#%1'></body></html>")
            .arg(colour & 0xffffff, 6, 16, QChar('0'))
            .toUtf8();
    };
    // Drawn first, then a script that never ends.
    const QByteArray loopAfterPaint = "<html><body style='margin:0;background:#ff00ff'><script>onload=function(){"
                                      "setTimeout(function(){for(;;){}},1500);};</script></body></html>";
    const QByteArray allocating = "<html><body><script>var a=[];while(1)a.push(new Array(1e6))</script></body></html>";
    feeds.Server().Set("/loop.html", {200, loopAfterPaint, false, "text/html"});
    // Orange text on orange: the zone is one colour however far the page has come.
    for (const auto& [path, rate_Bps] :
         {std::pair{"/streamed-fast.html", 4 << 20}, {"/streamed-slowly.html", 256 << 10}}) {
        FeedServer::Answer answer{200, "<html><body style='margin:0;background:#ff8000;color:#ff8000'>", false,
                                  "text/html"};
        answer.rate_Bps = rate_Bps;
        answer.filler = "<p>A page without end, and no script in it: lorem ipsum dolor sit amet.</p>\n";
        feeds.Server().Set(path, answer);
    }
    const QRgb streamed = qRgb(255, 128, 0);
    const struct {
        const char* name;
        std::string address;
        QRgb kept; // what the zone shows once the page has been ended, when the page had come in
        QRgb next; // the zone's next page
        const char* why = "";
        const char* stream = nullptr; // the path of the page on `feeds`, served without end
        int leave_B = 0;              // the zone moves on once the page has come in and this much has streamed
    } cases[] = {
        {"a script looping after its first paint, from a file", page("loop.html", loopAfterPaint).toStdString(),
         qRgb(255, 0, 255), qRgb(255, 128, 0), "its script ran"},
        {"a script allocating without end, from a file", page("allocating.html", allocating).toStdString(),
         qRgb(255, 128, 0), qRgb(0, 128, 255)},
        {"a script looping after its first paint, from the web", feeds.Server().Url("/loop.html"), qRgb(255, 0, 255),
         qRgb(0, 255, 128), "its script ran"},
        {"HTML streamed without end, fast", feeds.Server().Url("/streamed-fast.html"), streamed, qRgb(0, 128, 255),
         "its document was still loading", "/streamed-fast.html"},
        // Left once it has loaded for longer than a page left may (its process ended then, the stream with it;
        // or, on a busy machine, its load stopped before its page process had started, and the page named all
        // the same): what has streamed at the rate is a bound on how long it has loaded.
        {"HTML streamed without end, slowly, its zone moving on", feeds.Server().Url("/streamed-slowly.html"), streamed,
         qRgb(255, 0, 255), "its document was still loading after", "/streamed-slowly.html",
         (256 << 10) * (PageProcessWatch::kLeaveLoading_ms + 1000) / 1000},
    };
    OtherZones others;
    const std::string feedUrl = feeds.Server().Url("/feed.xml");
    auto switchOthers = [&](const QString& shot) { SwitchOtherZones(others, feedUrl, shot); };

    QRgb showing = qRgb(0, 255, 255);
    Send(webItem(page("plain.html", plain(showing)).toStdString()), pageZone, 1);
    switchOthers("70-before");
    std::cout << "[ runaway  ] the other zones switched within " << others.slowest_ms << " ms before any page ran away"
              << std::endl;
    others.slowest_ms = 0;
    Expect("70-before-page", {{"plain page", 250, 190, qRgb(0, 255, 255)}});
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++caseNumber;
        const int64_t before = proctable::TreeKilobytes(pid);
        int64_t most = before;
        const size_t logged = log.size();
        QElapsedTimer sent;
        sent.start();
        Send(webItem(c.address), pageZone, 1);
        const QString address = QString::fromStdString(c.address).startsWith('/')
                                    ? QUrl::fromLocalFile(QString::fromStdString(c.address)).toString()
                                    : QString::fromStdString(c.address);
        const QByteArray line = ("zone 1: the page " + address + " ").toUtf8();
        auto ended = [&] {
            most = std::max(most, proctable::TreeKilobytes(pid));
            Logged(own, log, "");
            return log.indexOf(line, qsizetype(logged)) >= 0;
        };
        if (c.leave_B) {
            // Its zone moves on to its next page while it streams (whether it has come in or not: on a busy
            // processor its parsing and layout may keep it from being drawn for long).
            EXPECT_TRUE(waitUntil([&] { return feeds.Server().Streamed(c.stream) >= c.leave_B || ended(); }, 20000))
                << feeds.Server().Streamed(c.stream) << " bytes streamed";
            showing = c.next;
            Send(webItem(page(QString("next-%1.html").arg(caseNumber), plain(showing)).toStdString()), pageZone, 1);
        }
        // The zones beside it switch while it runs away, and after.
        for (int i = 0; i < 3; ++i) {
            switchOthers(QString("71-case%1-others-%2").arg(caseNumber).arg(i));
            ended();
        }
        // The line comes within seconds of the page's running away, or of its zone's leaving it: a case whose
        // line never comes fails within minutes, saying so, rather than at the test's watchdog.
        EXPECT_TRUE(waitUntil(ended, 15000)) << "no line names " << line.toStdString() << "; the log said:\n"
                                             << log.mid(qsizetype(logged)).toStdString();
        std::cout << "[ runaway  ] " << c.name << ": ended within " << sent.elapsed()
                  << " ms of its record; the player's "
                  << "processes held " << before / 1024 << " MB before, at most " << most / 1024
                  << " MB meanwhile; the other zones switched within " << others.slowest_ms << " ms" << std::endl;
        others.slowest_ms = 0;
        const qsizetype first = log.indexOf(line, qsizetype(logged));
        EXPECT_EQ(log.indexOf(line, first + 1), -1) << "more than one line for the page";
        const QByteArray why = log.mid(first, log.indexOf('\n', first) - first);
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        if (c.stream) {
            EXPECT_TRUE(waitUntil([&] { return feeds.Server().Streaming(c.stream) == 0; }, 10000))
                << "the page's stream goes on after its process was ended";
        }
        // The page before it, or the page itself when it had come in: never a blank or grey zone.
        QRgb seen = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = screen.Grab(QDir(shots).filePath(QString("72-case%1-kept.png").arg(caseNumber))).pixel(250, 190);
                return IsColour(seen, c.kept, 30) || IsColour(seen, showing, 30);
            },
            20000))
            << "the zone showed " << std::hex << seen;
        EXPECT_LT(most - before, 512 * 1024 + 128 * 1024)
            << "the player's processes grew by " << (most - before) / 1024 << " MB from " << before / 1024 << " MB";
        // The zone's next page comes in (in a new page process).
        if (!c.leave_B) {
            showing = c.next;
            Send(webItem(page(QString("next-%1.html").arg(caseNumber), plain(showing)).toStdString()), pageZone, 1);
        }
        Expect(QString("73-case%1-next-page").arg(caseNumber), {{"next page", 250, 190, showing}});
        switchOthers(QString("74-case%1-after").arg(caseNumber));
        Logged(own, log, "");
        EXPECT_EQ(log.mid(qsizetype(logged)).count("zone 1:"), 1) << "one line about the zone:\n"
                                                                  << log.mid(qsizetype(logged)).toStdString();
    }
    std::cout << "[ runaway  ] the player's log:\n" << log.toStdString() << std::endl;
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(own.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "the player did not end after its close" << screentest::HangReport(own);
}

// Flash movies played again and again in a zone beside a picture, a clock and a feed zone that switch every
// few seconds, as a schedule plays them all day. A movie whose frame script keeps what it makes until the
// runtime stops it (the runtime never gives that memory back while its page lives) leaves the player's
// memory level: the view it grew is let go after its play (or its process ended during it) and the next
// play takes a fresh one, so the player's processes, read after each play, level off; a movie that fills
// memory within its play is ended then. A plain movie is never touched. Every movie that does not play as it should is named in one
// line, with its zone and why; the other zones switch on time throughout.
TEST_F(PlayerE2e, FlashMoviesLeaveNoMemoryBehindAndEachOneThatFailsIsNamed)
{
    if (!QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    FeedServerThread feeds;
    ServeNews(feeds);
    QProcess own;
    QByteArray log;
    ASSERT_NO_FATAL_FAILURE(StartFlashPlayer(own, log));
    const pid_t pid = pid_t(own.processId());

    const ZoneRect flashZone{0, 0, 500, 380}; // beside the other zones
    const QRgb zoneColour = qRgb(128, 128, 128); // the Flash zone's own colour
    using namespace swffile::avm1;
    using flashruntime::kScriptTimedOut;
    const QString plain = work.filePath("plain.swf"), greedy = work.filePath("greedy.swf"),
                  flooding = work.filePath("flooding.swf"), looping = work.filePath("looping.swf"),
                  garbage = work.filePath("garbage.swf");
    ASSERT_TRUE(WriteColourMovie(plain, 160, 120, 0, 255, 0));
    // A frame script that keeps arrays of a thousand elements until the runtime stops it (whose memory the
    // runtime never gives back while its page lives); and frames that each keep some more, many a second.
    ASSERT_TRUE(swffile::WriteScriptMovie(greedy, 160, 120, 255, 255, 0, {NewKeep() + KeepArrays(1 << 30)}));
    ASSERT_TRUE(
        swffile::WriteScriptMovie(flooding, 160, 120, 255, 0, 255, {NewKeep(), KeepArrays(30), GotoAndPlay(1)}));
    ASSERT_TRUE(swffile::WriteScriptMovie(looping, 160, 120, 0, 0, 255, {LoopForever()}));
    ASSERT_TRUE(swffile::WriteHeaderAndGarbage(garbage, 4096));
    // A movie that loads itself into level after level, every copy doing the same at every turn of its two
    // frames (unbounded, it took the player's own process from 273 to 861 MB within the wait); one that asks a second
    // server of the test's own (its loads, its variables, a navigation); a compressed movie cut in its first frame.
    const QString itself = work.filePath("itself.swf"), asking = work.filePath("asking.swf"),
                  compressedCut = work.filePath("compressed-cut.swf");
    ASSERT_TRUE(swffile::WriteScriptMovie(itself, 160, 120, 255, 128, 0, {LoadItselfIntoNextLevel(), QByteArray()}));
    FeedServerThread elsewhere;
    const QByteArray elsewhereUrl = QByteArray::fromStdString(elsewhere.Server().Url("/never/"));
    const char* const elsewherePaths[] = {"/never/loadmovie", "/never/loadvars", "/never/navigate"};
    ASSERT_TRUE(swffile::WriteScriptMovie(asking, 160, 120, 0, 128, 255,
                                          {LoadMovieNum(elsewhereUrl + "loadmovie", 1) +
                                           LoadVariablesNum(elsewhereUrl + "loadvars", 0) +
                                           GetUrl(elsewhereUrl + "navigate", "_blank")}));
    {
        const QByteArray zlibbed = swffile::ZlibMovie(swffile::ScriptMovie(160, 120, 0, 255, 0, {QByteArray()}));
        ASSERT_TRUE(swffile::WriteBytes(compressedCut, zlibbed.left(zlibbed.size() / 2)));
    }
    // Movies that ask the player's own server, at a new address every time: for the runtime's WebAssembly
    // (some 14 MB) 10 times a second (unbounded, the player's own process grew by some 110-140 MB and kept
    // it), and for addresses it does not serve 40 times a second.
    QString runtimeFile;
    {
        qint64 largest = 0;
        for (const QFileInfo& f :
             QDir(QString::fromStdString(suitepaths::BinDir()) + "/ruffle").entryInfoList({"*.wasm"}, QDir::Files))
            if (f.size() > largest)
                runtimeFile = f.fileName(), largest = f.size();
    }
    ASSERT_FALSE(runtimeFile.isEmpty()) << "no WebAssembly file beside ruffle.js";
    const QString runtimeAsking = work.filePath("runtime-asking.swf"), unservedAsking = work.filePath("unserved.swf");
    ASSERT_TRUE(swffile::WriteScriptMovie(runtimeAsking, 160, 120, 128, 0, 255,
                                          {LoadFromItsServer(qPrintable("/ruffle/" + runtimeFile)), QByteArray()}, 20));
    ASSERT_TRUE(swffile::WriteScriptMovie(unservedAsking, 160, 120, 255, 0, 128,
                                          {LoadFromItsServer("/nothing/a"), LoadFromItsServer("/nothing/b")}, 40));
    OtherZones others;
    const std::string feedUrl = feeds.Server().Url("/feed.xml");
    auto switchOthers = [&] { SwitchOtherZones(others, feedUrl, QString("75-others-%1").arg(others.round + 1)); };
    // The player's processes after a play: the least of a few readings a moment apart.
    auto treeMb = [&] {
        int64_t least = proctable::TreeKilobytes(pid);
        for (int i = 0; i < 4; ++i) {
            turn(250);
            least = std::min(least, proctable::TreeKilobytes(pid));
        }
        return least / 1024;
    };
    // Bounded: ended for what it asked of the player (the player's own process back level after it);
    // Refused: plays, and nothing it asks of another server reaches it.
    enum class Expected { Plays, Level, Ended, Named, Colour, Bounded, Refused };
    const struct {
        const char* name;
        QString movie;
        int plays;
        QRgb colour;   // the movie's, when it plays
        Expected what; // what the zone and the log show
        std::vector<const char*> why = {}; // what a line that names the movie says (one of them)
    } cases[] = {
        {"a plain movie", plain, 10, qRgb(0, 255, 0), Expected::Plays},
        {"a frame script keeping arrays until the runtime stops it", greedy, 10, qRgb(255, 255, 0), Expected::Level,
         {"more than", kScriptTimedOut, "without answering"}},
        {"a movie that fills memory as it plays", flooding, 1, qRgb(255, 0, 255), Expected::Ended, {"was ended"}},
        {"a frame script that never ends", looping, 1, qRgb(0, 0, 255), Expected::Named, {kScriptTimedOut}},
        {"garbage after a movie's header", garbage, 1, zoneColour, Expected::Colour, {"cannot be read"}},
        {"a movie that loads itself into level after level", itself, 1, qRgb(255, 128, 0), Expected::Bounded,
         {"loaded its movie more than"}},
        {"a movie that loads the runtime's file again and again", runtimeAsking, 1, qRgb(128, 0, 255),
         Expected::Bounded, {"(the last for /ruffle/"}},
        {"a movie that asks for addresses the player does not serve", unservedAsking, 1, qRgb(255, 0, 128),
         Expected::Bounded, {"(the last for /nothing/"}},
        {"a movie that asks another server", asking, 1, qRgb(0, 128, 255), Expected::Refused},
        {"a compressed movie cut in its first frame", compressedCut, 1, zoneColour, Expected::Colour,
         {"cannot be read"}},
    };
    // The player's own process (the web engine's browser side, its network service, the Flash server): the
    // least of a few readings a moment apart, in kB.
    auto ownKb = [&] {
        int64_t least = proctable::StatusNumber(pid, "VmRSS:");
        for (int i = 0; i < 4; ++i) {
            turn(250);
            least = std::min(least, proctable::StatusNumber(pid, "VmRSS:"));
        }
        return least;
    };
    // The player makes a second Flash view ahead once a movie has played and the zones have been quiet a
    // while: it is there, with its runtime ready, before the plays are read.
    {
        ZoneItemFields first = Item("7");
        first.strWebSite = plain.toStdString();
        Send(first, flashZone, 1);
        Expect("76-first-movie", {{"the first movie", 250, 190, qRgb(0, 255, 0)}});
        ASSERT_TRUE(waitUntil([&] { return Logged(own, log, ""), log.count("Flash player ready") >= 2; }, 90000))
            << "no second Flash view was made:\n"
            << log.toStdString();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the zone shows before the movie.
        const QRgb before = qRgb(0, 255, 255);
        QElapsedTimer took;
        took.start();
        Stop(1);
        Send(Picture("before.png", QColor(before)), flashZone, 1);
        Expect("76-before", {{"picture before the movie", 250, 190, before}});
        Logged(own, log, "");
        const qsizetype logged = log.size();
        const QByteArray line = "zone 1: the Flash movie " + c.movie.toUtf8();
        // The lines that name the movie and say `what` (not the debug lines that say it was named before).
        auto named = [&](const char* what = "") {
            Logged(own, log, "");
            QList<QByteArray> found;
            for (const QByteArray& l : log.mid(logged).split('\n'))
                if (l.contains(line) && l.contains(what) && !l.contains("(again)"))
                    found.push_back(l);
            return found;
        };
        auto lines = [&](const char* what = "") { return int(named(what).size()); };
        auto zoneShows = [&](QRgb colour) {
            return IsColour(screen.Grab(QDir(shots).filePath("77-zone.png")).pixel(250, 190), colour, 30);
        };
        std::vector<int64_t> after;
        for (int play = 0; play < c.plays; ++play) {
            ZoneItemFields flash = Item("7");
            flash.strWebSite = c.movie.toStdString();
            flash.bAspectRatio = 0;
            flash.strBgColor = {uint8_t(qRed(zoneColour)), uint8_t(qGreen(zoneColour)), uint8_t(qBlue(zoneColour))};
            // The zone shows a picture between two plays (so a movie's last picture does not stand for
            // the next play's first); as the scheduler sends them: the zone's stop, then its next item.
            if (play > 0) {
                Stop(1);
                Send(Picture("before.png", QColor(before)), flashZone, 1);
                Expect("76-between", {{"picture between the plays", 250, 190, before}});
            }
            Stop(1);
            const int endedBefore = lines("was ended");
            const int64_t ownBefore = c.what == Expected::Bounded ? ownKb() : 0;
            const int64_t treeBefore = c.what == Expected::Bounded ? proctable::TreeKilobytes(pid) : 0;
            int64_t treeMost = treeBefore;
            Send(flash, flashZone, 1);
            QElapsedTimer waited;
            waited.start();
            switch (c.what) {
            case Expected::Plays:
                Expect(QString("77-play-%1").arg(play), {{"the movie", 250, 190, c.colour}});
                // Its slot: the zones beside it switch meanwhile.
                for (int i = 0; i < 3; ++i)
                    switchOthers();
                break;
            case Expected::Level:
                // The runtime stops the script after 15 s, and the movie comes in; or the movie has its
                // process ended before. The zones beside it switch meanwhile.
                while (!zoneShows(c.colour) && lines("was ended") == endedBefore &&
                       waited.elapsed() < suitetest::WaitBound_ms(60000))
                    switchOthers();
                EXPECT_TRUE(zoneShows(c.colour) || lines("was ended") > endedBefore)
                    << "play " << play << ": the movie neither came in nor was ended";
                switchOthers();
                break;
            case Expected::Ended:
            case Expected::Named:
            {
                // The line comes within seconds (the runtime's script limit, 15 s, at the most): a movie that
                // is never named fails within minutes, saying so, rather than at the test's watchdog. A movie
                // that fills memory is ended once its page passes its bound, which takes processor time: on
                // one busy processor its page gets a small share of it, so the wait goes on while the
                // player's processes still grow (up to twice the bound).
                const int bound = suitetest::WaitBound_ms(15000);
                int64_t highest = proctable::TreeKilobytes(pid);
                QElapsedTimer sinceGrowth;
                sinceGrowth.start();
                while (lines() == 0) {
                    if (const int64_t now = proctable::TreeKilobytes(pid); now > highest + 16 * 1024)
                        highest = now, sinceGrowth.restart();
                    if (waited.elapsed() >= bound &&
                        (c.what != Expected::Ended || sinceGrowth.elapsed() >= bound / 4 || waited.elapsed() >= 2 * bound))
                        break;
                    switchOthers();
                }
                ASSERT_GT(lines(), 0) << "no line named the movie within " << waited.elapsed() / 1000
                                      << " s (the player's processes held at most " << highest / 1024
                                      << " MB, the last 16 MB more " << sinceGrowth.elapsed() / 1000
                                      << " s before the end); the log said:\n"
                                      << log.mid(logged).toStdString();
            }
                {
                    // The zone keeps what it showed: the picture before, the movie's last picture, or its colour.
                    QRgb seen = 0;
                    EXPECT_TRUE(waitUntil(
                        [&] {
                            seen = screen.Grab(QDir(shots).filePath("78-kept.png")).pixel(250, 190);
                            return IsColour(seen, before, 30) || IsColour(seen, c.colour, 30) ||
                                   IsColour(seen, zoneColour, 30);
                        },
                        20000))
                        << "the zone showed " << std::hex << seen;
                }
                break;
            case Expected::Colour:
                Expect("77-colour", {{"the zone's colour", 250, 190, zoneColour}});
                switchOthers();
                break;
            case Expected::Bounded:
                while (lines() == 0 && waited.elapsed() < suitetest::WaitBound_ms(15000)) {
                    treeMost = std::max(treeMost, proctable::TreeKilobytes(pid));
                    switchOthers();
                }
                ASSERT_GT(lines(), 0) << "no line named the movie; the log said:\n" << log.mid(logged).toStdString();
                switchOthers();
                treeMost = std::max(treeMost, proctable::TreeKilobytes(pid));
                break;
            case Expected::Refused:
                // The zone shows the movie; the player says it refused each address (a debug line), and the other
                // server has heard nothing.
                Expect(QString("77-play-%1").arg(play), {{"the movie", 250, 190, c.colour}});
                EXPECT_TRUE(waitUntil(
                    [&] {
                        Logged(own, log, "");
                        return log.indexOf(elsewhereUrl + "loadmovie", logged) >= 0 &&
                               log.indexOf(elsewhereUrl + "loadvars", logged) >= 0;
                    },
                    30000))
                    << "the player did not say it refused the movie's requests:\n" << log.mid(logged).toStdString();
                switchOthers();
                for (const char* path : elsewherePaths)
                    EXPECT_EQ(elsewhere.Server().Requests(path), 0) << path << " reached the other server";
                break;
            }
            Stop(1);
            QElapsedTimer sinceItem;
            sinceItem.start();
            switchOthers();
            after.push_back(treeMb());
            if (c.what == Expected::Bounded) {
                // The player's own process is back level 10 s after the item (the zones beside switching
                // meanwhile), and the tree never took more than an item may.
                while (sinceItem.elapsed() < 10000)
                    switchOthers();
                const int64_t ownAfter = ownKb();
                std::cout << "[ flash    ] " << c.name << ": the player's own process " << ownBefore / 1024
                          << " MB before, " << ownAfter / 1024 << " MB " << sinceItem.elapsed() / 1000
                          << " s after the item; its processes " << treeBefore / 1024
                          << " MB before, at most " << treeMost / 1024 << " MB meanwhile" << std::endl;
                EXPECT_LE(ownAfter - ownBefore, 96 * 1024) << "the player's own process grew from " << ownBefore / 1024
                                                           << " MB to " << ownAfter / 1024 << " MB";
                EXPECT_LT(treeMost - treeBefore, 600 * 1024) << "the player's processes grew from " << treeBefore / 1024
                                                              << " MB to " << treeMost / 1024 << " MB";
            }
        }
        turn(1000);
        const QByteArray said = log.mid(logged);
        std::ostringstream figures;
        for (int64_t mb : after)
            figures << " " << mb;
        std::cout << "[ flash    ] " << c.name << ": " << lines() << " line(s); the player's processes after each play"
                  << figures.str() << " MB; the other zones switched within " << others.slowest_ms << " ms; "
                  << took.elapsed() / 1000 << " s in all" << std::endl;
        others.slowest_ms = 0;
        if (c.why.empty()) {
            EXPECT_EQ(lines(), 0) << said.toStdString();
        } else if (c.what == Expected::Level) {
            // Its memory named at least once (each play that grew the process past what a movie may leave
            // behind, or past the bound), its script once.
            EXPECT_GE(lines("more than"), 1) << said.toStdString();
            EXPECT_LE(lines("more than"), c.plays) << said.toStdString();
            EXPECT_LE(lines(kScriptTimedOut), 1) << said.toStdString();
        } else {
            EXPECT_EQ(lines(), 1) << said.toStdString();
        }
        // Every line that names the movie says why.
        for (const QByteArray& l : named())
            EXPECT_TRUE(std::any_of(c.why.begin(), c.why.end(), [&](const char* why) { return l.contains(why); }))
                << l.toStdString();
        if (c.plays > 1) {
            // Level from the first plays to the last: the least reading of the first three against that of the
            // last three (a reading may find one Flash view more or less: one let go, one being made ahead).
            const auto least = [&](size_t from) {
                return *std::min_element(after.begin() + qsizetype(from), after.begin() + qsizetype(from + 3));
            };
            const int64_t first = least(0), last = least(after.size() - 3);
            EXPECT_LE(last - first, 200) << "the player's processes grew from " << first << " MB to " << last
                                         << " MB over the plays:" << figures.str();
        }
    }
    if (HasFailure())
        std::cout << "[ flash    ] the player's log:\n" << log.toStdString() << std::endl;
    // How long the close of eleven Flash views takes here (the player's own bound on it: CloseWatchdog.h).
    QElapsedTimer closing;
    closing.start();
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(own.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "the player did not end after its close" << screentest::HangReport(own);
    std::cout << "[ flash    ] the player ended " << closing.elapsed() << " ms after its close" << std::endl;
}

namespace {
// The page processes of a player's Flash views, as its log names them (FlashProcessWatch's debug line,
// once a view is ready).
std::vector<pid_t> FlashViewProcesses(const QByteArray& log)
{
    std::vector<pid_t> pids;
    static const QByteArray mark = "Flash view's page process ";
    for (qsizetype at = log.indexOf(mark); at >= 0; at = log.indexOf(mark, at + 1)) {
        const pid_t p = pid_t(log.mid(at + mark.size(), 12).split(' ').value(0).toLong());
        if (p > 0 && std::find(pids.begin(), pids.end(), p) == pids.end())
            pids.push_back(p);
    }
    return pids;
}
// The lines of `log` that name a Flash movie at the default level (the debug lines that say it was named
// before, "(again)", left out), from `from` on.
QList<QByteArray> NamedLines(const QByteArray& log, qsizetype from, const QString& movie)
{
    QList<QByteArray> found;
    const QByteArray name = "the Flash movie " + movie.toUtf8();
    for (const QByteArray& l : log.mid(from).split('\n'))
        if (l.contains(name) && !l.contains("(again)"))
            found.push_back(l);
    return found;
}

// A movie of some `bytes` without any script. Its first frame draws a shape of `edges` edges between points
// over its whole stage (the runtime takes seconds to draw it, holding its page meanwhile), and defines bitmaps
// (noise, kept in its library for later frames) for the rest of its bytes.
QByteArray DrawingMovie(int widthPx, int heightPx, int edges, int64_t bytes)
{
    using swffile::SwfTag;
    const int32_t w = widthPx * 20, h = heightPx * 20; // twips
    QByteArray body;
    {
        swffile::BitWriter head;
        head.Rect(w, h);
        head.U16(uint16_t(24 << 8)); // frames per second
        head.U16(1);
        body += head.Take();
    }
    body += SwfTag(9, QByteArray("\x00\x00\x00", 3));
    uint32_t x = 2463534242u;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    {
        swffile::BitWriter shape;
        shape.U16(1);
        shape.Rect(w, h);
        shape.Byte(1); // one fill style: solid red
        shape.Byte(0x00);
        shape.Byte(255);
        shape.Byte(0);
        shape.Byte(0);
        shape.Byte(0);    // no line styles
        shape.Byte(0x10); // 1 fill bit, 0 line bits
        shape.Bits(0, 1); // style change: move to (0, 0), fill style 1
        shape.Bits(0b00101, 5);
        shape.Bits(1, 5);
        shape.Signed(0, 1);
        shape.Signed(0, 1);
        shape.Bits(1, 1);
        const int n = 16;
        int32_t atX = 0, atY = 0;
        for (int e = 0; e <= edges; ++e) {
            // A straight edge to a point anywhere on the stage (the last one back to the start).
            const uint32_t r = next();
            const int32_t toX = e == edges ? 0 : int32_t(r % uint32_t(w)),
                          toY = e == edges ? 0 : int32_t((r >> 12) % uint32_t(h));
            shape.Bits(1, 1);
            shape.Bits(1, 1);
            shape.Bits(n - 2, 4);
            shape.Bits(1, 1); // a general line
            shape.Signed(toX - atX, n);
            shape.Signed(toY - atY, n);
            atX = toX;
            atY = toY;
        }
        shape.Bits(0, 6);
        body += SwfTag(2, shape.Take());
        body += SwfTag(26, QByteArray("\x02\x01\x00\x01\x00", 5)); // PlaceObject2: shape 1 at depth 1
    }
    for (uint16_t bitmap = 2; body.size() < bytes; ++bitmap) {
        // DefineBitsLossless2: 32-bit pixels, zlib (stored: noise does not compress).
        const int side = 1024;
        QByteArray pixels(side * side * 4, '\0');
        for (qsizetype i = 0; i < pixels.size(); i += 4) {
            const uint32_t r = next() | 0xFF;
            std::memcpy(pixels.data() + i, &r, 4);
        }
        QByteArray tag(1, char(bitmap & 0xFF));
        tag.append(char(bitmap >> 8)).append(char(5));
        tag.append(char(side & 0xFF)).append(char(side >> 8)).append(char(side & 0xFF)).append(char(side >> 8));
        body += SwfTag(36, tag + qCompress(pixels, 0).mid(4));
    }
    body += SwfTag(1, {}) + SwfTag(0, {});
    QByteArray file("FWS\x08", 4);
    for (int i = 0; i < 4; ++i)
        file.append(char(uint32_t(8 + body.size()) >> (8 * i)));
    return file + body;
}
} // namespace

// A movie whose first frame's script keeps allocating (the runtime would stop it only after 15 s) has its item
// ended a moment after its script started, as a short slot or an item stopped early ends it; or a movie whose
// first frame (40 MB) is still loading is stopped half a second in; then comes a plain movie in the same zone,
// or in another zone, or a picture in its zone. The plain movie comes in within its slot (in a view at rest,
// never the stopped movie's: a view made ahead waits for it however long the first zone prepared), the busy
// movie is named in one line, the movie stopped while it loaded never for what it did not do (at most for what
// it left its runtime holding, when it came to play before it was stopped) and the plain one never, and the busy movie's
// view neither runs on nor holds memory unwatched: its process goes within seconds. A movie of 40 MB without any
// script (its first frame a drawing that takes seconds to draw, and bitmaps), stopped 3 s in or later while its
// page draws it, is named at most once, in its zone, never for a script. The same after a plain movie, for
// comparison (the times are printed). The zones beside them switch meanwhile.
TEST_F(PlayerE2e, AFlashMovieEndedWhileItsScriptRunsEndsWithItsItem)
{
    if (!QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    FeedServerThread feeds;
    ServeNews(feeds);
    QProcess own;
    QByteArray log;
    ASSERT_NO_FATAL_FAILURE(StartFlashPlayer(own, log));
    OtherZones others;
    const std::string feedUrl = feeds.Server().Url("/feed.xml");
    // Two Flash zones side by side, beside the picture, clock and feed zones.
    const ZoneRect zoneA{0, 0, 245, 380}, zoneB{255, 0, 500, 380};
    const int a = 1, b = 5;
    const QString plain = work.filePath("plain.swf"), busy = work.filePath("busy.swf"), big = work.filePath("big.swf"),
                  drawing = work.filePath("drawing.swf");
    ASSERT_TRUE(WriteColourMovie(plain, 160, 120, 0, 255, 0));
    ASSERT_TRUE(swffile::WriteScriptMovie(busy, 160, 120, 255, 128, 0,
                                          {swffile::avm1::NewKeep() + swffile::avm1::KeepArrays(1 << 30)}));
    {
        // A first frame of some 40 MB (strings pushed and dropped again), still loading half a second in.
        QByteArray frame;
        const QByteArray push = swffile::avm1::Action(0x96, QByteArray(1, '\0') + QByteArray(60000, 'x') +
                                                                QByteArray(1, '\0')) +
                                swffile::avm1::Action(0x17);
        while (frame.size() < (40 << 20))
            frame += push;
        ASSERT_TRUE(swffile::WriteScriptMovie(big, 160, 120, 255, 0, 0, {frame}));
    }
    ASSERT_TRUE(swffile::WriteBytes(drawing, DrawingMovie(160, 120, 300000, 40 << 20)));
    auto flashItem = [](const QString& movie) {
        ZoneItemFields flash = Item("7");
        flash.strWebSite = movie.toStdString();
        flash.bAspectRatio = 0;
        flash.strBgColor = {128, 128, 128};
        return flash;
    };
    const QRgb green = qRgb(0, 255, 0);
    // A movie played, and the second view made ahead once the zones were quiet.
    Send(flashItem(plain), zoneA, a);
    Expect("79-first-movie", {{"the first movie", 122, 190, green}});
    ASSERT_TRUE(waitUntil([&] { return Logged(own, log, ""), log.count("Flash player ready") >= 2; }, 90000))
        << "no second Flash view was made:\n"
        << log.toStdString();
    enum class Next { SameZone, OtherZone, Picture };
    enum class Before { Plain, Busy, Big, Drawing };
    const struct {
        const char* name;
        Before before;
        Next next;
    } cases[] = {
        {"a plain movie, then a plain movie in the same zone (for comparison)", Before::Plain, Next::SameZone},
        {"a busy movie, then a plain movie in the same zone", Before::Busy, Next::SameZone},
        {"a busy movie, then a plain movie in another zone", Before::Busy, Next::OtherZone},
        {"a busy movie, then a picture", Before::Busy, Next::Picture},
        {"a plain movie, then a plain movie in another zone (for comparison)", Before::Plain, Next::OtherZone},
        {"a movie stopped at 0.5 s while its first frame loads, then a plain movie in the same zone", Before::Big,
         Next::SameZone},
        {"a movie stopped at 0.5 s while its first frame loads, then a plain movie in another zone", Before::Big,
         Next::OtherZone},
        {"a movie without script stopped while its page draws its 40 MB first frame (3 s in or later), then a plain "
         "movie in the same zone",
         Before::Drawing, Next::SameZone},
    };
    constexpr int kSlot_ms = 12000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRgb cyan = qRgb(0, 255, 255), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);
        Stop(a);
        Send(Picture("before-a.png", QColor(cyan)), zoneA, a);
        Stop(b);
        Send(Picture("before-b.png", QColor(blue)), zoneB, b);
        Expect("79-before", {{"zone A's picture", 122, 190, cyan}, {"zone B's picture", 377, 190, blue}});
        Logged(own, log, "");
        const qsizetype logged = log.size();
        std::map<pid_t, qint64> ran;
        for (pid_t p : FlashViewProcesses(log))
            ran[p] = procstat::ReadMainThread(p).busy_ms;
        Stop(a);
        pid_t busyPid = 0;
        // The processor time the page process of zone A's Flash view has run since `movie` was sent to it (its
        // page process, `pid`, read from the player's line once the view has one; 0 until then).
        std::map<QString, qint64> from;
        const auto pageRan = [&](const QString& movie, pid_t& pid) -> qint64 {
            Logged(own, log, "");
            const QByteArray plays = "zone 1: page process ", named = " plays " + movie.toUtf8();
            for (const QByteArray& l : log.mid(logged).split('\n'))
                if (const qsizetype at = l.indexOf(plays); at >= 0 && l.endsWith(named))
                    pid = pid_t(l.mid(at + plays.size()).split(' ').value(0).toLong());
            // (Its view still getting ready when the movie came: the view made since.)
            if (pid <= 0 && !FlashViewProcesses(log.mid(logged)).empty())
                pid = FlashViewProcesses(log.mid(logged)).back();
            if (pid <= 0)
                return 0;
            if (!from.count(movie))
                from[movie] = ran.count(pid) ? ran[pid] : procstat::ReadMainThread(pid).busy_ms;
            return procstat::ReadMainThread(pid).busy_ms - from[movie];
        };
        switch (c.before) {
        case Before::Plain:
            Send(flashItem(plain), zoneA, a);
            Expect("79-plain", {{"the plain movie", 122, 190, green}});
            break;
        case Before::Busy:
        {
            Send(flashItem(busy), zoneA, a);
            // Its script runs: its view's page (the player names it) has run a third of a second since.
            ASSERT_TRUE(waitUntil([&] { return pageRan(busy, busyPid) >= 300; }, 60000))
                << "the busy movie's script never ran (its page process " << busyPid << ")";
            break;
        }
        case Before::Big:
        {
            Send(flashItem(big), zoneA, a);
            // Stopped half a second in, its first frame still loading.
            QElapsedTimer in;
            in.start();
            waitUntil([&] { return in.elapsed() >= 500; }, 5000);
            break;
        }
        case Before::Drawing:
        {
            Send(flashItem(drawing), zoneA, a);
            // Stopped 3 s in at the earliest, once its page has run 3.5 s of processor time (its 40 MB loaded in
            // well under a second of it, its drawing being drawn since); at the latest, when the bound is up.
            QElapsedTimer in;
            in.start();
            pid_t pid = 0;
            waitUntil([&] { return in.elapsed() >= 3000 && pageRan(drawing, pid) >= 3500; }, 30000);
            std::cout << "[ flash    ] " << c.name << ": stopped " << in.elapsed()
                      << " ms after its record, its page having run " << pageRan(drawing, pid) << " ms" << std::endl;
            break;
        }
        }
        Stop(a);
        QElapsedTimer sent;
        sent.start();
        Probe next{"the plain movie", 122, 190, green};
        switch (c.next) {
        case Next::SameZone: Send(flashItem(plain), zoneA, a); break;
        case Next::OtherZone:
            Send(Picture("after-a.png", QColor(yellow)), zoneA, a);
            Stop(b);
            Send(flashItem(plain), zoneB, b);
            next = {"the plain movie in the other zone", 377, 190, green};
            break;
        case Next::Picture: Send(Picture("after-a.png", QColor(yellow)), zoneA, a); next = {"the picture", 122, 190, yellow};
        }
        Expect("79-next", {next}, kSlot_ms);
        const qint64 came = sent.elapsed();
        if (c.before == Before::Busy) {
            // The busy movie's view goes: its process within seconds.
            EXPECT_TRUE(waitUntil([&] { return !procstat::ReadMainThread(busyPid).Alive(); }, 10000))
                << "the busy movie's page process " << busyPid << " is still there, holding "
                << proctable::StatusNumber(busyPid, "VmRSS:") / 1024 << " MB";
        }
        SwitchOtherZones(others, feedUrl, "79-others");
        Logged(own, log, "");
        const QList<QByteArray> busyLines = NamedLines(log, logged, busy), plainLines = NamedLines(log, logged, plain),
                                bigLines = NamedLines(log, logged, big), drawingLines = NamedLines(log, logged, drawing);
        std::cout << "[ flash    ] " << c.name << ": it came in " << came
                  << " ms after its record; the other zones switched within " << others.slowest_ms << " ms"
                  << std::endl;
        for (const QList<QByteArray>& lines : {busyLines, bigLines, drawingLines})
            for (const QByteArray& l : lines)
                std::cout << "[ flash    ]   said: " << l.toStdString() << std::endl;
        others.slowest_ms = 0;
        // The busy movie is named once, for its zone; the movie stopped while it loads, which did nothing
        // wrong, and the plain movie never.
        EXPECT_EQ(busyLines.size(), c.before == Before::Busy ? 1 : 0) << log.mid(logged).toStdString();
        for (const QByteArray& l : busyLines)
            EXPECT_TRUE(l.startsWith("zone 1: ") || l.contains(" zone 1: ")) << l.toStdString();
        // (One that came to play before it was stopped left its runtime holding its 40 MB twice over: named
        // for that, in its own zone.)
        EXPECT_LE(bigLines.size(), c.before == Before::Big ? 1 : 0) << log.mid(logged).toStdString();
        for (const QByteArray& l : bigLines)
            EXPECT_TRUE(l.contains("zone 1: ") && l.contains("left the Flash runtime holding")) << l.toStdString();
        EXPECT_TRUE(plainLines.isEmpty()) << log.mid(logged).toStdString();
        // The movie without script: at most once (its page held as its zone left it, or past its bound, or the
        // runtime left holding what its frame took), in its zone, never for a script.
        EXPECT_LE(drawingLines.size(), c.before == Before::Drawing ? 1 : 0) << log.mid(logged).toStdString();
        for (const QByteArray& l : drawingLines) {
            EXPECT_TRUE(l.contains("zone 1: ")) << l.toStdString();
            EXPECT_FALSE(QByteArray(l).replace("(it has no script)", "").contains("script")) << l.toStdString();
        }
    }
    if (HasFailure())
        std::cout << "[ flash    ] the player's log:\n" << log.toStdString() << std::endl;
    // How long the close of eleven Flash views takes here (the player's own bound on it: CloseWatchdog.h).
    QElapsedTimer closing;
    closing.start();
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(own.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "the player did not end after its close" << screentest::HangReport(own);
    std::cout << "[ flash    ] the player ended " << closing.elapsed() << " ms after its close" << std::endl;
}

// Eleven Flash zones play plain movies side by side, round after round with a picture between two rounds, as
// a layout of many Flash zones does, the zones beside them switching meanwhile (and not waiting for the
// movies). The first round takes the view made ahead and has views made for the other zones, in turn (the
// fourth zone's first movie cannot be read: it is named for that, never for memory its view, made for it,
// took while it started); every zone's movie comes in from that first round on; from the second round on,
// every zone takes a view that waits ready, one its zone gave back.
TEST_F(PlayerE2e, ElevenFlashZonesSideBySideShowTheirMoviesFromTheFirstRoundAndHoldUpNoOtherZone)
{
    if (!QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    FeedServerThread feeds;
    ServeNews(feeds);
    QProcess own;
    QByteArray log;
    ASSERT_NO_FATAL_FAILURE(StartFlashPlayer(own, log));
    OtherZones others;
    const std::string feedUrl = feeds.Server().Url("/feed.xml");
    // Eleven Flash zones, four across and three down, beside the picture, clock and feed zones.
    struct FlashZone {
        int zone;
        ZoneRect rect;
        QPoint probe;
    };
    constexpr int kFlashZones = 11;
    std::vector<FlashZone> zones;
    for (int i = 0; i < kFlashZones; ++i) {
        const int left = (i % 4) * 130, top = (i / 4) * 133;
        zones.push_back({i == 0 ? 1 : 4 + i, {left, top, left + 120, top + 123}, {left + 60, top + 61}});
    }
    const QRgb colours[] = {qRgb(0, 255, 0), qRgb(255, 0, 255), qRgb(255, 128, 0), qRgb(0, 128, 255)};
    const QRgb zoneColour = qRgb(128, 128, 128);
    std::vector<QString> movies;
    for (size_t i = 0; i < std::size(colours); ++i) {
        movies.push_back(work.filePath(QString("movie%1.swf").arg(i)));
        ASSERT_TRUE(WriteColourMovie(movies.back(), 160, 120, uint8_t(qRed(colours[i])), uint8_t(qGreen(colours[i])),
                                     uint8_t(qBlue(colours[i]))));
    }
    const QString garbage = work.filePath("garbage.swf");
    ASSERT_TRUE(swffile::WriteHeaderAndGarbage(garbage, 4096));
    constexpr int kRounds = 3, kSlot_ms = 12000;
    const qsizetype logged = log.size();
    std::vector<qint64> othersSlowest;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round + 1);
        // The views the zones gave back the round before have settled.
        ASSERT_TRUE(waitUntil(
            [&] { return Logged(own, log, ""), log.mid(logged).count("settled in") >= qsizetype(zones.size()) * round; },
            60000))
            << log.mid(logged).toStdString();
        Logged(own, log, "");
        const qsizetype roundLogged = log.size();
        std::vector<QElapsedTimer> sent(std::size(zones));
        std::vector<qint64> came(std::size(zones), -1);
        std::vector<QRgb> expected(std::size(zones));
        for (size_t z = 0; z < std::size(zones); ++z) {
            // The fourth zone's first movie cannot be read: the zone shows its colour.
            const bool unreadable = round == 0 && z == 3;
            const size_t colour = (z + size_t(round)) % std::size(colours);
            expected[z] = unreadable ? zoneColour : colours[colour];
            ZoneItemFields flash = Item("7");
            flash.strWebSite = (unreadable ? garbage : movies[colour]).toStdString();
            flash.bAspectRatio = 0;
            flash.strBgColor = {128, 128, 128};
            Stop(zones[z].zone);
            Send(flash, zones[z].rect, zones[z].zone);
            sent[z].start();
        }
        // The other zones switch while the Flash movies come in: they wait for none of them.
        others.slowest_ms = 0;
        SwitchOtherZones(others, feedUrl, "80-others-meanwhile");
        othersSlowest.push_back(others.slowest_ms);
        // Every round's movies come in within their slot (the first round's views are made then).
        const int bound = kSlot_ms;
        const bool allIn = waitUntil(
            [&] {
                const QImage shot = screen.Grab(QDir(shots).filePath(QString("80-round%1.png").arg(round + 1)));
                for (size_t z = 0; z < std::size(zones); ++z)
                    if (came[z] < 0 && IsColour(shot.pixel(zones[z].probe), expected[z], 30))
                        came[z] = sent[z].elapsed();
                return std::all_of(came.begin(), came.end(), [](qint64 ms) { return ms >= 0; });
            },
            bound);
        std::ostringstream times;
        for (qint64 ms : came)
            times << " " << ms;
        std::cout << "[ flash    ] round " << round + 1 << ": the " << kFlashZones << " zones' movies came in" << times.str()
                  << " ms after their records (-1: not in; looked at once all were sent and the other zones had"
                  << " switched, so the first zones' times hold the later records' sends); the other zones switched"
                  << " meanwhile within " << othersSlowest.back() << " ms" << std::endl;
        EXPECT_TRUE(allIn) << "not every zone's movie came in within " << suitetest::WaitBound_ms(bound) << " ms:"
                           << times.str() << "; the player's log:\n"
                           << (Logged(own, log, ""), log.mid(logged).toStdString());
        // How each zone took its view: the first round the one made ahead and views made for the others (never
        // more than the zones); later rounds only views that wait ready.
        Logged(own, log, "");
        const QByteArray roundLog = log.mid(roundLogged);
        const qsizetype made = roundLog.count("a Flash view is taken made for its movie"),
                        ready = roundLog.count("a Flash view is taken ready");
        std::cout << "[ flash    ] round " << round + 1 << ": " << ready << " views taken ready, " << made
                  << " made for their movies" << std::endl;
        if (round == 0)
            EXPECT_LE(made, qsizetype(zones.size()) - 1) << roundLog.toStdString();
        else
            EXPECT_EQ(ready, qsizetype(zones.size())) << roundLog.toStdString();
        SwitchOtherZones(others, feedUrl, "80-others");
        // A picture in every zone between two rounds.
        std::vector<Probe> pictures;
        for (size_t z = 0; z < std::size(zones); ++z) {
            const QRgb picture = qRgb(0, 255, 255);
            Stop(zones[z].zone);
            Send(Picture(qPrintable(QString("between-%1.png").arg(z)), QColor(picture)), zones[z].rect, zones[z].zone);
            pictures.push_back({"a picture between the rounds", zones[z].probe.x(), zones[z].probe.y(), picture});
        }
        Expect("80-between", pictures);
    }
    std::cout << "[ flash    ] the other zones switched within " << others.slowest_ms << " ms" << std::endl;
    Logged(own, log, "");
    // The unreadable movie is named once, for that; no movie is named for memory, nor any plain movie at all.
    const QList<QByteArray> unreadable = NamedLines(log, logged, garbage);
    EXPECT_EQ(unreadable.size(), 1) << log.mid(logged).toStdString();
    for (const QByteArray& l : unreadable)
        EXPECT_TRUE(l.contains("cannot be read")) << l.toStdString();
    for (const QString& movie : movies)
        EXPECT_TRUE(NamedLines(log, logged, movie).isEmpty()) << log.mid(logged).toStdString();
    if (HasFailure())
        std::cout << "[ flash    ] the player's log:\n" << log.toStdString() << std::endl;
    // How long the close of eleven Flash views takes here (the player's own bound on it: CloseWatchdog.h).
    QElapsedTimer closing;
    closing.start();
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(own.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "the player did not end after its close" << screentest::HangReport(own);
    std::cout << "[ flash    ] the player ended " << closing.elapsed() << " ms after its close" << std::endl;
}

// SIGTERM closes the player as its own close does: no temporary folder and no endpoint stay behind.
TEST_F(PlayerE2e, SigtermLeavesNoFolderOrSocket)
{
    ZoneItemFields text = Item("1");
    text.strText = "bye";
    text.strBgColor = {0, 255, 255};
    Send(text, {0, 0, 400, 100}, 1);
    Expect("50-before-sigterm", {{"text", 390, 90, qRgb(0, 255, 255)}});
    ASSERT_FALSE(QDir(work.path()).entryList({"sorvik-*"}, QDir::Dirs).isEmpty());
    ::kill(static_cast<pid_t>(player.processId()), SIGTERM);
    ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "player did not end: " << player.errorString().toStdString() << screentest::HangReport(player);
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0);
    EXPECT_EQ(QDir(work.path()).entryList({"sorvik-*"}, QDir::Dirs), QStringList{});
    EXPECT_EQ(QDir(ipcDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_FALSE(ipc::FindWindow(kPlayerWindowClass));
}

namespace {

// The X server's screen saver as a test sets and reads it (as `xset s 2` and `xset q` would).
class ScreenSaver {
public:
    explicit ScreenSaver(const QString& display) : m_display(XOpenDisplay(display.toUtf8().constData())) {}
    ~ScreenSaver()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ok() const
    {
        int event = 0, error = 0;
        return m_display && XScreenSaverQueryExtension(m_display, &event, &error);
    }
    void SetTimeout(int seconds) const
    {
        XSetScreenSaver(m_display, seconds, 0, DefaultBlanking, DefaultExposures);
        XSync(m_display, 0);
    }
    bool On() const
    {
        XScreenSaverInfo info{};
        return XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), &info) && info.state == ScreenSaverOn;
    }

private:
    Display* m_display;
};

// A desktop's session screen saver on a message bus of the test's own: it counts the players that ask it
// to hold off and those that let it go again.
class SessionScreenSaver : public QDBusVirtualObject {
public:
    bool Start(std::string* error)
    {
        // Its socket in the test's own temporary folder, gone with it.
        if (!m_daemon.Start({"--session", "--address=unix:tmpdir=" + QDir::tempPath()}, error))
            return false;
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_daemon.Address(), "session-screen-saver"));
        if (!m_bus->isConnected() || !m_bus->registerService("org.freedesktop.ScreenSaver") ||
            !m_bus->registerVirtualObject("/org/freedesktop/ScreenSaver", this)) {
            *error = "the session screen saver could not take its name";
            return false;
        }
        return true;
    }
    ~SessionScreenSaver() override
    {
        if (m_bus)
            QDBusConnection::disconnectFromBus("session-screen-saver");
    }
    const QString& Address() const { return m_daemon.Address(); }
    int Inhibited() const { return m_inhibited; }
    int Released() const { return m_released; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver"))
            return false;
        if (message.member() == QLatin1String("Inhibit")) {
            ++m_inhibited;
            connection.send(message.createReply(QVariant::fromValue(uint(100 + m_inhibited))));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && !message.arguments().isEmpty() &&
            message.arguments().front().toUInt() == uint(100 + m_inhibited)) {
            ++m_released;
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    TestBus m_daemon;
    std::unique_ptr<QDBusConnection> m_bus;
    std::atomic<int> m_inhibited{0}, m_released{0};
};

} // namespace

// A display with nobody at it: with the X screen saver set to 2 s and on, a player that starts turns it
// off, the screen stays lit while the player plays (its own X session without a window manager, and
// under openbox), the desktop's session screen saver is asked to hold off, and after Escape both are
// given back: the saver comes on again.
TEST_F(PlayerE2e, TheScreenStaysLitWhileThePlayerRunsAndEscapeGivesTheSaverBack)
{
    ScreenSaver saver(screen.Display());
    ASSERT_TRUE(saver.Ok()) << "the virtual screen has no screen saver extension";
    SessionScreenSaver session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    // The display has been idle a while: its saver is on when each player starts.
    ipc::SendClose(kPlayerWindowClass);
    ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "player did not end: " << player.errorString().toStdString() << screentest::HangReport(player);
    saver.SetTimeout(2);
    for (const bool underOpenbox : {false, true}) {
        SCOPED_TRACE(underOpenbox ? "under openbox" : "without a window manager");
        screentest::WindowManager wm;
        if (underOpenbox) {
            ASSERT_TRUE(wm.Start(screen.Display(), &error)) << error;
        }
        ASSERT_TRUE(waitUntil([&] { return saver.On(); }, 30000)) << "the screen saver never came on";
        QProcess own;
        QProcessEnvironment env = player.processEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", session.Address());
        const int inhibitedBefore = session.Inhibited();
        ASSERT_NO_FATAL_FAILURE(StartOwnPlayer(own, env, {"MyChildProcess"}));
        EXPECT_TRUE(waitUntil([&] { return !saver.On(); }, 10000)) << "the player left the screen saver on";
        Send(Picture("lit.png", QColor(0, 160, 255)), {0, 0, 400, 300}, 0);
        Expect(underOpenbox ? "60-lit-openbox" : "60-lit", {{"picture", 200, 150, qRgb(0, 160, 255)}});
        EXPECT_TRUE(waitUntil([&] { return session.Inhibited() > inhibitedBefore; }, 10000))
            << "the session's screen saver was not asked to hold off";
        // Four times the saver's time with nobody at the screen: it must not come on.
        EXPECT_FALSE(comesWithin([&] { return saver.On(); }, 8000)) << "the screen saver came on over the player";
        Expect(underOpenbox ? "61-still-lit-openbox" : "61-still-lit", {{"picture", 200, 150, qRgb(0, 160, 255)}});

        screentest::XClient x(screen.Display());
        xcb_window_t window = XCB_NONE;
        ASSERT_TRUE(
            waitUntil([&] { return (window = x.TopLevel("Sorvik")) != XCB_NONE && x.Focus() == window; }, 10000));
        ASSERT_TRUE(x.PressKey(window, screentest::kEscapeKey));
        // Waited for with the event loop running: the session's screen saver answers the player's leave.
        ASSERT_TRUE(waitUntil([&] { return own.state() == QProcess::NotRunning; }, 15000));
        EXPECT_TRUE(waitUntil([&] { return session.Released() == session.Inhibited(); }, 10000))
            << "the session's screen saver was not let go";
        EXPECT_TRUE(waitUntil([&] { return saver.On(); }, 30000)) << "the screen saver did not come on again";
    }
}

// The player writes no line per record unless asked for: a display runs for months between slots.
TEST_F(PlayerE2e, RecordsLeaveNoDebugLinesUnlessAskedFor)
{
    for (const bool asked : {false, true}) {
        QProcess quiet;
        QProcessEnvironment env = player.processEnvironment();
        env.remove("QT_LOGGING_RULES");
        if (asked)
            env.insert("QT_LOGGING_RULES", "sorvik.*.debug=true");
        ASSERT_NO_FATAL_FAILURE(StartOwnPlayer(quiet, env, {"MyChildProcess"}));
        for (int i = 0; i < 20; ++i)
            Stop(1 + i % 12);
        ipc::SendClose(kPlayerWindowClass);
        ASSERT_TRUE(quiet.waitForFinished(suitetest::WaitBound_ms(15000)))
            << "quiet did not end: " << quiet.errorString().toStdString() << screentest::HangReport(quiet);
        const QString output = QString::fromUtf8(quiet.readAll());
        EXPECT_EQ(output.count("CMD_STOP_ZONE"), asked ? 20 : 0) << output.toStdString();
    }
}

// A player started for a scheduler folder shows the files of its Data folder and no other file of the
// computer: a page in Data shows its own picture, while a web item, a picture item and a page's frame
// that reach for a file elsewhere show nothing of it (the player runs as root on many units).
TEST_F(PlayerE2e, APlayerForASchedulerFolderShowsNoFileOutsideItsData)
{
    const QString data = work.filePath("unit/Data");
    ASSERT_TRUE(QDir().mkpath(data + "/page.htm.files/img"));
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(data + "/page.htm.files/img/green.png"));
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString secretPicture = work.filePath("secret.png");
    ASSERT_TRUE(red.save(secretPicture));
    const QString secretPage = work.filePath("secret.html");
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    ASSERT_TRUE(write(secretPage, "<html><body style='margin:0;background:#ff00ff'>secret</body></html>"));
    const QString page = data + "/page.htm.files/page.htm";
    ASSERT_TRUE(write(page, "<html><body style='margin:0;background:#000'>"
                            "<img src='img/green.png' style='position:absolute;left:0;top:0;width:100%;height:50%'>"
                            "<iframe src='" +
                                QUrl::fromLocalFile(secretPage).toEncoded() +
                                "' style='position:absolute;left:0;top:50%;width:100%;height:50%;border:0'>"
                                "</iframe></body></html>"));

    QProcess unit;
    ASSERT_NO_FATAL_FAILURE(
        StartOwnPlayer(unit, player.processEnvironment(), {"MyChildProcess", QStringLiteral("--data-folder=") + data}));
    QByteArray output;
    auto logged = [&](const char* text) { return Logged(unit, output, text); };

    ZoneItemFields outside = Item("5");
    outside.strWebSite = QUrl::fromLocalFile(secretPage).toString().toStdString();
    Send(outside, {0, 0, 340, 250}, 1);
    ZoneItemFields picture = Item("0");
    picture.strFgPic = secretPicture.toStdString();
    picture.strBgColor = {0, 0, 255};
    Send(picture, {350, 0, 680, 250}, 2);
    ZoneItemFields inside = Item("5");
    inside.strWebSite = page.toStdString();
    inside.iScrollType = 999;
    Send(inside, {690, 0, 1024, 250}, 3);

    // Refused where the records' paths become files, and where the page reaches for the other file.
    EXPECT_TRUE(waitUntil([&] { return logged("refused web page"); })) << output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return logged("refused picture"); })) << output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return logged("of type"); })) << output.toStdString(); // the frame
    Expect("70-data-only", {{"page's own picture", 850, 60, qRgb(0, 255, 0)},
                            {"refused picture: its background", 515, 125, qRgb(0, 0, 255)}});
    const QImage shot = screen.Grab(QDir(shots).filePath("71-nothing-else.png"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(screentest::CountColour(shot, shot.rect(), qRgb(255, 0, 255)), 0) << "the page outside Data";
    EXPECT_EQ(screentest::CountColour(shot, shot.rect(), qRgb(255, 0, 0)), 0) << "the picture outside Data";
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(unit.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "unit did not end: " << unit.errorString().toStdString() << screentest::HangReport(unit);
}

// A video item whose file is an HLS playlist or a DASH manifest in Data shows nothing of the segments
// they name outside it (the playlist's are refused one by one, the manifest as a whole); a red clip in
// Data shows.
TEST_F(PlayerE2e, APlaylistInDataShowsNoSegmentOutsideIt)
{
    const QString data = work.filePath("unit/Data");
    const QString outside = work.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(outside));
    // Red segments outside, with their playlist and manifest, each copied into Data naming them there.
    const auto cut = [&](const char* name, const char* muxer) {
        const QString cmd = QString("cd '%1' && ffmpeg -loglevel error -y -f lavfi "
                                    "-i color=c=red:size=160x120:rate=25:duration=2 -c:v libx264 -preset ultrafast "
                                    "-pix_fmt yuv420p -g 25 -f %2 '%3'")
                                .arg(outside, muxer, name);
        return std::system(cmd.toUtf8().constData()) == 0;
    };
    // `before` + a segment's name becomes `before` + its path outside.
    const auto copyNaming = [&](const char* name, const QStringList& befores, const QStringList& segments) {
        QFile in(outside + "/" + name), out(data + "/" + name);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        QString text = QString::fromUtf8(in.readAll());
        for (const QString& before : befores)
            for (const QString& segment : segments)
                text.replace(before + segment, before + outside + "/" + segment);
        return out.write(text.toUtf8()) > 0;
    };
    ASSERT_TRUE(cut("red.m3u8", "hls"));
    ASSERT_TRUE(cut("red.mpd", "dash"));
    ASSERT_TRUE(copyNaming("red.m3u8", {"\n"}, {"red"}));
    ASSERT_TRUE(copyNaming("red.mpd", {"=\""}, {"init-", "chunk-"}));
    const QString inside = MakeColourClip(work, "unit/Data/red.mkv", "red", 160, 120, 5.0);
    ASSERT_FALSE(inside.isEmpty());

    QProcess unit;
    ASSERT_NO_FATAL_FAILURE(
        StartOwnPlayer(unit, player.processEnvironment(), {"MyChildProcess", QStringLiteral("--data-folder=") + data}));
    QByteArray output;
    const auto video = [&](const QString& file, ZoneRect rect, int zone) {
        ZoneItemFields v = Item("2");
        v.strVideoFile = file.toStdString();
        v.bAutoCycle = 1;
        v.bMute = 1;
        Send(v, rect, zone);
    };
    const ZoneRect hlsZone{0, 0, 340, 250}, dashZone{350, 0, 680, 250};
    video(data + "/red.m3u8", hlsZone, 1);
    video(data + "/red.mpd", dashZone, 2);
    video(inside, {690, 0, 1024, 250}, 3);

    EXPECT_TRUE(waitUntil([&] { return Logged(unit, output, "red0.ts not opened"); })) << output.toStdString();
    const QByteArray manifestRefused = "cannot play " + (data + "/red.mpd").toUtf8();
    EXPECT_TRUE(waitUntil([&] { return Logged(unit, output, manifestRefused.constData()); })) << output.toStdString();
    Expect("75-clip-in-data", {{"the clip in Data", 850, 125, qRgb(255, 0, 0)}});
    const QImage shot = screen.Grab(QDir(shots).filePath("76-no-segment-outside.png"));
    ASSERT_FALSE(shot.isNull());
    for (const ZoneRect& z : {hlsZone, dashZone})
        EXPECT_EQ(
            screentest::CountColour(shot, QRect(z.left, z.top, z.right - z.left, z.bottom - z.top), qRgb(255, 0, 0)), 0)
            << "segments outside Data in the zone at " << z.left;
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(unit.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "unit did not end: " << unit.errorString().toStdString() << screentest::HangReport(unit);
}

namespace {

// Samples points of the screen as fast as the X server answers, on a thread and a connection of its own,
// so what a zone shows between two items is seen in order, frame by frame.
class ScreenSampler {
public:
    // `interval_ms`: the pause between two looks (the default looks as fast as the server answers).
    ScreenSampler(const QString& display, std::vector<QPoint> points, int interval_ms = 2)
        : m_display(display), m_points(std::move(points)), m_interval_ms(interval_ms)
    {}
    ~ScreenSampler() { Stop(); }

    void Start()
    {
        m_clock.start();
        m_run = true;
        m_thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        m_run = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The colours of the points, one row per look, in the order seen.
    std::vector<std::vector<QRgb>> Rows()
    {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }
    // When each look was taken, in milliseconds of the sampler's clock.
    std::vector<qint64> Times()
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }
    qint64 Now() const { return m_clock.elapsed(); }
    // The sampler's clock start on the system's monotonic clock (as the player's log lines give it).
    qint64 Started_ms() const { return m_clock.msecsSinceReference(); }

private:
    void Run()
    {
        xcb_connection_t* x = xcb_connect(m_display.toUtf8().constData(), nullptr);
        if (xcb_connection_has_error(x)) {
            xcb_disconnect(x);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        while (m_run) {
            std::vector<xcb_get_image_cookie_t> asked;
            for (const QPoint& p : m_points)
                asked.push_back(
                    xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(p.x()), int16_t(p.y()), 1, 1, ~0u));
            std::vector<QRgb> row;
            for (xcb_get_image_cookie_t cookie : asked) {
                xcb_get_image_reply_t* reply = xcb_get_image_reply(x, cookie, nullptr);
                uint32_t pixel = 0;
                if (reply && xcb_get_image_data_length(reply) >= 4)
                    std::memcpy(&pixel, xcb_get_image_data(reply), 4);
                std::free(reply);
                row.push_back(0xFF000000u | pixel);
            }
            {
                std::lock_guard lock(m_mutex);
                m_rows.push_back(std::move(row));
                m_times.push_back(m_clock.elapsed());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(m_interval_ms));
        }
        xcb_disconnect(x);
    }

    QString m_display;
    std::vector<QPoint> m_points;
    int m_interval_ms;
    std::atomic<bool> m_run{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::vector<QRgb>> m_rows;
    std::vector<qint64> m_times;
    QElapsedTimer m_clock;
};

// What one point of a zone showed across a run of items, each item known by its colour: the items in the
// order they came, and every look that was none of them.
struct SwitchReport {
    std::vector<std::string> faults;
};

SwitchReport CheckSwitches(const std::vector<QRgb>& looks, const std::vector<std::pair<std::string, QRgb>>& items)
{
    SwitchReport report;
    auto itemOf = [&](QRgb c) -> int {
        for (size_t i = 0; i < items.size(); ++i)
            if (IsColour(c, items[i].second, 40))
                return int(i);
        return -1;
    };
    int current = -1;
    int background = 0; // looks of the background since the last item
    for (size_t n = 0; n < looks.size(); ++n) {
        const QRgb c = looks[n];
        const int item = itemOf(c);
        const QString hex = QString("#%1").arg(c & 0xFFFFFF, 6, 16, QChar('0'));
        if (item >= 0) {
            if (item < current)
                report.faults.push_back("look " + std::to_string(n) + ": " + items[size_t(item)].first +
                                        " again after " + items[size_t(current)].first);
            if (item > current && current >= 0 && background > 0)
                report.faults.push_back("look " + std::to_string(n) + ": background between " +
                                        items[size_t(current)].first + " and " + items[size_t(item)].first + " (" +
                                        std::to_string(background) + " looks)");
            current = std::max(current, item);
            background = 0;
        } else if (IsColour(c, qRgb(255, 255, 255), 30)) {
            report.faults.push_back("look " + std::to_string(n) + ": a blank white zone after " +
                                    (current >= 0 ? items[size_t(current)].first : std::string("the start")));
        } else if (IsColour(c, qRgb(0, 0, 0), 30)) {
            ++background;
        } else {
            report.faults.push_back("look " + std::to_string(n) + ": " + hex.toStdString() + " after " +
                                    (current >= 0 ? items[size_t(current)].first : std::string("the start")));
        }
    }
    if (current + 1 != int(items.size()))
        report.faults.push_back("the last item was never seen");
    return report;
}

// What the sampler's first point showed from its first look that is not black: the screen is black there
// until the zone's first item comes.
std::vector<QRgb> LooksFromTheFirstItem(ScreenSampler& sampler)
{
    std::vector<QRgb> looks;
    for (const auto& row : sampler.Rows())
        looks.push_back(row[0]);
    while (!looks.empty() && IsColour(looks.front(), qRgb(0, 0, 0), 30))
        looks.erase(looks.begin());
    return looks;
}

} // namespace

// Items that follow one another in a zone, with the scheduler's stop between them, hand over without a
// gap: the zone never shows an earlier item again, never a blank page, and no background between them.
TEST_F(PlayerE2e, ASwitchShowsNeitherTheOldItemAgainNorABlankZone)
{
    auto page = [&](const char* name, const char* colour) {
        const QString path = work.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("<html><body style='margin:0;background:%1'></body></html>").arg(colour).toUtf8());
        ZoneItemFields web = Item("5");
        web.strWebSite = path.toStdString();
        web.iScrollType = 999;
        return web;
    };
    ZoneItemFields text = Item("1");
    text.strText = "x";
    text.strBgColor = {0, 255, 255};
    text.strFgColor = {0, 255, 255};
    text.strFontName = "Arial";
    text.strFontSize = "10";
    ZoneItemFields clock = Item("4");
    clock.strBgColor = {0, 128, 0};
    clock.strFgColor = {0, 128, 0};
    clock.strFontName = "Arial";
    clock.strFontSize = "10";
    clock.bDigClockTime = 1;
    ZoneItemFields video = Item("2");
    video.strVideoFile = MakeColourClip(work, "blue.mkv", "blue", 160, 120, 5.0).toStdString();
    video.bMute = 1;
    ASSERT_FALSE(video.strVideoFile.empty());
    // A running text of a feed (read during the record's pause), one colour all over.
    const QString feed = work.filePath("feed.xml");
    {
        QFile f(feed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
                "<item><title>One</title><description>First</description></item></channel></rss>");
    }
    ZoneItemFields feedText = text;
    feedText.strContentType = "9";
    feedText.strWebSite = feed.toStdString();
    feedText.strBgColor = {128, 0, 128};
    feedText.strFgColor = {128, 0, 128};
    // A Flash movie over a zone of its own colour.
    const QString movie = work.filePath("teal.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 160, 120, 0, 128, 128));
    ZoneItemFields flash = Item("7");
    flash.strWebSite = movie.toStdString();
    flash.bAspectRatio = 0;
    flash.strBgColor = {0, 128, 128};

    struct Step {
        std::string name;
        ZoneItemFields item;
        QRgb colour;
    };
    // Pictures after pictures (one reused window), and every kind after every other.
    const std::vector<Step> steps = {
        {"web page", page("magenta.html", "#ff00ff"), qRgb(255, 0, 255)},
        {"red picture", Picture("red.png", Qt::red), qRgb(255, 0, 0)},
        {"yellow picture", Picture("yellow.png", Qt::yellow), qRgb(255, 255, 0)},
        {"text", text, qRgb(0, 255, 255)},
        {"feed text", feedText, qRgb(128, 0, 128)},
        {"clock", clock, qRgb(0, 128, 0)},
        {"video", video, qRgb(0, 0, 255)},
        {"Flash movie", flash, qRgb(0, 128, 128)},
        {"orange page", page("orange.html", "#ff8000"), qRgb(255, 128, 0)},
        {"grey picture", Picture("grey.png", QColor(128, 128, 128)), qRgb(128, 128, 128)},
    };
    const ZoneRect zone{200, 150, 600, 450};
    const QPoint centre(400, 300);
    ScreenSampler sampler(screen.Display(), {centre});
    sampler.Start();
    // For a person to look at the switches frame by frame: SUITE_GRAB_VIDEO=1 records the screen at 30
    // frames a second into sorvik_e2e/60-switches.mkv.
    QProcess recording;
    if (qEnvironmentVariableIsSet("SUITE_GRAB_VIDEO")) {
        recording.start("ffmpeg",
                        {"-loglevel", "error", "-y", "-f", "x11grab", "-framerate", "30", "-video_size",
                         QString("%1x%2").arg(kWidth).arg(kHeight), "-i", screen.Display(), "-c:v", "libx264rgb",
                         "-preset", "ultrafast", "-crf", "0", QDir(shots).filePath("60-switches.mkv")});
        recording.waitForStarted();
        const QString file = QDir(shots).filePath("60-switches.mkv");
        // Its first frames, or its end (an ffmpeg that cannot record leaves the file empty for ever).
        waitUntil([&] { return QFileInfo(file).size() > 0 || recording.state() == QProcess::NotRunning; }, 10000);
    }
    std::vector<std::pair<std::string, QRgb>> items;
    std::vector<qint64> sent_ms;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (i > 0) {
            Stop(4);
            turn(100); // the scheduler's next tick
        }
        sent_ms.push_back(sampler.Now());
        Send(step.item, zone, 4);
        items.emplace_back(step.name, step.colour);
        Expect(QString("60-switch-%1").arg(i), {{step.name.c_str(), centre.x(), centre.y(), step.colour}});
    }
    // A stop with nothing after it clears the zone.
    Stop(4);
    Expect("61-stopped", {{"stopped zone", centre.x(), centre.y(), qRgb(0, 0, 0)}}, 10000);
    sampler.Stop();
    if (recording.state() != QProcess::NotRunning) {
        recording.write("q");
        recording.waitForFinished(10000);
    }

    std::vector<QRgb> looks;
    for (const auto& row : sampler.Rows())
        looks.push_back(row[0]);
    // For a person: how long each item took from its record to its first look on the screen (the pauses
    // after texts and videos hold the sender, not the screen).
    const std::vector<qint64> times = sampler.Times();
    for (size_t i = 0, n = 0; i < steps.size(); ++i) {
        while (n < looks.size() && (times[n] < sent_ms[i] || !IsColour(looks[n], steps[i].colour, 40)))
            ++n;
        if (n < looks.size())
            std::cout << "record to screen: " << steps[i].name << " " << times[n] - sent_ms[i] << " ms\n";
    }
    // The zone starts empty and ends empty: the background before the first item and after the last one
    // is no switch.
    while (!looks.empty() && IsColour(looks.front(), qRgb(0, 0, 0), 30))
        looks.erase(looks.begin());
    while (!looks.empty() && IsColour(looks.back(), qRgb(0, 0, 0), 30))
        looks.pop_back();
    ASSERT_GT(looks.size(), steps.size() * 10) << "too few looks at the screen to see the switches";
    const SwitchReport report = CheckSwitches(looks, items);
    for (const std::string& fault : report.faults)
        ADD_FAILURE() << fault;
}

// Pages made as real sites make them, in Data or served, come in as a browser shows them: once the engine
// has painted their content (or they have loaded), not once every resource has arrived; and a page whose
// root carries a filter, opacity, a transform, a blend or a clip comes in like any other. Each page
// replaces the one before it in its zone without a blank frame between them, while the zone beside it
// switches its pictures.
TEST_F(PlayerE2e, PagesComeInOnceTheirContentIsPaintedWhateverTheirResourcesAndRootDo)
{
    FeedServerThread served;
    FeedServer& server = served.Server();
    server.Set("/dead.png", {200, {}, true});
    server.Set("/late.woff2", {200, {}, true});
    const QString data = work.filePath("Data");
    ASSERT_TRUE(QDir().mkpath(data));
    struct Case {
        const char* name;
        QString rootStyle;    // the root's own style
        QString head;         // more in the page's head
        QString body;         // more in its body, after its text
        QRgb background;      // the page's colour
        QRgb seen;            // what the zone shows of it
        bool served = false;  // from the web (a page in Data reaches no web address)
        int firstByte_ms = 0; // a slow server's
        int spread_ms = 0;
    };
    const QString deadPicture = QString::fromStdString(server.Url("/dead.png"));
    const QString lateFont = QString::fromStdString(server.Url("/late.woff2"));
    const std::vector<Case> cases = {
        {"plain page", {}, {}, {}, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"page with a picture whose server never answers",
         {},
         {},
         QString("<img src='%1'>").arg(deadPicture),
         qRgb(0, 0, 255),
         qRgb(0, 0, 255),
         true},
        {"page from a slow server", {}, {}, {}, qRgb(255, 255, 0), qRgb(255, 255, 0), true, 2000, 40000},
        {"page whose web font never comes",
         {},
         QString("<style>@font-face{font-family:Late;src:url('%1')}p{font-family:Late,sans-serif}</style>")
             .arg(lateFont),
         {},
         qRgb(0, 255, 255),
         qRgb(0, 255, 255),
         true},
        {"page with a grey root", "filter:grayscale(1)", {}, {}, qRgb(255, 128, 0), qRgb(146, 146, 146)},
        {"page with an inverted root", "filter:invert(1)", {}, {}, qRgb(0, 255, 0), qRgb(255, 0, 255)},
        {"page with a half-transparent root", "opacity:0.5", {}, {}, qRgb(0, 0, 128), qRgb(128, 128, 192)},
        {"page with a scaled root", "transform:scale(0.5) rotate(5deg)", {}, {}, qRgb(128, 0, 128), qRgb(128, 0, 128)},
        {"page with a blended root", "mix-blend-mode:difference", {}, {}, qRgb(0, 128, 255), qRgb(255, 127, 0)},
        {"page with a clipped root",
         "height:100%;clip-path:inset(50% 0 0 0)",
         {},
         {},
         qRgb(128, 128, 0),
         qRgb(128, 128, 0)},
    };
    const ZoneRect pageZone{0, 0, 640, 480}, pictureZone{640, 0, 1024, 480};
    const QPoint pagePoint(320, 300), picturePoint(832, 240);
    const std::vector<ZoneItemFields> pictures = {Picture("green.png", QColor(0, 128, 0)),
                                                  Picture("navy.png", QColor(0, 0, 160))};
    ScreenSampler sampler(screen.Display(), {pagePoint, picturePoint}, 5);
    sampler.Start();
    std::vector<std::pair<std::string, QRgb>> items;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QByteArray page =
            QString("<html><head><style>html{%1}body{margin:0;background:rgb(%2,%3,%4)}"
                    "p{margin:20px;font-size:40px;color:#fff}</style>%5</head><body><p>News of the day</p>%6")
                .arg(c.rootStyle)
                .arg(qRed(c.background))
                .arg(qGreen(c.background))
                .arg(qBlue(c.background))
                .arg(c.head, c.body)
                .toUtf8() +
            (c.spread_ms > 0 ? "<!--" + QByteArray(20000, 'x') + "-->" : QByteArray()) + "</body></html>";
        const QString name = QString("case-%1.html").arg(i);
        ZoneItemFields item = Item("5");
        item.iScrollType = 999;
        if (c.served) {
            FeedServer::Answer answer{200, page, false, "text/html"};
            answer.firstByte_ms = c.firstByte_ms;
            answer.spread_ms = c.spread_ms;
            server.Set("/" + name, answer);
            item.strWebSite = server.Url("/" + name);
        } else {
            QFile f(QDir(data).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(page);
            item.strWebSite = f.fileName().toStdString();
        }
        const ZoneItemFields& picture = pictures[i % pictures.size()];
        const QRgb pictureColour = i % pictures.size() ? qRgb(0, 0, 160) : qRgb(0, 128, 0);
        if (i > 0) {
            Stop(4);
            Stop(1);
            turn(100); // the scheduler's next tick
        }
        const size_t looked = sampler.Rows().size();
        const qint64 sent = sampler.Now();
        Send(item, pageZone, 4);
        Send(picture, pictureZone, 1);
        items.emplace_back(c.name, c.seen);
        qint64 pageSeen = -1, pictureSeen = -1;
        QRgb last = 0;
        const bool bothIn = waitUntil(
            [&] {
                const auto rows = sampler.Rows();
                const auto times = sampler.Times();
                for (size_t r = looked; r < rows.size(); ++r) {
                    if (pageSeen < 0 && IsColour(rows[r][0], c.seen, 40))
                        pageSeen = times[r];
                    if (pictureSeen < 0 && IsColour(rows[r][1], pictureColour, 40))
                        pictureSeen = times[r];
                }
                if (!rows.empty())
                    last = rows.back()[0];
                return pageSeen >= 0 && pictureSeen >= 0;
            },
            60000);
        screen.Grab(QDir(shots).filePath(QString("80-page-case-%1.png").arg(i)));
        ASSERT_TRUE(bothIn) << c.name << (pageSeen < 0 ? " never came in" : " came in")
                            << (pictureSeen < 0 ? ", the picture beside it never came in" : "")
                            << "; the page's zone showed #" << std::hex << (last & 0xFFFFFF);
        std::cout << "record to screen: " << c.name << " " << pageSeen - sent << " ms\n";
        if (c.spread_ms > 0) {
            EXPECT_LT(pageSeen - sent, c.firstByte_ms + c.spread_ms)
                << c.name << " came in only once its server had sent the whole page";
        }
    }
    sampler.Stop();
    const std::vector<QRgb> looks = LooksFromTheFirstItem(sampler);
    for (const std::string& fault : CheckSwitches(looks, items).faults)
        ADD_FAILURE() << fault;
}

// Flash items of a few seconds and shorter one after the other, as a schedule plays them into a player that
// has just started (its first item a picture): every movie shows (one whose item is over before its first
// frame may not: the zone then keeps what it showed), and the zone never shows the Flash zone's own colour,
// the background or a blank page between two items; what it showed stays until the next movie has its first
// frame. A movie after a short Flash item takes the view given back (or the one made ahead), whichever is
// ready first.
TEST_F(PlayerE2e, ShortFlashItemsEachShowTheirMovieWithoutAGap)
{
    if (!QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    struct Step {
        std::string name;
        ZoneItemFields item;
        QRgb colour;
        int shown_ms; // how long the schedule gives the item
    };
    // How long each movie's item lasts: whole items, and short ones stopped 0.3 s, 1 s and 3 s in.
    const int lengths[] = {2500, 300, 2500, 1000, 3000, 300};
    std::vector<Step> steps = {{"first picture", Picture("first.png", Qt::red), qRgb(255, 0, 0), 3000}};
    const std::vector<std::pair<const char*, QRgb>> movies = {
        {"green", qRgb(0, 255, 0)},     {"blue", qRgb(0, 0, 255)},   {"yellow", qRgb(255, 255, 0)},
        {"magenta", qRgb(255, 0, 255)}, {"cyan", qRgb(0, 255, 255)}, {"orange", qRgb(255, 128, 0)}};
    for (size_t m = 0; m < movies.size(); ++m) {
        const auto& [name, colour] = movies[m];
        const QString movie = work.filePath(QString(name) + ".swf");
        ASSERT_TRUE(
            WriteColourMovie(movie, 160, 120, uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour))));
        ZoneItemFields flash = Item("7");
        flash.strWebSite = movie.toStdString();
        flash.bAspectRatio = 0;
        flash.strBgColor = {128, 128, 128}; // the zone's own colour: never to be seen here
        steps.push_back({std::string(name) + " movie", flash, colour, lengths[m]});
    }
    steps.push_back({"last picture", Picture("last.png", QColor(128, 0, 255)), qRgb(128, 0, 255), 0});

    // A fresh player of the test's own, whose log says when its Flash runtime is ready.
    QProcess fresh;
    QProcessEnvironment env = player.processEnvironment();
    env.insert("QT_LOGGING_RULES", "render.flash.debug=true");
    ASSERT_NO_FATAL_FAILURE(StartOwnPlayer(fresh, env, {"MyChildProcess"}));
    QByteArray output;
    auto runtimeReady = [&] { return Logged(fresh, output, "Flash player ready"); };

    const ZoneRect zone{200, 150, 600, 450};
    const QPoint centre(400, 300);
    ScreenSampler sampler(screen.Display(), {centre});
    sampler.Start();
    std::vector<std::pair<std::string, QRgb>> items;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            // The item's time is over: the scheduler's stop, and its next item a tick later.
            turn(steps[i - 1].shown_ms);
            Stop(4);
            turn(100);
        }
        Send(steps[i].item, zone, 4);
        items.emplace_back(steps[i].name, steps[i].colour);
        if (i == 0) {
            Expect("62-first-picture", {{"first picture", centre.x(), centre.y(), steps[0].colour}});
            // The runtime is made with the player, before any Flash item. How long it takes to get ready
            // depends on the machine's load (well over the first picture's time on a busy one), so the
            // movies start once it is: what is checked is that every short movie then shows, gap-free.
            ASSERT_TRUE(waitUntil(runtimeReady, 90000))
                << "the Flash runtime never got ready in a player that was given no Flash item\n"
                << output.toStdString();
        }
    }
    Expect("62-last-picture", {{"last picture", centre.x(), centre.y(), steps.back().colour}});
    sampler.Stop();

    const std::vector<QRgb> looks = LooksFromTheFirstItem(sampler);
    for (size_t i = 0; i < items.size(); ++i) {
        if (steps[i].shown_ms == 0 || steps[i].shown_ms >= 1000) {
            EXPECT_TRUE(std::any_of(looks.begin(), looks.end(),
                                    [c = items[i].second](QRgb l) { return IsColour(l, c, 40); }))
                << items[i].first << " never showed";
        }
    }
    const SwitchReport report = CheckSwitches(looks, items);
    for (const std::string& fault : report.faults)
        ADD_FAILURE() << fault;
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(fresh.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "fresh did not end: " << fresh.errorString().toStdString() << screentest::HangReport(fresh);
    output += fresh.readAll();
    if (HasFailure())
        std::cout << "the player's log:\n" << output.toStdString();
}

// A web page from a web address comes into its zone about as soon as the same kind of page from a file:
// the engine holds back no frame of it (it held back the first frame of a page with neither text nor
// pictures for half a second, the page long drawn).
TEST_F(PlayerE2e, APageFromTheWebComesInAsSoonAsOneFromAFile)
{
    FeedServer server;
    const ZoneRect zone{200, 150, 600, 450};
    const QPoint centre(400, 300);
    const std::vector<QRgb> colours = {qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),   qRgb(255, 255, 0),
                                       qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 128, 0), qRgb(128, 0, 255)};
    ScreenSampler sampler(screen.Display(), {centre});
    sampler.Start();
    std::vector<qint64> fromFile, fromWeb;
    for (size_t i = 0; i < colours.size(); ++i) {
        // Pages of one kind follow one another, as a schedule's web items do.
        const bool web = i >= colours.size() / 2;
        const QRgb colour = colours[i];
        const QByteArray page = QString("<html><body style='margin:0;background:rgb(%1,%2,%3)'></body></html>")
                                    .arg(qRed(colour))
                                    .arg(qGreen(colour))
                                    .arg(qBlue(colour))
                                    .toUtf8();
        ZoneItemFields item = Item("5");
        item.iScrollType = 999;
        const QString name = QString("page-%1.html").arg(i);
        if (web) {
            server.Set("/" + name, {200, page, false, "text/html"});
            item.strWebSite = server.Url("/" + name);
        } else {
            QFile f(work.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(page);
            item.strWebSite = f.fileName().toStdString();
        }
        if (i > 0) {
            Stop(4);
            turn(100);
        }
        const size_t looked = sampler.Rows().size();
        const qint64 sent = sampler.Now();
        Send(item, zone, 4);
        qint64 seen = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto rows = sampler.Rows();
                const auto times = sampler.Times();
                for (size_t r = looked; r < rows.size() && seen < 0; ++r)
                    if (IsColour(rows[r][0], colour, 30))
                        seen = times[r];
                return seen >= 0;
            },
            20000))
            << name.toStdString() << " never showed";
        // The first page of each kind starts its page process: not counted.
        if (i != 0 && i != colours.size() / 2)
            (web ? fromWeb : fromFile).push_back(seen - sent);
        turn(500);
    }
    sampler.Stop();
    auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    EXPECT_LT(median(fromWeb), median(fromFile) + 250)
        << "from the web in " << median(fromWeb) << " ms, from a file in " << median(fromFile) << " ms";
}

// A player that dies while Flash items are due is started again, as the scheduler starts it, and gets the
// current item as soon as its window is there, while its Flash runtime is still starting: each movie
// shows within its slot (the next one too), and the zone is never black from an unready view once a
// movie has shown.
TEST_F(PlayerE2e, FlashItemsDueWhenThePlayerRestartsShowWithinTheirSlots)
{
    if (!QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        GTEST_SKIP() << "no Flash runtime beside the programs";
    constexpr int kSlot_ms = 10000; // items of ten seconds
    const ZoneRect zone{100, 100, 500, 400};
    auto movie = [&](const char* name, int r, int g, int b) {
        const QString path = work.filePath(name);
        EXPECT_TRUE(WriteColourMovie(path, 160, 120, r, g, b));
        ZoneItemFields flash = Item("7");
        flash.strWebSite = path.toStdString();
        flash.bAspectRatio = 0;
        flash.strBgColor = {90, 90, 90}; // the zone's own colour, never seen before the movie
        return flash;
    };
    const ZoneItemFields first = movie("green.swf", 0, 200, 0), second = movie("purple.swf", 160, 0, 160);

    Send(Picture("before.png", QColor(200, 200, 0)), zone, 0);
    Expect("70-before-the-crash", {{"picture", 300, 250, qRgb(200, 200, 0)}});
    ::kill(static_cast<pid_t>(player.processId()), SIGKILL);
    ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(10000)))
        << "player did not end: " << player.errorString().toStdString();

    // Started again as the scheduler starts it; the item due now goes to it at once.
    std::string error;
    ASSERT_TRUE(screentest::StartSorvik(player, &error)) << error;
    ScreenSampler sampler(screen.Display(), {QPoint(300, 250)});
    sampler.Start();
    QElapsedTimer slot;
    slot.start();
    Send(first, zone, 0);
    Expect("71-first-movie-after-the-restart", {{"movie", 300, 250, qRgb(0, 200, 0)}}, kSlot_ms);
    std::cout << "the first movie showed " << slot.elapsed() << " ms into its slot\n";
    // The rest of its slot, then the scheduler's stop and the next movie.
    waitUntil([&] { return slot.elapsed() >= kSlot_ms; }, kSlot_ms);
    Stop(0);
    slot.restart();
    Send(second, zone, 0);
    Expect("72-second-movie", {{"movie", 300, 250, qRgb(160, 0, 160)}}, kSlot_ms);
    std::cout << "the second movie showed " << slot.elapsed() << " ms into its slot\n";
    sampler.Stop();
    std::vector<QRgb> looks;
    for (const auto& row : sampler.Rows())
        looks.push_back(row.front());
    const SwitchReport report =
        CheckSwitches(looks, {{"the first movie", qRgb(0, 200, 0)}, {"the second movie", qRgb(160, 0, 160)}});
    EXPECT_TRUE(report.faults.empty()) << ::testing::PrintToString(report.faults);
}

// The player and every process it starts held to one processor that a busy loop takes too; four zones
// switched every 3 s, as the scheduler switches them, among items of every kind
// (picture, text, clock, page from a file and from the web, feed page, Flash movie, presentation, video),
// each item of its own colour; five points of every zone (its centre and four points half-way to its
// corners) looked at 5 times a second. A zone shows its current item or, until that one has drawn, the one
// before it: never an earlier item, never a blank white page, never black, never the Flash zone's own
// colour. Items may come late (the one before then holds): the figures are printed for a person.
// PLAYER_E2E_BUSY_MINUTES plays it longer (a display's afternoon: 60).
TEST_F(PlayerE2e, OnABusyProcessorEveryZoneShowsOnlyItsCurrentOrPreviousItem)
{
    screentest::OneBusyProcessor busy;
    ASSERT_TRUE(busy.Spin()) << "no busy loop (taskset)";
    // The fixture's player makes way for one held to the busy processor.
    ipc::SendClose(kPlayerWindowClass);
    ASSERT_TRUE(player.waitForFinished(suitetest::WaitBound_ms(15000)))
        << "player did not end: " << player.errorString().toStdString() << screentest::HangReport(player);
    waitUntil([] { return !ipc::FindWindow(kPlayerWindowClass); }, 10000);
    player.start("taskset", busy.Held(screentest::SorvikProgram(), {"MyChildProcess"}));
    ASSERT_TRUE(player.waitForStarted(suitetest::WaitBound_ms(5000)))
        << "player did not start: " << player.errorString().toStdString();
    std::string failure;
    ASSERT_TRUE(screentest::WaitForWindowOrEnd(player, kPlayerWindowClass, "the player", 90000, &failure))
        << "on the busy processor: " << failure;

    enum class Kind { Picture, Text, Clock, Web, Http, Feed, Flash, Presentation, Video };
    const std::vector<std::pair<Kind, const char*>> kinds = {
        {Kind::Picture, "picture"},  {Kind::Text, "text"},           {Kind::Clock, "clock"},
        {Kind::Web, "page"},         {Kind::Http, "served page"},    {Kind::Feed, "feed page"},
        {Kind::Flash, "Flash movie"}, {Kind::Presentation, "presentation"}, {Kind::Video, "video"}};
    const bool flash = QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js");
    // Colours of the items: far from each other, from white and from black.
    std::vector<QRgb> palette;
    for (int r : {0, 96, 192})
        for (int g : {0, 96, 192})
            for (int b : {0, 96, 192})
                if (r + g + b > 0)
                    palette.push_back(qRgb(r, g, b));
    // The Flash zone's own colour, which the schedule never asks to see.
    const QRgb flashZone = qRgb(255, 128, 0);
    // The served pages are answered on a thread of their own: this one is held while it sends each step's
    // records, and a page asked for meanwhile would wait for it.
    FeedServerThread served;
    FeedServer& server = served.Server();
    const QString feed = work.filePath("feed.xml");
    {
        QFile f(feed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
                "<item><title>One</title><description>First</description></item></channel></rss>");
    }
    // An item per kind and colour, made once (a colour comes back in a zone after the whole palette).
    std::map<QString, ZoneItemFields> made;
    auto make = [&](Kind kind, QRgb colour) {
        const QString stem = QString("%1-%2").arg(int(kind)).arg(colour & 0xFFFFFF, 6, 16, QChar('0'));
        if (auto it = made.find(stem); it != made.end())
            return it->second;
        const Rgb rgb{uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour))};
        const QString css = QString("rgb(%1,%2,%3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
        ZoneItemFields f;
        switch (kind) {
        case Kind::Picture: f = Picture((stem + ".png").toUtf8().constData(), QColor(colour)); break;
        case Kind::Text:
        case Kind::Clock:
            f = Item(kind == Kind::Text ? "1" : "4");
            f.strText = "x";
            f.strBgColor = rgb;
            f.strFgColor = rgb;
            f.strFontName = "Arial";
            f.strFontSize = "10";
            f.bDigClockTime = 1;
            break;
        case Kind::Web:
        case Kind::Http: {
            const QByteArray page = QString("<html><body style='margin:0;background:%1'></body></html>").arg(css).toUtf8();
            f = Item("5");
            f.iScrollType = 999;
            if (kind == Kind::Http) {
                server.Set("/" + stem + ".html", {200, page, false, "text/html"});
                f.strWebSite = server.Url("/" + stem + ".html");
            } else {
                QFile file(work.filePath(stem + ".html"));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(page);
                f.strWebSite = file.fileName().toStdString();
            }
            break;
        }
        case Kind::Feed:
            f = Item("8");
            f.strWebSite = feed.toStdString();
            // The record's header: a block of the item's colour taller than the zone.
            f.strVideoFile = QString("<div style=\"background:%1;height:3000px\"></div>").arg(css).toStdString();
            f.strBgColor = rgb;
            f.strFgColor = rgb;
            f.strFontName = "Arial";
            f.strFontSize = "16";
            f.iImageEffect = 5;
            f.iScrollType = 999;
            break;
        case Kind::Flash: {
            const QString movie = work.filePath(stem + ".swf");
            EXPECT_TRUE(WriteColourMovie(movie, 160, 120, uint8_t(qRed(colour)), uint8_t(qGreen(colour)),
                                         uint8_t(qBlue(colour))));
            f = Item("7");
            f.strWebSite = movie.toStdString();
            f.bAspectRatio = 0;
            f.strBgColor = {uint8_t(qRed(flashZone)), uint8_t(qGreen(flashZone)), uint8_t(qBlue(flashZone))};
            break;
        }
        case Kind::Presentation: {
            // One slide of the colour, played as a video item plays a package.
            PackageBuilder b;
            TestSlide slide;
            slide.background = QString("%1").arg(colour & 0xFFFFFF, 6, 16, QChar('0')).toUpper().toStdString();
            b.addSlide(1, slide);
            const QString package = work.filePath(stem + ".pptx");
            EXPECT_TRUE(b.write(package));
            f = Item("2");
            f.strVideoFile = package.toStdString();
            f.bMute = 1;
            break;
        }
        case Kind::Video:
            f = Item("2");
            f.strVideoFile = MakeColourClip(work, stem + ".mkv", QString("0x%1").arg(colour & 0xFFFFFF, 6, 16, QChar('0')),
                                            160, 120, 20.0)
                                 .toStdString();
            EXPECT_FALSE(f.strVideoFile.empty());
            f.bMute = 1;
            f.bAutoCycle = 1;
            break;
        }
        made[stem] = f;
        return f;
    };

    const std::vector<ZoneRect> zones = {{20, 20, 500, 370}, {524, 20, 1004, 370}, {20, 398, 500, 748},
                                         {524, 398, 1004, 748}};
    // The points looked at: per zone its centre first, then four half-way to its corners.
    constexpr size_t kPointsPerZone = 5;
    std::vector<QPoint> points;
    for (const ZoneRect& z : zones) {
        const int w = z.right - z.left, h = z.bottom - z.top;
        points.emplace_back(z.left + w / 2, z.top + h / 2);
        for (int fy : {1, 3})
            for (int fx : {1, 3})
                points.emplace_back(z.left + w * fx / 4, z.top + h * fy / 4);
    }
    const char* const pointNames[kPointsPerZone] = {"centre", "upper left", "upper right", "lower left",
                                                    "lower right"};
    const int minutes = std::max(1, qEnvironmentVariableIntValue("PLAYER_E2E_BUSY_MINUTES"));
    constexpr int kSlot_ms = 3000;
    // 36 s by default (every kind in every zone); PLAYER_E2E_BUSY_MINUTES plays it longer.
    const int steps = qEnvironmentVariableIsSet("PLAYER_E2E_BUSY_MINUTES") ? minutes * 60000 / kSlot_ms : 12;
    struct Sent {
        std::string name;
        QRgb colour;
        qint64 at_ms;
    };
    std::vector<std::vector<Sent>> sent(zones.size());
    // Zone z's item of step n: the kinds in turn, each zone starting elsewhere among them; a colour comes
    // back in a zone only after every other colour of the palette.
    auto itemOf = [&](size_t z, int step) {
        size_t k = (size_t(step) + 2 * z) % kinds.size();
        if (!flash && kinds[k].first == Kind::Flash)
            k = (k + 1) % kinds.size();
        const QRgb colour = palette[(z * 6 + size_t(step)) % palette.size()];
        return std::make_pair(k, colour);
    };
    // Everything made before the first record.
    std::vector<std::vector<ZoneItemFields>> items(zones.size());
    for (size_t z = 0; z < zones.size(); ++z)
        for (int step = 0; step <= steps; ++step) {
            const auto [k, colour] = itemOf(z, step);
            items[z].push_back(make(kinds[k].first, colour));
        }

    ScreenSampler sampler(screen.Display(), points, 200);
    sampler.Start();
    auto sendStep = [&](int step) {
        for (size_t z = 0; z < zones.size(); ++z) {
            const auto [k, colour] = itemOf(z, step);
            sent[z].push_back({std::string(kinds[k].second) + " " + std::to_string(step), colour, sampler.Now()});
            Send(items[z][size_t(step)], zones[z], int(z));
        }
    };
    sendStep(0);
    // The first items come in however long the busy processor takes (the engine starting on it).
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto rows = sampler.Rows();
            if (rows.empty())
                return false;
            for (size_t z = 0; z < zones.size(); ++z)
                if (!IsColour(rows.back()[z * kPointsPerZone], sent[z][0].colour, 40))
                    return false;
            return true;
        },
        120000))
        << "the first items never all showed";
    for (int step = 1; step <= steps; ++step) {
        QElapsedTimer slot;
        slot.start();
        for (size_t z = 0; z < zones.size(); ++z)
            Stop(int(z));
        turn(100); // the scheduler's next tick
        sendStep(step);
        if (slot.elapsed() < kSlot_ms)
            turn(int(kSlot_ms - slot.elapsed()));
    }
    const qint64 end_ms = sampler.Now();
    for (size_t z = 0; z < zones.size(); ++z)
        Stop(int(z));
    turn(500);
    sampler.Stop();

    const auto rows = sampler.Rows();
    const auto times = sampler.Times();
    int faults = 0;
    for (size_t z = 0; z < zones.size(); ++z) {
        const std::vector<Sent>& its = sent[z];
        // The item a colour seen at `t` belongs to: the latest sent by then of that colour, among the last
        // items (a colour comes back in a zone only after the whole palette).
        auto itemAt = [&](QRgb c, qint64 t) {
            size_t last = 0;
            while (last + 1 < its.size() && its[last + 1].at_ms <= t)
                ++last;
            const size_t window = palette.size() - 2;
            for (size_t i = last + 1; i-- > 0 && last - i < window;)
                if (IsColour(c, its[i].colour, 40))
                    return int(i);
            return -1;
        };
        std::vector<qint64> firstSeen(its.size(), -1);
        for (size_t p = 0; p < kPointsPerZone; ++p) {
            const size_t column = z * kPointsPerZone + p;
            int current = -1;
            for (size_t n = 0; n < rows.size() && times[n] < end_ms; ++n) {
                const QRgb c = rows[n][column];
                const int item = itemAt(c, times[n]);
                if (item >= 0 && (firstSeen[size_t(item)] < 0 || times[n] < firstSeen[size_t(item)]))
                    firstSeen[size_t(item)] = times[n];
                if (current < 0) { // before the first item: the empty zone
                    current = item == 0 ? 0 : -1;
                    continue;
                }
                const QString hex = QString("#%1").arg(c & 0xFFFFFF, 6, 16, QChar('0'));
                std::string fault;
                if (item >= 0 && item < current)
                    fault = its[size_t(item)].name + " again after " + its[size_t(current)].name;
                else if (item < 0 && IsColour(c, qRgb(255, 255, 255), 30))
                    fault = "a blank white zone";
                else if (item < 0 && IsColour(c, qRgb(0, 0, 0), 30))
                    fault = "a black zone";
                else if (item < 0)
                    fault = hex.toStdString() + (IsColour(c, flashZone, 40) ? " (the Flash zone's colour)" : "");
                if (!fault.empty()) {
                    if (++faults <= 30) {
                        // What the point showed next, to tell what the fault came before.
                        std::string then;
                        for (size_t m = n + 1; m < rows.size() && m <= n + 6; ++m) {
                            const QRgb next = rows[m][column];
                            const int nextItem = itemAt(next, times[m]);
                            then += nextItem >= 0 ? " " + its[size_t(nextItem)].name
                                                  : QString(" #%1").arg(next & 0xFFFFFF, 6, 16, QChar('0')).toStdString();
                        }
                        ADD_FAILURE() << "zone " << z << " (" << pointNames[p] << ") at " << times[n]
                                      << " ms (monotonic " << sampler.Started_ms() + times[n] << " ms), while "
                                      << its[size_t(current)].name << " showed: " << fault << "; then:" << then;
                    }
                    continue;
                }
                current = std::max(current, item);
            }
        }
        // For a person: how late each item came in (the one before held meanwhile).
        int shown = 0;
        std::cout << "zone " << z << ":";
        for (size_t i = 0; i < its.size(); ++i) {
            std::cout << " " << its[i].name << " ";
            if (firstSeen[i] < 0) {
                std::cout << "(never)";
            } else {
                ++shown;
                std::cout << "+" << firstSeen[i] - its[i].at_ms << "ms";
            }
        }
        std::cout << "\n";
        EXPECT_GE(shown, int(its.size()) / 3) << "zone " << z << " showed too few of its items to tell anything";
    }
    EXPECT_EQ(faults, 0) << faults << " faulty looks (the first 30 are listed)";
}
