/*
 * Drives the PPTX source filter in a graph of source, sample grabber and null renderer, with the
 * reference clock removed. Tests configure the filter through IGlenvar (size, frame rate,
 * information line, file name, slide steps), then check the media type it proposes and refuses,
 * the frame times, and pixels read back from recorded RGB32 frames. Some tests create the filter
 * directly to reach its pin. There they replace the tick source or hold the background reading of
 * a package, to show that reading stays off the host's thread and can be abandoned. A package with
 * no readable slide yields no frame, an EC_ERRORABORT event and a reason from IPackageState.
 */
#include "Activation.h"
#include "GraphHelpers.h"
#include "IGlenvar.h"
#include "PackageBuilder.h"
#include "PptxSourceFilter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// A package of two slides: a blue one with a red picture, then a green one.
QString makeShow(QTemporaryDir& dir, int advanceMs = 0)
{
    PackageBuilder b;
    TestSlide s1;
    s1.background = "0000FF";
    // With advanceMs 0 no transition is written.
    if (advanceMs)
        s1.transition = PackageBuilder::advance(advanceMs);
    // A picture at (762000, 571500), 7620000 × 5715000 in size, scales at 1024×768 to (85,
    // 64)–(938, 704), which is what the frames test probes.
    s1.shapes = PackageBuilder::picture("rId2", 762000, 571500, 7620000, 5715000) +
                PackageBuilder::textBox("<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Title</a:t></a:r></a:p>");
    s1.rels = PackageBuilder::relationship("rId2", "../media/image1.png");
    b.addSlide(1, s1);
    TestSlide s2;
    s2.background = "00FF00";
    b.addSlide(2, s2);
    b.add("ppt/media/image1.png", PackageBuilder::png(8, 6, 0xFF0000));
    QString path = dir.filePath("show.pptx");
    EXPECT_TRUE(b.write(path));
    return path;
}

// Owns one graph and its filters for a test. Members are released in reverse declaration order
// after the destructor body runs.
struct PptxGraph {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IBaseFilter> source, grabber, sink;
    ComPtr<IGlenvar> glenvar;
    ComPtr<ISampleGrabber> grab;
    Recorder recorder;

    explicit PptxGraph(bool viaRegistry = true)
    {
        CreateFilterGraph(graph.put());
        graph.as(control);
        ComPtr<IMediaFilter> mf;
        graph.as(mf);
        // With no reference clock, the renderer does not hold samples to their times, so frames
        // arrive as fast as the graph passes them.
        mf->SetSyncSource(nullptr);
        if (viaRegistry) {
            EXPECT_EQ(com::CreateInstance(CLSID_PptxSource, source), com::S_OK) << com::lastActivationError();
        } else {
            HRESULT hr;
            // Direct creation lets the test dynamic_cast to CFilter and reach its pin. If creation
            // fails, source stays null and the calls that follow find no filter.
            auto* f = static_cast<CFilter*>(CFilter::CreateInstance(nullptr, &hr));
            if (!f)
                return;
            // The reference added here is the one that attach hands to source.
            f->NonDelegatingAddRef();
            source = ComPtr<IBaseFilter>::attach(static_cast<IBaseFilter*>(f));
        }
        graph->AddFilter(source.get(), u"Pptx Source");
        source.as(glenvar);
        com::CreateInstance(CLSID_SampleGrabber, grabber);
        com::CreateInstance(CLSID_NullRenderer, sink);
        grabber.as(grab);
        // Mode 0 delivers each sample to the recorder as it passes the grabber.
        grab->SetCallback(&recorder, 0);
        graph->AddFilter(grabber.get(), u"Grabber");
        graph->AddFilter(sink.get(), u"Sink");
    }
    HRESULT connect()
    {
        // The grabber is connected to the sink only if source to grabber succeeded, and the first
        // failure is returned.
        HRESULT h =
            graph->Connect(findPin(source.get(), PINDIR_OUTPUT).get(), findPin(grabber.get(), PINDIR_INPUT).get());
        if (SUCCEEDED(h))
            h = graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(sink.get(), PINDIR_INPUT).get());
        return h;
    }
    std::vector<GrabbedSample> frames(size_t n)
    {
        // Clears earlier frames, runs until at least n have arrived and stops. Frames recorded
        // between the wait and Stop are trimmed off. If the wait times out, fewer than n are
        // returned.
        recorder.clear();
        EXPECT_EQ(control->Run(), com::S_OK);
        EXPECT_TRUE(waitUntil([&] { return recorder.count() >= n; }));
        control->Stop();
        auto all = recorder.take();
        all.resize(std::min(all.size(), n));
        return all;
    }
    ~PptxGraph()
    {
        if (control)
            control->Stop();
        // recorder is declared last, so it is destroyed first. The callback must be cleared in the
        // body, after Stop, before the grabber can reach a destroyed recorder.
        if (grab)
            grab->SetCallback(nullptr, 0);
    }
};

uint32_t pixel(const GrabbedSample& s, int width, int height, int x, int y)
{
    // Frames are bottom-up DIBs, with row 0 at the bottom and 4 bytes per pixel in B, G, R order.
    // The row is flipped and the bytes are assembled as 0xRRGGBB.
    const BYTE* p = s.data.data() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

TEST(PptxSource, ProposesTheSetSizeInRgb32AndRefusesOthers)
{
    PptxGraph g;
    ASSERT_TRUE(g.glenvar);
    ComPtr<IPin> out = findPin(g.source.get(), PINDIR_OUTPUT);
    PIN_INFO info;
    out->QueryPinInfo(&info);
    info.pFilter->Release();
    EXPECT_EQ(std::u16string(info.achName), u"Out");
    ComPtr<IEnumMediaTypes> e;
    out->EnumMediaTypes(e.put());
    AM_MEDIA_TYPE* mt = nullptr;
    ASSERT_EQ(e->Next(1, &mt, nullptr), com::S_OK);
    CMediaType proposed(*mt);
    DeleteMediaType(mt);
    EXPECT_EQ(proposed.subtype, MEDIASUBTYPE_RGB32);
    // 1024 × 768 × 4 bytes = 3,145,728.
    EXPECT_EQ(proposed.lSampleSize, 3'145'728u);
    EXPECT_EQ(HeaderOf(proposed)->biWidth, 1024);
    EXPECT_EQ(HeaderOf(proposed)->biHeight, 768);
    EXPECT_EQ(out->QueryAccept(&proposed), com::S_OK);
    struct Case {
        LONG w, h;
        WORD bits;
    };
    // A 24-bit depth, another width and a negative (top-down) height are each refused. Only the
    // set size in 32-bit bottom-up is accepted.
    for (Case k : {Case{1024, 768, 24}, Case{800, 768, 32}, Case{1024, -768, 32}}) {
        CMediaType other = MakeRgbVideoType(k.w, k.h, k.bits);
        EXPECT_EQ(out->QueryAccept(&other), com::E_INVALIDARG) << k.w << "x" << k.h << "x" << k.bits;
    }
    EXPECT_EQ(g.glenvar->SetFrameRate(0), com::E_INVALIDARG);
    EXPECT_EQ(g.glenvar->SetFrameRate(-3), com::E_INVALIDARG);
}

TEST(PptxSource, FramesCarryTheFirstSlideAtThirtyFramesPerSecond)
{
    QTemporaryDir dir;
    QString show = makeShow(dir);
    PptxGraph g;
    ASSERT_TRUE(g.glenvar);
    g.glenvar->SetWidth(1024);
    g.glenvar->SetHeight(768);
    g.glenvar->SetInfoOverlay(0);
    std::u16string path = show.toStdU16String();
    g.glenvar->SetFileName(path.c_str());
    g.glenvar->SetFrameRate(30);
    ASSERT_EQ(g.connect(), com::S_OK);
    auto f = g.frames(3);
    ASSERT_EQ(f.size(), 3u);
    // Frame n starts at n × 10⁷ ÷ 30, truncated, so 333,333 then 666,666. The third frame stops at
    // 999,999.
    EXPECT_EQ(f[0].start, 0);
    EXPECT_EQ(f[1].start, 333'333);
    EXPECT_EQ(f[2].start, 666'666);
    EXPECT_EQ(f[2].stop, 999'999);
    EXPECT_TRUE(f[0].sync);
    // The picture fills (85, 64) to (938, 704); the rest is the slide's blue.
    EXPECT_EQ(pixel(f[0], 1024, 768, 100, 100), 0xFF0000u);
    EXPECT_EQ(pixel(f[0], 1024, 768, 930, 700), 0xFF0000u);
    EXPECT_EQ(pixel(f[0], 1024, 768, 80, 60), 0x0000FFu);
    EXPECT_EQ(pixel(f[0], 1024, 768, 1000, 750), 0x0000FFu);
    EXPECT_EQ(pixel(f[0], 1024, 768, 2, 2), 0x0000FFu); // no information line

    // Stopping and running again starts over at frame 0.
    auto again = g.frames(1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].start, 0);
}

TEST(PptxSource, InformationLineIsOnByDefault)
{
    QTemporaryDir dir;
    QString show = makeShow(dir);
    PptxGraph g;
    ASSERT_TRUE(g.glenvar);
    g.glenvar->SetWidth(640);
    g.glenvar->SetHeight(480);
    std::u16string path = show.toStdU16String();
    g.glenvar->SetFileName(path.c_str());
    ASSERT_EQ(g.connect(), com::S_OK);
    auto f = g.frames(1);
    ASSERT_EQ(f.size(), 1u);
    // Counts dark pixels in the top-left 400×30 strip, where red and green are 0 and blue is below
    // 0x80. The blue background's 0xFF blue leaves it out.
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 400; ++x)
            dark += (pixel(f[0], 640, 480, x, y) & 0xFFFF00) == 0 && (pixel(f[0], 640, 480, x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 100); // black text over the blue slide
}

TEST(PptxSource, SlidesChangeByTheirAdvanceTimeAndStepsWork)
{
    QTemporaryDir dir;
    QString show = makeShow(dir, 5000);
    // Created directly so that the test can replace the pin's tick source.
    PptxGraph g(false);
    auto* filter = dynamic_cast<CFilter*>(g.source.get());
    ASSERT_NE(filter, nullptr);
    g.glenvar->SetWidth(64);
    g.glenvar->SetHeight(48);
    g.glenvar->SetInfoOverlay(0);
    std::u16string path = show.toStdU16String();
    g.glenvar->SetFileName(path.c_str());
    EXPECT_EQ(filter->pin()->SlideCount(), 2u);
    std::atomic<uint32_t> now{0};
    // The clock reads this atomic instead of wall time, so the slide changes only when the test
    // sets it.
    filter->pin()->SetTickSource([&] { return now.load(); });
    ASSERT_EQ(g.connect(), com::S_OK);
    auto first = g.frames(2);
    // The background is probed below the picture and away from the text at the top left.
    EXPECT_EQ(pixel(first[1], 64, 48, 1, 46), 0x0000FFu);
    // Running again starts the show at slide 0 with the clock at "now"; move time on.
    g.recorder.clear();
    ASSERT_EQ(g.control->Run(), com::S_OK);
    ASSERT_TRUE(waitUntil([&] { return g.recorder.count() >= 1; }));
    // The run started at tick 0, so slide 0's 5000 ms advance time is now up and slide 2's green
    // should follow.
    now = 5000;
    ASSERT_TRUE(waitUntil([&] {
        // take empties the recorder, so each check looks at the newest frame only.
        auto s = g.recorder.take();
        return !s.empty() && pixel(s.back(), 64, 48, 1, 46) == 0x00FF00u;
    }));
    // PreviousSlide steps back to slide 0's blue while the graph runs.
    g.glenvar->PreviousSlide();
    ASSERT_TRUE(waitUntil([&] {
        auto s = g.recorder.take();
        return pixel(s.back(), 64, 48, 1, 46) == 0x0000FFu;
    }));
    // A package loaded while streaming is swapped in between frames.
    for (int i = 0; i < 5; ++i)
        g.glenvar->SetFileName(path.c_str());
    g.glenvar->ClearSlides();
    size_t before = g.recorder.count();
    ASSERT_TRUE(waitUntil([&] {
        auto s = g.recorder.take();
        return s.size() > before + 1 && pixel(s.back(), 64, 48, 1, 46) == 0xFFFFFFu; // no slides: blank white
    }));
    g.control->Stop();
}

TEST(PptxSource, WithoutAPackageTheFramesAreBlank)
{
    PptxGraph g;
    ASSERT_TRUE(g.glenvar);
    g.glenvar->SetWidth(32);
    g.glenvar->SetHeight(24);
    g.glenvar->SetInfoOverlay(0);
    ASSERT_EQ(g.connect(), com::S_OK);
    auto f = g.frames(2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(pixel(f[1], 32, 24, 5, 5), 0xFFFFFFu);
}

// The host's calls never wait for a package to be read: SetFileName returns while the reading goes on
// (here held by the test), the graph runs and stops meanwhile, the first frame is the package's first
// slide, and a pin that goes while a package is being read ends that reading.
TEST(PptxSource, APackageIsReadOffTheHostsThreadAndTheReadingCanBeAbandoned)
{
    QTemporaryDir dir;
    const QString show = makeShow(dir);
    const std::u16string path = show.toStdU16String();
    std::mutex lock;
    std::condition_variable_any changed;
    bool release = false;
    std::atomic<int> held{0};
    // The pin calls this before each reading. It counts entries, then blocks until release is set
    // or the reading's stop token is requested, so a stopped reading returns at once.
    const auto hold = [&](std::stop_token stop) {
        ++held;
        std::unique_lock l(lock);
        changed.wait(l, stop, [&] { return release; });
    };
    {
        PptxGraph g(false);
        auto* filter = dynamic_cast<CFilter*>(g.source.get());
        ASSERT_NE(filter, nullptr);
        filter->pin()->SetBeforeRead(hold);
        g.glenvar->SetWidth(64);
        g.glenvar->SetHeight(48);
        g.glenvar->SetInfoOverlay(0);
        // SetFileName returns S_OK while hold keeps the reading blocked.
        EXPECT_EQ(g.glenvar->SetFileName(path.c_str()), com::S_OK);
        ASSERT_TRUE(waitUntil([&] { return held == 1; }));
        EXPECT_TRUE(filter->pin()->Loading());
        ASSERT_EQ(g.connect(), com::S_OK);
        ASSERT_EQ(g.control->Run(), com::S_OK);
        EXPECT_EQ(g.control->Stop(), com::S_OK); // the streaming thread answers while the package is read
        ASSERT_EQ(g.control->Run(), com::S_OK);
        {
            std::lock_guard l(lock);
            release = true;
        }
        changed.notify_all();
        ASSERT_TRUE(waitUntil([&] { return g.recorder.count() >= 1; }));
        auto frames = g.recorder.take();
        // After release, the first recorded frame shows slide 1's blue, so no blank frame was sent
        // while the package was loading.
        EXPECT_EQ(pixel(frames.front(), 64, 48, 1, 46), 0x0000FFu) << "the first frame is not the first slide's";
        g.control->Stop();
    }
    {
        // A reading held when the filter goes is stopped, not waited for.
        release = false;
        PptxGraph g(false);
        auto* filter = dynamic_cast<CFilter*>(g.source.get());
        ASSERT_NE(filter, nullptr);
        filter->pin()->SetBeforeRead(hold);
        g.glenvar->SetFileName(path.c_str());
        ASSERT_TRUE(waitUntil([&] { return held == 2; }));
        // A newer package stops the one being read, and ClearSlides stops that one in turn.
        g.glenvar->SetFileName(path.c_str());
        ASSERT_TRUE(waitUntil([&] { return held == 3; }));
        g.glenvar->ClearSlides();
        EXPECT_FALSE(filter->pin()->Loading());
        EXPECT_EQ(filter->pin()->SlideCount(), 0u);
        g.glenvar->SetFileName(path.c_str());
        ASSERT_TRUE(waitUntil([&] { return held == 4; }));
    }
}

// A package of which no slide can be read gives no frame at all, never a blank slide, so a host's window
// keeps what it showed: the graph hears of it once and IPackageState says why. A readable package set
// afterwards shows its first slide.
TEST(PptxSource, APackageThatShowsNothingGivesNoFrameAndSaysWhy)
{
    QTemporaryDir dir;
    const QString show = makeShow(dir);
    // Passing false leaves out the heavy packages, whose slide parts are about 240 MB.
    for (const UnshowablePackage& package : UnshowablePackages(false)) {
        SCOPED_TRACE(package.name);
        const QString path = dir.filePath("unshowable.pptx");
        ASSERT_TRUE(package.write(path));
        PptxGraph g;
        ASSERT_TRUE(g.glenvar);
        ComPtr<IPackageState> state;
        ASSERT_EQ(g.source->QueryInterface(IPackageState::iid, state.putVoid()), com::S_OK);
        // Before any package is given, there is no reason to report, so the call succeeds with no
        // buffer.
        EXPECT_EQ(state->GetPackageState(nullptr, 0), com::S_OK) << "no package given yet";
        ComPtr<IMediaEventEx> events;
        g.graph.as(events);
        g.glenvar->SetWidth(32);
        g.glenvar->SetHeight(24);
        g.glenvar->SetInfoOverlay(0);
        g.glenvar->SetFileName(path.toStdU16String().c_str());
        ASSERT_EQ(g.connect(), com::S_OK);
        ASSERT_EQ(g.control->Run(), com::S_OK);
        int aborts = 0;
        LONG code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        ASSERT_TRUE(waitUntil([&] {
            // A timeout of 0 drains the queued events without blocking, counting each
            // EC_ERRORABORT.
            while (events->GetEvent(&code, &p1, &p2, 0) == com::S_OK)
                aborts += code == EC_ERRORABORT;
            return aborts > 0;
        })) << "the graph never heard that the package shows nothing";
        com::WCHAR reason[200] = {};
        // With a package that shows nothing, E_FAIL is returned and the reason is written into the
        // 200-character buffer.
        EXPECT_EQ(state->GetPackageState(reason, 200), com::E_FAIL);
        const std::string why = com::toUtf8(reason);
        EXPECT_NE(why.find(package.why), std::string::npos) << why;
        // Stopped and run again, the graph is told again, and still gets no frame.
        g.control->Stop();
        ASSERT_EQ(g.control->Run(), com::S_OK);
        EXPECT_TRUE(waitUntil([&] {
            while (events->GetEvent(&code, &p1, &p2, 0) == com::S_OK)
                aborts += code == EC_ERRORABORT;
            return aborts > 1;
        })) << "the graph run again was not told";
        // No frame was recorded across both runs, so a host's window keeps what it last showed.
        EXPECT_EQ(g.recorder.count(), 0u) << "a package that shows nothing gave a frame";
        // A readable package is shown at once.
        g.glenvar->SetFileName(show.toStdU16String().c_str());
        ASSERT_TRUE(waitUntil([&] { return g.recorder.count() >= 1; })) << "the readable package never showed";
        // On 32×24 the picture starts at x = 2 and ends at row 22 from the top, so (1, 22) shows
        // the first slide's blue background.
        EXPECT_EQ(pixel(g.recorder.take().front(), 32, 24, 1, 22), 0x0000FFu);
        // Once a readable package is shown, the state is S_OK again.
        EXPECT_EQ(state->GetPackageState(nullptr, 0), com::S_OK);
        g.control->Stop();
    }
}
