// PPTX packages: any file is read into slides within the reader's bounds, and every slide is drawn into
// a small frame. The oracle holds the reading and the drawing to what any package may cost: the heap
// they hold at their peak (the live bytes the allocator counts, not what the sanitizer keeps aside)
// and the time they take.
#include "FuzzSupport.h"
#include "PptxDocument.h"
#include "SlideRenderer.h"

#include <QGuiApplication>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

// The heap's live bytes and their peak since the last reset, kept by the allocator's hooks.
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void OnMalloc(const volatile void* p, size_t size)
{
    (void)p;
    const int64_t now = g_live.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void* p)
{
    if (p)
        g_live.fetch_sub(int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(p))),
                         std::memory_order_relaxed);
}

// What reading and drawing one package may cost, with the sanitizers' own slowness counted in.
constexpr int64_t kMaxGrowth = int64_t(300) << 20;
constexpr auto kMaxTime = std::chrono::seconds(10);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_pptx";
        static char* argv[] = {name, nullptr};
        auto* a = new QGuiApplication(argc, argv);
        __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
        return a;
    }();
    (void)app;
    const std::string path = fuzzsupport::WorkFolder() + "/package.pptx";
    fuzzsupport::WriteFile(path, data, size);
    const int64_t before = g_live.load();
    g_peak = before;
    const auto start = std::chrono::steady_clock::now();
    {
        SlideList slides;
        PptxDocument document;
        document.Load(std::u16string(path.begin(), path.end()), slides);
        if (slides.Count() == 0)
            fuzzsupport::Broken("a package gave no slide");
        SlideRenderer renderer;
        if (renderer.Setup(64, 48)) {
            std::vector<uint8_t> frame(64 * 48 * 4);
            for (size_t i = 0; i < slides.Count() && i < 8; ++i)
                renderer.ComposeFrame(slides.SlideAt(i), int32_t(i), 0, frame.data(), frame.size());
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    if (g_peak.load() - before > kMaxGrowth)
        fuzzsupport::Broken("the package held " + std::to_string((g_peak.load() - before) >> 20) + " MB at its peak");
    if (took > kMaxTime)
        fuzzsupport::Broken("the package took " +
                            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                            " ms");
    return 0;
}
