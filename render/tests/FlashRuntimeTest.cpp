// The shared Flash runtime: the page that plays a movie, the colour and scale rules, and the Flash
// player control playing a movie made at test time (offscreen).
#include "SuitePaths.h"
#include "CapturedLog.h"
#include "FeedServer.h"
#include "CShockwaveFlash.h"
#include "FlashContentServer.h"
#include "ScreenChecks.h"
#include "SwfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <iostream>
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

namespace {
// A movie (its bytes, uncompressed) of the colour movie's tags, then `tags`, ShowFrame and End.
QByteArray MovieWith(const QByteArray& tags)
{
    const QByteArray colour = swffile::ScriptMovie(10, 10, 1, 2, 3, {QByteArray()});
    QByteArray movie = colour.left(colour.size() - 4) + tags + swffile::SwfTag(1, {}) + swffile::SwfTag(0, {});
    const uint32_t length = uint32_t(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char(length >> (8 * i));
    return movie;
}

// A movie compressed with zlib whose tags (DefineBinaryData, 32 MB each) hold `zeros` bytes of zeros,
// compressed a part at a time, then DoAction: a few hundred kB that decompress to far more.
QByteArray ZlibZerosThenScript(int64_t zeros)
{
    const QByteArray head = MovieWith({}).left(8), colour = MovieWith({}).mid(8);
    const QByteArray after = swffile::SwfTag(12, QByteArray(1, '\0')) + swffile::SwfTag(1, {}) + swffile::SwfTag(0, {});
    z_stream z{};
    deflateInit(&z, 1);
    QByteArray out, buffer(1 << 20, '\0');
    const QByteArray chunk(1 << 20, '\0');
    const auto deflateAll = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    };
    deflateAll(colour.left(colour.size() - 4), Z_NO_FLUSH);
    const int64_t tag_B = 32 << 20;
    for (int64_t left = zeros; left > 0; left -= tag_B) {
        const int64_t size = std::min(left, tag_B);
        QByteArray header = swffile::SwfTag(87, QByteArray(64, '\0')).left(6);
        for (int i = 0; i < 4; ++i)
            header[2 + i] = char(uint32_t(size) >> (8 * i));
        deflateAll(header, Z_NO_FLUSH);
        for (int64_t part = size; part > 0; part -= chunk.size())
            deflateAll(chunk.left(qsizetype(std::min<int64_t>(part, chunk.size()))), Z_NO_FLUSH);
    }
    deflateAll(after, Z_FINISH);
    deflateEnd(&z);
    return "CWS" + head.mid(3, 5) + out;
}
} // namespace

// Whether a movie has a script is read from its file, all its tags and its sprites' walked: frame actions
// (DoAction, DoInitAction), ActionScript 3 code (DoABC, both kinds), clip actions, button actions (any
// DefineButton, a DefineButton2 with actions) tell it has; a movie of shapes, bitmaps and data, however
// large, has none, uncompressed or compressed (zlib, LZMA); a script after 40 MB of a frame is found. A movie
// that cannot be walked to its End tag within the bounds (cut short, broken, garbage, a compressed one that
// decompresses to more than the walk reads, a tag past the file's end), one that imports another movie's
// assets, a file that is no movie or cannot be read: unknown, never a claim either way.
TEST(FlashRuntime, WhetherAMovieHasAScriptIsReadFromItsFile)
{
    using swffile::SwfTag;
    QTemporaryDir dir;
    auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray plain = MovieWith({}), none = QByteArray(1, '\0');
    // Tags: a frame of 40 MB (a bitmap's worth of bytes), a sprite's (id 2, one frame).
    const QByteArray big = SwfTag(87, QByteArray(2, '\1') + QByteArray(4, '\0') + QByteArray(40 << 20, '\x5A'));
    const auto sprite = [](const QByteArray& tags) {
        return SwfTag(39, QByteArray("\x02\x00\x01\x00", 4) + tags + SwfTag(1, {}) + SwfTag(0, {}));
    };
    const QByteArray doAction = SwfTag(12, swffile::avm1::LoopForever() + none);
    // PlaceObject2/3 with clip actions: its flags (clip actions, a character), depth 2, character 1, then the
    // actions (reserved, all events, one event record, its end).
    const QByteArray clipActions = QByteArray("\x82\x02\x00\x01\x00", 5) + QByteArray(2, '\0') +
                                   QByteArray("\x01\x00\x00\x00", 4) + QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00\x00", 9) +
                                   QByteArray(4, '\0');
    const QByteArray buttonRecord = QByteArray("\x0F\x01\x00\x01\x00", 5) + QByteArray(1, '\0'); // an empty matrix
    const QByteArray scripted = swffile::ScriptMovie(10, 10, 1, 2, 3, {swffile::avm1::NewKeep()});
    const QByteArray bigPlain = MovieWith(big), bigScripted = MovieWith(big + doAction);
    const QByteArray bigZlib = swffile::ZlibMovie(bigPlain), lzmaPlain = swffile::LzmaMovie(plain);
    // A plain movie whose only tag claims 200 MB: its file is 200 MB of nothing (sparse), then its End.
    const QString sparse = dir.filePath("sparse.swf");
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray tag = SwfTag(87, QByteArray(64, '\0')).left(6);
        const uint32_t length = 200u << 20;
        for (int i = 0; i < 4; ++i)
            tag[2 + i] = char(length >> (8 * i));
        const QByteArray start = plain.left(plain.size() - 4) + tag;
        f.write(start);
        ASSERT_TRUE(f.resize(start.size() + length));
        f.seek(start.size() + length);
        f.write(SwfTag(1, {}) + SwfTag(0, {}));
    }
    const struct {
        QString path;
        Scripts scripts;
    } cases[] = {
        {file("plain.swf", plain), Scripts::None},
        {file("empty.swf", EmptyMovie()), Scripts::None},
        {file("scripted.swf", scripted), Scripts::Some},
        {file("do-action.swf", MovieWith(doAction)), Scripts::Some},
        {file("do-init-action.swf", MovieWith(SwfTag(59, QByteArray(2, '\2') + none))), Scripts::Some},
        {file("do-abc.swf", MovieWith(SwfTag(82, QByteArray(4, '\0') + none + QByteArray(8, '\x10')))), Scripts::Some},
        {file("do-abc-define.swf", MovieWith(SwfTag(72, QByteArray(8, '\x10')))), Scripts::Some},
        {file("clip-actions.swf", MovieWith(SwfTag(26, clipActions))), Scripts::Some},
        {file("clip-actions-3.swf", MovieWith(SwfTag(70, clipActions.left(1) + none + clipActions.mid(1)))), Scripts::Some},
        {file("place-object-3.swf", MovieWith(SwfTag(70, QByteArray("\x02\x00\x03\x00\x01\x00", 6)))), Scripts::None},
        {file("button.swf", MovieWith(SwfTag(7, QByteArray("\x02\x00", 2) + buttonRecord + none + none))), Scripts::Some},
        {file("button-2-actions.swf",
              MovieWith(SwfTag(34, QByteArray("\x02\x00\x00\x09\x00", 5) + buttonRecord + none +
                                       QByteArray("\x00\x00\x08\x00", 4) + QByteArray("\x07\x00", 2)))),
         Scripts::Some},
        {file("button-2-plain.swf", MovieWith(SwfTag(34, QByteArray("\x02\x00\x00\x00\x00", 5) + buttonRecord + none))),
         Scripts::None},
        {file("sprite-plain.swf", MovieWith(sprite({}))), Scripts::None},
        {file("sprite-script.swf", MovieWith(sprite(doAction))), Scripts::Some},
        {file("sprite-clip-actions.swf", MovieWith(sprite(SwfTag(26, clipActions)))), Scripts::Some},
        {file("big.swf", bigPlain), Scripts::None},
        {file("big-script.swf", bigScripted), Scripts::Some},
        {file("big-zlib.swf", bigZlib), Scripts::None},
        {file("big-script-zlib.swf", swffile::ZlibMovie(bigScripted)), Scripts::Some},
        {file("lzma.swf", lzmaPlain), Scripts::None},
        {file("script-lzma.swf", swffile::LzmaMovie(scripted)), Scripts::Some},
        {file("big-script-lzma.swf", swffile::LzmaMovie(MovieWith(SwfTag(87, QByteArray(20 << 20, '\x5A')) + doAction))),
         Scripts::Some},
        // Beyond what the walk reads: a compressed one past its content bound, a plain one past it.
        {file("zlib-bomb.swf", ZlibZerosThenScript(kScriptLook_B + 1024)), Scripts::Unknown},
        {file("zlib-zeros.swf", ZlibZerosThenScript(1 << 20)), Scripts::Some},
        {sparse, Scripts::Unknown},
        {file("imports.swf", MovieWith(SwfTag(57, QByteArray("lib.swf\0\x00\x00", 10)))), Scripts::Unknown},
        {file("no-end.swf", plain.left(plain.size() - 2)), Scripts::Unknown},
        {file("cut-short.swf", bigPlain.left(bigPlain.size() / 2)), Scripts::Unknown},
        {file("zlib-cut.swf", bigZlib.left(bigZlib.size() / 2)), Scripts::Unknown},
        {file("lzma-cut.swf", lzmaPlain.left(lzmaPlain.size() - 8)), Scripts::Unknown},
        {file("header-only.swf", plain.left(8)), Scripts::Unknown},
        {file("sprite-past-its-end.swf", MovieWith(SwfTag(39, QByteArray("\x02\x00\x01\x00", 4) + QByteArray("\x4A\x02", 2)))),
         Scripts::Unknown},
        {file("zlib-garbage.swf", QByteArray("CWS\x0A\xFF\xFF\x00\x00", 8) + QByteArray(64, '\x5A')), Scripts::Unknown},
        {file("lzma-garbage.swf", QByteArray("ZWS\x0A\xFF\xFF\x00\x00", 8) + QByteArray(64, '\x5A')), Scripts::Unknown},
        {[&] {
             const QString garbage = dir.filePath("garbage.swf");
             EXPECT_TRUE(swffile::WriteHeaderAndGarbage(garbage, 1 << 20));
             return garbage;
         }(),
         Scripts::Unknown},
        {file("notes.swf", "this is no movie at all"), Scripts::Unknown},
        {dir.filePath("missing.swf"), Scripts::Unknown},
        {dir.path(), Scripts::Unknown},
    };
    const auto named = [](Scripts s) { return s == Scripts::None ? "none" : s == Scripts::Some ? "some" : "unknown"; };
    for (const auto& c : cases) {
        QElapsedTimer took;
        took.start();
        const Scripts seen = MovieScripts(c.path);
        EXPECT_EQ(seen, c.scripts) << QFileInfo(c.path).fileName().toStdString() << ": " << named(seen) << ", not "
                                   << named(c.scripts);
        if (took.elapsed() > 20)
            std::cout << "[ scripts  ] " << QFileInfo(c.path).fileName().toStdString() << " (" << QFileInfo(c.path).size()
                      << " bytes): " << took.elapsed() << " ms" << std::endl;
    }
}

// Every request of a play to the server counts toward its bounds, whatever it asks for: its movie's loads,
// its own page, the runtime's files, addresses the server does not serve. The request that goes past them is
// refused and named once (OverBound, with why, and for what when it was not the movie), every later request
// of that play is refused, and the next play starts anew. A token without a play is no play's.
TEST(FlashRuntime, EveryRequestOfAPlayCountsTowardItsBounds)
{
    FlashContentServer& server = FlashContentServer::Instance();
    ASSERT_TRUE(server.Listening());
    QTemporaryDir dir;
    const QString movie = dir.filePath("m.swf");
    ASSERT_TRUE(swffile::WriteColourMovie(movie, 10, 10, 1, 2, 3));
    // The runtime's largest file, when it is installed (its WebAssembly, some 14 MB): its bytes count too.
    QString runtimeFile;
    qint64 runtimeSize = 0;
    for (const QFileInfo& f : QDir(RuffleFolder()).entryInfoList(QDir::Files))
        if (f.size() > runtimeSize)
            runtimeFile = f.fileName(), runtimeSize = f.size();
    const QString token = QStringLiteral("bounds%1").arg(QCoreApplication::applicationPid());
    const QByteArray page = "<html></html>";
    struct Heard {
        int times = 0;
        quint64 play = 0;
        QString why;
    };
    auto heard = std::make_shared<Heard>();
    QObject listener;
    QObject::connect(&server, &FlashContentServer::OverBound, &listener,
                     [heard, token](const QString& t, quint64 play, const QString& why) {
                         if (t != token)
                             return;
                         ++heard->times;
                         heard->play = play;
                         heard->why = why;
                     });
    const struct {
        const char* name;
        QString path; // asked for with "?n=<n>"
        qint64 size;  // what it is served
        const char* why;
    } cases[] = {
        {"its own movie", "/movie/" + token + ".swf", QFileInfo(movie).size(), "loaded its movie more than"},
        {"its own page", "/page/" + token + ".html", page.size(), "requests of the player"},
        {"addresses the server does not serve", "/nothing/here", 0, "requests of the player"},
        {"a movie of no play", "/movie/none.swf", 0, "requests of the player"},
        {"the runtime's file", "/ruffle/" + runtimeFile, runtimeSize, "(the last for /ruffle/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == QLatin1String("/ruffle/"))
            continue; // Ruffle is not installed
        const quint64 play = server.Add(token, movie, page);
        *heard = {};
        // Past the bound at the latest at the request that takes it past the loads or the bytes of a play;
        // not before what one second allows.
        const int last = int(std::min<qint64>(FlashContentServer::kMovieLoads,
                                              c.size > 0 ? FlashContentServer::kMovieBytes / c.size : INT_MAX)) +
                         1;
        int refusedAt = 0;
        QString why;
        for (int n = 1; n <= last && refusedAt == 0; ++n) {
            why = server.Admit(token, c.path + "?n=" + QString::number(n));
            if (!why.isEmpty())
                refusedAt = n;
        }
        ASSERT_GT(refusedAt, 0) << "not refused within " << last << " requests";
        EXPECT_GE(refusedAt, std::min(FlashContentServer::kMovieLoadsPerSecond + 1, last)) << why.toStdString();
        EXPECT_EQ(server.Loads(token), refusedAt);
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        if (!c.path.startsWith("/movie/" + token)) {
            EXPECT_TRUE(why.contains("(the last for " + c.path)) << why.toStdString();
        }
        EXPECT_EQ(heard->times, 1);
        EXPECT_EQ(heard->play, play);
        EXPECT_EQ(heard->why, why);
        // Whatever it asks for next in that play is refused, and not named again.
        EXPECT_FALSE(server.Admit(token, "/movie/" + token + ".swf").isEmpty());
        EXPECT_FALSE(server.Admit(token, "/page/" + token + ".html").isEmpty());
        EXPECT_EQ(heard->times, 1);
        // The next play starts anew.
        server.Add(token, movie, page);
        EXPECT_EQ(server.Admit(token, c.path), "");
        EXPECT_EQ(server.Loads(token), 1);
    }
    server.Remove(token);
    for (int n = 0; n < 2 * FlashContentServer::kMovieLoads; ++n)
        ASSERT_EQ(server.Admit(token, "/nothing/here"), "") << "a token without a play at request " << n;
    EXPECT_EQ(heard->times, 1);
}

// A movie in a control that nobody watches (as in the manager's preview) reaches nothing but what the
// control's server serves it: its loads, variables and navigation to another server are refused there (that
// server hears nothing), and the movie plays on. A movie that asks its own server for more than a play may
// (itself into level after level, addresses the server does not serve, the runtime's own file again and
// again) is refused past the bound and named in one line, its player dropped.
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

    // Movies that ask their own server for more than a play may, each over a colour of its own: named once,
    // with why, and their player dropped, so the colour shows.
    QString runtimeFile;
    qint64 runtimeSize = 0;
    for (const QFileInfo& f : QDir(RuffleFolder()).entryInfoList({"*.wasm"}, QDir::Files))
        if (f.size() > runtimeSize)
            runtimeFile = f.fileName(), runtimeSize = f.size();
    ASSERT_FALSE(runtimeFile.isEmpty()) << "no WebAssembly file in " << RuffleFolder().toStdString();
    const QString unserved = dir.filePath("unserved.swf"), runtime = dir.filePath("runtime.swf");
    ASSERT_TRUE(swffile::WriteScriptMovie(unserved, 200, 100, 0, 0, 255,
                                          {LoadFromItsServer("/nothing/a"), LoadFromItsServer("/nothing/b")}, 40));
    ASSERT_TRUE(swffile::WriteScriptMovie(runtime, 200, 100, 0, 0, 255,
                                          {LoadFromItsServer(qPrintable("/ruffle/" + runtimeFile)), QByteArray()}, 20));
    const struct {
        const char* name;
        QString movie;
        uint32_t colour; // the control's background (0xRRGGBB)
        const char* why;
    } bounded[] = {
        {"a movie that loads itself into level after level", itself, 0xFF0000, "loaded its movie more than"},
        {"a movie that asks for addresses its server does not serve", unserved, 0xFFFF00, "(the last for /nothing/"},
        {"a movie that loads the runtime's file again and again", runtime, 0xFF00FF, "(the last for /ruffle/"},
    };
    for (const auto& c : bounded) {
        SCOPED_TRACE(c.name);
        flash->LoadMovie(0, {});
        flash->SetBackgroundColor(c.colour);
        const QRgb colour = QRgb(0xFF000000u | c.colour);
        flash->LoadMovie(0, c.movie.toStdString());
        const std::string named = "the Flash movie " + c.movie.toStdString() + " cannot be played";
        auto lines = [&] {
            const std::vector<std::string> taken = log.Taken();
            return std::count_if(taken.begin(), taken.end(),
                                 [&](const std::string& l) { return l.find(named) != std::string::npos; });
        };
        EXPECT_TRUE(screentest::waitUntil([&] { return lines() > 0; }, 30000)) << "no line named the movie";
        // Its player goes: the colour shows, and the movie is named once.
        EXPECT_TRUE(screentest::waitUntil([&] { return screentest::IsColour(middle(), colour); }, 30000))
            << "the control shows " << std::hex << middle();
        EXPECT_EQ(lines(), 1);
        for (const std::string& l : log.Taken()) {
            if (l.find(named) != std::string::npos) {
                EXPECT_NE(l.find(c.why), std::string::npos) << l;
            }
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
