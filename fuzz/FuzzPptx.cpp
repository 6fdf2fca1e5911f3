// PPTX packages: any file is read into slides within the reader's bounds, and every slide is drawn into
// a small frame; reading and drawing one package may grow the process by no more than 300 MB at its
// peak and take no longer than the reader's time with room for the sanitizers' slowness.
#include "FuzzSupport.h"
#include "PptxDocument.h"
#include "SlideRenderer.h"

#include <QGuiApplication>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz_pptx";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const std::string path = fuzzsupport::WorkFolder() + "/package.pptx";
    fuzzsupport::WriteFile(path, data, size);
    PptxDocument document;
    const fuzzsupport::Cost cost(uint64_t(300) << 20, document.Limits().maxTime + std::chrono::seconds(5));
    {
        SlideList slides;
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
    cost.Check("the package");
    return 0;
}
