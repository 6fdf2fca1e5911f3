// Processor time of Pelodex building a package of full-HD picture slides against zip storing (zip -r -0)
// and compressing (zip -r) the same files, in the same run; also wall time and peak memory. See README.md.
#include "Pelodex.h"
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double cpu_ms = 0; // user + system time of the process
    double wall_ms = 0;
    long maxRss_kB = 0;
};

double Milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// Runs `body` in a child process: its processor and wall time and its peak resident memory.
Run Measure(const std::function<int()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a measured run failed (status %d)\n", status);
        std::exit(2);
    }
    return {Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
            std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

// The run of median processor time; the peak memory of all runs.
Run Median(const std::function<int()>& body, int runs)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(Measure(body));
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.cpu_ms < b.cpu_ms; });
    Run median = all[all.size() / 2];
    for (const Run& r : all)
        median.maxRss_kB = std::max(median.maxRss_kB, r.maxRss_kB);
    return median;
}

int Exec(const std::vector<std::string>& args, const std::string& folder)
{
    if (::chdir(folder.c_str()) != 0)
        return 1;
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    return 127;
}

// The pictures of a set: large noisy photos, test cards (the detail of a screen shot, a tenth of a
// photo's size) and plain colours (a few kilobytes, where a package's own parts weigh the most).
enum class Pictures { Photos, TestCards, PlainColours };

// Ten distinct pictures of the kind, copied to `slides` files in `folder`.
std::vector<std::string> MakePictures(const std::string& folder, int slides, Pictures kind, long long& bytes)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    bytes = 0;
    for (int i = 0; i < slides; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i + 1);
        files.push_back(folder + "/" + name);
        if (i >= 10) {
            std::filesystem::copy_file(files[static_cast<size_t>(i % 10)], files.back());
        } else if (kind == Pictures::Photos) {
            testfiles::WriteJpeg(files.back(), 1920, 1080, true);
        } else {
            char source[96];
            if (kind == Pictures::TestCards)
                std::snprintf(source, sizeof source, "testsrc2=size=1920x1080:rate=10,trim=start_frame=%d", i);
            else
                std::snprintf(source, sizeof source, "color=c=0x%06x:size=1920x1080", 0x203040 + i * 0x151515);
            const std::string command = std::string("ffmpeg -loglevel error -y -f lavfi -i '") + source +
                                        "' -frames:v 1 -q:v 3 '" + files.back() + "'";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "ffmpeg could not make %s\n", files.back().c_str());
                std::exit(2);
            }
        }
        bytes += static_cast<long long>(std::filesystem::file_size(files.back()));
        (void)testfiles::ReadBytes(files.back()); // warm the page cache for every contender
    }
    return files;
}

struct Result {
    Run stored, deflated, pelodex;
};

Result Compare(const testfiles::TempDir& dir, const std::string& set, const std::vector<std::string>& files, int runs)
{
    const std::string package = dir / (set + ".pptx");
    const int slides = static_cast<int>(files.size());
    Result r;
    r.pelodex = Median(
        [&] {
            for (int i = 0; i < slides; ++i)
                if (AddImage(i, files[static_cast<size_t>(i)].c_str()) != PELODEX_OK)
                    return 3;
            return CreatePptx(package.c_str()) == PELODEX_OK ? 0 : 4;
        },
        runs);
    r.stored = Median(
        [&] {
            std::filesystem::remove(dir / "stored.zip");
            return Exec({"zip", "-q", "-r", "-0", dir / "stored.zip", set}, dir.Path());
        },
        runs);
    r.deflated = Median(
        [&] {
            std::filesystem::remove(dir / "deflated.zip");
            return Exec({"zip", "-q", "-r", dir / "deflated.zip", set}, dir.Path());
        },
        runs);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    int slides = 100;
    int runs = 5;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            slides = std::max(1, std::atoi(argv[i]));
    }
    if (std::system("command -v zip >/dev/null 2>&1") != 0 || std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "zip and ffmpeg must be installed\n");
        return 2;
    }
    testfiles::TempDir dir;
    const Run idle = Median([] { return 0; }, runs);
    bool within = true;
    std::printf("%-26s %9s %9s %9s %9s %12s\n", "", "cpu ms", "vs -r -0", "vs zip -r", "wall ms", "peak RSS kB");
    // Each set is checked against zip storing the same files (zip -r -0: the same storing work, Pelodex
    // also builds and compresses the package's own parts) and, where pictures weigh the most, against
    // zip -r. With plain colours of a few kilobytes both take a few milliseconds, most of it opening and
    // reading files and the package's 240 own parts against zip's 100 files: the limit against zip -r -0
    // leaves room for those parts and the machine's load, and zip -r is not checked.
    struct Set {
        Pictures kind;
        const char* label;
        double storedLimit; // Pelodex's time at most this many times zip -r -0's
        bool deflatedLimit; // and at most zip -r's
    };
    const Set sets[] = {{Pictures::Photos, "photos", 1.0, true},
                        {Pictures::TestCards, "test cards", 1.0, true},
                        {Pictures::PlainColours, "plain colours", 1.5, false}};
    for (const auto& [kind, label, storedLimit, deflatedLimit] : sets) {
        const std::string set = "set" + std::to_string(static_cast<int>(kind));
        long long bytes = 0;
        const std::vector<std::string> files = MakePictures(dir / set, slides, kind, bytes);
        const Result r = Compare(dir, set, files, runs);
        std::printf("%d %s of 1920x1080 (JPEG, %.1f MB): Pelodex at most %.1f x zip -r -0%s\n", slides, label,
                    bytes / 1e6, storedLimit, deflatedLimit ? " and 1.0 x zip -r" : "");
        const auto row = [&](const char* name, const Run& run) {
            std::printf("  %-24s %9.1f %9.2f %9.2f %9.1f %12ld\n", name, run.cpu_ms, run.cpu_ms / r.stored.cpu_ms,
                        run.cpu_ms / r.deflated.cpu_ms, run.wall_ms, run.maxRss_kB);
        };
        row("zip -r -0", r.stored);
        row("zip -r", r.deflated);
        row("Pelodex CreatePptx", r.pelodex);
        const bool ok = r.pelodex.cpu_ms <= storedLimit * r.stored.cpu_ms &&
                        (!deflatedLimit || r.pelodex.cpu_ms <= r.deflated.cpu_ms);
        if (!ok)
            std::printf("  over: Pelodex took more processor time than its limits\n");
        within = within && ok;
    }
    std::printf("idle child peak RSS %ld kB\n", idle.maxRss_kB);
    if (check && !within) {
        std::printf("Pelodex took more processor time than its limits allow\n");
        return 1;
    }
    return 0;
}
