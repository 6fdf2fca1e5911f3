// Frames per second of each content filter at 1920x1080 into a null renderer, as a ratio against
// the same graph with a plain push source (one frame copy per sample) measured in the same run.
//   build/bin/bench-filters [frames]
#include "Activation.h"
#include "GraphHelpers.h"
#include "IGlenvar.h"
#include "IImageSourceControl.h"
#include "IMarqueeControl.h"
#include "PackageBuilder.h"
#include "TestSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// Every case runs at full HD.
constexpr int W = 1920, H = 1080;

// Runs a graph whose last filter before the null renderer is `last`, until `frames` samples
// passed, and returns frames per second.
double measure(IGraphBuilder* graph, IBaseFilter* last, int frames)
{
    ComPtr<IMediaFilter> mf;
    graph->QueryInterface(IMediaFilter::iid, mf.putVoid());
    // No reference clock, so samples pass as fast as the filters make them rather than at their
    // frame rate.
    mf->SetSyncSource(nullptr);
    ComPtr<IBaseFilter> grabber, sink;
    com::CreateInstance(CLSID_SampleGrabber, grabber);
    com::CreateInstance(CLSID_NullRenderer, sink);
    graph->AddFilter(grabber.get(), u"Counter");
    graph->AddFilter(sink.get(), u"Null Renderer");
    graph->Connect(findPin(last, PINDIR_OUTPUT).get(), findPin(grabber.get(), PINDIR_INPUT).get());
    graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(sink.get(), PINDIR_INPUT).get());
    Recorder counter;
    counter.keepData = false;
    ComPtr<ISampleGrabber> grab;
    grabber.as(grab);
    grab->SetCallback(&counter, 0);
    ComPtr<IMediaControl> control;
    graph->QueryInterface(IMediaControl::iid, control.putVoid());
    control->Run();
    // Ten samples are let through first so start-up is kept out of the timing; the wait gives up
    // after 60 s.
    waitUntil([&] { return counter.count() >= 10; }, 60000); // warm-up
    // Timing starts from the count at this moment, not from zero.
    size_t start = counter.count();
    QElapsedTimer t;
    t.start();
    waitUntil([&] { return counter.count() >= start + size_t(frames); }, 600000);
    // Samples keep arriving while the timer is read, so the count may pass start + frames; the max
    // of 1 ms prevents division by zero. For example, 300 samples in 1500 ms give 200 fps.
    double fps = double(counter.count() - start) * 1000.0 / double(std::max<qint64>(1, t.elapsed()));
    control->Stop();
    // Cleared before `counter` is destroyed on return.
    grab->SetCallback(nullptr, 0);
    return fps;
}

// Each case gets its own graph, so filters of one case never join another.
ComPtr<IGraphBuilder> newGraph()
{
    ComPtr<IGraphBuilder> g;
    CreateFilterGraph(g.put());
    return g;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least 10 frames are timed, 300 by default.
    int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    // Reference: a push source that copies one prepared frame per sample.
    double reference;
    {
        auto g = newGraph();
        TestSource* s = TestSource::create();
        // attach takes over the reference from create, so `f` owns the source.
        ComPtr<IBaseFilter> f = ComPtr<IBaseFilter>::attach(s);
        s->stream->width = W;
        s->stream->height = H;
        s->stream->bits = 32;
        // A frame count of 1 << 30 keeps the source from ending during any measurement.
        s->stream->frames = 1 << 30;
        s->stream->copyOnly = true;
        // The bare push source is the baseline that every other graph is divided by.
        g->AddFilter(f.get(), u"Reference");
        reference = measure(g.get(), f.get(), frames);
    }

    // Builds and adds an image source at 25 frames per second and full HD; size, rate and colour
    // are set before Load.
    auto picture = [](IGraphBuilder* g) {
        ComPtr<IBaseFilter> p;
        com::CreateInstance(CLSID_ImageSourceFilter, p);
        g->AddFilter(p.get(), u"My Image Source");
        ComPtr<IImageSourceControl> c;
        p.as(c);
        c->SetFrameRate(25);
        c->SetSize(W, H);
        c->SetFillColor(0, 0, 128);
        ComPtr<IFileSourceFilter> file;
        p.as(file);
        file->Load(u"", nullptr);
        return p;
    };

    double lettrane, rollquist, glenvar;
    {
        auto g = newGraph();
        auto p = picture(g.get());
        // The picture source alone, measured at its own output.
        lettrane = measure(g.get(), p.get(), frames);
    }
    {
        auto g = newGraph();
        auto p = picture(g.get());
        ComPtr<IBaseFilter> m;
        com::CreateInstance(CLSID_MarqueeFilter, m);
        g->AddFilter(m.get(), u"Banner Filter");
        ComPtr<IMarqueeControl> t;
        m.as(t);
        t->SetDirection(2);
        t->SetFadeZones(0.1, 0.4);
        t->SetFont(u"Liberation Sans", 64, 1);
        t->AddText(u"Scrolling banner text for the benchmark", 0.0, 1e9);
        t->SetSpeed(4);
        t->SetPosition(0, 500);
        // The picture source feeds the marquee, and the marquee's output is what gets measured.
        g->Connect(findPin(p.get(), PINDIR_OUTPUT).get(), findPin(m.get(), PINDIR_INPUT).get());
        rollquist = measure(g.get(), m.get(), frames);
    }
    {
        // The slide package is written into a temporary folder that is removed at the end of this
        // block.
        QTemporaryDir dir;
        PackageBuilder b;
        TestSlide s;
        s.background = "203040";
        s.transition = PackageBuilder::advance(0);
        s.shapes = PackageBuilder::picture("rId2", 762000, 571500, 7620000, 5715000) +
                   PackageBuilder::textBox("<a:p><a:r><a:rPr sz=\"4000\"/><a:t>Benchmark slide</a:t></a:r></a:p>");
        s.rels = PackageBuilder::relationship("rId2", "../media/image1.png");
        b.addSlide(1, s);
        // The 800x600 picture that the slide's rId2 relationship points to.
        b.add("ppt/media/image1.png", PackageBuilder::png(800, 600, 0xC08040));
        QString path = dir.filePath("bench.pptx");
        b.write(path);
        auto g = newGraph();
        ComPtr<IBaseFilter> f;
        com::CreateInstance(CLSID_PptxSource, f);
        g->AddFilter(f.get(), u"Pptx Source");
        ComPtr<IGlenvar> c;
        f.as(c);
        c->SetWidth(W);
        c->SetHeight(H);
        c->SetInfoOverlay(1); // the costlier case: a line drawn on every frame
        std::u16string p = path.toStdU16String();
        // Size and overlay are set before the file name, and the frame rate after it.
        c->SetFileName(p.c_str());
        c->SetFrameRate(30);
        glenvar = measure(g.get(), f.get(), frames);
    }

    std::printf("content filters at %dx%d into a null renderer, %d frames each\n", W, H, frames);
    std::printf("%-34s %10s %10s\n", "graph", "fps", "ratio");
    std::printf("%-34s %10.1f %10.2f\n", "reference (one copy per frame)", reference, 1.0);
    // Each ratio is the case's frames per second over the reference's, so a value above 1.00 means
    // faster than one plain copy per frame.
    std::printf("%-34s %10.1f %10.2f\n", "picture source (Lettrane)", lettrane, lettrane / reference);
    std::printf("%-34s %10.1f %10.2f\n", "picture + marquee (Rollquist)", rollquist, rollquist / reference);
    std::printf("%-34s %10.1f %10.2f\n", "pptx source with overlay (Glenvar)", glenvar, glenvar / reference);
    return 0;
}
