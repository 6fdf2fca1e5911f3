// The Flash zone: a movie made at test time played by the shared Flash player control, fitted or
// stretched into its zone over the zone's background colour; a movie that cannot be played leaves the
// zone in its colour.
#include "SuitePaths.h"
#include "CDlgThread.h"
#include "CFlashZoneDlg.h"
#include "FlashContentServer.h"
#include "WebPaintWatch.h"
#include "CShockwaveFlash.h"
#include "SwfWriter.h"
#include "TestHandover.h"
#include "WebViewSpare.h"
#include "ZoneTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <QPointer>
#include <iostream>
#include <sstream>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace zonetest;

namespace {

struct FlashZone : ::testing::Test {
    // How long a Flash view made ahead may take to get its runtime ready: a few seconds, but tens of
    // seconds on a machine busy with much else.
    static constexpr int kRuntimeReady_ms = 90000;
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
    // A zone window on the movie of `s` that waits for the movie's first frame as long as the test waits
    // for it (a display computer's window gives up sooner: on a machine this busy, the runtime may take
    // longer than that).
    CFlashZoneDlg* NewWindow(const ZoneItemSettings& s)
    {
        auto* dialog = new CFlashZoneDlg(s, &player);
        dialog->SetRuntimeWait(suitetest::WaitBound_ms(CFlashZoneDlg::kRuntimeWait_ms));
        return dialog;
    }
    // The zone's window on its movie: in a new Flash view, or (`ahead`) in one the player made ahead of
    // time, whose page has its Flash player ready and gets the movie without loading a page.
    void Open(CDlgThread& item, const ZoneItemSettings& s, bool ahead)
    {
        auto* dialog = NewWindow(s);
        if (ahead) {
            MakeSpare();
            // A view given back waits again once it has settled.
            ASSERT_TRUE(waitUntil([&] { return spare->FlashSettling() == 0; }, 30000)) << "a view never settled";
            ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
            // While they wait, the views made ahead draw nothing and run nothing: no player in their pages.
            EXPECT_TRUE(waitUntil([&] { return AtRest(); }, 90000));
            dialog->SetViewSpare(spare.get());
        }
        item.InitInstance(dialog);
        EXPECT_EQ(dialog->View()->LoadedInPlace(), ahead);
    }
    void MakeSpare()
    {
        if (spare)
            return;
        spare = std::make_unique<WebViewSpare>(&player);
        spare->Start();
    }
    // The zone's window on its movie in a view the spare views give, however ready that view is.
    CFlashZoneDlg* OpenWithSpare(CDlgThread& item, const ZoneItemSettings& s)
    {
        auto* dialog = NewWindow(s);
        dialog->SetViewSpare(spare.get());
        item.InitInstance(dialog);
        return dialog;
    }
    // Every Flash view waiting for a movie has its runtime ready and no player in its page.
    bool AtRest() const
    {
        const auto views = player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly);
        if (views.empty())
            return false;
        for (CShockwaveFlash* view : views) {
            if (!view->IsPrimed())
                return false;
            auto players = std::make_shared<int>(-1);
            view->page()->runJavaScript(
                QStringLiteral("document.querySelectorAll('ruffle-player,ruffle-object').length"),
                [players](const QVariant& n) { *players = n.toInt(); });
            if (!waitUntil([&] { return *players >= 0; }, 5000) || *players != 0)
                return false;
        }
        return true;
    }
    bool Shows(QRgb colour)
    {
        return waitUntil([&] { return IsColour(Grab().pixel(150, 150), qRed(colour), qGreen(colour), qBlue(colour)); },
                         30000);
    }
    // A movie the runtime rejects: compressed, claims 64 KiB, its stream broken after its first frame.
    static bool WriteBrokenMovie(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Its first frame whole in a stored block of its zlib stream, then a block the stream cannot have.
        const QByteArray content = swffile::ScriptMovie(200, 100, 0, 255, 0, {QByteArray()}).mid(8);
        QByteArray bytes("CWS\x0A\xFF\xFF\x00\x00\x78\x01\x00", 11);
        const uint16_t length = uint16_t(content.size());
        bytes.append(char(length & 0xFF)).append(char(length >> 8));
        bytes.append(char(~length & 0xFF)).append(char((~length >> 8) & 0xFF));
        bytes += content + QByteArray(64, '\xFF');
        return f.write(bytes) == bytes.size();
    }
    std::unique_ptr<WebViewSpare> spare;
    // The zone windows a test left go while the spare views they give their views back to are there.
    ~FlashZone() override { EndZoneWindows(player); }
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
            shot.save(QDir(QString::fromStdString(suitepaths::OutputDir("player")))
                          .filePath(QString("flash_zone_%1.png").arg(c.keepAspect)));
            item.Quit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// A missing file, a file that is no movie, and a movie that cannot be fetched: the zone shows its own
// colour all over, never the emulator's red-and-orange error panel. (A movie the runtime stops on is
// given up instead: ARuntimeThatStopsBeforeTheMoviePlayedKeepsThePreviousItem.)
TEST_F(FlashZone, AMovieThatCannotPlayLeavesTheZoneColour)
{
    const QString notMovie = dir.filePath("notes.swf");
    {
        QFile f(notMovie);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no movie at all");
    }
    // A movie that goes away after the zone has opened: the runtime's fetch fails.
    const QString gone = dir.filePath("gone.swf");
    ASSERT_TRUE(WriteColourMovie(gone, 200, 100, 0, 255, 0));
    for (const bool ahead : {false, true})
        for (const QString& movie : {dir.filePath("missing.swf"), notMovie, gone}) {
            SCOPED_TRACE(movie.toStdString() + (ahead ? ", made ahead" : ""));
            if (movie == gone) {
                ASSERT_TRUE(WriteColourMovie(gone, 200, 100, 0, 255, 0));
            }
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
            shot.save(QDir(QString::fromStdString(suitepaths::OutputDir("player")))
                          .filePath("flash_zone_" + QFileInfo(movie).baseName() + ".png"));
            EXPECT_TRUE(allBlue()) << std::hex << shot.pixel(150, 150);
            item.Quit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// A Flash zone that ends gives its view back, and the next Flash zone plays its movie in that view's
// page: no page is loaded, so the runtime is not fetched and compiled again for every movie.
TEST_F(FlashZone, TheNextMovieTakesTheViewTheLastOneGaveBack)
{
    const QString green = dir.filePath("green.swf");
    const QString red = dir.filePath("red.swf");
    ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
    ASSERT_TRUE(WriteColourMovie(red, 200, 100, 255, 0, 0));
    CShockwaveFlash* used = nullptr;
    QUrl page;
    for (const auto& [movie, colour] :
         {std::pair(green, qRgb(0, 255, 0)), std::pair(red, qRgb(255, 0, 0)), std::pair(green, qRgb(0, 255, 0))}) {
        SCOPED_TRACE(movie.toStdString());
        const ZoneItemSettings s = Settings(movie, 0);
        CDlgThread item(s);
        Open(item, s, true);
        auto* view = static_cast<CFlashZoneDlg*>(item.Dialog())->View();
        if (used) {
            EXPECT_EQ(view, used) << "a view of its own";
            EXPECT_EQ(view->url(), page) << "a page loaded for the movie";
        }
        used = view;
        page = view->url();
        EXPECT_TRUE(Shows(colour));
        ASSERT_TRUE(waitUntil([&] { return item.Dialog()->IsRevealed(); }, 30000));
        EXPECT_TRUE(item.Dialog()->CameInWithFirstFrame());
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(used->parentWidget(), &player) << "not given back";
    }
}

// The runtime of a movie on the screen stops (its panic panel appears in the player): the panel is never
// shown, nor the zone's colour; the window goes off the screen, leaving its last picture to the zone, and
// comes back with the movie started again. Once it has stopped more often than the window tries again, the
// item is given up and the window stays off the screen.
TEST_F(FlashZone, ARuntimeThatStopsIsStartedAgainAndNeverShown)
{
    const QString green = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
    const ZoneItemSettings s = Settings(green, 0);
    CDlgThread item(s);
    Open(item, s, true);
    auto* dialog = static_cast<CFlashZoneDlg*>(item.Dialog());
    std::vector<QRgb> atReveal;
    QObject watching; // goes before `atReveal`, and with it the connection: the item outlives both
    QObject::connect(dialog, &CZoneDlg::Revealed, &watching,
                     [&] { atReveal.push_back(dialog->grab().toImage().pixel(150, 150)); });
    ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, 30000));
    for (int stop = 1; stop <= CFlashZoneDlg::kRestarts + 1; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, 30000)) << "never came back";
        // The panel as the runtime shows it: inside the player's own part of the page.
        dialog->View()->page()->runJavaScript(
            QStringLiteral("(function(){var p=document.querySelector('ruffle-player,ruffle-object');"
                           "var d=document.createElement('div');d.id='panic';p.shadowRoot.appendChild(d);})()"));
        ASSERT_TRUE(waitUntil([&] { return !dialog->IsRevealed() || dialog->GaveUp(); }, 10000))
            << "stayed on the screen";
    }
    EXPECT_TRUE(waitUntil([&] { return dialog->GaveUp(); }, 10000)) << "never given up";
    turn(1000);
    EXPECT_FALSE(dialog->IsRevealed());
    EXPECT_EQ(dialog->Restarts(), CFlashZoneDlg::kRestarts);
    ASSERT_EQ(atReveal.size(), size_t(CFlashZoneDlg::kRestarts + 1));
    for (QRgb seen : atReveal)
        EXPECT_TRUE(IsColour(seen, 0, 255, 0)) << std::hex << seen << " when it came into its zone";
    item.Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A Flash zone that comes while the runtime is still being compiled takes the view getting ready and
// plays its movie as soon as it is: the page is never replaced (that would start the runtime anew and
// cancel its loading), and the zone comes in with the movie, not its colour.
TEST_F(FlashZone, AMovieWaitsForTheViewGettingReady)
{
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 200, 100, 0, 255, 0));
    MakeSpare();
    ASSERT_FALSE(spare->FlashReady()) << "ready at once: nothing to wait for";
    const ZoneItemSettings s = Settings(movie, 0);
    CDlgThread item(s);
    CFlashZoneDlg* dialog = OpenWithSpare(item, s);
    CShockwaveFlash* view = dialog->View();
    EXPECT_TRUE(view->IsPriming());
    const QUrl page = view->url();
    ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, CFlashZoneDlg::kRuntimeWait_ms + 5000));
    EXPECT_TRUE(dialog->CameInWithFirstFrame()) << "came in before its movie";
    EXPECT_TRUE(Shows(qRgb(0, 255, 0)));
    EXPECT_EQ(view->url(), page) << "the page getting ready was replaced";
    item.Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A movie whose first frame is late (a busy machine) keeps the zone waiting past the time other kinds get:
// the zone keeps what it showed rather than showing its colour, and the window comes in with the movie.
TEST_F(FlashZone, ALateMovieKeepsTheZoneWaitingForItsFirstFrame)
{
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 200, 100, 0, 255, 0));
    MakeSpare();
    ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
    // The views' pages take the movie but their player never says it has loaded it, until told below.
    for (CShockwaveFlash* view : player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly)) {
        auto done = std::make_shared<bool>(false);
        view->page()->runJavaScript(
            QStringLiteral("window.playMovie=function(){window.movieReady=false;"
                           "document.body.appendChild(document.createElement('ruffle-player'));return true;};true"),
            [done](const QVariant&) { *done = true; });
        ASSERT_TRUE(waitUntil([&] { return *done; }, 5000));
    }
    const ZoneItemSettings s = Settings(movie, 0);
    CDlgThread item(s);
    CFlashZoneDlg* dialog = OpenWithSpare(item, s);
    ASSERT_TRUE(dialog->View()->LoadedInPlace());
    turn(WebPaintWatch::kReadyWait_ms + 1000);
    EXPECT_FALSE(dialog->IsRevealed()) << "came in with the zone's colour before its movie";
    dialog->View()->page()->runJavaScript(QStringLiteral("window.movieReady=true"));
    ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, 10000));
    EXPECT_TRUE(dialog->CameInWithFirstFrame());
    item.Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The runtime says its movie has loaded before it has drawn the movie: its canvas, opaque, is black until
// then (on a busy processor for a good part of a second). The zone comes in with the movie's first
// drawing, never with the black canvas, here with the runtime's drawings held back for two seconds after
// the movie has loaded.
TEST_F(FlashZone, AMovieLoadedButNotYetDrawnKeepsTheZoneWaiting)
{
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 200, 100, 0, 255, 0));
    MakeSpare();
    ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
    auto ask = [](QWebEnginePage* page, const QString& script) {
        auto answer = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
        EXPECT_TRUE(waitUntil([&] { return answer->has_value(); }, 10000)) << "no answer to " << script.toStdString();
        return answer->value_or(QVariant());
    };
    // The pages' canvas drawings are dropped while `holdDrawings` is set.
    for (CShockwaveFlash* view : player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly))
        ask(view->page(),
            QStringLiteral("(function(){const P=CanvasRenderingContext2D.prototype;"
                           "for(const m of ['fillRect','fill','stroke','drawImage','putImageData']){const o=P[m];"
                           "P[m]=function(){if(window.holdDrawings)return;return o.apply(this,arguments);};}"
                           "window.holdDrawings=true;return true;})()"));
    const ZoneItemSettings s = Settings(movie, 0);
    CDlgThread item(s);
    CFlashZoneDlg* dialog = OpenWithSpare(item, s);
    ASSERT_TRUE(dialog->View()->LoadedInPlace());
    QWebEnginePage* page = dialog->View()->page();
    ASSERT_TRUE(waitUntil([&] { return ask(page, QStringLiteral("window.movieReady===true")).toBool(); }, 30000))
        << "the movie never loaded";
    turn(2000);
    EXPECT_FALSE(dialog->IsRevealed()) << "came in before the movie was drawn, showing #" << std::hex
                                       << dialog->grab().toImage().pixel(150, 150);
    ask(page, QStringLiteral("window.holdDrawings=false;true"));
    std::optional<QRgb> atReveal;
    QObject watching;
    QObject::connect(dialog, &CZoneDlg::Revealed, &watching,
                     [&] { atReveal = dialog->grab().toImage().pixel(150, 150); });
    ASSERT_TRUE(waitUntil([&] { return dialog->IsRevealed(); }, 30000)) << "never came in once drawn";
    if (atReveal) {
        EXPECT_TRUE(IsColour(*atReveal, 0, 255, 0)) << std::hex << *atReveal << " when it came into its zone";
    }
    EXPECT_TRUE(Shows(qRgb(0, 255, 0)));
    item.Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// The Flash player's and runtime's lines while a test runs, every level (their debug lines too).
struct FlashLines {
    FlashLines()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("render.flash*.debug=true"));
        Lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& m) {
            if (context.category && QByteArray(context.category).startsWith("render.flash"))
                Lines().push_back({type, m});
        });
    }
    ~FlashLines()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }
    static std::vector<std::pair<QtMsgType, QString>>& Lines()
    {
        static std::vector<std::pair<QtMsgType, QString>> lines;
        return lines;
    }
    int Count(QtMsgType type, const QString& part) const
    {
        return int(std::count_if(Lines().begin(), Lines().end(),
                                 [&](const auto& l) { return l.first == type && l.second.contains(part); }));
    }
    std::string All() const
    {
        std::string all;
        for (const auto& l : Lines())
            all += l.second.toStdString() + "\n";
        return all;
    }
    QtMessageHandler m_previous;
};

// Two animation frames of the view's page have passed since now (its pending frames have run).
bool FramesPass(CShockwaveFlash* view)
{
    view->page()->runJavaScript(QStringLiteral("window.framesPassed=0;requestAnimationFrame(()=>"
                                               "requestAnimationFrame(()=>{window.framesPassed=2}));true"));
    return waitUntil(
        [&] {
            auto passed = std::make_shared<int>(-1);
            view->page()->runJavaScript(QStringLiteral("window.framesPassed"),
                                        [passed](const QVariant& v) { *passed = v.toInt(); });
            return waitUntil([&] { return *passed >= 0; }, 5000) && *passed == 2;
        },
        10000);
}
} // namespace

// A movie that plays as it should writes nothing to the log, nor does the view's going back to wait for
// the next one: the runtime's console lines are debug lines, and the player that goes leaves no frame
// behind to call into its dropped code (an uncaught error at the end of every play).
TEST_F(FlashZone, APlayThatGoesAsItShouldLogsNothing)
{
    const QString movie = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(movie, 200, 100, 0, 255, 0));
    FlashLines lines;
    CShockwaveFlash* view = nullptr;
    for (int play = 0; play < 2; ++play) {
        const ZoneItemSettings s = Settings(movie, 0);
        CDlgThread item(s);
        Open(item, s, true);
        view = static_cast<CFlashZoneDlg*>(item.Dialog())->View();
        EXPECT_TRUE(Shows(qRgb(0, 255, 0)));
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(FramesPass(view)) << "the view's page draws no frames";
    }
    EXPECT_EQ(lines.Count(QtWarningMsg, ""), 0) << lines.All();
    EXPECT_EQ(lines.Count(QtCriticalMsg, ""), 0) << lines.All();
    EXPECT_EQ(lines.Count(QtDebugMsg, "Uncaught"), 0) << lines.All();
    EXPECT_GT(lines.Count(QtDebugMsg, "Ruffle"), 0) << "the runtime's console was not heard at all";
}

// A movie that cannot be played is reported once, however often its item plays: a file that is no
// movie, and a movie the runtime cannot load.
TEST_F(FlashZone, AnUnplayableMovieIsReportedOnce)
{
    const QString broken = dir.filePath("broken.swf");
    ASSERT_TRUE(WriteBrokenMovie(broken));
    for (const QString& movie : {dir.filePath("missing-again.swf"), broken}) {
        SCOPED_TRACE(movie.toStdString());
        FlashLines lines;
        for (int play = 0; play < 3; ++play) {
            const ZoneItemSettings s = Settings(movie, 1);
            CDlgThread item(s);
            Open(item, s, play > 0);
            // The movie the runtime stops on is given up (the zone keeps what it showed), the other comes in.
            ASSERT_TRUE(waitUntil([&] { return item.Dialog()->IsRevealed() || item.Dialog()->GaveUp(); }, 30000));
            item.Quit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(lines.Count(QtWarningMsg, movie), 1) << lines.All();
        EXPECT_EQ(lines.Count(QtWarningMsg, ""), 1) << lines.All();
    }
}

#include "ZoneHandover.h"

namespace {
// The zone windows' lines, and the Flash player's warnings, while a test runs; and the process watch's
// debug lines (what it read of a view's process and runtime as it settled, and why a view went), for a
// failure to say.
struct ZoneWindowLines {
    ZoneWindowLines()
    {
        Lines().clear();
        Judged().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("sorvik.flashprocess.debug=true"));
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& m) {
            const QByteArray category(context.category ? context.category : "");
            if (category == "sorvik.zonewindow" ||
                ((category.startsWith("render.flash") || category == "sorvik.flashprocess") && type >= QtWarningMsg))
                Lines().push_back(m);
            else if (category == "sorvik.flashprocess")
                Judged().push_back(m);
        });
    }
    ~ZoneWindowLines()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static QStringList& Judged()
    {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler m_previous;
};
} // namespace

// A movie whose runtime stops before its first frame, and stops again when the movie is started again
// (a movie the runtime rejects by stopping): after a movie that played in the zone and was stopped, the
// zone keeps that movie's picture, never the runtime's panel nor the zone's colour; the window never
// comes in and gives the item up, with one line that names the zone, the movie and why.
TEST_F(FlashZone, ARuntimeThatStopsBeforeTheMoviePlayedKeepsThePreviousItem)
{
    const QString green = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
    const QString broken = dir.filePath("broken.swf");
    ASSERT_TRUE(WriteBrokenMovie(broken));
    TestHandover handover(&player);
    {
        ZoneWindowLines lines;
        const ZoneItemSettings first = Settings(green, 0);
        CDlgThread played(first);
        auto* before = NewWindow(first);
        before->SetHandover(&handover);
        played.InitInstance(before);
        ASSERT_TRUE(Shows(qRgb(0, 255, 0))) << "the first movie never showed";
        played.Hide(); // its stop; the next item follows at once

        const ZoneItemSettings s = Settings(broken, 0);
        CDlgThread item(s);
        auto* dialog = NewWindow(s);
        dialog->SetHandover(&handover);
        item.InitInstance(dialog);
        QRgb seen = 0;
        const auto keepsGreen = [&] { return IsColour(seen = Grab().pixel(150, 150), 0, 255, 0); };
        bool left = false; // the zone showed something else while the item was prepared
        ASSERT_TRUE(waitUntil(
            [&] {
                left = left || !keepsGreen();
                return dialog->GaveUp() || dialog->IsRevealed();
            },
            CFlashZoneDlg::kRuntimeWait_ms + 30000))
            << "the window neither gave up nor came in";
        EXPECT_FALSE(dialog->IsRevealed()) << "came in without its movie";
        EXPECT_FALSE(left) << "the zone showed " << std::hex << (seen & 0xFFFFFF) << " meanwhile";
        EXPECT_EQ(dialog->Restarts(), 1);
        // Nor later, once a stop's grace has passed.
        EXPECT_FALSE(
            comesWithin([&] { return !keepsGreen() || dialog->IsRevealed(); }, 3 * ZoneHandover::kStopGrace_ms))
            << "the zone turned " << std::hex << (seen & 0xFFFFFF) << " while the item lasted";
        item.Quit();
        played.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString named =
            "zone 0: the Flash movie " + broken + " cannot be played: " + QLatin1String(flashruntime::kRuntimeStopped);
        EXPECT_EQ(lines.Lines().filter(named).size(), 1) << lines.Lines().join('\n').toStdString();
        EXPECT_EQ(lines.Lines().size(), 1) << lines.Lines().join('\n').toStdString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "FlashProcessWatch.h"

// Every Flash view of the player has a page process of its own. A movie whose frames keep what they make
// grows its view's process: once it has grown past what a movie may leave behind, the view is let go when
// the movie ends (one line), its process goes, and the next movie plays in another view. A movie that takes
// the process past its bound while it plays has it ended (one line), and the zone keeps the movie's last
// picture; the other view's process is left alone. A movie whose frame script still holds its page when
// its item ends (before the runtime's limit) has its process ended then (one line), and the next movie does
// not wait for the script. So does a movie whose first frame's script keeps allocating, its item ended a
// moment after it started: its view is never given to the next movie while the script runs on (it settles
// first), and the line names it, never the next movie.
TEST_F(FlashZone, AMovieThatSwellsOrHoldsItsViewLeavesNothingBehind)
{
    using namespace swffile::avm1;
    const QString greedy = dir.filePath("greedy.swf"), flooding = dir.filePath("flooding.swf"),
                  looping = dir.filePath("looping.swf"), busy = dir.filePath("busy.swf");
    ASSERT_TRUE(swffile::WriteScriptMovie(looping, 200, 100, 0, 0, 255, {QByteArray(), LoopForever()}));
    ASSERT_TRUE(swffile::WriteScriptMovie(busy, 200, 100, 255, 128, 0, {NewKeep() + KeepArrays(1 << 30)}));
    ASSERT_TRUE(swffile::WriteScriptMovie(greedy, 200, 100, 255, 255, 0, {NewKeep(), KeepArrays(8), GotoAndPlay(1)}));
    ASSERT_TRUE(
        swffile::WriteScriptMovie(flooding, 200, 100, 255, 0, 255, {NewKeep(), KeepArrays(30), GotoAndPlay(1)}));
    MakeSpare();
    ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
    const struct Case {
        const char* name;
        QString movie;
        QRgb colour;
        enum { Grows, Fills, Holds, Busy } what;
        const char* why;
    } cases[] = {
        {"a movie that grows its runtime", greedy, qRgb(255, 255, 0), Case::Grows, "a movie may leave behind"},
        {"a movie that fills its process", flooding, qRgb(255, 0, 255), Case::Fills,
         "was ended: its page process held"},
        {"a frame script that holds its page", looping, qRgb(0, 0, 255), Case::Holds, "when its zone left it"},
        // (On a slower machine its allocations may reach the memory bound first: named for that.)
        {"a frame script that keeps allocating, ended early", busy, qRgb(255, 128, 0), Case::Busy,
         "without answering|a movie may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneWindowLines lines;
        const ZoneItemSettings s = Settings(c.movie, 0);
        CDlgThread item(s);
        CFlashZoneDlg* dialog = OpenWithSpare(item, s);
        // (A view taken while it got ready gives way to the first one ready meanwhile: the movie's view is
        // the one ready.)
        ASSERT_TRUE(waitUntil([&] { return dialog->View()->IsPrimed(); }, kRuntimeReady_ms));
        CShockwaveFlash* view = dialog->View();
        const QPointer<CShockwaveFlash> used(view);
        FlashProcessWatch* watch = FlashProcessWatch::Of(view);
        ASSERT_TRUE(watch);
        // (A frame script that holds its page keeps the window from coming in until the runtime's limit.)
        if (c.what != Case::Holds && c.what != Case::Busy) {
            ASSERT_TRUE(Shows(c.colour)) << "the movie never showed";
        }
        ASSERT_TRUE(waitUntil([&] { return view->page()->renderProcessPid() != 0; }, 10000));
        const qint64 pid = view->page()->renderProcessPid();
        // The other views made ahead run in processes of their own.
        for (CShockwaveFlash* other : player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly))
            EXPECT_NE(other->page()->renderProcessPid(), pid) << "a Flash view shares the movie's process";
        const std::string named = ("zone 0: the Flash movie " + c.movie).toStdString();
        auto said = [&] { return lines.Lines().filter(QString::fromStdString(named)).size(); };
        if (c.what == Case::Fills) {
            ASSERT_TRUE(waitUntil([&] { return said() > 0; }, 60000)) << "the movie was never ended";
            ASSERT_TRUE(waitUntil([&] { return watch->Gone(); }, 10000));
            EXPECT_TRUE(dialog->KeepsPicture()) << "the zone does not keep the movie's last picture";
            EXPECT_TRUE(Shows(c.colour)) << "the zone does not show the movie's last picture";
        } else if (c.what == Case::Holds) {
            // Its first frame drawn, its second frame's script loops.
            ASSERT_TRUE(waitUntil([&] { return watch->HeldByScript(); }, 60000)) << "the script never held the page";
        } else if (c.what == Case::Busy) {
            // Its script has run a moment (a fraction of what makes a page count as held), in a view whose
            // runtime was ready.
            ASSERT_TRUE(waitUntil([&] { return view->IsPrimed(); }, kRuntimeReady_ms));
            const qint64 from = procstat::ReadMainThread(pid).busy_ms;
            qint64 ran = 0;
            ASSERT_TRUE(waitUntil(
                [&] {
                    return (ran = procstat::ReadMainThread(pid).busy_ms - from) >= FlashProcessWatch::kLeaveBusy_ms / 3;
                },
                60000))
                << "the movie's page ran " << ran << " ms";
            EXPECT_FALSE(watch->HeldByScript());
        } else {
            // Until it has grown past what a movie may leave behind.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return watch->RuntimeKb() - watch->RuntimeReadyKb() > FlashProcessWatch::kKeptGrowth_kB + 16 * 1024;
                },
                60000))
                << "the movie's runtime held " << watch->RuntimeKb() << " kB, " << watch->RuntimeReadyKb()
                << " kB when ready";
            EXPECT_EQ(said(), 0) << lines.Lines().join('\n').toStdString();
        }
        item.Quit();
        // (Let go once it has settled, or once its process has gone.)
        EXPECT_TRUE(waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return used.isNull();
            },
            30000))
            << "the view was kept for the next movie";
        EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(pid), 0) != 0; }, 10000)) << "its process is still there";
        // (A movie that held its page is named once its file has been read, after its process was ended.)
        EXPECT_TRUE(waitUntil([&] { return said() > 0; }, 10000)) << lines.Lines().join('\n').toStdString();
        EXPECT_EQ(said(), 1) << lines.Lines().join('\n').toStdString();
        const QStringList whys = QString(c.why).split('|');
        for (const QString& l : lines.Lines().filter(QString::fromStdString(named)))
            EXPECT_TRUE(std::any_of(whys.begin(), whys.end(), [&](const QString& why) { return l.contains(why); }))
                << l.toStdString();
        // The next movie plays, in another view.
        const QString green = dir.filePath("green.swf");
        ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
        const ZoneItemSettings next = Settings(green, 0);
        CDlgThread after(next);
        CFlashZoneDlg* nextDialog = OpenWithSpare(after, next);
        EXPECT_TRUE(Shows(qRgb(0, 255, 0))) << "the next movie never showed";
        EXPECT_NE(nextDialog->View()->page()->renderProcessPid(), pid);
        after.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Nothing more of it, nor of the next movie (a script stopped before the movie came in also leaves
        // the zone's own line that its item was never drawn).
        EXPECT_EQ(said(), 1) << lines.Lines().join('\n').toStdString();
        EXPECT_EQ(lines.Lines().filter("Flash movie").size(), 1) << lines.Lines().join('\n').toStdString();
    }
}

// A view kept for movie after movie stays level: a plain movie played again and again in it leaves its process
// within what its movies may leave beyond its level (what it held after its first movie). No movie is named.
TEST_F(FlashZone, AViewKeptForManyMoviesStaysLevel)
{
    const QString green = dir.filePath("green.swf");
    ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
    MakeSpare();
    ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
    ZoneWindowLines lines;
    constexpr int kPlays = 12;
    std::ostringstream seen;
    qint64 levelPid = 0, level_kB = 0;
    for (int play = 0; play < kPlays; ++play) {
        SCOPED_TRACE(testing::Message() << "play " << play + 1);
        const ZoneItemSettings s = Settings(green, 0);
        CDlgThread item(s);
        CFlashZoneDlg* dialog = OpenWithSpare(item, s);
        const QPointer<CShockwaveFlash> view(dialog->View());
        FlashProcessWatch* watch = FlashProcessWatch::Of(view);
        ASSERT_TRUE(watch);
        ASSERT_TRUE(Shows(qRgb(0, 255, 0))) << "the movie never showed";
        const qint64 pid = view->page()->renderProcessPid();
        item.Quit();
        // Given back and settled (kept, or let go).
        ASSERT_TRUE(waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return view.isNull() || (view->parentWidget() == &player && spare->FlashSettling() == 0);
            },
            30000))
            << "the view never settled";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 held_kB = view ? watch->HeldKb() : -1;
        seen << " " << pid << ":" << (held_kB < 0 ? QString("gone") : QString::number(held_kB / 1024)).toStdString();
        if (!view)
            continue;
        if (pid != levelPid) {
            levelPid = pid;
            level_kB = held_kB;
            continue;
        }
        // (Its level may have been taken anew once, a pass of at most kLevelPassTaken_kB.)
        EXPECT_LE(held_kB - level_kB, FlashViewLevel::kLevelPassTaken_kB + FlashViewLevel::kLevelGrowth_kB +
                                          FlashProcessWatch::kMovieGrowth_kB)
            << "the kept view's process grew from " << level_kB / 1024 << " MB to " << held_kB / 1024 << " MB";
    }
    std::cout << "[ flash    ] each play's page process and what it held (MB) once settled:" << seen.str() << std::endl;
    EXPECT_TRUE(lines.Lines().filter("Flash movie").isEmpty()) << lines.Lines().join('\n').toStdString();
}

namespace {
// so = SharedObject.getLocal("grows", "/"); so.data.n = int(so.data.n) + 1; so.flush(); keep = []; and
// so.data.n * `arrays` times keep.push(an array of 1,000 elements): a movie whose every play in a view keeps
// more than the play before (what it stores for itself, in its view's page, grows by a step a play).
QByteArray KeepMoreAtEveryPlay(int arrays)
{
    using namespace swffile::avm1;
    const QByteArray so = PushString("so") + GetVariable();
    const QByteArray data = so + PushString("data") + Action(0x4E); // GetMember
    QByteArray script = PushString("so") + PushString("/") + PushString("grows") + PushInt(2) +
                        PushString("SharedObject") + GetVariable() + PushString("getLocal") + Action(0x52) +
                        SetVariable();
    // so.data.n = int(so.data.n) + 1 (undefined the first time: 0)
    script += data + PushString("n") + data + PushString("n") + Action(0x4E) + Action(0x18) + Action(0x50) +
              Action(0x4F);                                                        // ToInteger, Increment, SetMember
    script += PushInt(0) + so + PushString("flush") + Action(0x52) + Action(0x17); // so.flush(), popped
    // m = so.data.n * arrays
    script += PushString("m") + data + PushString("n") + Action(0x4E) + PushInt(arrays) + Action(0x0C) +
              SetVariable(); // Multiply
    // keep.push(...) while i < m (as KeepArrays, against m)
    const QByteArray array = Action(0x96, QByteArray(1000, '\2') + QByteArray(1, '\7') + Int32(1000)) + Action(0x42);
    const QByteArray body = array + PushInt(1) + PushString("keep") + GetVariable() + PushString("push") +
                            Action(0x52) + Action(0x17) + PushString("i") + PushString("i") + GetVariable() +
                            Action(0x50) + SetVariable();
    const QByteArray test =
        PushString("i") + GetVariable() + PushString("m") + GetVariable() + Action(0x48) + Action(0x12); // i < m, not
    QByteArray loop = test + If(int16_t(body.size() + 5)) + body;
    loop += Jump(int16_t(-(loop.size() + 5)));
    return script + NewKeep() + PushString("i") + PushInt(0) + SetVariable() + loop;
}
} // namespace

// A movie's first play in a view grows the view's runtime by what the movie needs, memory the runtime never
// gives back and reuses when the movie plays again: a movie that keeps more than one movie may add to the
// runtime, new to the view, keeps the view for its replays (each adding next to nothing), and no view is made
// again and again for it. A movie that grows the runtime again when it plays again (what it keeps grows at
// every play) has the view go after that play, and the next movie plays in another view. No movie is named.
TEST_F(FlashZone, AMovieNewToItsViewKeepsItForItsReplaysAndOneThatGrowsItAgainSendsItAway)
{
    using namespace swffile::avm1;
    const QString green = dir.filePath("green.swf"), keeping = dir.filePath("keeping.swf"),
                  growing = dir.filePath("growing.swf");
    ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
    // What a step keeps: some 20 MB of the runtime, more than one movie may add to it, well within what the
    // view's movies together may add to its process.
    constexpr int kArrays = 170;
    ASSERT_TRUE(swffile::WriteScriptMovie(keeping, 200, 100, 0, 255, 255, {NewKeep() + KeepArrays(kArrays)}));
    ASSERT_TRUE(swffile::WriteScriptMovie(growing, 200, 100, 255, 0, 255, {KeepMoreAtEveryPlay(kArrays)}));
    MakeSpare();
    ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
    ZoneWindowLines lines;
    std::ostringstream seen;
    struct Play {
        qint64 pid = 0;
        bool replay = false;
        qint64 runtime_kB = 0; // what the play added to its view's runtime
        bool kept = false;     // the view waits for the next movie
    };
    const auto play = [&](const QString& movie, QRgb colour) {
        Play p;
        const ZoneItemSettings s = Settings(movie, 0);
        CDlgThread item(s);
        CFlashZoneDlg* dialog = OpenWithSpare(item, s);
        const QPointer<CShockwaveFlash> view(dialog->View());
        const QPointer<FlashProcessWatch> watch(FlashProcessWatch::Of(view));
        EXPECT_TRUE(watch);
        if (!watch)
            return p;
        const qint64 from_kB = watch->RuntimeKb();
        p.replay = watch->Replay();
        EXPECT_TRUE(Shows(colour)) << "the movie never showed";
        // (Its first frame's script has run: what it keeps is read as its view settles.)
        p.pid = view->page()->renderProcessPid();
        item.Quit();
        qint64 last_kB = watch->RuntimeKb();
        // Given back and settled (kept, or let go).
        EXPECT_TRUE(waitUntil(
            [&] {
                if (watch)
                    last_kB = watch->RuntimeKb();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return view.isNull() || (view->parentWidget() == &player && spare->FlashSettling() == 0);
            },
            30000))
            << "the view never settled";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        p.runtime_kB = last_kB - from_kB;
        p.kept = !view.isNull();
        seen << " " << QFileInfo(movie).baseName().toStdString() << (p.replay ? " again" : " first") << " in " << p.pid
             << ": +" << p.runtime_kB / 1024 << " MB" << (p.kept ? "" : ", view gone") << ";";
        return p;
    };
    const auto said = [&] {
        return "plays:" + seen.str() + "\nthe watch:\n" +
               ZoneWindowLines::Judged().filter("Flash view").join('\n').toStdString();
    };
    // The view's first movie, then one that needs more of the runtime than a movie may add, in the same view.
    const Play first = play(green, qRgb(0, 255, 0));
    ASSERT_TRUE(first.kept) << said();
    const Play keeps = play(keeping, qRgb(0, 255, 255));
    ASSERT_EQ(keeps.pid, first.pid) << "the movie did not play in the view given back last; " << said();
    EXPECT_FALSE(keeps.replay) << said();
    ASSERT_GT(keeps.runtime_kB, FlashProcessWatch::kMovieGrowth_kB) << "the movie kept too little to tell; " << said();
    EXPECT_TRUE(keeps.kept) << "the view went after the movie's first play in it; " << said();
    // Played again, it reuses what it took: the view stays, whatever played in between.
    for (const QString& movie : {keeping, green, keeping}) {
        if (!keeps.kept)
            break;
        const Play again = play(movie, movie == green ? qRgb(0, 255, 0) : qRgb(0, 255, 255));
        EXPECT_EQ(again.pid, first.pid) << said();
        EXPECT_TRUE(again.replay) << said();
        EXPECT_LT(again.runtime_kB, FlashProcessWatch::kMovieGrowth_kB) << said();
        EXPECT_TRUE(again.kept) << "the view went after a replay; " << said();
    }
    // A movie that keeps more at every play: its first play in the view is held to the view's level, its
    // second, which grows the runtime again, has the view go.
    const Play grows = play(growing, qRgb(255, 0, 255));
    EXPECT_FALSE(grows.replay) << said();
    const Play growsAgain = play(growing, qRgb(255, 0, 255));
    if (grows.kept) {
        EXPECT_EQ(growsAgain.pid, grows.pid) << said();
        EXPECT_TRUE(growsAgain.replay) << said();
        ASSERT_GT(growsAgain.runtime_kB, FlashProcessWatch::kMovieGrowth_kB)
            << "the movie's second play kept no more than its first; " << said();
    }
    EXPECT_FALSE(growsAgain.kept) << "the view its movie grew again was kept; " << said();
    // The next movie plays, in another view.
    const Play next = play(green, qRgb(0, 255, 0));
    EXPECT_NE(next.pid, growsAgain.pid) << said();
    std::cout << "[ flash    ] " << said() << std::endl;
    EXPECT_TRUE(lines.Lines().filter("Flash movie").isEmpty()) << lines.Lines().join('\n').toStdString();
}

// A Flash zone that finds no view waiting (the one made ahead taken by another zone) has one made for it:
// what that view holds "when ready" is read once its runtime has loaded, never while its process starts.
// Its first movie cannot be read: the movie is named for that alone, never for memory it did not take, and
// the view, settled, waits for the next movie.
TEST_F(FlashZone, AViewMadeForAMovieThatCannotBeReadNamesItForThatAlone)
{
    const QString green = dir.filePath("green.swf"), garbage = dir.filePath("garbage.swf");
    ASSERT_TRUE(WriteColourMovie(green, 200, 100, 0, 255, 0));
    ASSERT_TRUE(swffile::WriteHeaderAndGarbage(garbage, 4096));
    MakeSpare();
    ASSERT_TRUE(waitUntil([&] { return spare->FlashReady(); }, kRuntimeReady_ms)) << "no Flash view made ahead";
    ZoneWindowLines lines;
    ZoneItemSettings other = Settings(green, 0);
    other.zone = 1;
    other.rect = {320, 0, 620, 300};
    CDlgThread first(other);
    OpenWithSpare(first, other);
    const ZoneItemSettings s = Settings(garbage, 0);
    CDlgThread item(s);
    CFlashZoneDlg* dialog = OpenWithSpare(item, s);
    const QPointer<CShockwaveFlash> view(dialog->View());
    ASSERT_TRUE(view->IsPriming()) << "not a view made for the movie";
    FlashProcessWatch* watch = FlashProcessWatch::Of(view);
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->ReadyKb(), 0) << "read while its process was starting";
    ASSERT_TRUE(waitUntil([&] { return view->IsPrimed() && watch->RuntimeReadyKb() > 0; }, kRuntimeReady_ms))
        << "its runtime never got ready, or was never read";
    EXPECT_TRUE(Shows(qRgb(0, 0, 255))) << "the zone does not show its colour";
    item.Quit();
    first.Quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return spare->FlashSettling() == 0; }, 30000)) << "the views never settled";
    EXPECT_TRUE(!view.isNull() && view->isVisible()) << "the view was let go";
    const QStringList named = lines.Lines().filter(garbage);
    EXPECT_EQ(named.size(), 1) << lines.Lines().join('\n').toStdString();
    for (const QString& l : named)
        EXPECT_TRUE(l.contains("cannot be read")) << l.toStdString();
    EXPECT_TRUE(lines.Lines().filter("more than").isEmpty()) << lines.Lines().join('\n').toStdString();
}
