// Memory of the player over a long life. The real Sorvik runs on a virtual screen (Xvfb) and plays, in five
// zones at once, every kind of item in turn, switched as the scheduler switches them (a stop, a scheduler
// tick of 100 ms, the next item) at a quickened pace: each item lasts 1 to 3 s, so an hour of it is about a
// day of switches for a display. The items: pictures from 800x600 to 4000x3000 (JPEG and PNG), a running
// text, an RSS running text, a clock, web pages from a file and from a web address, RSS feed pages from a
// file and from a web address, a Flash movie, a PowerPoint package, and MPEG-2, MPEG-4 and H.264 videos
// with sound.
//
// Every kLook_ms the benchmark reads the resident (RSS) and proportional (PSS) memory of the player's own
// process and of its whole tree (the player and the web engine's processes below it), with its threads,
// open files and page processes. At the start it prints the first look, and at every tenth of the run the
// mean of that tenth's looks (the counts: the most seen); at the end, how much each grew over the second
// half of the run. A player that keeps what it ended grows all along; a sound one levels off. One look may
// catch a big picture or a video being made and the next not, so the growth over the second half is the
// trend of all its looks (a least-squares line), as a share of their mean. --check makes the exit status 1 when the player's own process or its tree grew by more than
// kSecondHalfLimit over the second half.
//
//   sorvik_memory_bench [--minutes M] [--check] [--flash-every N] [--log FILE] [--wrap 'PROGRAM ARGUMENTS']
//
// --flash-every N: every Nth item of each zone is a Flash movie, the kinds in turn between them (so Flash
// plays in every zone, often in several at once).
// --minutes: the run's length (3 unless asked: a smoke check; the figures in README.md come from an hour
// or more). --log keeps the player's output. --wrap starts the player under another program, e.g.
// --wrap 'heaptrack -o /tmp/sorvik' (the player is then the process named Sorvik below it).
// SIGTERM or SIGINT ends the run early, as its end would (the player closed, the figures so far printed):
// another benchmark plays it beside its own cases as a second display and stops it after them.
// Exit status 0, except with --check when the limit is exceeded (1) or the run could not be made (2).
#include "BenchFolders.h"
#include "CommandRecord.h"
#include "FeedServer.h"
#include "MessageSender.h"
#include "Pelodex.h"
#include "PlayerCommandSender.h"
#include "ProcessTable.h"
#include "ProgramProcesses.h"
#include "ShortRecords.h"
#include "SwfWriter.h"
#include "VirtualScreen.h"
#include "WindowClasses.h"
#include "ZoneItemRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr int kSchedulerTick_ms = 100;
constexpr int kShortest_ms = 1000, kLongest_ms = 3000; // an item's slot
constexpr double kSecondHalfLimit = 0.05;              // growth over the run's second half
constexpr int kLook_ms = 5000;                         // how often the memory is read

int64_t Now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Set by SIGTERM or SIGINT: the run ends at its next step.
volatile std::sig_atomic_t g_stopAsked = 0;
extern "C" void AskStop(int) { g_stopAsked = 1; }

void SleepMs(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// ---- the items ----

enum class Kind {
    BigPicture,
    Picture,
    Text,
    RssText,
    Clock,
    Web,
    Http,
    Feed,
    HttpFeed,
    Flash,
    Pptx,
    Mpeg2,
    Mpeg4,
    H264
};
constexpr std::array kKinds = {Kind::BigPicture, Kind::Text,  Kind::Web,      Kind::Mpeg2, Kind::Clock,
                               Kind::Feed,       Kind::Flash, Kind::Picture,  Kind::Pptx,  Kind::RssText,
                               Kind::Http,       Kind::Mpeg4, Kind::HttpFeed, Kind::H264};

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::BigPicture: return "picture 4000x3000";
    case Kind::Picture: return "picture";
    case Kind::Text: return "text";
    case Kind::RssText: return "rss text";
    case Kind::Clock: return "clock";
    case Kind::Web: return "web page";
    case Kind::Http: return "served page";
    case Kind::Feed: return "feed page";
    case Kind::HttpFeed: return "served feed page";
    case Kind::Flash: return "flash";
    case Kind::Pptx: return "powerpoint";
    case Kind::Mpeg2: return "mpeg-2";
    case Kind::Mpeg4: return "mpeg-4";
    case Kind::H264: return "h.264";
    }
    return "?";
}

bool Ffmpeg(const QStringList& arguments)
{
    return QProcess::execute("ffmpeg", QStringList{"-loglevel", "error", "-y"} + arguments) == 0;
}

// The media of every kind, made once in the work folder, and the records of the items.
class Media {
public:
    Media(const QString& folder, FeedServer& server) : m_dir(folder), m_server(server) {}

    // Makes the files and the server's answers; false, with what failed, when one could not be made.
    bool Make(std::string* error)
    {
        const auto fail = [&](const QString& what) {
            *error = what.toStdString() + " could not be made";
            return false;
        };
        // Pictures with detail (a JPEG of one colour decodes to as much memory, but a real one is what a
        // display shows).
        const std::vector<std::pair<QString, QString>> pictures = {{"4000x3000", "big-1.jpg"},
                                                                   {"3000x4000", "big-2.jpg"},
                                                                   {"1920x1080", "hd.png"},
                                                                   {"1024x768", "medium.jpg"},
                                                                   {"800x600", "small.png"}};
        for (const auto& [size, name] : pictures) {
            if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size, "-frames:v", "1", m_dir.filePath(name)}))
                return fail(name);
            (name.startsWith("big") ? m_big : m_pictures) << m_dir.filePath(name);
        }
        // Ten seconds of moving pictures and a tone, in each codec and container the player plays.
        const QStringList source = {"-f",       "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=10",
                                    "-f",       "lavfi", "-i", "sine=frequency=440:duration=10",
                                    "-shortest"};
        m_mpeg2 = m_dir.filePath("mpeg2.ts");
        m_mpeg2ps = m_dir.filePath("mpeg2.mpg");
        m_mpeg4 = m_dir.filePath("mpeg4.avi");
        m_h264 = m_dir.filePath("h264.mp4");
        if (!Ffmpeg(source + QStringList{"-c:v", "mpeg2video", "-q:v", "4", "-c:a", "mp2", m_mpeg2}) ||
            !Ffmpeg(source + QStringList{"-c:v", "mpeg2video", "-q:v", "4", "-c:a", "mp2", m_mpeg2ps}) ||
            !Ffmpeg(source + QStringList{"-c:v", "mpeg4", "-q:v", "5", "-c:a", "mp2", m_mpeg4}) ||
            !Ffmpeg(source + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
                                         "aac", m_h264}))
            return fail("a video");
        // A PowerPoint package of three picture slides.
        m_pptx = m_dir.filePath("show.pptx");
        int status = Reset();
        for (int slide = 0; slide < 3 && status == PELODEX_OK; ++slide) {
            status = AddImage(slide, m_pictures[slide % m_pictures.size()].toUtf8().constData());
            if (status == PELODEX_OK)
                status = SetBgColor(slide, 40 * slide, 80, 160);
            if (status == PELODEX_OK)
                status = SetSlideDelay(slide, 1);
        }
        if (status != PELODEX_OK || CreatePptx(m_pptx.toUtf8().constData()) != PELODEX_OK)
            return fail("the PowerPoint package");
        for (int movie = 0; movie < 3; ++movie) {
            const QString path = m_dir.filePath(QString("movie-%1.swf").arg(movie));
            if (!swffile::WriteColourMovie(path, 480, 270, uint8_t(60 * movie), 120, 200))
                return fail(path);
            m_movies << path;
        }
        // Pages and feeds, from files and from the server.
        for (int page = 0; page < 4; ++page) {
            const QByteArray html = QString("<html><body style='margin:0;background:hsl(%1,60%,50%)'><h1>Page %2</h1>"
                                            "<p>%3</p><img src='%4' style='width:50%'></body></html>")
                                        .arg(90 * page)
                                        .arg(page)
                                        .arg(QString("A line of the page. ").repeated(40))
                                        .arg(QFileInfo(m_pictures[page % m_pictures.size()]).fileName())
                                        .toUtf8();
            const QString path = m_dir.filePath(QString("page-%1.html").arg(page));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size())
                return fail(path);
            m_pages << path;
            m_server.Set(QString("/page-%1.html").arg(page), {200, html, false, "text/html"});
            m_served << QString::fromStdString(m_server.Url(QString("/page-%1.html").arg(page)));
        }
        for (int feed = 0; feed < 3; ++feed) {
            QByteArray rss = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>";
            for (int item = 0; item < 8; ++item)
                rss += QString("<item><title>Story %1 of feed %2</title><description>%3</description></item>")
                           .arg(item)
                           .arg(feed)
                           .arg(QString("What happened, in a few words. ").repeated(6))
                           .toUtf8();
            rss += "</channel></rss>";
            const QString path = m_dir.filePath(QString("feed-%1.xml").arg(feed));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(rss) != rss.size())
                return fail(path);
            m_feeds << path;
            m_server.Set(QString("/feed-%1.xml").arg(feed), {200, rss});
            m_servedFeeds << QString::fromStdString(m_server.Url(QString("/feed-%1.xml").arg(feed)));
        }
        return true;
    }

    // The record of the `n`th item of its kind for `zone`.
    std::optional<CommandRecord> Record(Kind kind, int n, ZoneRect rect, int zone) const
    {
        const auto pick = [n](const QStringList& list) { return list[n % list.size()].toStdString(); };
        const Rgb background{30 * (n % 8), 60, 90};
        ZoneItemFields f;
        switch (kind) {
        case Kind::BigPicture:
        case Kind::Picture:
            f.strContentType = "0";
            f.strFgPic = pick(kind == Kind::BigPicture ? m_big : m_pictures);
            f.strBgColor = background;
            f.iDelay = 10;
            break;
        case Kind::Text:
        case Kind::RssText:
            f.strContentType = kind == Kind::Text ? "1" : "9";
            if (kind == Kind::Text)
                f.strText = "A running text of the memory benchmark, item " + std::to_string(n);
            else
                f.strWebSite = pick(n % 2 ? m_feeds : m_servedFeeds);
            f.strBgColor = background;
            f.strFgColor = Rgb{230, 230, 230};
            f.strFontName = "DejaVu Sans";
            f.strFontSize = "20";
            f.iTextScrollPixel = 3;
            f.iImageEffect = 5; // an RSS text's number of stories
            break;
        case Kind::Clock:
            f.strContentType = "4";
            f.strBgColor = background;
            f.strFgColor = Rgb{230, 230, 230};
            f.strFontName = "DejaVu Sans";
            f.strFontSize = "28";
            f.bDigClockTime = 1;
            break;
        case Kind::Web:
        case Kind::Http:
            f.strContentType = "5";
            f.strWebSite = pick(kind == Kind::Web ? m_pages : m_served);
            f.iScrollType = 999;
            break;
        case Kind::Feed:
        case Kind::HttpFeed:
            f.strContentType = "8";
            f.strWebSite = pick(kind == Kind::Feed ? m_feeds : m_servedFeeds);
            f.strVideoFile = "<h2>Headlines</h2>";
            f.strFgColor = Rgb{20, 20, 20};
            f.strBgColor = Rgb{240, 240, 230};
            f.strFontName = "DejaVu Sans";
            f.strFontSize = "16";
            f.iImageEffect = 5;
            f.iScrollType = 999;
            break;
        case Kind::Flash:
            f.strContentType = "7";
            f.strWebSite = pick(m_movies);
            f.strBgColor = background;
            f.bAspectRatio = 0;
            break;
        case Kind::Pptx:
        case Kind::Mpeg2:
        case Kind::Mpeg4:
        case Kind::H264:
            f.strContentType = "2";
            f.strVideoFile = kind == Kind::Pptx    ? m_pptx.toStdString()
                             : kind == Kind::Mpeg2 ? (n % 2 ? m_mpeg2 : m_mpeg2ps).toStdString()
                             : kind == Kind::Mpeg4 ? m_mpeg4.toStdString()
                                                   : m_h264.toStdString();
            f.bAutoCycle = 1;
            break;
        }
        return BuildZoneItemRecord(f, {rect, 0, zone}, RecordSender::Scheduler);
    }

private:
    QDir m_dir;
    FeedServer& m_server;
    QStringList m_big, m_pictures, m_pages, m_served, m_feeds, m_servedFeeds, m_movies;
    QString m_mpeg2, m_mpeg2ps, m_mpeg4, m_h264, m_pptx;
};

// ---- memory ----

// A figure of /proc/<pid>/smaps_rollup ("Rss:", "Pss:"), in kB; 0 for a process that is gone.
int64_t Rollup(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtoll(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

int OpenFiles(pid_t pid)
{
    std::error_code ec;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

struct Sample {
    double minutes = 0;
    int switches = 0;
    int64_t rss = 0, pss = 0, treeRss = 0, treePss = 0;
    int processes = 0, renderers = 0, threads = 0, files = 0;
};

Sample Measure(pid_t player)
{
    Sample s;
    s.rss = Rollup(player, "Rss:");
    s.pss = Rollup(player, "Pss:");
    for (pid_t pid : proctable::Tree(player)) {
        s.treeRss += Rollup(pid, "Rss:");
        s.treePss += Rollup(pid, "Pss:");
        ++s.processes;
    }
    s.renderers = proctable::RenderersBelow(player);
    s.threads = int(proctable::StatusNumber(player, "Threads:"));
    s.files = OpenFiles(player);
    return s;
}

// What a tenth of the run held: the mean of its looks' memory, the most of its counts.
Sample Over(const std::vector<Sample>& looks)
{
    Sample m;
    for (const Sample& s : looks) {
        m.rss += s.rss / int64_t(looks.size());
        m.pss += s.pss / int64_t(looks.size());
        m.treeRss += s.treeRss / int64_t(looks.size());
        m.treePss += s.treePss / int64_t(looks.size());
        m.processes = std::max(m.processes, s.processes);
        m.renderers = std::max(m.renderers, s.renderers);
        m.threads = std::max(m.threads, s.threads);
        m.files = std::max(m.files, s.files);
    }
    return m;
}

void Print(const Sample& s, const char* label)
{
    std::printf("%-6s %7.1f %8d %9.1f %9.1f %9.1f %9.1f %5d %5d %7d %5d\n", label, s.minutes, s.switches,
                s.rss / 1024.0, s.pss / 1024.0, s.treeRss / 1024.0, s.treePss / 1024.0, s.processes, s.renderers,
                s.threads, s.files);
    std::fflush(stdout);
}

// ---- Flash views ----

// The Flash views of a run as the player's log tells them (its debug lines): how many were made (their
// runtime ready), why each let go went, and what a movie's play added to its view's runtime, its first play
// in the view and a play of a movie the view had played before apart.
void PrintFlashViews(const QString& logFile)
{
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Why views went, in the words of the lines that say so.
    const struct Why {
        const char* line;
        const char* said;
    } whys[] = {
        {"a Flash view goes, its process holding", "their later movies took them past their level"},
        {"a Flash view goes, a movie it had played before having grown",
         "a movie played before grew the runtime again"},
        {"a Flash view goes, its movies having left", "their movies grew them too much together"},
        {"a movie may leave behind", "one movie left too much (named)"},
        {"had not come to play", "their movie had not come to play"},
        {"did not settle within", "they did not settle"},
        {"a Flash view given back goes", "more waited than needed, when given back"},
    };
    std::map<std::string, int> went;
    int made = 0, ended = 0, trimmed = 0, levelsAnew = 0;
    struct Plays {
        int count = 0;
        std::vector<int64_t> runtime_kB;
    } first, again;
    static const QRegularExpression judged(QStringLiteral(
        "after its movie \\((its first play|played before)\\).* its runtime -?\\d+ kB, (-?\\d+) kB more"));
    static const QRegularExpression trim(QStringLiteral("Flash views waiting go: (\\d+) of"));
    while (!log.atEnd()) {
        const QString line = QString::fromUtf8(log.readLine());
        if (line.contains(QLatin1String("Flash player ready "))) {
            ++made;
            continue;
        }
        if (const QRegularExpressionMatch m = judged.match(line); m.hasMatch()) {
            Plays& p = m.captured(1) == QLatin1String("its first play") ? first : again;
            ++p.count;
            p.runtime_kB.push_back(m.captured(2).toLongLong());
            continue;
        }
        if (line.contains(QLatin1String("a Flash view takes its level anew"))) {
            ++levelsAnew;
            continue;
        }
        if (const QRegularExpressionMatch m = trim.match(line); m.hasMatch()) {
            trimmed += m.captured(1).toInt();
            continue;
        }
        if (line.contains(QLatin1String("sorvik.flashprocess")) &&
            (line.contains(QLatin1String(" was ended: ")) ||
             line.contains(QLatin1String(" ended: its page process")))) {
            ++ended;
            continue;
        }
        for (const Why& w : whys)
            if (w.said && line.contains(QLatin1String(w.line))) {
                ++went[w.said];
                break;
            }
    }
    int letGo = ended + trimmed;
    for (const auto& [why, count] : went)
        letGo += count;
    std::printf("Flash views (the player's log): %d made, %d let go:", made, letGo);
    for (const Why& w : whys)
        if (w.said && went[w.said] > 0)
            std::printf(" %d %s;", went[w.said], w.said);
    if (trimmed > 0)
        std::printf(" %d more waited than needed (trimmed);", trimmed);
    if (ended > 0)
        std::printf(" %d had their process ended by a movie;", ended);
    std::printf("\n");
    if (levelsAnew > 0)
        std::printf("  %d view(s) passed their level once and took it anew\n", levelsAnew);
    const auto plays = [](const char* what, Plays& p) {
        if (p.count == 0)
            return;
        std::sort(p.runtime_kB.begin(), p.runtime_kB.end());
        const auto at = [&p](double share) {
            return p.runtime_kB[size_t(share * double(p.runtime_kB.size() - 1))] / 1024.0;
        };
        std::printf(
            "  %s: %d, each adding to its view's runtime %.1f MB (median), %.1f MB (nine in ten), %.1f MB at most\n",
            what, p.count, at(0.5), at(0.9), at(1.0));
    };
    plays("plays of a movie new to its view", first);
    plays("plays of a movie its view had played before", again);
}

// The process named Sorvik at or below `root` (the started one, or one a --wrap program started).
std::optional<pid_t> PlayerBelow(pid_t root)
{
    for (const proctable::Process& p : proctable::TreeOf(proctable::Processes(), root))
        if (p.command == "Sorvik" && p.state != 'Z' && p.state != 'X')
            return p.pid;
    return std::nullopt;
}

struct Options {
    double minutes = 3;
    bool check = false;
    // Every Nth item of each zone is a Flash movie (0: the kinds in turn alone).
    int flashEvery = 0;
    QString log;
    QStringList wrap;
};

std::optional<Options> Parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--minutes" && hasValue) {
            bool ok = false;
            o.minutes = args[++i].toDouble(&ok);
            if (!ok || o.minutes <= 0)
                return std::nullopt;
        } else if (a == "--log" && hasValue) {
            o.log = args[++i];
        } else if (a == "--wrap" && hasValue) {
            o.wrap = args[++i].split(' ', Qt::SkipEmptyParts);
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--flash-every" && hasValue) {
            bool ok = false;
            o.flashEvery = args[++i].toInt(&ok);
            if (!ok || o.flashEvery < 0)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> parsed = Parse(app.arguments());
    if (!parsed) {
        std::fprintf(stderr, "usage: sorvik_memory_bench [--minutes M] [--check] [--flash-every N] [--log FILE] "
                             "[--wrap 'PROGRAM ARGS']\n");
        return 2;
    }
    const Options& opt = *parsed;
    const auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "sorvik_memory_bench: %s\n", why.c_str());
        return 2;
    };
    const QDir bin(QCoreApplication::applicationDirPath());
    if (!QFileInfo::exists(bin.filePath("Sorvik")))
        return fail("no Sorvik beside the benchmark");

    QTemporaryDir work;
    if (!benchfolders::MakeWorkFolders(work))
        return fail("no temporary folder");

    FeedServerThread server;
    Media media(work.filePath("media"), server.Server());
    std::string error;
    if (!media.Make(&error))
        return fail(error);

    screentest::VirtualScreen screen(kScreenWidth, kScreenHeight);
    if (!screen.Start(&error))
        return fail(error);
    const QProcessEnvironment env = screentest::ProgramEnvironment(screen.Display(), work.filePath("ipc"), work.path());

    // Five zones: two above, three below.
    const int w = kScreenWidth, h = kScreenHeight;
    const std::array<ZoneRect, 5> zones = {ZoneRect{0, 0, w / 2, h / 2}, ZoneRect{w / 2, 0, w, h / 2},
                                           ZoneRect{0, h / 2, w / 3, h}, ZoneRect{w / 3, h / 2, 2 * w / 3, h},
                                           ZoneRect{2 * w / 3, h / 2, w, h}};

    const QString logFile = opt.log.isEmpty() ? work.filePath("sorvik.log") : opt.log;
    QFile::remove(logFile);
    QProcess started;
    started.setProcessEnvironment(env);
    started.setStandardOutputFile(logFile, QIODevice::Append);
    started.setStandardErrorFile(logFile, QIODevice::Append);
    QStringList command = opt.wrap;
    command << bin.filePath("Sorvik") << "MyChildProcess";
    started.start(command.takeFirst(), command);
    if (!started.waitForStarted(10000))
        return fail("the player did not start: " + started.errorString().toStdString());
    if (!screentest::waitUntil([] { return ipc::FindWindow(kPlayerWindowClass); }, 120000))
        return fail("the player's window did not appear (its output: " + logFile.toStdString() + ")");
    const std::optional<pid_t> found = PlayerBelow(pid_t(started.processId()));
    if (!found)
        return fail("no process named Sorvik below the one started");
    const pid_t player = *found;

    const int64_t length_ms = int64_t(opt.minutes * 60000);
    std::printf("Sorvik on Xvfb %dx%d, five zones, every item 1 to 3 s, %d kinds; %.1f minutes; load average at the "
                "start %s (%u processors)\n",
                kScreenWidth, kScreenHeight, int(kKinds.size()), opt.minutes, LoadAverage().c_str(),
                std::thread::hardware_concurrency());
    std::printf("memory in MB (smaps_rollup); tree: the player and every process below it\n\n");
    std::printf("%-6s %7s %8s %9s %9s %9s %9s %5s %5s %7s %5s\n", "", "minutes", "switches", "own RSS", "own PSS",
                "tree RSS", "tree PSS", "procs", "pages", "threads", "fds");

    // Each zone's state: its next moment, the number of items it has had, whether one plays.
    struct Zone {
        int64_t due = 0;
        int items = 0;
        bool playing = false;
    };
    std::array<Zone, 5> state;
    uint32_t random = 12345;
    const auto slot_ms = [&random] {
        random = random * 1103515245u + 12345u;
        return kShortest_ms + int((random >> 8) % uint32_t(kLongest_ms - kShortest_ms + 1));
    };
    std::map<Kind, int> played;
    int switches = 0;
    std::vector<Sample> looks; // every look, in order
    size_t tenthFrom = 0;      // the first look of the tenth under way
    const int64_t start = Now_ms();
    int nextTenth = 0;
    int64_t nextLook = start;
    for (Zone& z : state)
        z.due = start;
    std::signal(SIGTERM, AskStop);
    std::signal(SIGINT, AskStop);
    for (;;) {
        if (g_stopAsked) {
            std::printf("(stopped after %.1f minutes, as asked)\n", (Now_ms() - start) / 60000.0);
            break;
        }
        const int64_t now = Now_ms();
        const bool tenthOver = now - start >= int64_t(nextTenth) * length_ms / 10;
        if (tenthOver || now >= nextLook) {
            Sample s = Measure(player);
            s.minutes = (now - start) / 60000.0;
            s.switches = switches;
            if (s.rss == 0)
                return fail("the player has ended (its output: " + logFile.toStdString() + ")");
            looks.push_back(s);
            nextLook = now + kLook_ms;
        }
        if (tenthOver) {
            Sample row = nextTenth == 0 ? looks.back() : Over({looks.begin() + std::ptrdiff_t(tenthFrom), looks.end()});
            row.minutes = looks.back().minutes;
            row.switches = switches;
            tenthFrom = looks.size();
            Print(row, nextTenth == 0 ? "start" : QString("%1/10").arg(nextTenth).toUtf8().constData());
            if (++nextTenth > 10)
                break;
        }
        const auto next =
            std::min_element(state.begin(), state.end(), [](const Zone& a, const Zone& b) { return a.due < b.due; });
        const int64_t wake = std::min(start + int64_t(nextTenth) * length_ms / 10, nextLook);
        if (next->due > wake) {
            SleepMs(wake - Now_ms());
            continue;
        }
        SleepMs(next->due - Now_ms());
        const int z = int(next - state.begin());
        if (next->playing) {
            // Its time is over: a stop, and the next item a scheduler tick later.
            SendPlayerCommand(BuildStopZone(z + 1));
            next->playing = false;
            next->due = Now_ms() + kSchedulerTick_ms;
            continue;
        }
        const bool flash = opt.flashEvery > 0 && next->items % opt.flashEvery == opt.flashEvery - 1;
        const Kind kind = flash ? Kind::Flash : kKinds[size_t(next->items + 3 * z) % kKinds.size()];
        const std::optional<CommandRecord> record =
            media.Record(kind, next->items / int(kKinds.size()) + z, zones[size_t(z)], z + 1);
        if (!record || !SendPlayerCommand(*record).Delivered())
            return fail("the player took no record (did it end? its output: " + logFile.toStdString() + ")");
        ++played[kind];
        ++next->items;
        ++switches;
        next->playing = true;
        next->due = Now_ms() + slot_ms();
    }
    for (int z = 0; z < 5; ++z)
        SendPlayerCommand(BuildStopZone(z + 1));
    ipc::SendClose(kPlayerWindowClass);
    if (!started.waitForFinished(60000)) {
        started.kill();
        started.waitForFinished(5000);
    }

    std::printf("\nitems:");
    for (const auto& [kind, count] : played)
        std::printf(" %s %d,", KindName(kind), count);
    std::printf(" %d in all; load average at the end %s\n", switches, LoadAverage().c_str());
    PrintFlashViews(logFile);
    // The second half's trend: the least-squares line through its looks, its rise over the half as a share
    // of the half's mean. A single look may catch a big picture or a video being made; the line through all
    // of them follows the level.
    std::vector<Sample> second;
    for (const Sample& s : looks)
        if (s.minutes >= looks.back().minutes / 2)
            second.push_back(s);
    if (second.size() < 2) {
        std::printf("too short a run for the second half's trend\n");
        screen.Stop();
        return 0;
    }
    const auto line = [&](const char* what, int64_t Sample::*figure, bool checked) {
        double mt = 0, mv = 0;
        for (const Sample& s : second) {
            mt += s.minutes / second.size();
            mv += double(s.*figure) / second.size();
        }
        double stt = 0, stv = 0;
        int64_t low = second.front().*figure, high = low;
        for (const Sample& s : second) {
            stt += (s.minutes - mt) * (s.minutes - mt);
            stv += (s.minutes - mt) * (double(s.*figure) - mv);
            low = std::min(low, s.*figure);
            high = std::max(high, s.*figure);
        }
        const double perMinute = stt > 0 ? stv / stt : 0.0; // kB a minute
        const double rise = mv > 0 ? perMinute * (second.back().minutes - second.front().minutes) / mv : 0.0;
        const bool over = checked && rise > kSecondHalfLimit;
        std::printf("second half, %-9s %8.1f to %8.1f MB, mean %8.1f; trend %+5.1f %% (%+.0f MB an hour)%s\n", what,
                    low / 1024.0, high / 1024.0, mv / 1024.0, 100 * rise, perMinute * 60 / 1024.0,
                    over ? "  over" : "");
        return !over;
    };
    bool flat = line("own RSS:", &Sample::rss, true);
    flat = line("own PSS:", &Sample::pss, true) && flat;
    line("tree RSS:", &Sample::treeRss, false);
    flat = line("tree PSS:", &Sample::treePss, true) && flat;
    std::printf("limit: the trend of the player's own RSS and PSS and of its tree's PSS at most %+.0f %% over the "
                "second half\n",
                100 * kSecondHalfLimit);
    screen.Stop();
    return opt.check && !flat ? 1 : 0;
}
