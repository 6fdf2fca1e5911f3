// What a person sees when a zone of the player changes from one item to the next. The real Sorvik runs on
// a virtual screen (Xvfb) and gets the records the scheduler sends: an item, and when its time is over a
// stop for the zone and, a scheduler tick (100 ms) later, the next item. The zone's area is sampled at a
// fixed rate by a separate process (screen_sampler), so looking never runs on a thread of the player.
//
// Every item is a solid colour (pictures, text and clock backgrounds, clips made by ffmpeg, page bodies,
// a feed page's header, a Flash movie's stage), and the two sides of every switch differ, so each sampled
// frame is one of:
//   new         at least 85% of the zone shows the new item's colour (text and clock digits cover the rest)
//   old         at least 10% shows the previous item's colour
//   earlier     at least 10% shows the colour of another item than these two (a reused window showing what
//               it showed some items ago)
//   blank       at least half is white (a page not painted yet)
//   background  at least half is black (the player's background: nothing in the zone)
//   other       anything else (a half-painted zone, an item's own background before its content)
// Per switch, from the stop record to 700 ms after the first new frame:
//   record to screen  time from the new item's record (the moment it is sent to the player, so the pauses
//                     the player makes after earlier records are not in it) to the first new frame
//   background        background frames (for an item into an empty zone only those after the first new
//                     frame: before it the zone is meant to be empty)
//   stale             earlier frames, and old frames after the previous item had left the zone once: an
//                     item's content coming back
//   blank, other      frames of those classes
//   held              old frames after the new record, before anything else showed: the previous item kept
//                     on screen while the new one gets ready (no fault by itself; it is inside the time)
// Every round starts the player afresh three times and measures its first item each time ("fresh->picture",
// "fresh->web", "fresh->flash", sent as soon as its window is there, as the scheduler does). Web pages come from a file and, the same pages, from a web
// address served by this program on 127.0.0.1 ("http"); a page as sites make them, served the same way
// ("site": a picture and a web font from a server that takes the connection and never answers, an inverted
// root) is measured against the plain served page in the same run: picture->site over picture->http,
// empty->site over empty->http, at most 2 times (3 under --load). With the Flash runtime, a movie after a
// short Flash item (the movie shown, its item ended 0.3 s, 1 s and 3 s after its record, as a scheduler's
// slot counts; then the stop, a tick and the next movie: "flash0.3s->flash", "flash1s->flash",
// "flash3s->flash") is measured against a movie after one of the usual time (its first frame and 700 ms
// more) in the same run: each over flash->flash, at most 2 times (3 under --load). In --cases an item before
// lasts the usual time, or the time its name gives ("flash0.3s"). After the rounds, the player at rest: the
// processor time of it and its web engine's processes over --rest seconds (20 unless asked), with no
// item and then with one still picture, and the busiest threads.
// The limits: no background frame, 0 stale, 0 blank, 0 other; each case's median record to screen at most
// 15 times the reference window's (an RSS text's specified pause of 1000 ms left out; a fresh player's
// first picture or page 30 times, its first Flash movie 150 times), its worst round at most 500 ms (1500 ms,
// a first Flash movie 8000 ms; the RSS text's pause added); at rest at
// most 1.5 % of a processor. References in the same run: the sampler's frame interval, and the time a
// trivial Qt program (screen_reference) needs to put a plain window of the zone's size and one colour on
// the same screen.
//
// --load runs everything (references included) with a busy process on every processor this benchmark
// may use: the same limits on frames, 25 times the reference window's under the same load (a fresh
// player's first item 60 times, its first Flash movie 300 times) and at most 1500 ms (4000 ms, 15000 ms).
//
// --zones drives four zones at once, the quarters of the area, each switched every 3 s through every kind,
// with the player and every process it starts held to one processor that a busy process takes too (the
// reference window held there as well): per kind, the time from the record to the item's first frame (or
// never, within its slot), how long the item before held meanwhile, and every stale, blank, background or
// other frame (the limits: none). --rounds is the number of times each zone goes through the kinds.
//
//   sorvik_screen_bench [--rounds N] [--fps N] [--rest SECONDS] [--cases a->b,...] [--load] [--zones] [--check]
//                       [--raw] [--timeline] [--list] [--log FILE]
//
// Exit status 0, except with --check when a limit is exceeded (1) or the run could not be made (2).
#include "BenchFolders.h"
#include "SamplerPipe.h"
#include "CommandCodes.h"
#include "MessageSender.h"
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
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
// The zone: 960 x 540 in the middle of the screen.
constexpr ZoneRect kZone{160, 90, 1120, 630};
constexpr int kZoneNumber = 1;
constexpr int kGridStep = 12;
// --zones: four zones, the quarters of the area; the points this near the lines between them are left
// out (a page view reaches a pixel beyond its zone).
constexpr int kQuarterMargin = 8;
constexpr int kZonesSlot_ms = 3000;
constexpr int kZonesKinds = 8; // every kind but the RSS text, whose record holds the sender a second
constexpr int kSchedulerTick_ms = 100; // a stop, then the next item at the zone controller's next tick
constexpr int kEmptyZone_ms = 1000;    // a stop, then a pause before an item into an empty zone
constexpr int kPlayerStart_ms = 5000;  // from the player's window to the first record
constexpr int kRoundGap_ms = 2500;     // between rounds: the last item's still has gone (the player's grace)
constexpr int kSettle_ms = 700;        // frames watched after the first correct one
constexpr int kItemTimeout_ms = 12000; // an item not shown by then counts as never shown
// A fresh player's first item waits for its engine or runtime to start, which takes tens of seconds on a
// machine with every processor busy: it counts as never shown only after this (its time still counts).
constexpr int kFreshItemTimeout_ms = 90000;
// Each case's median record to screen over the reference window's (measured in the same run): what
// carries the check, on a fast machine as on a slow one. The worst round's time in milliseconds has a
// ceiling beside it that two processors hold.
constexpr double kLimitRatio = 15;
constexpr double kLoadedLimitRatio = 25;
// A page as sites make them against a plain page, medians of the same switches in the same run.
constexpr double kLimitSiteRatio = 2;
constexpr double kLoadedLimitSiteRatio = 3;
// A movie after a short Flash item against a movie after one of the usual time, medians of the same run.
// Under load 3: busy processors spread a movie's start (medians of the same switch a third apart between
// runs), and the first movie a view made ahead plays costs more (its page's first movie: 1.8 times a later
// one under load, 1.4 times idle), which one side of the ratio may meet and the other not.
constexpr double kLimitShortRatio = 2;
constexpr double kLoadedLimitShortRatio = 3;
constexpr int kLimitRecordToScreen_ms = 500;
constexpr int kLoadedLimitRecordToScreen_ms = 1500;
// A freshly started player's first item: its web engine's first page process starts with it.
constexpr double kLimitFreshRatio = 30;
constexpr double kLoadedLimitFreshRatio = 60;
constexpr int kLimitFresh_ms = 1500;
constexpr int kLoadedLimitFresh_ms = 4000;
// A fresh player's first Flash movie: its Flash runtime is compiled as the player starts, and the movie
// shows within an item's slot of 8 s.
constexpr double kLimitFreshFlashRatio = 150;
constexpr double kLoadedLimitFreshFlashRatio = 300;
constexpr int kLimitFreshFlash_ms = 8000;
constexpr int kLoadedLimitFreshFlash_ms = 15000;
constexpr int kLimitBackground = 0;
// A player at rest (no item, then one still picture): its processes' processor time over kRest_ms.
constexpr int kRest_ms = 20000;
constexpr int kRestSettle_ms = 5000;
constexpr double kLimitRest_percent = 1.5;
constexpr int kRssTextPause_ms = 1000;
constexpr int kTolerance = 60;

int64_t Now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The colours of the items: every pair differs by more than twice the tolerance in some channel, and none
// is near black, white or the grey of text and clock digits.
struct Colour {
    const char* name;
    int r, g, b;
};
constexpr std::array<Colour, 9> kPalette{{{"red", 255, 0, 0},
                                          {"green", 0, 255, 0},
                                          {"blue", 0, 0, 255},
                                          {"yellow", 255, 255, 0},
                                          {"magenta", 255, 0, 255},
                                          {"cyan", 0, 255, 255},
                                          {"orange", 255, 128, 0},
                                          {"purple", 128, 0, 255},
                                          {"teal", 0, 128, 128}}};
constexpr Rgb kGrey{128, 128, 128};
constexpr size_t kBlack = kPalette.size(), kWhite = kPalette.size() + 1, kOther = kPalette.size() + 2;

bool Near(const uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= kTolerance && std::abs(p[1] - g) <= kTolerance && std::abs(p[2] - b) <= kTolerance;
}

// One sample of the zone: how many grid points show each palette colour, black, white or anything else.
struct Frame {
    int64_t t_ns = 0;
    uint32_t missed = 0;
    int points = 0;
    std::array<int, kPalette.size() + 3> counts{};
    // The same for each quarter of the area (the four zones of --zones), leaving out the points near the
    // lines between them.
    std::array<int, 4> quarterPoints{};
    std::array<std::array<int, kPalette.size() + 3>, 4> quarters{};
    // The frame as one quarter of it.
    Frame Quarter(int q) const
    {
        Frame f;
        f.t_ns = t_ns;
        f.missed = missed;
        f.points = quarterPoints[size_t(q)];
        f.counts = quarters[size_t(q)];
        return f;
    }
};

// Runs screen_sampler with a pipe from its standard output, read on a thread of this program (the
// sampler must never wait for the reader, whatever this program's main thread does).
class Sampler {
public:
    bool Start(const QString& program, const QString& display, int fps)
    {
        const std::vector<std::string> args = {program.toStdString(),
                                               display.toStdString(),
                                               std::to_string(kZone.left),
                                               std::to_string(kZone.top),
                                               std::to_string(kZone.right - kZone.left),
                                               std::to_string(kZone.bottom - kZone.top),
                                               std::to_string(fps),
                                               std::to_string(kGridStep)};
        m_pid = samplerpipe::Start(args, &m_fd);
        if (m_pid < 0)
            return false;
        m_reader = std::thread([this] { Read(); });
        return true;
    }
    ~Sampler() { Stop(); }
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
        if (m_reader.joinable())
            m_reader.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // The frames taken at or after `from_ns` (copies).
    std::vector<Frame> Since(int64_t from_ns) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto first = std::lower_bound(m_frames.begin(), m_frames.end(), from_ns,
                                      [](const Frame& f, int64_t t) { return f.t_ns < t; });
        return {first, m_frames.end()};
    }
    int64_t LastTime() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.empty() ? 0 : m_frames.back().t_ns;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }
    // Median interval between frames and ticks missed, over the whole run.
    std::pair<double, uint64_t> Interval() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return samplerpipe::MedianInterval(m_frames);
    }

private:
    void Read()
    {
        std::vector<uint8_t> grid;
        samplerpipe::Head head;
        while (samplerpipe::ReadFrame(m_fd, &head, &grid)) {
            Frame f;
            f.t_ns = head.t_ns;
            f.missed = head.missed;
            const uint16_t columns = head.columns, rows = head.rows;
            f.points = columns * rows;
            const int width = kZone.right - kZone.left, height = kZone.bottom - kZone.top;
            for (size_t i = 0; i < grid.size(); i += 3) {
                const uint8_t* p = &grid[i];
                const int x = kGridStep / 2 + int((i / 3) % columns) * kGridStep;
                const int y = kGridStep / 2 + int((i / 3) / columns) * kGridStep;
                const bool nearLine = std::abs(x - width / 2) < kQuarterMargin || std::abs(y - height / 2) < kQuarterMargin;
                const int quarter = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
                size_t which = kOther;
                for (size_t c = 0; c < kPalette.size() && which == kOther; ++c)
                    if (Near(p, kPalette[c].r, kPalette[c].g, kPalette[c].b))
                        which = c;
                if (which == kOther && Near(p, 0, 0, 0))
                    which = kBlack;
                if (which == kOther && Near(p, 255, 255, 255))
                    which = kWhite;
                ++f.counts[which];
                if (!nearLine) {
                    ++f.quarterPoints[size_t(quarter)];
                    ++f.quarters[size_t(quarter)][which];
                }
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(f);
        }
    }

    pid_t m_pid = 0;
    int m_fd = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::vector<Frame> m_frames;
};

// A busy process on every processor this benchmark may run on (each held to its own), at the usual
// priority: what a display computer shows while something else takes all of its processors.
class Load {
public:
    ~Load() { Stop(); }
    // The number of processes started.
    int Start()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return 0;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            SpinOn(cpu);
        }
        return int(m_pids.size());
    }
    // `count` busy processes held to one processor (--zones: the player's).
    int StartOn(int cpu, int count)
    {
        for (int i = 0; i < count; ++i)
            SpinOn(cpu);
        return int(m_pids.size());
    }
    void Stop()
    {
        for (pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
        m_pids.clear();
    }

private:
    // One busy process held to the processor `cpu`.
    void SpinOn(int cpu)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            volatile uint64_t spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            m_pids.push_back(pid);
    }

    std::vector<pid_t> m_pids;
};

enum class Look { New, Old, Earlier, Blank, Background, Other };

Look Classify(const Frame& f, int newColour, int oldColour)
{
    const double n = std::max(1, f.points);
    if (f.counts[size_t(newColour)] >= 0.85 * n)
        return Look::New;
    if (oldColour >= 0 && f.counts[size_t(oldColour)] >= 0.10 * n)
        return Look::Old;
    for (size_t c = 0; c < kPalette.size(); ++c)
        if (int(c) != newColour && f.counts[c] >= 0.10 * n)
            return Look::Earlier;
    if (f.counts[kWhite] >= 0.5 * n)
        return Look::Blank;
    if (f.counts[kBlack] >= 0.5 * n)
        return Look::Background;
    return Look::Other;
}

char Letter(Look l)
{
    switch (l) {
    case Look::New: return 'N';
    case Look::Old: return 'O';
    case Look::Earlier: return 'E';
    case Look::Blank: return 'w';
    case Look::Background: return 'b';
    default: return 'x';
    }
}

// Waits until a frame at or after `from_ns` shows the colour; its time, or nothing after `timeout_ms`.
std::optional<int64_t> WaitForColour(const Sampler& sampler, int64_t from_ns, int colour, int oldColour, int timeout_ms)
{
    const int64_t deadline = from_ns + int64_t(timeout_ms) * 1000000;
    int64_t seen = from_ns;
    while (Now_ns() < deadline) {
        for (const Frame& f : sampler.Since(seen)) {
            if (Classify(f, colour, oldColour) == Look::New)
                return f.t_ns;
            seen = f.t_ns + 1;
        }
        SleepMs(5);
    }
    return std::nullopt;
}

// Waits until the sampler has taken a frame after `t_ns`.
void WaitForFramesUntil(const Sampler& sampler, int64_t t_ns)
{
    const int64_t give_up = t_ns + 2000000000LL;
    while (sampler.LastTime() <= t_ns && Now_ns() < give_up)
        SleepMs(5);
}

// ---- items ----

enum class Kind { Picture, Text, RssText, Clock, Video, Web, Http, Flash, Feed, Site };

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::Picture: return "picture";
    case Kind::Text: return "text";
    case Kind::RssText: return "rsstext";
    case Kind::Clock: return "clock";
    case Kind::Video: return "video";
    case Kind::Web: return "web";
    case Kind::Http: return "http";
    case Kind::Flash: return "flash";
    case Kind::Feed: return "feed";
    case Kind::Site: return "site";
    }
    return "?";
}

std::optional<Kind> KindFromName(const std::string& name)
{
    for (Kind k : {Kind::Picture, Kind::Text, Kind::RssText, Kind::Clock, Kind::Video, Kind::Web, Kind::Http,
                   Kind::Flash, Kind::Feed, Kind::Site})
        if (name == KindName(k))
            return k;
    return std::nullopt;
}

// Serves the pages of a folder over HTTP on 127.0.0.1, from a thread of its own (this program's main
// thread waits and sleeps): GET of a plain file name, never kept by the engine.
class PageServer {
public:
    explicit PageServer(std::string folder) : m_folder(std::move(folder)) {}
    ~PageServer() { Stop(); }
    bool Start()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        // A server that takes connections and never answers them (a dead advert server's).
        m_dead = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in dead{};
        dead.sin_family = AF_INET;
        dead.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof dead;
        if (m_dead < 0 || ::bind(m_dead, reinterpret_cast<sockaddr*>(&dead), sizeof dead) != 0 ||
            ::listen(m_dead, 64) != 0 || ::getsockname(m_dead, reinterpret_cast<sockaddr*>(&dead), &length) != 0)
            return false;
        m_deadPort = ntohs(dead.sin_port);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    void Stop()
    {
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        if (m_dead >= 0)
            ::close(m_dead);
        m_dead = -1;
    }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name; }
    // An address whose server takes the connection and never answers.
    std::string DeadUrl(const std::string& name) const
    {
        return "http://127.0.0.1:" + std::to_string(m_deadPort) + "/" + name;
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR)
                    continue;
                return; // shut down
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
            }
            std::string status = "404 Not Found", body = "not here";
            const size_t space = request.find(' '), end = request.find(' ', space + 1);
            if (request.compare(0, 4, "GET ") == 0 && end != std::string::npos && request[space + 1] == '/') {
                const std::string name = request.substr(space + 2, end - space - 2);
                QFile page(QString::fromStdString(m_folder + "/" + name));
                if (!name.empty() && name.find('/') == std::string::npos && name[0] != '.' &&
                    page.open(QIODevice::ReadOnly)) {
                    status = "200 OK";
                    body = page.readAll().toStdString();
                }
            }
            const std::string answer = "HTTP/1.1 " + status +
                                       "\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n"
                                       "Connection: close\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body;
            for (size_t sent = 0; sent < answer.size();) {
                const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::close(client);
        }
    }

    std::string m_folder;
    int m_socket = -1;
    uint16_t m_port = 0;
    int m_dead = -1;
    uint16_t m_deadPort = 0;
    std::thread m_thread;
};

// The records of the items, with their media made once per kind and colour in the work folder.
class Fixtures {
public:
    Fixtures(QString folder, const PageServer& server) : m_dir(std::move(folder)), m_server(server)
    {
        m_feed = m_dir.filePath("feed.xml");
        QFile f(m_feed);
        if (f.open(QIODevice::WriteOnly))
            f.write("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Bench</title>"
                    "<item><title>First story</title><description>One</description></item>"
                    "<item><title>Second story</title><description>Two</description></item></channel></rss>");
    }

    // The record for the item, or nothing when its media could not be made.
    std::optional<CommandRecord> Record(Kind kind, int colour, ZoneRect rect = kZone, int zone = kZoneNumber)
    {
        const Colour& c = kPalette[size_t(colour)];
        const Rgb rgb{c.r, c.g, c.b};
        const QString stem = QString("%1-%2").arg(KindName(kind)).arg(c.name);
        ZoneItemFields f;
        switch (kind) {
        case Kind::Picture: {
            const QString path = m_dir.filePath(stem + ".png");
            if (!QFileInfo::exists(path)) {
                QImage image(kZone.right - kZone.left, kZone.bottom - kZone.top, QImage::Format_RGB32);
                image.fill(qRgb(c.r, c.g, c.b));
                if (!image.save(path))
                    return std::nullopt;
            }
            f.strContentType = "0";
            f.strFgPic = path.toStdString();
            f.strBgColor = rgb;
            f.iDelay = 10;
            break;
        }
        case Kind::Text:
        case Kind::RssText:
            f.strContentType = kind == Kind::Text ? "1" : "9";
            if (kind == Kind::Text)
                f.strText = "The screen benchmark's running text";
            else
                f.strWebSite = m_feed.toStdString();
            f.strBgColor = rgb;
            f.strFgColor = kGrey;
            f.strFontName = "DejaVu Sans";
            f.strFontSize = "20";
            f.iTextScrollPixel = 3;
            f.iImageEffect = 5; // an RSS text's number of stories
            break;
        case Kind::Clock:
            f.strContentType = "4";
            f.strBgColor = rgb;
            f.strFgColor = kGrey;
            f.strFontName = "DejaVu Sans";
            f.strFontSize = "28";
            f.bDigClockTime = 1;
            break;
        case Kind::Video: {
            const QString path = m_dir.filePath(stem + ".mkv");
            if (!QFileInfo::exists(path)) {
                const int status = QProcess::execute(
                    "ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               QString("color=c=0x%1%2%3:size=480x270:rate=25:duration=20")
                                   .arg(c.r, 2, 16, QChar('0'))
                                   .arg(c.g, 2, 16, QChar('0'))
                                   .arg(c.b, 2, 16, QChar('0')),
                               "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
                if (status != 0)
                    return std::nullopt;
            }
            f.strContentType = "2";
            f.strVideoFile = path.toStdString();
            f.bMute = 1;
            f.bAutoCycle = 1;
            break;
        }
        case Kind::Web:
        case Kind::Http: {
            const QString path = m_dir.filePath(stem + ".html");
            if (!QFileInfo::exists(path)) {
                QFile page(path);
                if (!page.open(QIODevice::WriteOnly))
                    return std::nullopt;
                page.write(QString("<html><body style='margin:0;background:rgb(%1,%2,%3)'></body></html>")
                               .arg(c.r)
                               .arg(c.g)
                               .arg(c.b)
                               .toUtf8());
            }
            f.strContentType = "5";
            // The same page from a file or from a web address.
            f.strWebSite =
                kind == Kind::Http ? m_server.Url(QFileInfo(path).fileName().toStdString()) : path.toStdString();
            f.iScrollType = 999;
            break;
        }
        case Kind::Site: {
            // As sites make them: a picture and a web font from a server that never answers (the page never
            // loads), a heading in the system's font, and an inverted root over the item's colour inverted.
            const QString path = m_dir.filePath(stem + ".html");
            if (!QFileInfo::exists(path)) {
                QFile page(path);
                if (!page.open(QIODevice::WriteOnly))
                    return std::nullopt;
                page.write(QString("<html style='filter:invert(1)'><head><style>"
                                   "@font-face{font-family:Late;src:url('%1')}"
                                   "body{margin:0;background:rgb(%2,%3,%4)}h1{margin:4px;font:16px sans-serif}"
                                   "p{margin:4px;font:16px Late,sans-serif}</style></head><body><h1>News</h1>"
                                   "<p>Of the day</p><img src='%5'></body></html>")
                               .arg(QString::fromStdString(m_server.DeadUrl("late.woff2")))
                               .arg(255 - c.r)
                               .arg(255 - c.g)
                               .arg(255 - c.b)
                               .arg(QString::fromStdString(m_server.DeadUrl("advert.png")))
                               .toUtf8());
            }
            f.strContentType = "5";
            // Served: a page from a file reaches no web address, so nothing of it would wait.
            f.strWebSite = m_server.Url(QFileInfo(path).fileName().toStdString());
            f.iScrollType = 999;
            break;
        }
        case Kind::Flash: {
            const QString path = m_dir.filePath(stem + ".swf");
            if (!QFileInfo::exists(path) &&
                !swffile::WriteColourMovie(path, 480, 270, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)))
                return std::nullopt;
            f.strContentType = "7";
            f.strWebSite = path.toStdString();
            f.strBgColor = kGrey; // the zone's colour until the movie plays
            f.bAspectRatio = 0;
            break;
        }
        case Kind::Feed:
            f.strContentType = "8";
            f.strWebSite = m_feed.toStdString();
            // The record's header: a block of the item's colour taller than the zone.
            f.strVideoFile = QString("<div style=\"background:rgb(%1,%2,%3);height:3000px\"></div>")
                                 .arg(c.r)
                                 .arg(c.g)
                                 .arg(c.b)
                                 .toStdString();
            f.strFgColor = kGrey;
            f.strBgColor = kGrey;
            f.strFontName = "DejaVu Sans";
            f.strFontSize = "16";
            f.iImageEffect = 5;
            f.iScrollType = 999;
            break;
        }
        return BuildZoneItemRecord(f, {rect, 0, zone}, RecordSender::Scheduler);
    }

private:
    QDir m_dir;
    const PageServer& m_server;
    QString m_feed;
};

// ---- the schedule of one round ----

struct Step {
    Kind kind;
    int gap_ms; // from the stop of the previous item to this record
    bool measured;
    int colour = 0;
    // How long the item lasts, from its record to its stop, as a scheduler's slot counts it: its first frame
    // is waited for, and the stop comes at this time or right after that frame if it comes later (a record
    // that pauses the sender holds the stop too, as it holds the scheduler's). 0: the usual time, its first
    // frame and kSettle_ms more (what a measured item gets).
    int lasts_ms = 0;
};

// The items a short Flash item before a movie is measured with (full rounds): it ends this long after its
// record, then the stop, a scheduler tick and the next movie ("flash0.3s->flash"), against "flash->flash".
constexpr std::array<int, 3> kShortFlashItems_ms = {300, 1000, 3000};

// "0.3s", "1s", "3s": an item's time in a case's name.
std::string DurationName(int ms)
{
    char text[32];
    if (ms % 1000 == 0)
        std::snprintf(text, sizeof text, "%ds", ms / 1000);
    else
        std::snprintf(text, sizeof text, "%gs", ms / 1000.0);
    return text;
}

// "picture->text", "empty->web", "flash0.3s->flash" (the item before lasted 0.3 s).
std::string CaseName(const Step& from, const Step& to)
{
    const std::string into = KindName(to.kind);
    if (to.gap_ms >= kEmptyZone_ms)
        return "empty->" + into;
    return std::string(KindName(from.kind)) + (from.lasts_ms > 0 ? DurationName(from.lasts_ms) : "") + "->" + into;
}

// "flash", or "flash0.3s" (a Flash item that lasts 0.3 s): the kind and the item's time (0: the usual one).
std::optional<std::pair<Kind, int>> KindAndTime(const std::string& name)
{
    if (const std::optional<Kind> kind = KindFromName(name))
        return std::make_pair(*kind, 0);
    size_t end = name.size();
    if (end < 2 || name[end - 1] != 's')
        return std::nullopt;
    size_t start = end - 1;
    while (start > 0 && (std::isdigit(uint8_t(name[start - 1])) || name[start - 1] == '.'))
        --start;
    const std::optional<Kind> kind = KindFromName(name.substr(0, start));
    const std::string number = name.substr(start, end - 1 - start);
    char* rest = nullptr;
    const double seconds = std::strtod(number.c_str(), &rest);
    if (!kind || number.empty() || *rest != '\0' || !(seconds >= 0.05) || seconds > 60)
        return std::nullopt;
    return std::make_pair(*kind, int(std::lround(seconds * 1000)));
}

// The case a short item's case is held against: the same switch after an item of the usual time
// ("flash0.3s->flash" against "flash->flash"); empty for any other case.
std::string UsualCase(const std::string& name)
{
    const size_t arrow = name.find("->");
    if (arrow == std::string::npos)
        return {};
    const std::optional<std::pair<Kind, int>> from = KindAndTime(name.substr(0, arrow));
    if (!from || from->second == 0)
        return {};
    return KindName(from->first) + name.substr(arrow);
}

// Every switch of the list, then every kind into an empty zone.
std::vector<Step> FullRound(bool flash)
{
    using K = Kind;
    std::vector<K> chain = {K::Picture, K::Picture, K::Text,    K::Clock, K::Video,   K::Picture, K::Web,
                            K::Picture, K::Clock,   K::Clock,   K::Web,   K::Web,     K::Video,   K::Video,
                            K::Text,    K::Text,    K::RssText, K::Feed,  K::Picture, K::Http,    K::Http,
                            K::Web,     K::Picture, K::Site,    K::Site,  K::Picture};
    // A movie after a movie: the view the first one gave back plays the second.
    if (flash)
        chain.insert(chain.end(), {K::Flash, K::Flash, K::Picture});
    std::vector<Step> steps;
    for (size_t i = 0; i < chain.size(); ++i)
        steps.push_back({chain[i], i == 0 ? kEmptyZone_ms : kSchedulerTick_ms, true});
    // A movie after a short Flash item, each as "flash->flash" above: a picture, the short movie, the next
    // one; the picture and the short movie are not measured (their switches are the chain's).
    if (flash)
        for (const int ms : kShortFlashItems_ms) {
            steps.push_back({K::Flash, kSchedulerTick_ms, false, 0, ms});
            steps.push_back({K::Flash, kSchedulerTick_ms, true});
            steps.push_back({K::Picture, kSchedulerTick_ms, false});
        }
    std::vector<K> empties = {K::Text, K::RssText, K::Clock, K::Video, K::Web, K::Http, K::Feed, K::Site};
    if (flash)
        empties.push_back(K::Flash);
    for (K k : empties)
        steps.push_back({k, kEmptyZone_ms, true});
    return steps;
}

// The steps that give the cases asked for ("picture->text", "empty->web", "flash0.3s->flash"), each case
// on its own: the item before comes into the empty zone and lasts the usual time (its first frame and
// kSettle_ms more, as in a full round) or the time its name gives.
std::optional<std::vector<Step>> ChosenCases(const std::string& list)
{
    std::vector<Step> steps;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        const size_t arrow = name.find("->");
        if (arrow == std::string::npos)
            return std::nullopt;
        const std::string from = name.substr(0, arrow);
        const std::optional<Kind> to = KindFromName(name.substr(arrow + 2));
        if (!to)
            return std::nullopt;
        if (from == "empty") {
            steps.push_back({*to, kEmptyZone_ms, true});
            continue;
        }
        const std::optional<std::pair<Kind, int>> before = KindAndTime(from);
        if (!before)
            return std::nullopt;
        steps.push_back({before->first, kEmptyZone_ms, false, 0, before->second});
        steps.push_back({*to, kSchedulerTick_ms, true});
    }
    return steps;
}

// ---- measuring one switch ----

struct Result {
    std::optional<double> recordToScreen_ms;
    int background = 0, stale = 0, blank = 0, other = 0, held = 0;
    std::string timeline;
};

Result Analyse(const std::vector<Frame>& frames, int64_t t_stop, int64_t t_record, std::optional<int64_t> t_first,
               int newColour, int oldColour, bool intoEmptyZone)
{
    Result r;
    if (t_first)
        r.recordToScreen_ms = (*t_first - t_record) / 1e6;
    const int64_t end =
        t_first ? *t_first + int64_t(kSettle_ms) * 1000000 : t_record + int64_t(kItemTimeout_ms) * 1000000;
    bool oldLeft = false, marked = false;
    for (const Frame& f : frames) {
        if (f.t_ns < t_stop || f.t_ns > end)
            continue;
        if (!marked && f.t_ns >= t_record) {
            r.timeline += '|';
            marked = true;
        }
        const Look look = Classify(f, newColour, oldColour);
        r.timeline += Letter(look);
        const bool afterFirst = t_first && f.t_ns >= *t_first;
        switch (look) {
        case Look::New: break;
        case Look::Old:
            if (oldLeft || afterFirst)
                ++r.stale;
            else if (f.t_ns >= t_record)
                ++r.held;
            break;
        case Look::Earlier: ++r.stale; break;
        case Look::Blank: ++r.blank; break;
        case Look::Background:
            if (!intoEmptyZone || afterFirst)
                ++r.background;
            break;
        case Look::Other: ++r.other; break;
        }
        if (look != Look::Old)
            oldLeft = true;
    }
    return r;
}

struct CaseFigures {
    std::vector<double> ms; // shown ones
    int never = 0;
    std::vector<int> background, stale, blank, other, held;
    bool rssText = false;
    bool fresh = false;
    bool freshFlash = false;
    // The item before's time from its record to its stop, and how often it never showed (the switch
    // measured then is not the one meant).
    std::vector<double> before_ms;
    int beforeNever = 0;
};

template <class T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? T{} : v[v.size() / 2];
}

std::string MinMedMax(const std::vector<int>& v)
{
    if (v.empty())
        return "-";
    return std::to_string(*std::min_element(v.begin(), v.end())) + "/" + std::to_string(Median(v)) + "/" +
           std::to_string(*std::max_element(v.begin(), v.end()));
}

int Max(const std::vector<int>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// ---- a player at rest ----

// One line of /proc/<pid>/stat or /proc/<pid>/task/<tid>/stat: the name and the processor
// time (user + system, in nanoseconds: from "schedstat" beside it, which counts every wake-up, else the
// clock ticks of "stat", which sample).
struct StatLine {
    std::string name;
    uint64_t ns = 0;
};

std::optional<StatLine> ReadStat(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::string text = f.readAll().toStdString();
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;
    StatLine line;
    line.name = text.substr(open + 1, close - open - 1);
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t space = std::min(text.find(' ', at), text.size());
        fields.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    if (fields.size() < 13)
        return std::nullopt;
    QFile precise(QString::fromStdString(path.substr(0, path.size() - 4) + "schedstat"));
    if (precise.open(QIODevice::ReadOnly)) {
        line.ns = std::strtoull(precise.readLine().constData(), nullptr, 10);
    } else {
        const uint64_t ticks =
            std::strtoull(fields[11].c_str(), nullptr, 10) + std::strtoull(fields[12].c_str(), nullptr, 10);
        line.ns = ticks * uint64_t(1e9 / double(::sysconf(_SC_CLK_TCK)));
    }
    return line;
}

std::vector<int> Numbers(const std::string& folder)
{
    std::vector<int> numbers;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9')
                numbers.push_back(std::atoi(entry->d_name));
        ::closedir(dir);
    }
    return numbers;
}

// The processor time of every thread of a process and of the processes below it (the web engine's),
// by process and thread.
std::map<std::pair<int, int>, StatLine> TreeThreads(int root)
{
    std::map<std::pair<int, int>, StatLine> threads;
    for (int pid : proctable::Tree(root)) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        for (int tid : Numbers(tasks))
            if (const std::optional<StatLine> line = ReadStat(tasks + "/" + std::to_string(tid) + "/stat"))
                threads[{pid, tid}] = *line;
    }
    return threads;
}

struct RestTime {
    double percent = 0;                                  // of one processor
    std::vector<std::pair<std::string, double>> busiest; // the busiest threads by name, their per cent
};

struct RestFigure {
    std::string what;
    RestTime time;
};

// The processor time the player and its web engine's processes take over `ms`, and their busiest
// thread (by name, summed over the processes).
RestTime MeasureRest(int64_t pid, int ms)
{
    const auto before = TreeThreads(int(pid));
    const int64_t start = Now_ns();
    SleepMs(ms);
    const auto after = TreeThreads(int(pid));
    const double seconds = (Now_ns() - start) / 1e9;
    std::map<std::string, uint64_t> byName;
    uint64_t total = 0;
    for (const auto& [key, line] : after) {
        const auto earlier = before.find(key);
        const uint64_t used = line.ns - (earlier != before.end() ? std::min(earlier->second.ns, line.ns) : 0);
        byName[line.name] += used;
        total += used;
    }
    RestTime rest;
    rest.percent = 100.0 * double(total) / 1e9 / seconds;
    for (const auto& [name, used] : byName)
        if (used > 0)
            rest.busiest.emplace_back(name, 100.0 * double(used) / 1e9 / seconds);
    std::sort(rest.busiest.begin(), rest.busiest.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    rest.busiest.resize(std::min<size_t>(rest.busiest.size(), 3));
    return rest;
}

// ---- the outside reference ----

// Times from "show" to the colour on the screen for a plain Qt window of the zone's size.
// `cpu` (not negative): held to that processor, as the player of --zones.
std::vector<double> MeasureReference(const QString& program, const QProcessEnvironment& env, const Sampler& sampler,
                                     int rounds, std::string* error, int cpu = -1)
{
    QProcess reference;
    reference.setProcessEnvironment(env);
    reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList area = {QString::number(kZone.left), QString::number(kZone.top),
                              QString::number(kZone.right - kZone.left), QString::number(kZone.bottom - kZone.top)};
    if (cpu >= 0)
        reference.start("taskset", QStringList{"-c", QString::number(cpu), program} + area);
    else
        reference.start(program, area);
    std::vector<double> times;
    if (!reference.waitForStarted(5000)) {
        *error = "screen_reference could not be started";
        return times;
    }
    // Its first window also starts the toolkit's connection: shown once before measuring.
    auto send = [&](const QString& line) {
        reference.write(line.toUtf8() + '\n');
        reference.waitForBytesWritten(1000);
    };
    int previous = -1;
    for (int i = -1; i < rounds; ++i) {
        const int colour = (i + 1) % int(kPalette.size());
        const Colour& c = kPalette[size_t(colour)];
        const int64_t t = Now_ns();
        send(QString("show %1 %2 %3").arg(c.r).arg(c.g).arg(c.b));
        const std::optional<int64_t> shown = WaitForColour(sampler, t, colour, previous, 10000);
        if (shown && i >= 0)
            times.push_back((*shown - t) / 1e6);
        send("hide");
        SleepMs(300);
        previous = colour;
    }
    send("quit");
    if (!reference.waitForFinished(5000))
        reference.kill();
    if (times.empty()) {
        const std::vector<Frame> last = sampler.Since(sampler.LastTime());
        *error = "the reference window never showed (" + std::to_string(sampler.Count()) + " frames";
        if (!last.empty()) {
            *error += "; the last: " + std::to_string(last.back().points) + " points:";
            for (int n : last.back().counts)
                *error += " " + std::to_string(n);
        }
        *error += ")";
    }
    return times;
}

struct Options {
    int rounds = 3;
    int fps = 30;
    int rest_s = kRest_ms / 1000;
    std::string cases;
    QString log; // where the player's own output is kept (empty: nowhere)
    bool check = false, raw = false, timeline = false, list = false, load = false, zones = false;
};

std::optional<Options> ParseOptions(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--rounds" || a == "--fps" || a == "--rest") {
            const std::optional<QString> v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : 0;
            if (!ok || n < 1)
                return std::nullopt;
            (a == "--rounds" ? o.rounds : a == "--fps" ? o.fps : o.rest_s) = n;
        } else if (a == "--cases") {
            const std::optional<QString> v = value();
            if (!v)
                return std::nullopt;
            o.cases = v->toStdString();
        } else if (a == "--log") {
            const std::optional<QString> v = value();
            if (!v)
                return std::nullopt;
            o.log = *v;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--load") {
            o.load = true;
        } else if (a == "--zones") {
            o.zones = true;
        } else if (a == "--raw") {
            o.raw = true;
        } else if (a == "--timeline") {
            o.timeline = true;
        } else if (a == "--list") {
            o.list = true;
        } else {
            return std::nullopt;
        }
    }
    return o;
}


// ---- --zones: four zones on one busy processor ----

// The last processor this benchmark may use: the player, its processes, the reference and the busy
// process of --zones are held to it.
int LastProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
            if (CPU_ISSET(cpu, &allowed))
                return cpu;
    return 0;
}

// What one zone's item did in its slot.
struct ZoneSlot {
    std::optional<double> recordToScreen_ms;
    int held = 0, stale = 0, blank = 0, background = 0, other = 0;
    std::string timeline;
};

// The four quarters of the area as zones 1 to 4, each switched every kZonesSlot_ms (a stop, a scheduler
// tick, the next item) through every kind, each zone starting elsewhere among them; the player and its
// processes held to one processor that a busy process takes too. Per slot: the time from the record to the
// item's first frame (or never, within its slot), how long the item before held meanwhile, and every frame
// that was neither of them: an earlier item, a blank page, the background, anything else. Figures per kind.
int RunZones(const Options& opt, const QDir& bin, bool flash, const Sampler& sampler, const QProcessEnvironment& env,
             Fixtures& fixtures, int cpu, double ref_ms, const QString& logFile)
{
    QProcess player;
    player.setProcessEnvironment(env);
    player.setStandardOutputFile(logFile, QIODevice::Append);
    player.setStandardErrorFile(logFile, QIODevice::Append);
    player.start("taskset", {"-c", QString::number(cpu), bin.filePath("Sorvik"), "MyChildProcess"});
    if (!player.waitForStarted(5000) ||
        !screentest::waitUntil([] { return ipc::FindWindow(kPlayerWindowClass); }, kFreshItemTimeout_ms)) {
        std::fprintf(stderr, "sorvik_screen_bench: the player's window did not appear\n");
        return 2;
    }
    const int w = (kZone.right - kZone.left) / 2, h = (kZone.bottom - kZone.top) / 2;
    const std::array<ZoneRect, 4> rects = {ZoneRect{kZone.left, kZone.top, kZone.left + w, kZone.top + h},
                                           ZoneRect{kZone.left + w, kZone.top, kZone.right, kZone.top + h},
                                           ZoneRect{kZone.left, kZone.top + h, kZone.left + w, kZone.bottom},
                                           ZoneRect{kZone.left + w, kZone.top + h, kZone.right, kZone.bottom}};
    std::vector<Kind> kinds = {Kind::Picture, Kind::Text, Kind::Clock, Kind::Web,
                               Kind::Http,    Kind::Feed, Kind::Flash, Kind::Video};
    static_assert(kZonesKinds == 8);
    if (!flash)
        kinds.erase(std::find(kinds.begin(), kinds.end(), Kind::Flash));
    const int steps = 1 + opt.rounds * int(kinds.size());
    auto kindOf = [&](int z, int n) { return kinds[size_t(n + 2 * z) % kinds.size()]; };
    auto colourOf = [&](int z, int n) { return (n + 2 * z) % int(kPalette.size()); };
    auto send = [](const CommandRecord& r) { return SendPlayerCommand(r).Delivered(); };
    // Every record made before the first is sent (media files included).
    std::vector<std::vector<CommandRecord>> records(4);
    for (int z = 0; z < 4; ++z)
        for (int n = 0; n < steps; ++n) {
            std::optional<CommandRecord> r = fixtures.Record(kindOf(z, n), colourOf(z, n), rects[size_t(z)], z + 1);
            if (!r) {
                std::fprintf(stderr, "sorvik_screen_bench: the media of a %s item could not be made\n",
                             KindName(kindOf(z, n)));
                return 2;
            }
            records[size_t(z)].push_back(*r);
        }
    std::vector<int64_t> stops(static_cast<size_t>(steps) + 1);
    std::vector<std::array<int64_t, 4>> sent(static_cast<size_t>(steps));
    for (int n = 0; n < steps; ++n) {
        const int64_t t_stop = Now_ns();
        stops[size_t(n)] = t_stop;
        if (n > 0) {
            for (int z = 0; z < 4; ++z)
                send(BuildStopZone(z + 1));
            while (Now_ns() < t_stop + int64_t(kSchedulerTick_ms) * 1000000)
                SleepMs(1);
        }
        for (int z = 0; z < 4; ++z) {
            sent[size_t(n)][size_t(z)] = Now_ns();
            if (!send(records[size_t(z)][size_t(n)])) {
                std::fprintf(stderr, "sorvik_screen_bench: the player took no record (did it end? see its log)\n");
                return 2;
            }
        }
        if (n == 0) {
            // The first items come in however long the engine takes to start on the busy processor.
            for (int z = 0; z < 4; ++z) {
                const int64_t from = sent[0][size_t(z)];
                const int64_t deadline = from + int64_t(kFreshItemTimeout_ms) * 1000000;
                bool shown = false;
                while (!shown && Now_ns() < deadline) {
                    for (const Frame& f : sampler.Since(from))
                        shown = shown || Classify(f.Quarter(z), colourOf(z, 0), -1) == Look::New;
                    SleepMs(20);
                }
            }
            continue;
        }
        while (Now_ns() < t_stop + int64_t(kZonesSlot_ms) * 1000000)
            SleepMs(5);
    }
    stops[size_t(steps)] = Now_ns();
    for (int z = 0; z < 4; ++z)
        send(BuildStopZone(z + 1));
    WaitForFramesUntil(sampler, stops[size_t(steps)]);
    ipc::SendClose(kPlayerWindowClass);
    if (!player.waitForFinished(15000)) {
        player.kill();
        player.waitForFinished(2000);
    }

    // ---- per slot, then per kind ----
    struct KindFigures {
        std::vector<double> ms, held_ms;
        int count = 0, never = 0, stale = 0, blank = 0, background = 0, other = 0;
    };
    std::map<std::string, KindFigures> byKind;
    std::vector<std::string> order;
    const auto [interval_ms, missed] = sampler.Interval();
    bool faults = false;
    for (int z = 0; z < 4; ++z) {
        int shownColour = colourOf(z, 0); // the item the zone shows: the first one, waited for above
        for (int n = 1; n < steps; ++n) {
            const int colour = colourOf(z, n);
            const int64_t record = sent[size_t(n)][size_t(z)];
            ZoneSlot slot;
            std::optional<int64_t> first;
            bool marked = false;
            for (const Frame& whole : sampler.Since(stops[size_t(n)])) {
                if (whole.t_ns >= stops[size_t(n) + 1])
                    break;
                const Frame f = whole.Quarter(z);
                if (!marked && f.t_ns >= record) {
                    slot.timeline += '|';
                    marked = true;
                }
                const Look look = Classify(f, colour, shownColour);
                slot.timeline += Letter(look);
                switch (look) {
                case Look::New:
                    if (!first)
                        first = f.t_ns;
                    break;
                case Look::Old:
                    if (first)
                        ++slot.stale;
                    else if (f.t_ns >= record)
                        ++slot.held;
                    break;
                case Look::Earlier: ++slot.stale; break;
                case Look::Blank: ++slot.blank; break;
                case Look::Background: ++slot.background; break;
                case Look::Other: ++slot.other; break;
                }
            }
            if (first) {
                slot.recordToScreen_ms = (*first - record) / 1e6;
                shownColour = colour;
            }
            const std::string name = KindName(kindOf(z, n));
            if (!byKind.count(name))
                order.push_back(name);
            KindFigures& k = byKind[name];
            ++k.count;
            if (slot.recordToScreen_ms)
                k.ms.push_back(*slot.recordToScreen_ms);
            else
                ++k.never;
            k.held_ms.push_back(slot.held * interval_ms);
            k.stale += slot.stale;
            k.blank += slot.blank;
            k.background += slot.background;
            k.other += slot.other;
            faults = faults || slot.stale || slot.blank || slot.background || slot.other;
            if (opt.raw)
                std::printf("rawzone\t%d\t%d\t%s\t%.1f\t%d\t%d\t%d\t%d\t%d\n", z + 1, n, name.c_str(),
                            slot.recordToScreen_ms.value_or(-1), slot.held, slot.stale, slot.blank, slot.background,
                            slot.other);
            if (opt.timeline)
                std::fprintf(stderr, "zone %d slot %2d %-8s %s\n", z + 1, n, name.c_str(), slot.timeline.c_str());
        }
    }
    std::printf("Sorvik on Xvfb %dx%d, four zones of %dx%d switched every %d ms through %zu kinds, %d slots each%s\n",
                kScreenWidth, kScreenHeight, w, h, kZonesSlot_ms, kinds.size(), steps - 1,
                flash ? "" : "; no Flash runtime beside the programs, Flash left out");
    std::printf("the player and its processes held to processor %d, with one busy process there\n", cpu);
    std::printf("sampler: %d fps asked, median frame interval %.1f ms, %zu frames, %llu ticks missed\n", opt.fps,
                interval_ms, sampler.Count(), static_cast<unsigned long long>(missed));
    std::printf("reference: a plain Qt window of the area's size, held to the same processor, on screen in %.1f ms "
                "median\n",
                ref_ms);
    std::printf("limits: no stale, blank, background or other frame (items may come late: the one before holds)\n\n");
    std::printf("%-10s %6s %22s %6s %7s %16s %6s %6s %6s %6s %s\n", "into", "slots", "record->screen ms", "x ref",
                "never", "held ms", "stale", "blank", "bkg", "other", "limits");
    std::printf("%-10s %6s %22s %6s %7s %16s\n", "", "", "min/median/max", "median", "", "min/median/max");
    for (const std::string& name : order) {
        const KindFigures& k = byKind[name];
        char ms[64] = "never", held[64] = "-";
        if (!k.ms.empty())
            std::snprintf(ms, sizeof ms, "%.0f/%.0f/%.0f", *std::min_element(k.ms.begin(), k.ms.end()), Median(k.ms),
                          *std::max_element(k.ms.begin(), k.ms.end()));
        if (!k.held_ms.empty())
            std::snprintf(held, sizeof held, "%.0f/%.0f/%.0f", *std::min_element(k.held_ms.begin(), k.held_ms.end()),
                          Median(k.held_ms), *std::max_element(k.held_ms.begin(), k.held_ms.end()));
        const bool bad = k.stale || k.blank || k.background || k.other;
        std::printf("%-10s %6d %22s %6.1f %7d %16s %6d %6d %6d %6d %s\n", name.c_str(), k.count, ms,
                    k.ms.empty() || ref_ms <= 0 ? 0.0 : Median(k.ms) / ref_ms, k.never, held, k.stale, k.blank,
                    k.background, k.other, bad ? "over" : "ok");
    }
    std::printf("\n\"never\": slots whose item had no first frame before the next stop (the item before held the "
                "zone); \"held\": how long the item before stayed after the record.\n");
    return opt.check && faults ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> parsed = ParseOptions(QCoreApplication::arguments());
    if (!parsed) {
        std::fprintf(
            stderr,
            "usage: %s [--rounds N] [--fps N] [--rest SECONDS] [--cases from->to,...] [--load] [--zones] [--check] "
            "[--raw] [--timeline] [--list] [--log FILE]\n",
            argv[0]);
        return 2;
    }
    const Options opt = *parsed;
    const QDir bin(QCoreApplication::applicationDirPath());
    const bool flash = QFileInfo::exists(bin.filePath("ruffle/ruffle.js"));
    std::vector<Step> steps = FullRound(flash);
    if (!opt.cases.empty()) {
        const std::optional<std::vector<Step>> chosen = ChosenCases(opt.cases);
        if (!chosen) {
            std::fprintf(stderr,
                         "unknown case in \"%s\" (kinds: picture text rsstext clock video web http flash feed site; "
                         "from a kind, a kind and its item's time such as \"flash0.3s\", or \"empty\")\n",
                         opt.cases.c_str());
            return 2;
        }
        steps = *chosen;
    }
    // Every step's colour differs from the one before it.
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].colour = int(i % kPalette.size());
    // A fresh player's first items: a picture, a web page and a Flash movie, each the first item of a
    // player of its own; the last of these players plays the round.
    std::vector<Kind> freshKinds = {Kind::Picture, Kind::Web};
    if (flash)
        freshKinds.push_back(Kind::Flash);
    if (opt.list) {
        for (const Kind k : freshKinds)
            std::printf("fresh->%s\n", KindName(k));
        Step before{freshKinds.back(), 0, true}; // the fresh player's first item
        for (const Step& s : steps) {
            if (s.measured)
                std::printf("%s\n", CaseName(before, s).c_str());
            before = s;
        }
        return 0;
    }
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "sorvik_screen_bench: %s\n", why.c_str());
        return opt.check ? 2 : 0;
    };

    QTemporaryDir work;
    if (!benchfolders::MakeWorkFolders(work))
        return fail("no temporary folder");

    screentest::VirtualScreen screen(kScreenWidth, kScreenHeight);
    std::string error;
    if (!screen.Start(&error))
        return fail(error);
    Sampler sampler;
    if (!sampler.Start(bin.filePath("screen_sampler"), screen.Display(), opt.fps))
        return fail("screen_sampler could not be started");
    // The load comes before anything is measured: the references bear it as the player does.
    Load load;
    const int cpu = LastProcessor();
    const int busy = opt.zones ? load.StartOn(cpu, 1) : opt.load ? load.Start() : 0;
    if ((opt.load || opt.zones) && busy == 0)
        return fail("no busy processes could be started");
    WaitForFramesUntil(sampler, Now_ns());
    if (sampler.Count() == 0)
        return fail("screen_sampler takes no frames");

    // The programs' environment: the virtual screen, private folders, nothing of a test harness (the
    // player switches the web engine's sandbox off itself when it runs as root).
    const QProcessEnvironment env = screentest::ProgramEnvironment(screen.Display(), work.filePath("ipc"), work.path());
    const int referenceRounds = 7;
    std::vector<double> reference =
        MeasureReference(bin.filePath("screen_reference"), env, sampler, referenceRounds, &error, opt.zones ? cpu : -1);
    if (reference.empty())
        return fail(error);

    PageServer pages(work.filePath("media").toStdString());
    if (!pages.Start())
        return fail("the page server could not be started");
    Fixtures fixtures(work.filePath("media"), pages);
    if (opt.zones) {
        const int status = RunZones(opt, bin, flash, sampler, env, fixtures, cpu, Median(reference),
                                    work.filePath("sorvik.log"));
        if (!opt.log.isEmpty()) {
            QFile::remove(opt.log);
            QFile::copy(work.filePath("sorvik.log"), opt.log);
        }
        pages.Stop();
        load.Stop();
        sampler.Stop();
        screen.Stop();
        return status;
    }
    QProcess player;
    player.setProcessEnvironment(env);
    player.setStandardOutputFile(work.filePath("sorvik.log"), QIODevice::Append);
    player.setStandardErrorFile(work.filePath("sorvik.log"), QIODevice::Append);
    auto send = [](const CommandRecord& r) { return SendPlayerCommand(r).Delivered(); };
    auto closePlayer = [&] {
        if (player.state() == QProcess::NotRunning)
            return;
        ipc::SendClose(kPlayerWindowClass);
        if (!player.waitForFinished(15000)) {
            player.kill();
            player.waitForFinished(2000);
        }
    };

    std::map<std::string, CaseFigures> figures;
    std::vector<std::string> order;
    // Measures one switch: `record` sent at t_record (after the stop at t_stop), the zone watched until the
    // item's colour has shown a while.
    auto measure = [&](int round, const std::string& name, int64_t t_stop, int64_t t_record, int colour, int oldColour,
                       bool intoEmpty, bool rssText, bool fresh) {
        const std::optional<int64_t> first =
            WaitForColour(sampler, t_record, colour, oldColour, fresh ? kFreshItemTimeout_ms : kItemTimeout_ms);
        WaitForFramesUntil(sampler, first ? *first + int64_t(kSettle_ms) * 1000000 : Now_ns());
        const Result r = Analyse(sampler.Since(t_stop), t_stop, t_record, first, colour, oldColour, intoEmpty);
        if (!figures.count(name))
            order.push_back(name);
        CaseFigures& c = figures[name];
        c.rssText = rssText;
        c.fresh = fresh;
        c.freshFlash = fresh && name == std::string("fresh->") + KindName(Kind::Flash);
        if (r.recordToScreen_ms)
            c.ms.push_back(*r.recordToScreen_ms);
        else
            ++c.never;
        c.background.push_back(r.background);
        c.stale.push_back(r.stale);
        c.blank.push_back(r.blank);
        c.other.push_back(r.other);
        c.held.push_back(r.held);
        if (opt.raw)
            std::printf("raw\t%d\t%s\t%.1f\t%d\t%d\t%d\t%d\t%d\n", round, name.c_str(),
                        r.recordToScreen_ms.value_or(-1), r.background, r.stale, r.blank, r.other, r.held);
        if (opt.timeline)
            std::fprintf(stderr, "round %d %-18s %s\n", round, name.c_str(), r.timeline.c_str());
        std::fflush(stdout);
        return first.has_value();
    };

    // The fresh player's first item: a picture of a colour no step of the round starts with.
    constexpr int kFreshColour = int(kPalette.size()) - 1;
    std::vector<RestFigure> rest;
    for (int round = 1; round <= opt.rounds; ++round) {
        // Every round starts a player afresh for each first item, as the scheduler does (also after a
        // player has ended), and gives it its first item as soon as its window is there: the web engine
        // and the Flash runtime are still starting then.
        for (const Kind first : freshKinds) {
            closePlayer();
            SleepMs(kRoundGap_ms); // the last player's still has gone from the screen
            player.start(bin.filePath("Sorvik"), {"MyChildProcess"});
            if (!player.waitForStarted(5000) ||
                !screentest::waitUntil([] { return ipc::FindWindow(kPlayerWindowClass); }, 30000))
                return fail("the player's window did not appear");
            const std::optional<CommandRecord> firstItem = fixtures.Record(first, kFreshColour);
            if (!firstItem)
                return fail(std::string("the media of a ") + KindName(first) + " item could not be made");
            const int64_t t_fresh = Now_ns();
            if (!send(*firstItem))
                return fail("the player took no record (did it end? see its log)");
            measure(round, std::string("fresh->") + KindName(first), t_fresh, t_fresh, kFreshColour, -1, true, false,
                    true);
        }
        // The rest of the player's own start (further Flash views made once the zones are quiet) is not a
        // zone's business.
        SleepMs(kPlayerStart_ms);

        Step previous{freshKinds.back(), 0, true, kFreshColour};
        int64_t t_previousRecord = 0; // the fresh item's time is the player's start, not an item's
        bool previousShown = true;
        for (const Step& step : steps) {
            const std::optional<CommandRecord> record = fixtures.Record(step.kind, step.colour);
            if (!record)
                return fail(std::string("the media of a ") + KindName(step.kind) + " item could not be made");
            const int64_t t_stop = Now_ns();
            send(BuildStopZone(kZoneNumber));
            const int64_t wake = t_stop + int64_t(step.gap_ms) * 1000000;
            while (Now_ns() < wake)
                SleepMs(1);
            const int64_t t_record = Now_ns();
            if (!send(*record))
                return fail("the player took no record (did it end? see its log)");
            const int oldColour = previous.colour;
            bool shown = false;
            if (step.measured) {
                const std::string name = CaseName(previous, step);
                const bool intoEmpty = step.gap_ms >= kEmptyZone_ms;
                shown = measure(round, name, t_stop, t_record, step.colour, oldColour, intoEmpty,
                                step.kind == Kind::RssText, false);
                // How long the item before lasted, from its record to its stop.
                if (!intoEmpty && t_previousRecord > 0) {
                    figures[name].before_ms.push_back((t_stop - t_previousRecord) / 1e6);
                    figures[name].beforeNever += previousShown ? 0 : 1;
                }
            } else {
                // Not measured: the item lasts as a measured one would (its first frame and the frames
                // watched after it), or its own time.
                const std::optional<int64_t> first =
                    WaitForColour(sampler, t_record, step.colour, oldColour, kItemTimeout_ms);
                shown = first.has_value();
                if (step.lasts_ms > 0) {
                    const int64_t end = t_record + int64_t(step.lasts_ms) * 1000000;
                    while (Now_ns() < end)
                        SleepMs(1);
                } else if (first) {
                    WaitForFramesUntil(sampler, *first + int64_t(kSettle_ms) * 1000000);
                }
            }
            previous = step;
            t_previousRecord = t_record;
            previousShown = shown;
        }
        send(BuildStopZone(kZoneNumber));
        SleepMs(kRoundGap_ms);
    }
    // The player at rest after the rounds (everything it makes ahead made, the engine's clearing up after
    // the last items done): no item, then one still picture.
    SleepMs(kRestSettle_ms);
    rest.push_back({"no item", MeasureRest(player.processId(), opt.rest_s * 1000)});
    if (const std::optional<CommandRecord> still = fixtures.Record(Kind::Picture, 0)) {
        const int64_t t = Now_ns();
        if (send(*still) && WaitForColour(sampler, t, 0, -1, kItemTimeout_ms)) {
            SleepMs(kRoundGap_ms);
            rest.push_back({"one picture", MeasureRest(player.processId(), opt.rest_s * 1000)});
        }
        send(BuildStopZone(kZoneNumber));
    }

    std::vector<double> after =
        MeasureReference(bin.filePath("screen_reference"), env, sampler, referenceRounds, &error);
    reference.insert(reference.end(), after.begin(), after.end());
    closePlayer();
    pages.Stop();
    if (!opt.log.isEmpty()) {
        QFile::remove(opt.log);
        if (!QFile::copy(work.filePath("sorvik.log"), opt.log))
            std::fprintf(stderr, "the player's output cannot be kept in %s\n", qPrintable(opt.log));
    }
    const auto [interval_ms, missed] = sampler.Interval();
    const size_t frames = sampler.Count();
    load.Stop();
    sampler.Stop();
    screen.Stop();

    // ---- the table ----
    const double ref_ms = Median(reference);
    const double frame_ms = 1000.0 / opt.fps;
    std::printf("Sorvik on Xvfb %dx%d, zone %dx%d at %d,%d; %d round(s)%s\n", kScreenWidth, kScreenHeight,
                kZone.right - kZone.left, kZone.bottom - kZone.top, kZone.left, kZone.top, opt.rounds,
                flash ? "" : "; no Flash runtime beside the programs, Flash cases left out");
    if (opt.load)
        std::printf("load: %d busy processes, one on each processor of the run\n", busy);
    std::printf("sampler: %d fps asked, median frame interval %.1f ms, %zu frames, %llu ticks missed\n", opt.fps,
                interval_ms, frames, static_cast<unsigned long long>(missed));
    std::printf("reference: a plain Qt window of the zone's size on screen in %.1f ms median (%.1f frames; %zu "
                "runs, min %.1f, max %.1f)\n",
                ref_ms, ref_ms / frame_ms, reference.size(), *std::min_element(reference.begin(), reference.end()),
                *std::max_element(reference.begin(), reference.end()));
    const int latency_ms = opt.load ? kLoadedLimitRecordToScreen_ms : kLimitRecordToScreen_ms;
    const int fresh_ms = opt.load ? kLoadedLimitFresh_ms : kLimitFresh_ms;
    const double ratioLimit = opt.load ? kLoadedLimitRatio : kLimitRatio;
    const double freshRatioLimit = opt.load ? kLoadedLimitFreshRatio : kLimitFreshRatio;
    const int freshFlash_ms = opt.load ? kLoadedLimitFreshFlash_ms : kLimitFreshFlash_ms;
    const double freshFlashRatioLimit = opt.load ? kLoadedLimitFreshFlashRatio : kLimitFreshFlashRatio;
    std::printf("limits: background %d, stale 0, blank 0, other 0; record to screen: median <= %.0f x ref and "
                "worst <= %d ms (%.1f frames; a fresh player's first item %.0f x ref and %d ms, its first Flash "
                "movie %.0f x ref and %d ms; an RSS text's pause left out of the ratio, added to the time); at rest "
                "<= %.1f %% of a processor\n\n",
                kLimitBackground, ratioLimit, latency_ms, latency_ms / frame_ms, freshRatioLimit, fresh_ms,
                freshFlashRatioLimit, freshFlash_ms, kLimitRest_percent);
    if (opt.raw)
        std::printf("rawref\t%.1f\t%.1f\t%zu\n", ref_ms, interval_ms, frames);
    std::printf("%-18s %22s %7s %6s  %-8s %-8s %-8s %-8s %-8s %s\n", "case", "record->screen ms", "frames", "x ref",
                "bkg", "stale", "blank", "other", "held", "limits");
    std::printf("%-18s %22s %7s %6s  %-44s\n", "", "min/median/max", "median", "median",
                "frames at the switch, min/median/max");
    bool over = false;
    for (const std::string& name : order) {
        const CaseFigures& c = figures[name];
        std::string ms = "never";
        double med = 0;
        if (!c.ms.empty()) {
            med = Median(c.ms);
            char text[64];
            std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f", *std::min_element(c.ms.begin(), c.ms.end()), med,
                          *std::max_element(c.ms.begin(), c.ms.end()));
            ms = text;
            if (c.never)
                ms += " +" + std::to_string(c.never) + " never";
        }
        const double pause = c.rssText ? kRssTextPause_ms : 0;
        const double limit = (c.freshFlash ? freshFlash_ms : c.fresh ? fresh_ms : latency_ms) + pause;
        const double ratio = ref_ms > 0 ? std::max(0.0, med - pause) / ref_ms : 0.0;
        std::string why;
        if (c.never || (!c.ms.empty() && *std::max_element(c.ms.begin(), c.ms.end()) > limit))
            why += " late";
        if (ratio > (c.freshFlash ? freshFlashRatioLimit : c.fresh ? freshRatioLimit : ratioLimit))
            why += " slow";
        if (Max(c.background) > kLimitBackground)
            why += " background";
        if (Max(c.stale) > 0)
            why += " stale";
        if (Max(c.blank) > 0)
            why += " blank";
        if (Max(c.other) > 0)
            why += " other";
        if (c.beforeNever > 0)
            why += " before-never";
        over = over || !why.empty();
        std::printf("%-18s %22s %7.1f %6.1f  %-8s %-8s %-8s %-8s %-8s %s\n", name.c_str(), ms.c_str(), med / frame_ms,
                    ratio, MinMedMax(c.background).c_str(), MinMedMax(c.stale).c_str(), MinMedMax(c.blank).c_str(),
                    MinMedMax(c.other).c_str(), MinMedMax(c.held).c_str(),
                    why.empty() ? "ok" : ("over:" + why).c_str());
    }
    std::printf("\nframes are the sampler's; \"x ref\" is the median record-to-screen time (an RSS text's pause "
                "left out) over the reference window's.\n\n");
    // Pages as sites make them against plain pages, the same switches in the same run.
    const double siteLimit = opt.load ? kLoadedLimitSiteRatio : kLimitSiteRatio;
    for (const char* from : {"picture", "empty"}) {
        const std::string site = std::string(from) + "->site", plain = std::string(from) + "->http";
        if (!figures.count(site) || !figures.count(plain))
            continue;
        const CaseFigures &s = figures[site], &w = figures[plain];
        if (s.ms.empty() || w.ms.empty() || s.never) {
            over = true;
            std::printf("%s against %s: the site's page never showed  over: late\n", site.c_str(), plain.c_str());
            continue;
        }
        const double ratio = Median(s.ms) / std::max(1.0, Median(w.ms));
        over = over || ratio > siteLimit;
        std::printf("%s against %s: %.0f ms over %.0f ms median, %.2f times (at most %.0f)  %s\n", site.c_str(),
                    plain.c_str(), Median(s.ms), Median(w.ms), ratio, siteLimit,
                    ratio > siteLimit ? "over: slow" : "ok");
        if (opt.raw)
            std::printf("rawsite\t%s\t%.3f\n", from, ratio);
    }
    // A switch after a short item against the same switch after an item of the usual time, medians of the
    // same run ("flash0.3s->flash" against "flash->flash"), with how long the items before lasted.
    const double shortLimit = opt.load ? kLoadedLimitShortRatio : kLimitShortRatio;
    auto span = [](const std::vector<double>& v) {
        if (v.empty())
            return std::string("-");
        char text[64];
        std::snprintf(text, sizeof text, "%.0f-%.0f ms", *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    for (const std::string& name : order) {
        const std::string usual = UsualCase(name);
        if (usual.empty() || !figures.count(usual))
            continue;
        const CaseFigures &s = figures[name], &u = figures[usual];
        if (s.ms.empty() || u.ms.empty() || s.never) {
            over = true;
            std::printf("%s against %s: %s never showed  over: late\n", name.c_str(), usual.c_str(),
                        s.ms.empty() || s.never ? "the movie after the short item" : "the movie after the usual item");
            continue;
        }
        const double ratio = Median(s.ms) / std::max(1.0, Median(u.ms));
        over = over || ratio > shortLimit;
        std::printf("%s against %s: %.0f ms over %.0f ms median (worst %.0f and %.0f ms), %.2f times (at most %.0f); "
                    "the item before lasted %s against %s  %s\n",
                    name.c_str(), usual.c_str(), Median(s.ms), Median(u.ms), *std::max_element(s.ms.begin(), s.ms.end()),
                    *std::max_element(u.ms.begin(), u.ms.end()), ratio, shortLimit, span(s.before_ms).c_str(),
                    span(u.before_ms).c_str(), ratio > shortLimit ? "over: slow" : "ok");
        if (opt.raw)
            std::printf("rawshort\t%s\t%s\t%.3f\n", name.c_str(), usual.c_str(), ratio);
    }
    std::printf("\n");
    for (const RestFigure& r : rest) {
        const bool tooBusy = r.time.percent > kLimitRest_percent;
        over = over || tooBusy;
        std::string threads;
        for (const auto& [name, percent] : r.time.busiest) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%s %.1f %%", threads.empty() ? "" : ", ", name.c_str(), percent);
            threads += text;
        }
        std::printf("at rest, %-12s %5.2f %% of a processor over %d s (busiest threads: %s)  %s\n",
                    (r.what + ":").c_str(), r.time.percent, opt.rest_s, threads.empty() ? "none" : threads.c_str(),
                    tooBusy ? "over: busy" : "ok");
        if (opt.raw)
            std::printf("rawrest\t%s\t%.3f\n", r.what.c_str(), r.time.percent);
    }
    if (rest.size() < 2) {
        over = true;
        std::printf("at rest: not measured (the still picture never showed)\n");
    }
    return opt.check && over ? 1 : 0;
}
