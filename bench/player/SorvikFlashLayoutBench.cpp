// The first round of a layout of many Flash zones. The real Sorvik starts afresh on a virtual screen
// (Xvfb, 1280 x 720) and gets, as the scheduler sends them, the records of a layout of a 4 x 3 grid of
// 320 x 240 zones: up to eleven Flash zones, each playing a plain movie of one colour for an item of 12 s
// (a stop, a scheduler tick of 100 ms, the next movie, of another colour), and one picture zone switching
// every 2 s (a stop, 100 ms, the next picture, of another colour). The Flash zones' records of a round go
// at once or --apart ms apart, each after a stop of its zone. A fresh player's first round is the one that
// makes a Flash view for every zone (each view's page process compiles the Flash runtime); the second
// round plays in the views given back. --come-back plays a one-zone layout (a full-screen picture zone)
// for that many minutes, so the player lets the views go, and then the Flash layout again.
//
// The screen is looked at by screen_sampler (a process of its own reading the screen through MIT-SHM at a
// fixed rate), at four points round the middle of each zone: a zone shows a colour when all four do.
// Per round:
//   - each Flash zone's time from its record (the moment it is sent) to its movie's colour, or "never"
//     when the colour did not come before the zone's next stop (its 12 s item over);
//   - the picture zone's longest wait from a picture's record to its colour;
//   - the records' sends: the player's endpoint answers once it has handled a record, so a send's time is
//     the player's handling. A Flash record holds its sender 500 ms on purpose (PlayerDispatcher's pause
//     after a Flash item; stops and pictures have none). A stop is late by the time from when it was due
//     to when the player had handled it, less the deliberate pauses of the records before it in that time
//     and the player's usual handling of a stop (measured on the idle player at the end of the case): the
//     time the player's thread held the sender beyond what it means to;
//   - the memory (RSS) of the player and of its tree (the web engine's processes below it) at the round's
//     end, with the count of page processes.
// One grab of the screen per round is saved (test-output/flash_layout_bench) for a person to look at.
//
//   sorvik_flash_layout_bench [--flash-zones N] [--apart MS]... [--rounds N] [--come-back MINUTES]
//                             [--fps N] [--sorvik PROGRAM] [--reference PROGRAM] [--runs N] [--second-display]
//                             [--log FILE] [--raw] [--check]
//
// --reference plays every case with another build's player too, in turn with this one (this one, the
// reference, this one, ...), --runs times each (1 unless asked), and ends with the picture zone's worst wait
// in each player's fresh rounds (the first round of a fresh player, when every Flash view starts) and in all
// their rounds: the median over the runs, and this player's median as a share of the reference's.
// --second-display plays a second display beside every case on the same processors: sorvik_memory_bench
// (every kind of item in five zones of a player of its own, a Flash movie every third item), started before
// the first case and ended after the last. A small display that plays beside other work is where many Flash
// views starting together cost the other zones most.
//
// Each --apart is a case of its own, with a fresh player; without one, two cases run one after the
// other: records at once (0) and 500 ms apart. A record that the sender, held up by the player, comes to
// only after its item's time is over is left out with the stop that would end it (the scheduler sends the
// item whose time it is). --sorvik runs another build's player (the Flash runtime beside it); --raw
// prints a line per record; --log keeps the player's output, with its debug lines. --check makes the exit status 1 unless every Flash zone showed its movie within its
// item, the picture zone never waited over 2 s and no stop was taken over 0.5 s late, and, with a reference,
// unless this player's median worst wait of the fresh rounds is at most kReferenceShare of the reference's;
// 2 when the run could not be made. The benchmark pins no processor: run it under taskset to hold it (and the player, the
// X server and the sampler it starts) to some.
#include "BenchFolders.h"
#include "SamplerPipe.h"
#include "MessageSender.h"
#include "PlayerCommandSender.h"
#include "ProcessTable.h"
#include "ProgramProcesses.h"
#include "ShortRecords.h"
#include "SuitePaths.h"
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

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr int kColumns = 4, kRows = 3, kCells = kColumns * kRows;
constexpr int kCellWidth = kScreenWidth / kColumns, kCellHeight = kScreenHeight / kRows; // 320 x 240
constexpr int kMostFlashZones = kCells - 1;
constexpr int kPictureCell = kCells - 1; // the last cell of the grid; its zone is number 12
constexpr int kItem_ms = 12000;          // a Flash item
constexpr int kSchedulerTick_ms = 100;   // a stop, then the next item at the scheduler's next tick
constexpr int kRound_ms = kItem_ms + kSchedulerTick_ms;
constexpr int kPicture_ms = 2000;   // the picture zone's switch
constexpr int kFlashPause_ms = 500; // the player's pause after a Flash item (PlayerDispatcher)
// The limits --check checks.
constexpr int kPictureWaitLimit_ms = 2000;
constexpr int kStopLateLimit_ms = 500;
// This player's median worst picture wait in fresh rounds as a share of the reference's, at most (a busy
// machine's runs differ by a tenth or so on their own).
constexpr double kReferenceShare = 1.1;
// How long the second display plays before the first case (its own player's start is over by then).
constexpr int kSecondDisplayLead_ms = 20000;
// The look at the end of a round (memory, the grab) this long before the round's first stop is due.
constexpr int kLookBefore_ms = 300;
// The sampler: every kGridStep-th pixel from half a step in; each zone's probe is the four grid points
// round its middle.
constexpr int kGridStep = 40;
constexpr int kGridColumns = (kScreenWidth - kGridStep / 2 + kGridStep - 1) / kGridStep;
constexpr int kGridRows = (kScreenHeight - kGridStep / 2 + kGridStep - 1) / kGridStep;
static_assert(kCellWidth % kGridStep == 0 && kCellHeight % kGridStep == 0, "the grid lies alike in every zone");
constexpr int kTolerance = 60;
constexpr int kUsualStops = 15;     // stops sent to the idle player for its usual handling
constexpr int kPlayerZoneIdle = 14; // a zone number no item of the run uses

int64_t Now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepUntil(int64_t t_ns)
{
    const int64_t left = t_ns - Now_ns();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- colours ----

// Every pair differs by more than twice the tolerance in some channel, and none is near black, white or
// the grey of a Flash zone's background. The first twelve are the movies', the last three the pictures'.
struct Colour {
    const char* name;
    int r, g, b;
};
constexpr std::array<Colour, 15> kPalette{{{"red", 255, 0, 0},
                                           {"green", 0, 255, 0},
                                           {"blue", 0, 0, 255},
                                           {"yellow", 255, 255, 0},
                                           {"magenta", 255, 0, 255},
                                           {"cyan", 0, 255, 255},
                                           {"orange", 255, 128, 0},
                                           {"purple", 128, 0, 255},
                                           {"teal", 0, 128, 128},
                                           {"olive", 128, 128, 0},
                                           {"navy", 0, 0, 128},
                                           {"maroon", 128, 0, 0},
                                           {"pink", 255, 128, 255},
                                           {"mint", 128, 255, 128},
                                           {"sky", 128, 128, 255}}};
constexpr int kMovieColours = 12, kPictureColours = 3;
static_assert(kMovieColours > kMostFlashZones, "every Flash zone of a round has a colour of its own");
static_assert(kMovieColours + kPictureColours == int(kPalette.size()));
constexpr Rgb kZoneGrey{128, 128, 128}; // a Flash zone's colour until its movie plays
// What a probe reads besides the palette's colours.
constexpr uint8_t kBlack = 200, kWhite = 201, kGrey = 202, kOther = 203, kMixed = 204;

bool Near(const uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= kTolerance && std::abs(p[1] - g) <= kTolerance && std::abs(p[2] - b) <= kTolerance;
}

uint8_t Read(const uint8_t* p)
{
    for (size_t c = 0; c < kPalette.size(); ++c)
        if (Near(p, kPalette[c].r, kPalette[c].g, kPalette[c].b))
            return uint8_t(c);
    if (Near(p, 0, 0, 0))
        return kBlack;
    if (Near(p, 255, 255, 255))
        return kWhite;
    if (Near(p, kZoneGrey.red, kZoneGrey.green, kZoneGrey.blue))
        return kGrey;
    return kOther;
}

std::string Reading(uint8_t r)
{
    if (r < kPalette.size())
        return kPalette[r].name;
    switch (r) {
    case kBlack: return "black";
    case kWhite: return "white";
    case kGrey: return "grey";
    case kMixed: return "mixed";
    default: return "other";
    }
}

// ---- the layout ----

ZoneRect CellRect(int cell)
{
    const int left = (cell % kColumns) * kCellWidth, top = (cell / kColumns) * kCellHeight;
    return {left, top, left + kCellWidth, top + kCellHeight};
}

int ZoneOfCell(int cell) { return cell + 1; }

// The grid points of the sampler round a zone's middle, and their place on the screen.
std::array<std::pair<int, int>, 4> ProbePoints(int cell)
{
    const int gx = (cell % kColumns) * (kCellWidth / kGridStep) + kCellWidth / kGridStep / 2 - 1;
    const int gy = (cell / kColumns) * (kCellHeight / kGridStep) + kCellHeight / kGridStep / 2 - 1;
    return {{{gx, gy}, {gx + 1, gy}, {gx, gy + 1}, {gx + 1, gy + 1}}};
}

int ScreenX(int gx) { return kGridStep / 2 + gx * kGridStep; }
int ScreenY(int gy) { return kGridStep / 2 + gy * kGridStep; }

// What the zone's probe shows in a grid of readings (one per grid point): the colour all four points show,
// else kMixed.
template <class At>
uint8_t CellReading(int cell, At at)
{
    const auto points = ProbePoints(cell);
    const uint8_t first = at(points[0].first, points[0].second);
    for (const auto& [x, y] : points)
        if (at(x, y) != first)
            return kMixed;
    return first;
}

// ---- the sampler ----

struct Frame {
    int64_t t_ns = 0;
    uint32_t missed = 0;
    std::array<uint8_t, kCells> cells{};
};

// Runs screen_sampler over the whole screen with a pipe from its standard output, read on a thread of
// this program (the sampler never waits for the reader, whatever the sender does); each frame is kept as
// what every zone's probe shows.
class Sampler {
public:
    ~Sampler() { Stop(); }
    bool Start(const QString& program, const QString& display, int fps)
    {
        const std::vector<std::string> args = {program.toStdString(),
                                               display.toStdString(),
                                               "0",
                                               "0",
                                               std::to_string(kScreenWidth),
                                               std::to_string(kScreenHeight),
                                               std::to_string(fps),
                                               std::to_string(kGridStep)};
        m_pid = samplerpipe::Start(args, &m_fd);
        if (m_pid < 0)
            return false;
        m_reader = std::thread([this] { ReadFrames(); });
        return true;
    }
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
    pid_t Pid() const { return m_pid; }
    // The frames taken from `from_ns` up to `to_ns` (copies).
    std::vector<Frame> Between(int64_t from_ns, int64_t to_ns) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto first = std::lower_bound(m_frames.begin(), m_frames.end(), from_ns,
                                      [](const Frame& f, int64_t t) { return f.t_ns < t; });
        auto last =
            std::lower_bound(first, m_frames.end(), to_ns, [](const Frame& f, int64_t t) { return f.t_ns < t; });
        return {first, last};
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
    // The median interval between frames from `from_ns` on, and the ticks missed.
    std::pair<double, uint64_t> Interval(int64_t from_ns) const
    {
        return samplerpipe::MedianInterval(Between(from_ns, INT64_MAX));
    }

private:
    void ReadFrames()
    {
        std::vector<uint8_t> grid;
        samplerpipe::Head head;
        while (samplerpipe::ReadFrame(m_fd, &head, &grid)) {
            Frame f;
            f.t_ns = head.t_ns;
            f.missed = head.missed;
            const uint16_t columns = head.columns, rows = head.rows;
            if (columns != kGridColumns || rows != kGridRows)
                continue;
            for (int cell = 0; cell < kCells; ++cell)
                f.cells[size_t(cell)] =
                    CellReading(cell, [&](int x, int y) { return Read(&grid[(size_t(y) * columns + size_t(x)) * 3]); });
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

// The processor time a process has taken so far (user and system), in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t space = std::min(text.find(' ', at), text.size());
        fields.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    if (fields.size() < 13)
        return 0;
    return double(std::strtoull(fields[11].c_str(), nullptr, 10) + std::strtoull(fields[12].c_str(), nullptr, 10)) /
           double(::sysconf(_SC_CLK_TCK));
}

// ---- the media and records ----

class Media {
public:
    explicit Media(const QString& folder) : m_dir(folder) {}
    bool Make(std::string* error)
    {
        for (int c = 0; c < kMovieColours; ++c) {
            const Colour& k = kPalette[size_t(c)];
            const QString path = m_dir.filePath(QString("movie-%1.swf").arg(k.name));
            if (!swffile::WriteColourMovie(path, kCellWidth, kCellHeight, uint8_t(k.r), uint8_t(k.g), uint8_t(k.b))) {
                *error = "the movie " + path.toStdString() + " could not be written";
                return false;
            }
            m_movies.push_back(path.toStdString());
        }
        for (int c = kMovieColours; c < int(kPalette.size()); ++c) {
            const Colour& k = kPalette[size_t(c)];
            for (const auto& [w, h, suffix] :
                 {std::tuple{kCellWidth, kCellHeight, "zone"}, std::tuple{kScreenWidth, kScreenHeight, "screen"}}) {
                const QString path = m_dir.filePath(QString("picture-%1-%2.png").arg(k.name, suffix));
                QImage image(w, h, QImage::Format_RGB32);
                image.fill(qRgb(k.r, k.g, k.b));
                if (!image.save(path)) {
                    *error = "the picture " + path.toStdString() + " could not be written";
                    return false;
                }
                (std::string(suffix) == "zone" ? m_pictures : m_screenPictures).push_back(path.toStdString());
            }
        }
        return true;
    }
    CommandRecord Flash(int colour, int cell) const
    {
        ZoneItemFields f;
        f.strContentType = "7";
        f.strWebSite = m_movies[size_t(colour)];
        f.strBgColor = kZoneGrey;
        f.bAspectRatio = 0;
        return *BuildZoneItemRecord(f, {CellRect(cell), 0, ZoneOfCell(cell)}, RecordSender::Scheduler);
    }
    // A picture of the colour (kMovieColours and on), in the zone of the cell or over the whole screen.
    CommandRecord Picture(int colour, int zone, ZoneRect rect, bool wholeScreen) const
    {
        ZoneItemFields f;
        f.strContentType = "0";
        f.strFgPic = (wholeScreen ? m_screenPictures : m_pictures)[size_t(colour - kMovieColours)];
        const Colour& k = kPalette[size_t(colour)];
        f.strBgColor = Rgb{k.r, k.g, k.b};
        f.iDelay = 10;
        return *BuildZoneItemRecord(f, {rect, 0, zone}, RecordSender::Scheduler);
    }

private:
    QDir m_dir;
    std::vector<std::string> m_movies, m_pictures, m_screenPictures;
};

// ---- the schedule ----

enum class What { Stop, Flash, Picture, Look };

// One thing the sender does at its time: a record, or a look at the round's end.
struct Event {
    int64_t due_ns = 0;
    What what = What::Stop;
    int zone = 0;
    int cell = -1;   // the zone's cell; -1 for the one-zone layout's whole screen
    int colour = -1; // what the zone's probe should show (Flash and picture records)
    int round = -1;  // the measured round it counts in; -1 for none
    std::optional<CommandRecord> record;
    // Filled when sent.
    int64_t start_ns = 0, end_ns = 0;
    bool sent = false, delivered = false;
    // Left out: the sender came to the record once its item's time was over (the scheduler sends only the
    // item whose time it is), or to the stop that would have ended such an item.
    bool skipped = false;
    // Filled by the analysis.
    double late_ms = 0;               // a stop's
    std::optional<double> shown_ms{}; // a record's colour on the screen
    double notShowing_ms = 0;         // how long the colour was gone again before the item's end
    std::string timeline{};           // what the probe showed from the record to the item's end
};

struct Options {
    int flashZones = kMostFlashZones;
    std::vector<int> apart = {0, 500};
    int rounds = 2;
    double comeBack_min = 0;
    int fps = 30;
    QString sorvik;
    QString reference;
    int runs = 1;
    bool secondDisplay = false;
    QString log;
    bool check = false;
    bool raw = false;
};

// One measured round.
struct Round {
    std::string label;
    // Each Flash zone's time from its record to its movie's colour (nothing: never), and what its probe
    // showed last when never.
    std::vector<std::optional<double>> flash_ms;
    std::vector<std::string> neverShowed;
    // A picture not shown whose stop came within the wait limit of its record (the sender held up by the
    // Flash records' pauses) is cut short, not counted as never shown: it had less time than it may wait.
    int pictures = 0, picturesNever = 0, picturesSkipped = 0, picturesCut = 0;
    double pictureWorst_ms = 0;
    int stops = 0, stopsLate = 0, failedSends = 0;
    double stopLongest_ms = 0, stopLatest_ms = 0;
    double flashBeyondPause_ms = 0;
    int64_t playerRss_kB = 0, treeRss_kB = 0;
    int processes = 0, pages = 0;
    std::string grab;
    std::string grabReadings; // what the probes read in the grab
    bool Ok() const
    {
        return failedSends == 0 && picturesNever == 0 && pictureWorst_ms <= kPictureWaitLimit_ms && stopsLate == 0 &&
               std::all_of(flash_ms.begin(), flash_ms.end(), [](const auto& ms) { return ms.has_value(); });
    }
};

Round NewRound(std::string label)
{
    Round r;
    r.label = std::move(label);
    return r;
}

// The records of the Flash layout for `rounds` rounds from the phase's start: each Flash zone's stop and,
// a tick later, its movie (the rounds' colours shifted by `colourShift`, so each zone's next movie differs
// from its last), the zones `apart_ms` apart; the picture zone's stop and picture every 2 s throughout; a
// look before each round's first stop is due; every zone stopped at the end.
std::vector<Event> FlashLayout(const Media& media, const Options& opt, int apart_ms, int firstRound, int rounds,
                               int colourShift)
{
    std::vector<Event> events;
    const auto at = [](int64_t ms) { return ms * 1000000; };
    for (int k = 0; k < rounds; ++k) {
        for (int i = 0; i < opt.flashZones; ++i) {
            const int64_t stop = int64_t(k) * kRound_ms + int64_t(i) * apart_ms;
            events.push_back(
                {at(stop), What::Stop, ZoneOfCell(i), i, -1, firstRound + k, BuildStopZone(ZoneOfCell(i))});
            const int colour = (i + k + colourShift) % kMovieColours;
            events.push_back({at(stop + kSchedulerTick_ms), What::Flash, ZoneOfCell(i), i, colour, firstRound + k,
                              media.Flash(colour, i)});
        }
        events.push_back({at(int64_t(k + 1) * kRound_ms - kLookBefore_ms), What::Look, 0, -1, -1, firstRound + k, {}});
    }
    const int64_t end_ms = int64_t(rounds) * kRound_ms + int64_t(opt.flashZones - 1) * apart_ms;
    for (int i = 0; i < opt.flashZones; ++i)
        events.push_back({at(int64_t(rounds) * kRound_ms + int64_t(i) * apart_ms), What::Stop, ZoneOfCell(i), i, -1,
                          firstRound + rounds - 1, BuildStopZone(ZoneOfCell(i))});
    const int pictureZone = ZoneOfCell(kPictureCell);
    for (int j = 0; int64_t(j) * kPicture_ms < end_ms; ++j) {
        const int64_t stop = int64_t(j) * kPicture_ms;
        const int round = firstRound + std::min(rounds - 1, int(stop / kRound_ms));
        events.push_back({at(stop), What::Stop, pictureZone, kPictureCell, -1, round, BuildStopZone(pictureZone)});
        // The picture's colour and record are chosen when it is sent.
        events.push_back({at(stop + kSchedulerTick_ms), What::Picture, pictureZone, kPictureCell, -1, round, {}});
    }
    events.push_back(
        {at(end_ms), What::Stop, pictureZone, kPictureCell, -1, firstRound + rounds - 1, BuildStopZone(pictureZone)});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.due_ns < b.due_ns; });
    return events;
}

// A one-zone layout for `minutes`: a picture over the whole screen, switched every 2 s; nothing measured.
std::vector<Event> OneZoneLayout(double minutes)
{
    std::vector<Event> events;
    constexpr int zone = 1;
    const int64_t end_ms = int64_t(minutes * 60000);
    int j = 0;
    for (; int64_t(j) * kPicture_ms < end_ms; ++j) {
        const int64_t stop = int64_t(j) * kPicture_ms;
        events.push_back({stop * 1000000, What::Stop, zone, -1, -1, -1, BuildStopZone(zone)});
        events.push_back({(stop + kSchedulerTick_ms) * 1000000, What::Picture, zone, -1, -1, -1, {}});
    }
    events.push_back({int64_t(j) * kPicture_ms * 1000000, What::Stop, zone, -1, -1, -1, BuildStopZone(zone)});
    return events;
}

// ---- a second display ----

// sorvik_memory_bench playing beside the cases, a display of its own on the same processors: it runs until
// it is stopped (SIGTERM: it closes its player and ends), and ends with the benchmark at the latest.
class SecondDisplay {
public:
    ~SecondDisplay()
    {
        std::string ignored;
        Stop(&ignored);
    }
    bool Start(const QString& program, const QString& output, std::string* error)
    {
        m_program = program;
        m_process.setStandardOutputFile(output);
        m_process.setStandardErrorFile(output, QIODevice::Append);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // Long enough for any run: it is stopped after the last case.
        m_process.start(program, {"--minutes", "1000", "--flash-every", "3"});
        if (!m_process.waitForStarted(10000)) {
            *error = "the second display did not start: " + m_process.errorString().toStdString();
            return false;
        }
        m_output = output;
        // Its player has started and plays once its first look is printed; then it plays a while.
        const auto begun = [&] { return FileText(output).find("\nstart ") != std::string::npos; };
        if (!screentest::waitUntil([&] { return begun() || m_process.state() == QProcess::NotRunning; }, 180000) ||
            !begun()) {
            *error = "the second display did not begin to play (its output: " + output.toStdString() + ")";
            return false;
        }
        SleepMs(kSecondDisplayLead_ms);
        return Running(error);
    }
    // Still playing (or never asked for).
    bool Running(std::string* error) const
    {
        if (m_program.isEmpty() || m_process.state() == QProcess::Running)
            return true;
        *error = "the second display ended (its output: " + m_output.toStdString() + ")";
        return false;
    }
    bool Stop(std::string* error)
    {
        if (m_program.isEmpty() || m_process.state() == QProcess::NotRunning)
            return true;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(120000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            *error = "the second display did not end when asked (its output: " + m_output.toStdString() + ")";
            return false;
        }
        return true;
    }
    const QString& Program() const { return m_program; }

private:
    static std::string FileText(const QString& path)
    {
        std::ifstream in(path.toStdString());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    QString m_program, m_output;
    QProcess m_process;
};

// ---- a case ----

std::string Processors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return "unknown";
    std::string list;
    int count = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &allowed))
            ++last;
        list += (list.empty() ? "" : ",") + std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
        count += last - cpu + 1;
        cpu = last;
    }
    return list + " (" + std::to_string(count) + (count == 1 ? " processor)" : " processors)");
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Memory {
    int64_t player_kB = 0, tree_kB = 0;
    int processes = 0, pages = 0;
};

Memory ReadMemory(pid_t player)
{
    Memory m;
    m.player_kB = proctable::StatusNumber(player, "VmRSS:");
    for (pid_t pid : proctable::Tree(player)) {
        m.tree_kB += proctable::StatusNumber(pid, "VmRSS:");
        ++m.processes;
    }
    m.pages = proctable::RenderersBelow(player);
    return m;
}

class Case {
public:
    Case(const Options& opt, int apart_ms, const Media& media, const Sampler& sampler,
         const screentest::VirtualScreen& screen, const QString& shots)
        : m_opt(opt), m_apart(apart_ms), m_media(media), m_sampler(sampler), m_screen(screen), m_shots(shots)
    {}

    // Plays the case on a fresh player; false, with why, when it could not be made.
    bool Run(const QString& program, const QProcessEnvironment& env, const QString& logFile, std::string* error)
    {
        {
            QFile log(logFile);
            if (log.open(QIODevice::Append))
                log.write(("---- sorvik_flash_layout_bench: " + Title() + "\n").c_str());
        }
        QProcess player;
        player.setProcessEnvironment(env);
        player.setStandardOutputFile(logFile, QIODevice::Append);
        player.setStandardErrorFile(logFile, QIODevice::Append);
        m_from_ns = Now_ns();
        player.start(program, {"MyChildProcess"});
        if (!player.waitForStarted(10000)) {
            *error = "the player did not start: " + player.errorString().toStdString();
            return false;
        }
        m_player = pid_t(player.processId());
        const double samplerBefore = ProcessorSeconds(m_sampler.Pid());
        const auto close = [&] {
            ipc::SendClose(kPlayerWindowClass);
            if (!player.waitForFinished(30000)) {
                player.kill();
                player.waitForFinished(5000);
            }
        };
        // The first records go as soon as the window is there, as the scheduler sends them to a player it
        // has just started: the web engine and the Flash views are still starting.
        if (!screentest::waitUntil([] { return ipc::FindWindow(kPlayerWindowClass); }, 120000)) {
            *error = "the player's window did not appear (its output: " + logFile.toStdString() + ")";
            close();
            return false;
        }
        std::fprintf(stderr, "%s: the player's window is there; the layout's first round\n", Title().c_str());
        // Every round is there before any is looked at: the looks fill theirs from threads of their own.
        for (int k = 0; k < m_opt.rounds; ++k)
            m_rounds.push_back(NewRound(k == 0 ? "1 (fresh)" : std::to_string(k + 1)));
        if (m_opt.comeBack_min > 0)
            for (int k = 0; k < m_opt.rounds; ++k)
                m_rounds.push_back(NewRound("back " + std::to_string(k + 1)));
        bool ok = Play(FlashLayout(m_media, m_opt, m_apart, 0, m_opt.rounds, 0), error);
        if (ok && m_opt.comeBack_min > 0) {
            std::fprintf(stderr, "%s: the one-zone layout for %.1f minutes\n", Title().c_str(), m_opt.comeBack_min);
            ok = Play(OneZoneLayout(m_opt.comeBack_min), error);
            m_away = ReadMemory(m_player);
            std::fprintf(stderr, "%s: the Flash layout back\n", Title().c_str());
            ok = ok && Play(FlashLayout(m_media, m_opt, m_apart, m_opt.rounds, m_opt.rounds, m_opt.rounds), error);
        }
        if (ok) {
            // The player's usual handling of a stop: the idle player, a while after the last record.
            SleepMs(3000);
            std::vector<double> usual;
            for (int i = 0; i < kUsualStops && ok; ++i) {
                const int64_t start = Now_ns();
                ok = SendPlayerCommand(BuildStopZone(kPlayerZoneIdle)).Delivered();
                usual.push_back((Now_ns() - start) / 1e6);
                SleepMs(20);
            }
            std::sort(usual.begin(), usual.end());
            m_usualStop_ms = usual.empty() ? 0 : usual[usual.size() / 2];
            if (!ok)
                *error = "the player took no stop (did it end? its output: " + logFile.toStdString() + ")";
        }
        m_to_ns = Now_ns();
        m_samplerPercent = 100 * (ProcessorSeconds(m_sampler.Pid()) - samplerBefore) / ((m_to_ns - m_from_ns) / 1e9);
        close();
        for (std::thread& t : m_looking)
            t.join();
        m_looking.clear();
        if (ok)
            Analyse();
        return ok;
    }

    // Prints the case's lines; whether every round kept within the limits.
    bool Print() const
    {
        const auto [interval_ms, missed] = m_sampler.Interval(m_from_ns);
        std::printf("\n== %s ==\n", Title().c_str());
        std::printf(
            "grabs: %d a second asked, median interval %.1f ms, %llu ticks missed; screen_sampler took %.1f %% of "
            "a processor\n",
            m_opt.fps, interval_ms, static_cast<unsigned long long>(missed), m_samplerPercent);
        std::printf("the player's usual handling of a stop (idle, median of %d): %.1f ms\n", kUsualStops,
                    m_usualStop_ms);
        if (m_opt.comeBack_min > 0)
            std::printf(
                "after %.1f minutes of the one-zone layout: player %.0f MB, tree %.0f MB, %d processes, %d page "
                "processes\n",
                m_opt.comeBack_min, m_away.player_kB / 1024.0, m_away.tree_kB / 1024.0, m_away.processes, m_away.pages);
        std::printf("%-10s %8s %9s | %8s | %5s %8s %8s %5s | %10s | %7s %7s %5s %5s | %s\n", "round", "flash in",
                    "worst ms", "picture", "stops", "longest", "latest", ">0.5s", "flash held", "player", "tree",
                    "procs", "pages", "limits");
        std::printf("%-10s %8s %9s | %8s | %5s %8s %8s %5s | %10s | %7s %7s %5s %5s |\n", "", "", "", "worst ms", "",
                    "ms", "late ms", "late", "beyond ms", "MB", "MB", "", "");
        bool ok = true;
        for (const Round& r : m_rounds) {
            const int in =
                int(std::count_if(r.flash_ms.begin(), r.flash_ms.end(), [](const auto& ms) { return ms.has_value(); }));
            double worst = 0;
            for (const auto& ms : r.flash_ms)
                if (ms)
                    worst = std::max(worst, *ms);
            std::string why;
            if (in < int(r.flash_ms.size()))
                why += " never";
            if (r.picturesNever || r.pictureWorst_ms > kPictureWaitLimit_ms)
                why += " picture";
            if (r.stopsLate)
                why += " stops";
            if (r.failedSends)
                why += " failed-sends";
            ok = ok && r.Ok();
            char picture[32];
            if (r.picturesNever)
                std::snprintf(picture, sizeof picture, "never(%d)", r.picturesNever);
            else
                std::snprintf(picture, sizeof picture, "%.0f", r.pictureWorst_ms);
            std::printf("%-10s %5d/%-2zu %9.0f | %8s | %5d %8.0f %8.0f %5d | %10.0f | %7.0f %7.0f %5d %5d | %s\n",
                        r.label.c_str(), in, r.flash_ms.size(), worst, picture, r.stops, r.stopLongest_ms,
                        r.stopLatest_ms, r.stopsLate, r.flashBeyondPause_ms, r.playerRss_kB / 1024.0,
                        r.treeRss_kB / 1024.0, r.processes, r.pages, why.empty() ? "ok" : ("over:" + why).c_str());
            std::string zones = "  record->movie ms by zone:";
            for (size_t i = 0; i < r.flash_ms.size(); ++i) {
                zones += " " + std::to_string(i + 1) + ":";
                if (!r.flash_ms[i])
                    zones += "never(" + r.neverShowed[i] + ")";
                else
                    zones += std::to_string(int(std::lround(*r.flash_ms[i]))) +
                             (r.neverShowed[i].empty() ? "" : "(" + r.neverShowed[i] + ")");
            }
            std::printf("%s\n", zones.c_str());
            std::printf(
                "  picture zone: %d pictures, the longest wait %.0f ms of those shown, %d never shown before its "
                "stop\n",
                r.pictures, r.pictureWorst_ms, r.picturesNever);
            if (r.picturesCut)
                std::printf("  %d pictures not shown had their stop within %d ms of their record (cut short, not "
                            "counted as never shown)\n",
                            r.picturesCut, kPictureWaitLimit_ms);
            if (r.picturesSkipped)
                std::printf("  %d pictures left out: the sender came to them after their time (the scheduler sends the "
                            "item whose time it is)\n",
                            r.picturesSkipped);
            if (!r.grab.empty())
                std::printf("  grab %.0f ms before the round's first stop: %s; its probes read %s\n",
                            double(kLookBefore_ms), r.grab.c_str(), r.grabReadings.c_str());
            if (r.failedSends)
                std::printf("  %d records not handled (the endpoint gave up waiting)\n", r.failedSends);
        }
        if (m_opt.raw)
            PrintRaw();
        std::printf("%s: %s\n", Title().c_str(), ok ? "within the limits" : "over the limits");
        std::fflush(stdout);
        return ok;
    }

    std::string Title() const
    {
        return std::to_string(m_opt.flashZones) +
               (m_opt.flashZones == 1 ? " Flash zone, records " : " Flash zones, records ") +
               (m_apart == 0 ? std::string("at once") : std::to_string(m_apart) + " ms apart") + m_label;
    }
    // Names the player in the title (its build, when a reference is played too).
    void Label(const std::string& label) { m_label = label; }
    const std::vector<Round>& Rounds() const { return m_rounds; }

private:
    std::string m_label;
    // Sends the events at their times from now on (a record due while an earlier one is still being handled
    // goes as soon as the sender is free, as the scheduler's would).
    bool Play(std::vector<Event> events, std::string* error)
    {
        const int64_t start = Now_ns();
        for (Event& e : events)
            e.due_ns += start;
        for (size_t n = 0; n < events.size(); ++n) {
            Event& e = events[n];
            SleepUntil(e.due_ns);
            if (e.what == What::Look) {
                Look(e.round);
                continue;
            }
            if (e.skipped)
                continue;
            if (e.what != What::Stop) {
                // An item whose zone's next stop is due already is over: the scheduler, late, sends the
                // item whose time it is instead.
                const auto next =
                    std::find_if(events.begin() + std::ptrdiff_t(n) + 1, events.end(),
                                 [&](const Event& s) { return s.what == What::Stop && s.zone == e.zone; });
                if (next != events.end() && next->due_ns <= Now_ns()) {
                    e.skipped = next->skipped = true;
                    continue;
                }
            }
            if (e.what == What::Picture) {
                // Each picture of a zone differs from the last one sent there, also when some were left out.
                e.colour = kMovieColours + m_picturesSent[e.zone]++ % kPictureColours;
                e.record = m_media.Picture(e.colour, e.zone,
                                           e.cell >= 0 ? CellRect(e.cell) : ZoneRect{0, 0, kScreenWidth, kScreenHeight},
                                           e.cell < 0);
            }
            e.start_ns = Now_ns();
            const ipc::SendResult r = SendPlayerCommand(*e.record);
            e.end_ns = Now_ns();
            e.sent = true;
            e.delivered = r.Delivered();
            if (r.status == ipc::SendStatus::NoWindow) {
                *error = "the player is gone (its window no longer answers)";
                return false;
            }
        }
        m_events.insert(m_events.end(), events.begin(), events.end());
        return true;
    }

    // The end of a round: the memory, and a grab for a person to look at. Read on a thread of its own
    // (under load a grab and a walk through /proc take a while), so the sender keeps its times.
    void Look(int round)
    {
        m_looking.emplace_back([this, round] {
            std::lock_guard<std::mutex> one(m_lookMutex); // the screen's connection serves one grab at a time
            Round& r = m_rounds[size_t(round)];
            const QImage shot = m_screen.Grab();
            const Memory m = ReadMemory(m_player);
            r.playerRss_kB = m.player_kB;
            r.treeRss_kB = m.tree_kB;
            r.processes = m.processes;
            r.pages = m.pages;
            if (shot.isNull() || m_shots.isEmpty())
                return;
            QString name = QString("apart%1-round-%2.png").arg(m_apart).arg(QString::fromStdString(r.label));
            name.replace(' ', '-').remove('(').remove(')');
            r.grab = QDir(m_shots).filePath(name).toStdString();
            // What the probes read in the grab, to set beside what a person sees in it.
            for (int cell = 0; cell < kCells; ++cell) {
                if (cell >= m_opt.flashZones && cell != kPictureCell)
                    continue;
                const uint8_t reading = CellReading(cell, [&](int x, int y) {
                    const QRgb p = shot.pixel(ScreenX(x), ScreenY(y));
                    const uint8_t rgb[3] = {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))};
                    return Read(rgb);
                });
                r.grabReadings += (r.grabReadings.empty() ? "" : " ") +
                                  (cell == kPictureCell ? std::string("picture") : std::to_string(cell + 1)) + ":" +
                                  Reading(reading);
            }
            shot.save(QString::fromStdString(r.grab));
        });
    }

    void Analyse()
    {
        for (Round& r : m_rounds) {
            r.flash_ms.assign(size_t(m_opt.flashZones), std::nullopt);
            r.neverShowed.assign(size_t(m_opt.flashZones), "");
        }
        // The time a sender spent in the player's deliberate pauses within [from, to].
        const auto deliberate = [&](int64_t from, int64_t to) {
            int64_t total = 0;
            for (const Event& e : m_events)
                if (e.sent && e.what == What::Flash && e.delivered) {
                    const int64_t a = std::max(from, e.end_ns - int64_t(kFlashPause_ms) * 1000000);
                    const int64_t b = std::min(to, e.end_ns);
                    total += std::max<int64_t>(0, b - a);
                }
            return total;
        };
        const auto [interval_ms, missed] = m_sampler.Interval(m_from_ns);
        for (size_t n = 0; n < m_events.size(); ++n) {
            Event& e = m_events[n];
            if (e.round < 0 || e.what == What::Look)
                continue;
            Round& r = m_rounds[size_t(e.round)];
            if (e.skipped) {
                if (e.what == What::Picture)
                    ++r.picturesSkipped;
                else if (e.what == What::Flash)
                    r.neverShowed[size_t(e.cell)] = "skipped";
                continue;
            }
            if (!e.sent)
                continue;
            if (!e.delivered)
                ++r.failedSends;
            const double took_ms = (e.end_ns - e.start_ns) / 1e6;
            if (e.what == What::Stop) {
                ++r.stops;
                r.stopLongest_ms = std::max(r.stopLongest_ms, took_ms);
                e.late_ms =
                    std::max(0.0, (e.end_ns - e.due_ns - deliberate(e.due_ns, e.end_ns)) / 1e6 - m_usualStop_ms);
                r.stopLatest_ms = std::max(r.stopLatest_ms, e.late_ms);
                if (e.late_ms > kStopLateLimit_ms)
                    ++r.stopsLate;
                continue;
            }
            // The item lasts until its zone's next stop is sent.
            int64_t until = e.start_ns + int64_t(e.what == What::Flash ? kItem_ms : kPicture_ms) * 1000000;
            for (size_t m = n + 1; m < m_events.size(); ++m)
                if (m_events[m].what == What::Stop && m_events[m].zone == e.zone && m_events[m].sent) {
                    until = m_events[m].start_ns;
                    break;
                }
            uint8_t last = kOther;
            int64_t runFrom = e.start_ns;
            int notShowing = 0;
            const std::vector<Frame> frames = m_sampler.Between(e.start_ns, until);
            for (size_t i = 0; i < frames.size(); ++i) {
                const uint8_t now = frames[i].cells[size_t(e.cell)];
                if (now == e.colour && !e.shown_ms)
                    e.shown_ms = (frames[i].t_ns - e.start_ns) / 1e6;
                else if (now != e.colour && e.shown_ms)
                    ++notShowing;
                if (i > 0 && now != last) {
                    e.timeline += Reading(last) + ":" + std::to_string((frames[i].t_ns - runFrom) / 1000000) + " ";
                    runFrom = frames[i].t_ns;
                }
                last = now;
            }
            if (!frames.empty())
                e.timeline += Reading(last) + ":" + std::to_string((until - runFrom) / 1000000);
            e.notShowing_ms = notShowing * interval_ms;
            if (e.what == What::Flash) {
                r.flash_ms[size_t(e.cell)] = e.shown_ms;
                if (!e.shown_ms)
                    r.neverShowed[size_t(e.cell)] = Reading(last);
                else if (notShowing > 0)
                    r.neverShowed[size_t(e.cell)] =
                        "then " + std::to_string(int(std::lround(e.notShowing_ms))) + " ms not showing";
                r.flashBeyondPause_ms = std::max(r.flashBeyondPause_ms, took_ms - kFlashPause_ms);
            } else {
                ++r.pictures;
                if (e.shown_ms)
                    r.pictureWorst_ms = std::max(r.pictureWorst_ms, *e.shown_ms);
                else if (until - e.start_ns < int64_t(kPictureWaitLimit_ms) * 1000000)
                    ++r.picturesCut;
                else
                    ++r.picturesNever;
            }
        }
    }

    // One tab-separated line per record of the measured rounds: the round, what, the zone, its colour, when it was due
    // (from the first record of the case), how long the sender waited for it, its send, a stop's lateness,
    // a record's colour on the screen and what the probe showed meanwhile (reading:ms ...).
    void PrintRaw() const
    {
        int64_t origin = 0;
        for (const Event& e : m_events)
            if (e.sent) {
                origin = e.due_ns;
                break;
            }
        for (const Event& e : m_events) {
            if (e.round < 0 || e.what == What::Look)
                continue;
            const char* what = e.what == What::Stop ? "stop" : e.what == What::Flash ? "flash" : "picture";
            if (!e.sent) {
                std::printf("raw\t%d\t%s\t%s\t%d\t-\t%.0f\tskipped\n", m_apart, m_rounds[size_t(e.round)].label.c_str(),
                            what, e.zone, (e.due_ns - origin) / 1e6);
                continue;
            }
            std::printf("raw\t%d\t%s\t%s\t%d\t%s\t%.0f\t%.1f\t%.1f\t%s\t%s\t%s\n", m_apart,
                        m_rounds[size_t(e.round)].label.c_str(), what, e.zone,
                        e.colour >= 0 ? kPalette[size_t(e.colour)].name : "-", (e.due_ns - origin) / 1e6,
                        (e.start_ns - e.due_ns) / 1e6, (e.end_ns - e.start_ns) / 1e6,
                        e.what == What::Stop ? std::to_string(int(std::lround(e.late_ms))).c_str() : "-",
                        e.what == What::Stop ? "-"
                        : e.shown_ms         ? std::to_string(int(std::lround(*e.shown_ms))).c_str()
                                             : "never",
                        e.what == What::Stop ? "-" : e.timeline.c_str());
        }
    }

    const Options& m_opt;
    const int m_apart;
    const Media& m_media;
    const Sampler& m_sampler;
    const screentest::VirtualScreen& m_screen;
    const QString m_shots;
    pid_t m_player = 0;
    std::vector<Event> m_events;
    std::vector<Round> m_rounds;
    std::map<int, int> m_picturesSent; // by zone
    std::vector<std::thread> m_looking;
    std::mutex m_lookMutex;
    Memory m_away;
    double m_usualStop_ms = 0;
    double m_samplerPercent = 0;
    int64_t m_from_ns = 0, m_to_ns = 0;
};

std::optional<Options> Parse(const QStringList& args)
{
    Options o;
    bool apartGiven = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == "--flash-zones" && hasValue) {
            o.flashZones = args[++i].toInt(&ok);
            ok = ok && o.flashZones >= 1 && o.flashZones <= kMostFlashZones;
        } else if (a == "--apart" && hasValue) {
            const int ms = args[++i].toInt(&ok);
            ok = ok && ms >= 0 && ms <= kItem_ms;
            if (!apartGiven)
                o.apart.clear();
            apartGiven = true;
            o.apart.push_back(ms);
        } else if (a == "--rounds" && hasValue) {
            o.rounds = args[++i].toInt(&ok);
            ok = ok && o.rounds >= 1;
        } else if (a == "--come-back" && hasValue) {
            o.comeBack_min = args[++i].toDouble(&ok);
            ok = ok && o.comeBack_min > 0;
        } else if (a == "--fps" && hasValue) {
            o.fps = args[++i].toInt(&ok);
            ok = ok && o.fps >= 1 && o.fps <= 200;
        } else if (a == "--sorvik" && hasValue) {
            o.sorvik = args[++i];
        } else if (a == "--reference" && hasValue) {
            o.reference = args[++i];
        } else if (a == "--runs" && hasValue) {
            o.runs = args[++i].toInt(&ok);
            ok = ok && o.runs >= 1;
        } else if (a == "--second-display") {
            o.secondDisplay = true;
        } else if (a == "--log" && hasValue) {
            o.log = args[++i];
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--raw") {
            o.raw = true;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> parsed = Parse(app.arguments());
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: sorvik_flash_layout_bench [--flash-zones 1..%d] [--apart MS]... [--rounds N] "
                     "[--come-back MINUTES] [--fps N] [--sorvik PROGRAM] [--reference PROGRAM] [--runs N] "
                     "[--second-display] [--log FILE] [--check] [--raw]\n",
                     kMostFlashZones);
        return 2;
    }
    const Options& opt = *parsed;
    const auto fail = [](const std::string& why) {
        std::fprintf(stderr, "sorvik_flash_layout_bench: %s\n", why.c_str());
        return 2;
    };
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString program = opt.sorvik.isEmpty() ? bin.filePath("Sorvik") : QFileInfo(opt.sorvik).absoluteFilePath();
    std::vector<QString> programs = {program};
    if (!opt.reference.isEmpty())
        programs.push_back(QFileInfo(opt.reference).absoluteFilePath());
    for (const QString& p : programs) {
        if (!QFileInfo(p).isExecutable())
            return fail("no player at " + p.toStdString());
        if (!QFileInfo::exists(QFileInfo(p).dir().filePath("ruffle/ruffle.js")))
            return fail("no Flash runtime beside " + p.toStdString() + " (scripts/install-deps)");
    }

    QTemporaryDir work;
    if (!benchfolders::MakeWorkFolders(work))
        return fail("no temporary folder");
    Media media(work.filePath("media"));
    std::string error;
    if (!media.Make(&error))
        return fail(error);

    screentest::VirtualScreen screen(kScreenWidth, kScreenHeight);
    if (!screen.Start(&error))
        return fail(error);
    Sampler sampler;
    if (!sampler.Start(bin.filePath("screen_sampler"), screen.Display(), opt.fps))
        return fail("screen_sampler could not be started");
    if (!screentest::waitUntil([&] { return sampler.Count() > 2; }, 20000))
        return fail("screen_sampler takes no frames");

    // The player's environment: the virtual screen and private folders, nothing of a test harness (nor
    // the tests' word to the web engine that there is no graphics processor: a display computer's player
    // gets none). Its debug lines only when its output is kept.
    QProcessEnvironment env = screentest::ProgramEnvironment(screen.Display(), work.filePath("ipc"), work.path());
    env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    const QString logFile = opt.log.isEmpty() ? work.filePath("sorvik.log") : QFileInfo(opt.log).absoluteFilePath();
    QFile::remove(logFile);
    if (opt.log.isEmpty()) {
        env.insert("QT_LOGGING_RULES", "*.debug=false");
        env.remove("QT_MESSAGE_PATTERN");
    } else {
        env.insert("QT_LOGGING_RULES", "sorvik.*.debug=true;render.flash.debug=true");
        env.insert("QT_MESSAGE_PATTERN", "%{time hh:mm:ss.zzz} %{pid} %{category}: %{message}");
    }
    const QString shots = QString::fromStdString(suitepaths::OutputDir("flash_layout_bench"));

    std::printf("sorvik_flash_layout_bench: %s on Xvfb %dx%d; a 4x3 grid of %dx%d zones: %d Flash zone%s (items of "
                "%d s), a picture zone switching every %d s (zone %d)%s\n",
                qPrintable(program), kScreenWidth, kScreenHeight, kCellWidth, kCellHeight, opt.flashZones,
                opt.flashZones == 1 ? "" : "s", kItem_ms / 1000, kPicture_ms / 1000, ZoneOfCell(kPictureCell),
                opt.comeBack_min > 0 ? QString("; then a one-zone layout for %1 minutes and the Flash layout again")
                                           .arg(opt.comeBack_min)
                                           .toUtf8()
                                           .constData()
                                     : "");
    std::printf("processors this run may use: %s; load average at the start %s\n", Processors().c_str(),
                LoadAverage().c_str());
    std::printf("limits: every Flash zone's movie within its %d s item, the picture zone's wait at most %d ms, no "
                "stop taken over %d ms late (beyond the player's %d ms pauses after Flash items and its usual "
                "handling)\n",
                kItem_ms / 1000, kPictureWaitLimit_ms, kStopLateLimit_ms, kFlashPause_ms);
    std::printf("grabs of each round's end: %s\n", qPrintable(shots));
    std::fflush(stdout);

    SecondDisplay second;
    if (opt.secondDisplay) {
        if (!second.Start(bin.filePath("sorvik_memory_bench"), work.filePath("second-display.txt"), &error))
            return fail(error);
        std::printf("a second display beside every case: %s (its output: %s)\n", qPrintable(second.Program()),
                    qPrintable(work.filePath("second-display.txt")));
        std::fflush(stdout);
    }

    bool ok = true;
    // The picture zone's worst wait in each player's rounds, per run: the fresh rounds, and all of them.
    std::vector<std::vector<double>> freshWorst(programs.size()), allWorst(programs.size());
    bool first = true;
    for (size_t c = 0; c < opt.apart.size(); ++c)
        for (int run = 0; run < opt.runs; ++run)
            for (size_t k = 0; k < programs.size(); ++k) {
                if (!first)
                    SleepMs(3000); // the last player's windows have gone from the screen
                first = false;
                Case one(opt, opt.apart[c], media, sampler, screen, shots);
                if (programs.size() > 1 || opt.runs > 1)
                    one.Label(std::string(k == 0 ? " (this player" : " (the reference") + ", run " +
                              std::to_string(run + 1) + ")");
                if (!second.Running(&error))
                    return fail(error);
                if (!one.Run(programs[k], env, logFile, &error))
                    return fail(one.Title() + ": " + error);
                ok = one.Print() && ok;
                for (const Round& r : one.Rounds()) {
                    const double worst = r.picturesNever ? std::numeric_limits<double>::infinity() : r.pictureWorst_ms;
                    if (r.label.find("fresh") != std::string::npos)
                        freshWorst[k].push_back(worst);
                    if (allWorst[k].size() <= size_t(run + int(c) * opt.runs))
                        allWorst[k].push_back(worst);
                    else
                        allWorst[k].back() = std::max(allWorst[k].back(), worst);
                }
            }
    if (programs.size() > 1 || opt.runs > 1) {
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        const auto list = [](const std::vector<double>& v) {
            std::string out;
            for (double ms : v)
                out += (out.empty() ? "" : " ") + (std::isinf(ms) ? std::string("never") : std::to_string(std::lround(ms)));
            return out;
        };
        std::printf("\nthe picture zone's worst wait, ms (a run each; \"never\": a picture not shown before its stop)\n");
        for (size_t k = 0; k < programs.size(); ++k)
            std::printf("%-14s %s: fresh rounds %s (median %.0f); all rounds %s (median %.0f)\n",
                        k == 0 ? "this player" : "the reference", qPrintable(programs[k]), list(freshWorst[k]).c_str(),
                        median(freshWorst[k]), list(allWorst[k]).c_str(), median(allWorst[k]));
        if (programs.size() > 1) {
            const double mine = median(freshWorst[0]), theirs = median(freshWorst[1]);
            const double share = theirs > 0 ? mine / theirs : 0;
            const bool within = theirs > 0 && !std::isinf(theirs) ? share <= kReferenceShare : !std::isinf(mine);
            std::printf("fresh rounds, this player's median as a share of the reference's: %.2f (at most %.2f)%s\n",
                        share, kReferenceShare, within ? "" : "  over");
            ok = ok && within;
        }
    }
    if (!second.Stop(&error))
        return fail(error);
    std::printf("\nload average at the end %s\n", LoadAverage().c_str());
    sampler.Stop();
    screen.Stop();
    return opt.check && !ok ? 1 : 0;
}
