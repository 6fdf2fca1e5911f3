// The real Sorvik on a virtual screen: Xvfb, the xcb platform, a private IPC folder. The test sends it
// the records the scheduler sends (picture, clock, web page, video, Flash, TV, text, overlay, stop), grabs the
// screen with ffmpeg and checks the pixels of each zone; the grabs stay in the temporary folder
// (sorvik_e2e/) for a person to look at.
#include "CommandCodes.h"
#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "SuitePaths.h"
#include "SwfWriter.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"
#include "ZoneTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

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
        shots = QDir::temp().filePath("sorvik_e2e");
        QDir().mkpath(shots);
        std::string error;
        ASSERT_TRUE(screen.Start(&error)) << error;

        // The player and this test meet in a private folder.
        ipcDir = work.filePath("ipc");
        QDir().mkpath(ipcDir);
        QFile::setPermissions(ipcDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("SUITE_IPC_DIR", ipcDir.toUtf8());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", screen.Display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("SUITE_IPC_DIR", ipcDir);
        env.insert("TMPDIR", work.path());
        // The player switches the web engine's sandbox off itself when it runs as root; the virtual
        // screen has no graphics processor.
        env.remove("QTWEBENGINE_DISABLE_SANDBOX");
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(QString::fromStdString(suitepaths::BinDir()) + "/Sorvik", {"MyChildProcess"});
        ASSERT_TRUE(player.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return ipc::FindWindow(kPlayerWindowClass); }, 20000))
            << "the player's window never appeared";
    }
    void TearDown() override
    {
        if (player.state() != QProcess::NotRunning) {
            ipc::SendClose(kPlayerWindowClass);
            if (!player.waitForFinished(10000))
                player.kill();
            player.waitForFinished(2000);
        }
        screen.Stop();
    }

    void Send(const ZoneItemFields& item, ZoneRect rect, int zone, int topMost = 0)
    {
        auto record = BuildZoneItemRecord(item, {rect, topMost, zone}, RecordSender::Scheduler);
        ASSERT_TRUE(record);
        const ipc::SendResult r = SendPlayerCommand(*record);
        ASSERT_EQ(r.status, ipc::SendStatus::Delivered) << r.error;
    }
    void Stop(int zone)
    {
        CommandRecord r(CMD_STOP_ZONE);
        r.SetZone({}, 0, zone);
        ASSERT_EQ(SendPlayerCommand(r).status, ipc::SendStatus::Delivered);
    }
    // Waits until every probe shows its colour; the last grab is kept under `name`.
    void Expect(const QString& name, const std::vector<Probe>& probes, int timeoutMs = 25000)
    {
        screen.ExpectColours(QDir(shots).filePath(name + ".png"), probes, timeoutMs);
    }

    QTemporaryDir work;
    QString shots, ipcDir;
    VirtualScreen screen{kWidth, kHeight};
    QProcess player;
};

ZoneItemFields Item(const char* typeCode)
{
    ZoneItemFields f;
    f.strContentType = typeCode;
    return f;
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
        {"picture", 170, 125, qRgb(255, 0, 0)},  {"clock", 670, 240, qRgb(0, 255, 0)},
        {"web page", 850, 125, qRgb(255, 0, 255)}, {"video", 170, 385, qRgb(0, 0, 255)},
        {"background", 850, 700, qRgb(0, 0, 0)}, {"text", 1015, 500, qRgb(0, 255, 255)},
    };
    if (QFileInfo::exists(QString::fromStdString(suitepaths::BinDir()) + "/ruffle/ruffle.js"))
        probes.push_back({"Flash", 515, 385, qRgb(255, 255, 0)});
    Expect("01-all-zones", probes);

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
        Expect("04-overlay", {{"overlay", 700, 760, qRgb(255, 128, 0)}, {"TV under the overlay", 10, 600, qRgb(255, 255, 255)}});
        Expect("05-overlay-ended", {{"overlay gone", 700, 760, qRgb(0, 0, 0)}}, 10000);
    }

    // Closing the window ends the player.
    ipc::SendClose(kPlayerWindowClass);
    EXPECT_TRUE(player.waitForFinished(10000));
}
