// The shared Flash runtime: the page that plays a movie, the colour and scale rules, and the Flash
// player control playing a movie made at test time (offscreen).
#include "CShockwaveFlash.h"
#include "FlashContentServer.h"
#include "ScreenChecks.h"
#include "SwfWriter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace flashruntime;

TEST(FlashRuntime, PageAsksRuffleForTheScaleQualityAndColour)
{
    PageSettings fitted;
    fitted.backColor = 0x332211;
    fitted.scale = ScaleMode::ShowAll;
    const QString page = PageHtml("http://127.0.0.1:1", "http://127.0.0.1:1/movie/x.swf", fitted);
    EXPECT_TRUE(page.contains("scale:\"showAll\""));
    EXPECT_TRUE(page.contains("backgroundColor:\"#332211\"")) << page.toStdString();
    EXPECT_TRUE(page.contains("background:#332211"));
    EXPECT_TRUE(page.contains("quality:\"high\""));
    // The error panel of the runtime is never left on show.
    EXPECT_TRUE(page.contains("#panic"));
    PageSettings stretched;
    stretched.scale = ScaleMode::ExactFit;
    stretched.quality = 0;
    const QString other = PageHtml("b", "m", stretched);
    EXPECT_TRUE(other.contains("scale:\"exactFit\""));
    EXPECT_TRUE(other.contains("quality:\"low\""));
    // A movie that cannot be played: the colour only, no player at all.
    PageSettings none;
    none.backColor = 0x0000FF;
    none.playMovie = false;
    const QString empty = PageHtml("b", "m", none);
    EXPECT_TRUE(empty.contains("background:#0000FF"));
    EXPECT_FALSE(empty.contains("ruffle.js"));
}

TEST(FlashRuntime, ColoursSwapRedAndBlueAndMoviesAreKnownByTheirSignature)
{
    EXPECT_EQ(FlashColorOf(0x00FF0000), 0x0000FFu); // blue
    EXPECT_EQ(FlashColorOf(0x000000FF), 0xFF0000u); // red
    EXPECT_EQ(FlashColorOf(0x00332211), 0x112233u);
    EXPECT_EQ(CssColour(0x0A0B0C), "#0A0B0C");
    QTemporaryDir dir;
    const QString movie = dir.filePath("m.swf");
    ASSERT_TRUE(swffile::WriteColourMovie(movie, 10, 10, 1, 2, 3));
    EXPECT_TRUE(IsFlashMovie(movie));
    EXPECT_FALSE(IsFlashMovie(dir.filePath("missing.swf")));
    EXPECT_FALSE(IsFlashMovie(dir.path()));
}

TEST(FlashRuntime, ControlPlaysTheMovieAndTakesNewPropertiesAtOnce)
{
    if (!RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(swffile::WriteColourMovie(movie, 200, 100, 0, 255, 0));
    QWidget host;
    host.setGeometry(0, 0, 300, 300);
    auto* flash = new CShockwaveFlash(&host);
    flash->setGeometry(0, 0, 300, 300);
    host.show();
    auto grab = [&] { return host.screen()->grabWindow(host.winId(), 0, 0, 300, 300).toImage(); };
    auto shows = [&](QRgb middle, QRgb top) {
        return screentest::waitUntil(
            [&] {
                const QImage shot = grab();
                return screentest::IsColour(shot.pixel(150, 150), middle) &&
                       screentest::IsColour(shot.pixel(150, 20), top);
            },
            30000);
    };
    // Before a movie: the background colour.
    flash->SetBackgroundColor(0xFF0000);
    EXPECT_TRUE(shows(qRgb(255, 0, 0), qRgb(255, 0, 0)));
    flash->LoadMovie(0, movie.toStdString());
    flash->SetQuality(1);
    flash->SetScaleMode(0);
    EXPECT_TRUE(shows(qRgb(0, 255, 0), qRgb(255, 0, 0)));
    flash->SetBackgroundColor(0x0000FF);
    EXPECT_TRUE(shows(qRgb(0, 255, 0), qRgb(0, 0, 255)));
    flash->SetScaleMode(2);
    EXPECT_TRUE(shows(qRgb(0, 255, 0), qRgb(0, 255, 0)));
    EXPECT_EQ(flash->MoviePath(), movie.toStdString());
    grab().save(QDir::temp().filePath("flash_control.png"));

    // Nobody clicks a display: the movie's sound is not held back for a gesture.
    flash->page()->runJavaScript(QStringLiteral("window.testAudio=new AudioContext();true"));
    // Answers may come after the wait: they write to a state the test shares with them.
    auto state = std::make_shared<QString>();
    EXPECT_TRUE(screentest::waitUntil(
        [&] {
            flash->page()->runJavaScript(QStringLiteral("window.testAudio?window.testAudio.state:''"),
                                         [state](const QVariant& v) { *state = v.toString(); });
            return *state == "running";
        },
        10000))
        << "audio is " << state->toStdString();
}
