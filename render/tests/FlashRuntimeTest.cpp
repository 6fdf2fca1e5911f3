// The shared Flash runtime: the page that plays a movie, the colour and scale rules, and the Flash
// player control playing a movie made at test time (offscreen).
#include "SuitePaths.h"
#include "CapturedLog.h"
#include "FeedServer.h"
#include "CShockwaveFlash.h"
#include "FlashContentServer.h"
#include "ScreenChecks.h"
#include "SwfWriter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

// What can be told of a file before it is played: a movie whose first frame is there whole may be played,
// uncompressed or compressed (zlib, LZMA); garbage after a movie's header, a file cut short before its first
// frame is shown, a compressed stream that is broken or cut there, a file that is no movie or cannot be read
// each say why. A movie that decompresses to far more than the check reads is judged as far as it reads.
TEST(FlashRuntime, AMovieWhoseFirstFrameCannotBeReadIsToldBeforeItPlays)
{
    QTemporaryDir dir;
    auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString colour = dir.filePath("colour.swf"), scripted = dir.filePath("scripted.swf"),
                  garbage = dir.filePath("garbage.swf");
    ASSERT_TRUE(swffile::WriteColourMovie(colour, 10, 10, 1, 2, 3));
    ASSERT_TRUE(swffile::WriteScriptMovie(scripted, 10, 10, 1, 2, 3,
                                          {swffile::avm1::NewKeep(), swffile::avm1::KeepArrays(2)}));
    ASSERT_TRUE(swffile::WriteHeaderAndGarbage(garbage, 4096));
    QFile whole(colour);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray colourBytes = whole.readAll();
    const QByteArray zlibbed = swffile::ZlibMovie(colourBytes), lzmaed = swffile::LzmaMovie(colourBytes);
    ASSERT_FALSE(lzmaed.isEmpty());
    // A first frame with a tag of 32 MB of zeros, compressed to a few kB (its frame ends past what is read).
    const QByteArray tags = colourBytes.left(colourBytes.size() - 4); // without its ShowFrame and End
    const QByteArray bomb = swffile::ZlibMovie(tags + swffile::SwfTag(87, QByteArray(32 << 20, '\0')) +
                                               swffile::SwfTag(1, {}) + swffile::SwfTag(0, {}));
    ASSERT_LT(bomb.size(), 64 * 1024);
    const struct {
        QString path;
        const char* problem; // a part of the reason; null: none
    } cases[] = {
        {colour, nullptr},
        {scripted, nullptr},
        {file("empty-stage.swf", EmptyMovie()), nullptr},
        {file("zlib.swf", zlibbed), nullptr},
        {file("lzma.swf", lzmaed), nullptr},
        {file("zlib-bomb.swf", bomb), nullptr},
        {file("zlib-half.swf", zlibbed.left(zlibbed.size() / 2)), "first frame"},
        {file("zlib-header-only.swf", zlibbed.left(8)), "first frame"},
        {file("lzma-half.swf", lzmaed.left(lzmaed.size() / 2)), "first frame"},
        {file("zlib-garbage.swf", QByteArray("CWS\x0A\xFF\xFF\x00\x00", 8) + QByteArray(64, '\x5A')), "first frame"},
        {file("lzma-garbage.swf", QByteArray("ZWS\x0A\xFF\xFF\x00\x00", 8) + QByteArray(64, '\x5A')), "first frame"},
        // Compressed garbage: a stream whole, what it holds no movie.
        {file("zlib-of-garbage.swf",
              swffile::ZlibMovie(QByteArray("FWS\x0A\x00\x10\x00\x00", 8) + QByteArray(4096, '\xFF'))),
         "first frame"},
        {garbage, "first frame"},
        {file("header-only.swf", colourBytes.left(8)), "first frame"},
        {file("cut-short.swf", colourBytes.left(colourBytes.size() / 2)), "first frame"},
        {file("notes.swf", "this is no movie at all"), "not a Flash movie"},
        {dir.filePath("missing.swf"), "cannot be read"},
        {dir.path(), "cannot be read"},
    };
    for (const auto& c : cases) {
        const QString problem = MovieProblem(c.path);
        if (c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.path.toStdString() << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.path.toStdString() << ": " << problem.toStdString();
    }
}

// A movie in a control that nobody watches (as in the manager's preview) reaches nothing but what the
// control's server serves it: its loads, variables and navigation to another server are refused there (that
// server hears nothing), and the movie plays on. A movie that loads itself into level after level is refused
// past what a play may ask for and named in one line, its player dropped.
TEST(FlashRuntime, AMovieReachesOnlyItsOwnServerAndAsksWithinABound)
{
    if (!RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    FeedServerThread other;
    const QByteArray elsewhere = QByteArray::fromStdString(other.Server().Url("/never/"));
    using namespace swffile::avm1;
    const QString asking = dir.filePath("asking.swf"), itself = dir.filePath("itself.swf");
    ASSERT_TRUE(swffile::WriteScriptMovie(
        asking, 200, 100, 0, 255, 0,
        {LoadMovieNum(elsewhere + "loadmovie", 1) + LoadVariablesNum(elsewhere + "loadvars", 0) +
         GetUrl(elsewhere + "navigate", "_blank")}));
    ASSERT_TRUE(swffile::WriteScriptMovie(itself, 200, 100, 0, 0, 255, {LoadItselfIntoNextLevel(), QByteArray()}));
    QWidget host;
    host.setGeometry(0, 0, 300, 300);
    auto* flash = new CShockwaveFlash(&host);
    flash->setGeometry(0, 0, 300, 300);
    flash->SetBackgroundColor(0xFF0000);
    host.show();
    auto middle = [&] { return host.screen()->grabWindow(host.winId(), 0, 0, 300, 300).toImage().pixel(150, 150); };

    CapturedLog log;
    flash->LoadMovie(0, asking.toStdString());
    EXPECT_TRUE(screentest::waitUntil([&] { return flash->Refused() >= 2; }, 30000))
        << flash->Refused() << " requests refused";
    EXPECT_TRUE(screentest::waitUntil([&] { return screentest::IsColour(middle(), qRgb(0, 255, 0)); }, 30000))
        << "the movie that asked elsewhere does not play on";
    for (const char* path : {"/never/loadmovie", "/never/loadvars", "/never/navigate"})
        EXPECT_EQ(other.Server().Requests(path), 0) << path << " reached the other server";

    flash->LoadMovie(0, itself.toStdString());
    const std::string named = "the Flash movie " + itself.toStdString() + " cannot be played";
    auto lines = [&] {
        const std::vector<std::string> taken = log.Taken();
        return std::count_if(taken.begin(), taken.end(),
                             [&](const std::string& l) { return l.find(named) != std::string::npos; });
    };
    EXPECT_TRUE(screentest::waitUntil([&] { return lines() > 0; }, 30000))
        << "no line named the movie that loads itself";
    // Its player goes: the colour shows, and the movie is named once.
    EXPECT_TRUE(screentest::waitUntil([&] { return screentest::IsColour(middle(), qRgb(255, 0, 0)); }, 30000))
        << "the zone shows " << std::hex << middle();
    EXPECT_EQ(lines(), 1);
    for (const std::string& l : log.Taken()) {
        if (l.find(named) != std::string::npos) {
            EXPECT_NE(l.find("loaded its movie more than"), std::string::npos) << l;
        }
    }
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
    grab().save(QDir(QString::fromStdString(suitepaths::OutputDir("render"))).filePath("flash_control.png"));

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

// A control made ahead asks the engine for no WebGL while it waits (its empty movie draws on a plain
// canvas); the first movie it plays may ask, and once that found none the later movies of its page do
// not ask again (each request the engine refuses is a line in the log).
TEST(FlashRuntime, OnlyAPlayedMovieAsksForWebGlAndOnlyOnce)
{
    if (!RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    QWidget host;
    host.setGeometry(0, 0, 300, 300);
    auto* flash = new CShockwaveFlash(&host);
    flash->setGeometry(0, 0, 300, 300);
    // Every request of a WebGL context the page makes is counted (the engine here has none to give).
    QWebEngineScript counter;
    counter.setInjectionPoint(QWebEngineScript::DocumentCreation);
    counter.setWorldId(QWebEngineScript::MainWorld);
    counter.setSourceCode(QStringLiteral(
        "window.webglAsked=0;const original=HTMLCanvasElement.prototype.getContext;"
        "HTMLCanvasElement.prototype.getContext=function(type,...rest){if(String(type).includes('webgl'))"
        "++window.webglAsked;return original.call(this,type,...rest);};"));
    flash->page()->scripts().insert(counter);
    host.show();
    auto asked = [&] {
        auto answer = std::make_shared<int>(-1);
        flash->page()->runJavaScript(QStringLiteral("window.webglAsked"),
                                     [answer](const QVariant& v) { *answer = v.isValid() ? v.toInt() : -1; });
        screentest::waitUntil([&] { return *answer >= 0; }, 10000);
        return *answer;
    };
    flash->Prime();
    ASSERT_TRUE(screentest::waitUntil([&] { return flash->IsPrimed(); }, 60000));
    EXPECT_EQ(asked(), 0) << "the control made ahead asked for WebGL";
    auto play = [&](const QString& name, int r, int g, int b) {
        const QString movie = dir.filePath(name);
        EXPECT_TRUE(swffile::WriteColourMovie(movie, 200, 100, uint8_t(r), uint8_t(g), uint8_t(b)));
        flash->LoadMovie(0, movie.toStdString());
        EXPECT_TRUE(screentest::waitUntil(
            [&] {
                const QImage shot = host.screen()->grabWindow(host.winId(), 0, 0, 300, 300).toImage();
                return screentest::IsColour(shot.pixel(150, 150), qRgb(r, g, b));
            },
            30000))
            << name.toStdString();
    };
    play("green.swf", 0, 255, 0);
    const int first = asked();
    EXPECT_GT(first, 0) << "the movie never tried WebGL: nothing to learn here";
    play("red.swf", 255, 0, 0);
    play("blue.swf", 0, 0, 255);
    EXPECT_EQ(asked(), first) << "later movies asked for WebGL again";
}
