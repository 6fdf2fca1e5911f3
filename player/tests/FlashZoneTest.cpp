// The Flash zone: a movie made at test time played by the Ruffle web build, fitted or stretched into
// its zone over the zone's background colour.
#include "CDlgThread.h"
#include "CFlashZoneDlg.h"
#include "SwfWriter.h"
#include "ZoneTestSupport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace zonetest;

TEST(FlashZoneTest, PageAsksRuffleForTheScaleAndColourOfTheItem)
{
    const QString fitted = CFlashZoneDlg::PageHtml("http://127.0.0.1:1", "http://127.0.0.1:1/movie/x.swf", 0x00112233, 1);
    EXPECT_TRUE(fitted.contains("scale:\"showAll\""));
    EXPECT_TRUE(fitted.contains("backgroundColor:\"#332211\"")) << fitted.toStdString();
    EXPECT_TRUE(CFlashZoneDlg::PageHtml("b", "m", 0, 0).contains("scale:\"exactFit\""));
}

TEST(FlashZoneTest, MovieIsFittedOrStretchedIntoItsZone)
{
    if (!QFileInfo::exists(CFlashZoneDlg::RuffleFolder() + "/ruffle.js"))
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 200, 100, 0, 255, 0));

    QWidget player;
    player.setGeometry(0, 0, 640, 480);
    player.show();
    auto grab = [&] { return player.screen()->grabWindow(player.winId(), 0, 0, 640, 480).toImage(); };

    struct Case {
        int keepAspect;
        bool topIsGreen;
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.keepAspect);
        ZoneItemSettings s;
        s.kind = ZoneKind::Flash;
        s.rect = {0, 0, 300, 300};
        s.flashPath = movie.toStdString();
        s.flashBgColor = 0x00FF0000; // blue
        s.flashKeepAspect = c.keepAspect;
        CDlgThread item(s);
        item.InitInstance(new CFlashZoneDlg(s, &player));
        // The movie in the middle, and above it the movie again (stretched) or the zone's colour (fitted).
        const QRgb top = c.topIsGreen ? qRgb(0, 255, 0) : qRgb(0, 0, 255);
        const bool shown = waitUntil([&] {
            const QImage shot = grab();
            return IsColour(shot.pixel(150, 150), 0, 255, 0) && IsColour(shot.pixel(150, 20), qRed(top), qGreen(top), qBlue(top));
        }, 30000);
        const QImage shot = grab();
        EXPECT_TRUE(shown) << std::hex << shot.pixel(150, 150) << " " << shot.pixel(150, 20);
        shot.save(QDir::temp().filePath(QString("flash_zone_%1.png").arg(c.keepAspect)));
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
