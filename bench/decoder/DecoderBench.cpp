// Processor and wall time of the decoder filters and the stock file source against ffmpeg doing
// the same picture work, both sides as whole processes on the same clip.
//
// Makes (with ffmpeg) a 1080p25 H.264 MP4 and an interlaced 1080i25 MPEG-2 transport stream, then
// for each case runs, in pairs and in alternating order, `bench-play FILTER CLIP` (the named
// filter into null renderers, start-up and probing included) and `ffmpeg -threads 4 -i CLIP -vf
// WORK -f null -` where WORK is the filter's own picture work (its de-interlacer, the conversion
// to RGB32 with nearest-neighbour sampling). Prints min / median / max of each side and of the
// per-pair ratios (ours / ffmpeg); the goal is a processor-time ratio of 1.10 or less and a wall
// time no worse than ffmpeg's.
//
//   decoder-bench [--seconds N (60)] [--runs N (5)] [--only stock|tsavrin|movandel] [--clips DIR]
//
// --clips keeps the clips in DIR (made when missing) instead of a temporary folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds
    long peakKiB = 0;
    long pictures = -1;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Runs a program to its end; its output (when `output` is given) is read back from a file.
bool runProcess(const std::vector<std::string>& args, Figures* f, std::string* output)
{
    char outPath[] = "/tmp/decoder-bench-out-XXXXXX";
    int outFd = mkstemp(outPath);
    if (outFd < 0)
        return false;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(outFd, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    bool ok = child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    f->wall = std::chrono::duration<double>(Clock::now() - start).count();
    f->cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    f->peakKiB = usage.ru_maxrss;
    if (output) {
        output->clear();
        lseek(outFd, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n;
        while ((n = read(outFd, buffer, sizeof buffer)) > 0)
            output->append(buffer, size_t(n));
    }
    close(outFd);
    unlink(outPath);
    return ok;
}

bool runShell(const std::string& command)
{
    int rc = std::system(command.c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printRow(const char* label, const std::vector<double>& v, const char* unit)
{
    std::printf("    %-24s min %7.2f%s  median %7.2f%s  max %7.2f%s\n", label, *std::min_element(v.begin(), v.end()),
                unit, median(v), unit, *std::max_element(v.begin(), v.end()), unit);
}

struct Clip {
    const char* file;
    const char* label;
    std::string input;  // the picture input
    std::string output; // ffmpeg's output options
};

struct Case {
    const char* filter; // bench-play's name of the filter under test
    const char* clip;
    const char* work; // the filter's picture work as ffmpeg filters
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each case shows as it ends
    int duration = 60, runs = 5;
    std::string only, clipDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            duration = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--clips" && i + 1 < argc)
            clipDir = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--runs N] [--only stock|tsavrin|movandel] [--clips DIR]\n",
                         argv[0]);
            return 2;
        }
    }
#ifdef ONLY_STOCK_SOURCE
    only = "stock";
#endif
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const std::string player = (self.parent_path() / "bench-play").string();
    if (!fs::exists(player)) {
        std::fprintf(stderr, "%s is missing: build the tree first\n", player.c_str());
        return 1;
    }
    bool temporary = clipDir.empty();
    if (temporary) {
        char pattern[] = "/tmp/decoder-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "cannot make a work folder\n");
            return 1;
        }
        clipDir = pattern;
    }
    fs::create_directories(clipDir, ec);

    const std::string d = std::to_string(duration);
    const Clip clips[] = {
        {"h264-1080p.mp4", "H.264 1080p25 MP4", "testsrc2=size=1920x1080:rate=25:duration=" + d,
         "-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -bf 2 -c:a aac -b:a 128k"},
        // Two fields a picture, from a 50-frame source, so that the fields differ as a camera's do.
        {"mpeg2-1080i.ts", "MPEG-2 1080i25 TS", "testsrc2=size=1920x1080:rate=50:duration=" + d,
         "-vf tinterlace=interleave_top,fieldorder=tff -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 15M -g 15 -bf 2"
         " -c:a mp2 -b:a 192k"},
    };
    const Case cases[] = {
        {"tsavrin", "mpeg2-1080i.ts", "pp=fd,format=bgra"},
        {"movandel", "h264-1080p.mp4", "format=bgra"},
        {"stock", "mpeg2-1080i.ts", "yadif=mode=send_frame:parity=auto:deint=interlaced,format=bgra"},
        {"stock", "h264-1080p.mp4", "format=bgra"},
    };
    std::printf("decoders against ffmpeg doing the same picture work, whole processes, %d s clips, %d paired runs\n",
                duration, runs);
    int status = 0;
    for (const Case& c : cases) {
        if (!only.empty() && only != c.filter)
            continue;
        const Clip* clip = nullptr;
        for (const Clip& k : clips)
            if (std::strcmp(k.file, c.clip) == 0)
                clip = &k;
        const std::string file = (fs::path(clipDir) / clip->file).string();
        if (!fs::exists(file)) {
            std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i " + clip->input +
                               " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d + " " + clip->output +
                               " -shortest '" + file + "'";
            if (!runShell(make)) {
                std::fprintf(stderr, "ffmpeg could not make %s\n", file.c_str());
                status = 1;
                continue;
            }
        }
        const std::vector<std::string> ours = {player, c.filter, file, "4"};
        const std::vector<std::string> reference = {
            "ffmpeg", "-hide_banner", "-loglevel", "error",      "-nostdin", "-threads", "4",    "-i",
            file,     "-vf",          c.work,      "-sws_flags", "neighbor", "-f",       "null", "-"};
        std::vector<double> oursWall, oursCpu, refWall, refCpu, wallRatio, cpuRatio;
        long oursPeak = 0, refPeak = 0, pictures = 0;
        bool ok = true;
        for (int i = 0; i < runs && ok; ++i) {
            Figures a, b;
            std::string out;
            // The order alternates so that neither side always runs on a warmer machine.
            if (i % 2 == 0)
                ok = runProcess(reference, &b, nullptr) && runProcess(ours, &a, &out);
            else
                ok = runProcess(ours, &a, &out) && runProcess(reference, &b, nullptr);
            if (!ok)
                break;
            std::sscanf(out.c_str(), "pictures %ld", &pictures);
            oursWall.push_back(a.wall);
            oursCpu.push_back(a.cpu);
            refWall.push_back(b.wall);
            refCpu.push_back(b.cpu);
            wallRatio.push_back(a.wall / b.wall);
            cpuRatio.push_back(a.cpu / b.cpu);
            oursPeak = std::max(oursPeak, a.peakKiB);
            refPeak = std::max(refPeak, b.peakKiB);
        }
        std::printf("\n%s through %s (%ld pictures), reference: ffmpeg -vf %s\n", clip->label, c.filter, pictures,
                    c.work);
        if (!ok) {
            std::fprintf(stderr, "  a run failed\n");
            status = 1;
            continue;
        }
        if (pictures < long(duration) * 25 * 95 / 100) {
            std::fprintf(stderr, "  only %ld pictures of about %d came out\n", pictures, duration * 25);
            status = 1;
        }
        printRow("processor, ours", oursCpu, " s");
        printRow("processor, ffmpeg", refCpu, " s");
        printRow("processor ratio", cpuRatio, "  ");
        printRow("wall, ours", oursWall, " s");
        printRow("wall, ffmpeg", refWall, " s");
        printRow("wall ratio", wallRatio, "  ");
        std::printf(
            "    peak memory: ours %ld MiB, ffmpeg %ld MiB; goal: processor ratio <= 1.10, wall ratio <= 1.00\n",
            oursPeak / 1024, refPeak / 1024);
    }
    if (temporary)
        fs::remove_all(clipDir, ec);
    return status;
}
