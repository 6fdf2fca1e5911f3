// Times Pelodex building a package of full-HD picture slides against zip storing the same
// files, in the same run, and reports peak memory. See README.md.
#include "Pelodex.h"
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double wall_ms = 0;
    long maxRss_kB = 0;
};

// Runs `body` in a child process; wall time and the child's peak resident memory.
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
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

Run Median(const std::function<int()>& body, int runs = 3)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(Measure(body));
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.wall_ms < b.wall_ms; });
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

} // namespace

int main(int argc, char** argv)
{
    const int slides = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    if (std::system("command -v zip >/dev/null 2>&1") != 0) {
        std::fprintf(stderr, "zip is not installed\n");
        return 1;
    }
    testfiles::TempDir dir;
    const std::string pictures = dir / "pictures";
    std::filesystem::create_directories(pictures);
    std::vector<std::string> files;
    long long bytes = 0;
    for (int i = 0; i < slides; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo%03d.jpg", i + 1);
        files.push_back(pictures + "/" + name);
        // Ten distinct noisy pictures, copied: each as large as a full-HD photo.
        if (i < 10)
            testfiles::WriteJpeg(files.back(), 1920, 1080, true);
        else
            std::filesystem::copy_file(files[static_cast<size_t>(i % 10)], files.back());
        bytes += static_cast<long long>(std::filesystem::file_size(files.back()));
        (void)testfiles::ReadBytes(files.back()); // warm the page cache for every contender
    }

    const std::string package = dir / "bench.pptx";
    const Run idle = Median([] { return 0; });
    const Run pelodex = Median([&] {
        for (int i = 0; i < slides; ++i)
            if (AddImage(i, files[static_cast<size_t>(i)].c_str()) != PELODEX_OK)
                return 2;
        return CreatePptx(package.c_str()) == PELODEX_OK ? 0 : 3;
    });
    const Run stored = Median([&] {
        std::filesystem::remove(dir / "stored.zip");
        return Exec({"zip", "-q", "-r", "-0", dir / "stored.zip", "pictures"}, dir.Path());
    });
    const Run deflated = Median([&] {
        std::filesystem::remove(dir / "deflated.zip");
        return Exec({"zip", "-q", "-r", dir / "deflated.zip", "pictures"}, dir.Path());
    });

    std::printf("%d slides of 1920x1080 JPEG, %.1f MB of pictures\n", slides, bytes / 1e6);
    std::printf("%-28s %10s %8s %12s\n", "", "time ms", "ratio", "peak RSS kB");
    const auto row = [&](const char* label, const Run& r, long rssBase) {
        std::printf("%-28s %10.1f %8.2f %12ld", label, r.wall_ms, r.wall_ms / stored.wall_ms, r.maxRss_kB);
        if (rssBase)
            std::printf("  (%.2f x idle)", static_cast<double>(r.maxRss_kB) / rssBase);
        std::printf("\n");
    };
    row("zip -r -0 (reference)", stored, 0);
    row("zip -r", deflated, 0);
    row("Pelodex CreatePptx", pelodex, idle.maxRss_kB);
    std::printf("package %.1f MB; idle child peak RSS %ld kB\n", std::filesystem::file_size(package) / 1e6,
                idle.maxRss_kB);
    return 0;
}
