// Decoding speed and peak memory of the decoder filters against FFmpeg's own command line.
//
// Makes a 1080p H.264 MP4 and a 1080p MPEG-2 transport stream with ffmpeg, then for each file:
// plays it through the registered filter (Movandel, Tsavrin) into null renderers with no clock,
// and runs `ffmpeg -threads 4 -i FILE -f null -` on it; prints the time ratio (filter / ffmpeg;
// the goal is 1.10 or less) and the peak memory of both.
//
//   decoder-bench [seconds of media, default 10] [runs, default 3]
#include "Activation.h"
#include "FilterGraph.h"
#include "Interfaces.h"
#include "Strings.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace media;
using com::ComPtr;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Peak resident memory of this process so far, in KiB.
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Resets the peak so that each file is measured alone.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool run(const std::string& command)
{
    int rc = std::system(command.c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// FFmpeg's time and peak memory (KiB) for decoding the file to nothing; with `sameWork` it also
// de-interlaces (where the filter does) and converts to RGB32 as the filter does for a renderer.
bool timeFfmpeg(const std::string& file, const char* filters, double* time, long* peak)
{
    pid_t child = 0;
    auto start = Clock::now();
    child = fork();
    if (child == 0) {
        if (filters)
            execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "4", "-i",
                   file.c_str(), "-vf", filters, "-sws_flags", "neighbor", "-f", "null", "-",
                   static_cast<char*>(nullptr));
        else
            execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-threads", "4", "-i",
                   file.c_str(), "-f", "null", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *time = seconds(Clock::now() - start);
    *peak = usage.ru_maxrss;
    return true;
}

// The filter's time for playing the file through the graph into null renderers.
bool timeFilter(const std::string& file, double* time)
{
    ComPtr<IGraphBuilder> graph;
    if (FAILED(CreateFilterGraph(graph.put())))
        return false;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaFilter> mf;
    graph.as(control);
    graph.as(events);
    graph.as(mf);
    mf->SetSyncSource(nullptr);
    std::u16string name = com::toUtf16(file);
    ComPtr<IBaseFilter> source;
    if (FAILED(graph->AddSourceFilter(name.c_str(), u"Source", source.put())))
        return false;
    ComPtr<IEnumPins> pins;
    source->EnumPins(pins.put());
    IPin* pin = nullptr;
    int connected = 0;
    while (pins->Next(1, &pin, nullptr) == com::S_OK) {
        auto out = ComPtr<IPin>::attach(pin);
        ComPtr<IBaseFilter> sink;
        com::CreateInstance(CLSID_NullRenderer, sink);
        graph->AddFilter(sink.get(), connected == 0 ? u"Video Sink" : u"Audio Sink");
        ComPtr<IEnumPins> sinkPins;
        sink->EnumPins(sinkPins.put());
        IPin* in = nullptr;
        if (sinkPins->Next(1, &in, nullptr) == com::S_OK) {
            auto input = ComPtr<IPin>::attach(in);
            if (SUCCEEDED(graph->Connect(out.get(), input.get())))
                ++connected;
        }
    }
    if (connected == 0)
        return false;
    auto start = Clock::now();
    if (FAILED(control->Run()))
        return false;
    LONG code = 0;
    bool complete = false;
    while (!complete) {
        LONG_PTR p1, p2;
        if (events->GetEvent(&code, &p1, &p2, 100) == com::S_OK) {
            events->FreeEventParams(code, p1, p2);
            if (code == EC_COMPLETE)
                complete = true;
            else if (code == EC_ERRORABORT)
                return false;
        }
        if (seconds(Clock::now() - start) > 600)
            return false;
    }
    *time = seconds(Clock::now() - start);
    control->Stop();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int duration = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    char pattern[] = "/tmp/decoder-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::fprintf(stderr, "cannot make a work folder\n");
        return 1;
    }
    const fs::path dir = pattern;
    struct Case {
        const char* name;
        std::string file;
        std::string codecs;
        const char* sameWork; // the filter's picture work as ffmpeg filters
    };
    const std::string d = std::to_string(duration);
    Case cases[] = {
        {"H.264 1080p MP4 (Movandel)", (dir / "h264.mp4").string(),
         "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -bf 2 -c:a aac -b:a 128k", "format=bgra"},
        {"MPEG-2 1080p TS (Tsavrin)", (dir / "mpeg2.ts").string(),
         "-c:v mpeg2video -b:v 15M -g 15 -bf 2 -c:a mp2 -b:a 192k", "pp=fd,format=bgra"},
    };
    std::printf("decoder filters against ffmpeg -threads 4 -f null, %d s of 1080p25, best of %d runs\n", duration,
                runs);
    int status = 0;
    for (Case& c : cases) {
        std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=size=1920x1080:rate=25:"
                           "duration=" + d + " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d + " " +
                           c.codecs + " '" + c.file + "'";
        if (!run(make)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", c.file.c_str());
            status = 1;
            continue;
        }
        double bestFilter = 1e9, bestFfmpeg = 1e9, bestSameWork = 1e9;
        long filterPeak = 0, ffmpegPeak = 0;
        bool ok = true;
        for (int i = 0; i < runs && ok; ++i) {
            double t = 0;
            long peak = 0;
            ok = timeFfmpeg(c.file, nullptr, &t, &peak);
            bestFfmpeg = std::min(bestFfmpeg, t);
            ffmpegPeak = std::max(ffmpegPeak, peak);
            ok = ok && timeFfmpeg(c.file, c.sameWork, &t, &peak);
            bestSameWork = std::min(bestSameWork, t);
            resetPeak();
            ok = ok && timeFilter(c.file, &t);
            bestFilter = std::min(bestFilter, t);
            filterPeak = std::max(filterPeak, peakKiB());
        }
        if (!ok) {
            std::fprintf(stderr, "%s: a run failed\n", c.name);
            status = 1;
            continue;
        }
        std::printf("%-28s filter %6.2f s  ffmpeg %6.2f s  ratio %.2f  (goal <= 1.10)\n", c.name, bestFilter,
                    bestFfmpeg, bestFilter / bestFfmpeg);
        std::printf("%-28s with ffmpeg doing the filter's picture work too (-vf %s): %6.2f s, ratio %.2f\n", "",
                    c.sameWork, bestSameWork, bestFilter / bestSameWork);
        std::printf("%-28s peak memory: filter process %ld MiB, ffmpeg %ld MiB\n", "", filterPeak / 1024,
                    ffmpegPeak / 1024);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
