// The video zone on a real filter graph: files fitted or filling the zone, the end of a clip, and a live
// MPEG-TS stream over UDP on 127.0.0.1 that is lost and comes back.
#include "CDlgThread.h"
#include "CTvZoneDlg.h"
#include "CVideoZoneDlg.h"
#include "PackageBuilder.h"
#include "PlayerDispatcher.h"
#include "PlayerHost.h"
#include "ShortRecords.h"
#include "ZoneItemRecord.h"
#include "TestHandover.h"
#include "ZoneHandover.h"
#include "ZoneTestSupport.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <cstdio>
#include <vector>

using namespace zonetest;

namespace {

class VideoZoneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        red43 = new QString(MakeColourClip(*dir, "red.mkv", "red", 160, 120, 1.0));
    }
    static void TearDownTestSuite()
    {
        delete red43;
        delete dir;
    }
    void SetUp() override
    {
        ASSERT_FALSE(red43->isEmpty());
        player.setGeometry(0, 0, 640, 480);
        player.setStyleSheet("background: black");
        player.show();
    }

    ZoneItemSettings VideoSettings(const QString& path, ZoneRect rect)
    {
        ZoneItemSettings s;
        s.kind = ZoneKind::Video;
        s.rect = rect;
        s.videoPath = path.toStdString();
        s.mute = 1;
        return s;
    }
    std::unique_ptr<CDlgThread> Start(const ZoneItemSettings& s)
    {
        auto item = std::make_unique<CDlgThread>(s);
        if (s.kind == ZoneKind::Tv)
            item->InitInstance(new CTvZoneDlg(s, &player));
        else
            item->InitInstance(new CVideoZoneDlg(s, &player));
        return item;
    }
    QImage Grab() { return player.grab().toImage(); }

    static QTemporaryDir* dir;
    static QString* red43;
    QWidget player;
};
QTemporaryDir* VideoZoneTest::dir;
QString* VideoZoneTest::red43;

} // namespace

// A 4:3 clip in a 16:9 zone: pillar-boxed and centred with keep aspect, filling the zone without it.
TEST_F(VideoZoneTest, ClipIsFittedOrStretchedIntoItsZone)
{
    struct Case {
        int keepAspect;
        bool edgeIsRed;
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.keepAspect);
        ZoneItemSettings s = VideoSettings(*red43, {100, 50, 420, 230}); // 320 x 180
        s.keepAspect = c.keepAspect;
        auto item = Start(s);
        ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(260, 140), 255, 0, 0); }, 10000))
            << "the zone's centre never turned red";
        const QImage shot = Grab();
        EXPECT_EQ(IsColour(shot.pixel(105, 140), 255, 0, 0), c.edgeIsRed); // inside the zone, near its left edge
        EXPECT_TRUE(IsColour(shot.pixel(50, 20), 0, 0, 0, 10)) << "outside the zone";
        item->Quit();
        turn(50);
    }
}

// Without cycling a clip stops on its first frame; with cycling it plays again from the start.
TEST_F(VideoZoneTest, EndOfClipStopsOrLoops)
{
    for (int cycle : {0, 1}) {
        SCOPED_TRACE(cycle);
        ZoneItemSettings s = VideoSettings(*red43, {0, 0, 160, 120});
        s.autoCycle = cycle;
        auto item = Start(s);
        auto* dlg = static_cast<CVideoZoneDlg*>(item->Dialog());
        sorvik::CMediaPreviewWnd* media = dlg->MediaWindow();
        media::LONGLONG current = 0, stop = 0;
        ASSERT_TRUE(waitUntil([&] {
            media->GetPositions(&current, &stop);
            return stop > 0 && current > stop / 2;
        }));
        // Past the end and rewound.
        ASSERT_TRUE(waitUntil([&] {
            media->GetPositions(&current, &stop);
            return current < stop / 4;
        }));
        if (cycle) {
            // Plays on from the start (on a busy machine, once it gets the processor).
            EXPECT_TRUE(waitUntil([&] {
                media->GetPositions(&current, &stop);
                return current > 0;
            })) << "the clip does not play again";
        } else {
            turn(300);
            media->GetPositions(&current, &stop);
            EXPECT_EQ(current, 0);
        }
        media::OAFilterState state = -1;
        media->GetState(&state);
        EXPECT_EQ(state, cycle ? media::State_Running : media::State_Paused);
        item->Quit();
        turn(50);
    }
}

// A missing file and an empty path leave the zone black without a graph.
TEST_F(VideoZoneTest, MissingOrEmptyPathShowsBlack)
{
    for (const char* path : {"", "/nonexistent/clip.avi"}) {
        SCOPED_TRACE(path);
        auto item = Start(VideoSettings(path, {0, 0, 160, 120}));
        turn(200);
        EXPECT_TRUE(IsColour(Grab().pixel(80, 60), 0, 0, 0, 10));
        item->Quit();
        turn(20);
    }
}

// A file or a package that cannot be shown never comes into its zone: its window gives up waiting for a
// first frame at once (the zone keeps what it showed), while a readable clip comes in.
TEST_F(VideoZoneTest, ContentThatCannotBeShownNeverComesIn)
{
    std::vector<std::pair<std::string, QString>> unshowable;
    for (const UnshowablePackage& package : UnshowablePackages(false)) {
        const QString path = dir->filePath(QString("unshowable%1.pptx").arg(unshowable.size()));
        ASSERT_TRUE(package.write(path)) << package.name;
        unshowable.emplace_back(package.name, path);
    }
    const QString garbage = dir->filePath("garbage.mkv");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, '\x5a'));
    }
    unshowable.emplace_back("a file of garbage", garbage);
    unshowable.emplace_back("a missing file", dir->filePath("missing.mkv"));
    for (const auto& [name, path] : unshowable) {
        SCOPED_TRACE(name);
        ZoneHandover handover(&player);
        auto* dlg = new CVideoZoneDlg(VideoSettings(path, {0, 0, 160, 120}), &player);
        dlg->SetHandover(&handover);
        auto item = std::make_unique<CDlgThread>(dlg->Settings());
        item->InitInstance(dlg);
        EXPECT_TRUE(waitUntil([&] { return dlg->GaveUp(); }, 20000)) << "the window still waits";
        EXPECT_FALSE(dlg->IsRevealed());
        EXPECT_TRUE(dlg->MediaWindow()->CannotShow());
        EXPECT_TRUE(IsColour(Grab().pixel(80, 60), 0, 0, 0, 10));
        item->Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    auto item = Start(VideoSettings(*red43, {0, 0, 160, 120}));
    EXPECT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(80, 60), 255, 0, 0); }, 20000)) << "the clip never came";
    item->Quit();
    turn(20);
}

// The live stream: shown once it flows; lost when the sender stops, reconnected by the timer when the
// sender is back.
TEST_F(VideoZoneTest, NetworkStreamIsShownLostAndReconnected)
{
    const int port = FreeUdpPort();
    StreamSender sender;
    sender.Start(port, "blue");

    ZoneItemSettings s = VideoSettings("127.0.0.1", {0, 0, 160, 120});
    s.network = 1;
    s.networkPort = port;
    s.reconnect = 1;
    s.reconnectInterval_s = 1;
    s.keepAspect = 0;
    auto item = std::make_unique<CDlgThread>(s);
    auto* dlg = new CVideoZoneDlg(s, &player);
    dlg->MediaWindow()->streamTimeout_s = 1;
    item->InitInstance(dlg);
    ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(80, 60), 0, 0, 255); }, 15000))
        << "no picture from the stream";

    sender.Stop();
    ASSERT_TRUE(waitUntil([&] { return dlg->MediaWindow()->ReconnectPending(); }, 10000)) << "the loss was not noticed";
    EXPECT_EQ(dlg->MediaWindow()->ReconnectTimerInterval_ms(), 1000);

    StreamSender again;
    again.Start(port, "green");
    ASSERT_TRUE(waitUntil([&] { return IsColour(Grab().pixel(80, 60), 0, 128, 0); }, 20000))
        << "the stream did not come back";
    // On a busy machine the sender may fall a second behind once more, and the loss is noticed again: the
    // window then reconnects on its own.
    EXPECT_TRUE(waitUntil([&] { return !dlg->MediaWindow()->ReconnectPending(); }, 10000))
        << "the stream flows but the window still waits to reconnect";
    item->Quit();
    turn(50);
}

// Presentations one after the other in one zone and rectangle, through the player's dispatcher: sent as
// the scheduler sends them (the zone stopped, then its next item) or one straight after the other (a
// preview, a scheduler that has just started): each package's slide comes in over the one before.
TEST_F(VideoZoneTest, EachPresentationSentToTheSameZoneComesIn)
{
    const QRgb colours[] = {qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(255, 0, 255)};
    std::vector<std::string> packages;
    for (QRgb colour : colours) {
        PackageBuilder b;
        TestSlide slide;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06X", unsigned(colour & 0xFFFFFF));
        slide.background = hex;
        b.addSlide(1, slide);
        packages.push_back(dir->filePath(QString("slide%1.pptx").arg(hex)).toStdString());
        ASSERT_TRUE(b.write(QString::fromStdString(packages.back())));
    }
    struct Host : PlayerHost {
        ScreenSize Screen() const override { return {640, 480}; }
        void Pause(int ms) override { turn(ms); }
        void SetBackground(const std::string&, int, int) override {}
        std::string BuildRssPage(const RssPageRequest&, FeedReady) override { return {}; }
        void BuildRssText(const RssTextRequest&, FeedReady) override {}
        void AppendQueueLog(const std::string&) override {}
        void TakeFocus() override {}
    } host;
    TestHandover handover(&player);
    ZoneDialogFactory factory(&player);
    factory.SetHandover(&handover);
    factory.SetMaker(ZoneKind::Video, [](const ZoneItemSettings& z, QWidget* p) { return new CVideoZoneDlg(z, p); });
    {
        PlayerDispatcher dispatcher(factory, host);
        const bool stopFirst[] = {false, true, false, false};
        for (size_t i = 0; i < packages.size(); ++i) {
            SCOPED_TRACE("package " + std::to_string(i + 1) + (stopFirst[i] ? ", after a stop" : ", straight after"));
            if (stopFirst[i]) {
                const CommandRecord stop = BuildStopZone(1);
                dispatcher.OnCopyData(stop.Code(), stop.View());
            }
            ZoneItemFields item;
            item.strContentType = "2";
            item.strVideoFile = packages[i];
            item.bMute = 1;
            const auto record = BuildZoneItemRecord(item, {{40, 30, 360, 270}, 0, 1}, RecordSender::Scheduler);
            ASSERT_TRUE(record);
            dispatcher.OnCopyData(record->Code(), record->View());
            QRgb seen = 0;
            EXPECT_TRUE(waitUntil(
                [&] {
                    seen = Grab().pixel(200, 150);
                    return IsColour(seen, colours[i]);
                },
                20000))
                << "the zone still shows " << std::hex << (seen & 0xFFFFFF) << ", not the package's slide "
                << (colours[i] & 0xFFFFFF);
        }
        dispatcher.OnQuitAllZones();
    }
    // The windows go before the hand-over they tell.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The TV zone on the built-in test-pattern device: the bars fill the zone, and the record's input,
// mute, standard and channel reach the device.
TEST_F(VideoZoneTest, TvZoneShowsTheCaptureDeviceWithTheRecordsSettings)
{
    ZoneItemSettings s;
    s.kind = ZoneKind::Tv;
    s.rect = {0, 0, 350, 200};
    s.captureDevice = capture::kTestPatternName;
    s.videoInput = 1;
    s.tvMute = 1;
    s.videoStandard = 7; // PAL I
    s.channel = 21;
    s.tvKeepAspect = 0;
    auto item = std::make_unique<CDlgThread>(s);
    auto* dlg = new CTvZoneDlg(s, &player);
    item->InitInstance(dlg);
    // White on the left, blue on the right: the seven bars stretched over the zone.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage shot = Grab();
            return IsColour(shot.pixel(10, 50), 255, 255, 255) && IsColour(shot.pixel(340, 50), 0, 0, 255);
        },
        10000));
    const capture::DeviceState state = dlg->CaptureWindow()->Device()->State();
    EXPECT_EQ(state.input, 1);
    EXPECT_TRUE(state.muted);
    EXPECT_EQ(state.standard, uint64_t(V4L2_STD_PAL_I));
    EXPECT_EQ(state.frequency_hz, 471'250'000u);
    item->Quit();
    turn(50);

    // An unknown device leaves the zone black.
    s.captureDevice = "No Such Card";
    auto none = Start(s);
    turn(200);
    EXPECT_TRUE(IsColour(Grab().pixel(175, 100), 0, 0, 0, 10));
}

TEST(CaptureWindow, StandardTableHasEighteenEntries)
{
    EXPECT_EQ(sorvik::CCapturePreviewWnd::AnalogStandard(0), 0u);
    EXPECT_EQ(sorvik::CCapturePreviewWnd::AnalogStandard(4), 0x10u);
    EXPECT_EQ(sorvik::CCapturePreviewWnd::AnalogStandard(17), 0x100000u);
    EXPECT_FALSE(sorvik::CCapturePreviewWnd::AnalogStandard(18));
    EXPECT_FALSE(sorvik::CCapturePreviewWnd::AnalogStandard(-1));
}
