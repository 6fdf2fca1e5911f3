// The Flash zone: a movie made at test time played by the shared Flash player control, fitted or
// stretched into its zone over the zone's background colour; a movie that cannot be played leaves the
// zone in its colour.
#include "CDlgThread.h"
#include "CFlashZoneDlg.h"
#include "FlashContentServer.h"
#include "CShockwaveFlash.h"
#include "SwfWriter.h"
#include "WebViewSpare.h"
#include "ZoneTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <gtest/gtest.h>

using namespace zonetest;

namespace {

struct FlashZone : ::testing::Test {
    QWidget player;
    QTemporaryDir dir;

    void SetUp() override
    {
        if (!flashruntime::RuffleInstalled())
            GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
        QGuiApplication::setQuitOnLastWindowClosed(false);
        player.setGeometry(0, 0, 640, 480);
        player.show();
    }
    // The zone's window on its movie: in a new Flash view, or (`ahead`) in one the player made ahead of
    // time, whose page has its Flash player ready and gets the movie without loading a page.
    void Open(CDlgThread& item, const ZoneItemSettings& s, bool ahead)
    {
        auto* dialog = new CFlashZoneDlg(s, &player);
        if (ahead) {
            if (!spare) {
                spare = std::make_unique<WebViewSpare>(&player);
                spare->Start();
                // As once the player's first item is on the screen.
                spare->ItemShown();
            }
            ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, 30000)) << "no Flash view made ahead";
            // While it waits, the view made ahead draws nothing and runs nothing: hidden, its page frozen.
            const auto views = player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly);
            ASSERT_EQ(views.size(), 1);
            EXPECT_FALSE(views[0]->isVisible());
            EXPECT_EQ(views[0]->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
            dialog->SetViewSpare(spare.get());
        }
        item.InitInstance(dialog);
        if (ahead)
            EXPECT_EQ(dialog->View()->page()->lifecycleState(), QWebEnginePage::LifecycleState::Active);
        EXPECT_EQ(dialog->View()->LoadedInPlace(),
                  ahead && flashruntime::IsFlashMovie(QString::fromStdString(s.flashPath)));
    }
    std::unique_ptr<WebViewSpare> spare;
    QImage Grab() { return player.screen()->grabWindow(player.winId(), 0, 0, 640, 480).toImage(); }
    static ZoneItemSettings Settings(const QString& movie, int keepAspect)
    {
        ZoneItemSettings s;
        s.kind = ZoneKind::Flash;
        s.rect = {0, 0, 300, 300};
        s.flashPath = movie.toStdString();
        s.flashBgColor = 0x00FF0000; // blue
        s.flashKeepAspect = keepAspect;
        return s;
    }
};

} // namespace

TEST_F(FlashZone, MovieIsFittedOrStretchedIntoItsZone)
{
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 200, 100, 0, 255, 0));
    struct Case {
        int keepAspect;
        bool topIsGreen;
    };
    for (const bool ahead : {false, true})
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "keep aspect " << c.keepAspect << (ahead ? ", made ahead" : ""));
        const ZoneItemSettings s = Settings(movie, c.keepAspect);
        CDlgThread item(s);
        Open(item, s, ahead);
        // The movie in the middle, and above it the movie again (stretched) or the zone's colour (fitted).
        const QRgb top = c.topIsGreen ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        const bool shown = waitUntil(
            [&] {
                const QImage shot = Grab();
                return IsColour(shot.pixel(150, 150), 0, 255, 0) &&
                       IsColour(shot.pixel(150, 20), qRed(top), qGreen(top), qBlue(top));
            },
            30000);
        const QImage shot = Grab();
        EXPECT_TRUE(shown) << std::hex << shot.pixel(150, 150) << " " << shot.pixel(150, 20);
        shot.save(QDir::temp().filePath(QString("flash_zone_%1.png").arg(c.keepAspect)));
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A missing file, a file that is no movie, a movie the runtime rejects, and a movie that cannot be
// fetched: the zone shows its own colour all over, never the emulator's red-and-orange error panel.
TEST_F(FlashZone, AMovieThatCannotPlayLeavesTheZoneColour)
{
    const QString notMovie = dir.filePath("notes.swf");
    {
        QFile f(notMovie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no movie at all");
    }
    const QString broken = dir.filePath("broken.swf");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes("CWS\x0A\xFF\xFF\x00\x00", 8); // compressed, claims 64 KiB, holds garbage
        bytes += QByteArray(64, '\x5A');
        f.write(bytes);
    }
    // A movie that goes away after the zone has opened: the runtime's fetch fails.
    const QString gone = dir.filePath("gone.swf");
    ASSERT_TRUE(WriteColourMovie(gone, 200, 100, 0, 255, 0));
    for (const bool ahead : {false, true})
    for (const QString& movie : {dir.filePath("missing.swf"), notMovie, broken, gone}) {
        SCOPED_TRACE(movie.toStdString() + (ahead ? ", made ahead" : ""));
        if (movie == gone)
            ASSERT_TRUE(WriteColourMovie(gone, 200, 100, 0, 255, 0));
        const ZoneItemSettings s = Settings(movie, 1);
        CDlgThread item(s);
        Open(item, s, ahead);
        if (movie == gone)
            QFile::remove(gone); // before the event loop lets the page fetch it
        // The zone comes onto the screen once the movie shows or is given up.
        ASSERT_TRUE(waitUntil([&] { return item.Dialog()->IsRevealed(); }, 30000));
        auto allBlue = [&] {
            const QImage shot = Grab();
            for (const QPoint p :
                 {QPoint(150, 150), QPoint(20, 20), QPoint(280, 280), QPoint(150, 40), QPoint(150, 260)})
                if (!IsColour(shot.pixel(p), 0, 0, 255, 20))
                    return false;
            return true;
        };
        EXPECT_TRUE(waitUntil(allBlue, 30000));
        // Long enough for the runtime to have given up on the movie and shown its panel.
        turn(3000);
        const QImage shot = Grab();
        shot.save(QDir::temp().filePath("flash_zone_" + QFileInfo(movie).baseName() + ".png"));
        EXPECT_TRUE(allBlue()) << std::hex << shot.pixel(150, 150);
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
