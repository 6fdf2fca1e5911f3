/*
 * Tests the picture source as a loaded plug-in, in a graph that runs it into a sample grabber and
 * a null renderer with no reference clock, so the recorded frames and their time stamps can be
 * checked exactly. The tests cover a fill-colour stream that ends, a picture stretched bottom-up
 * with transparency turned white, frame-rate steps and row padding, an endless stream when no
 * duration is set, unreadable files and refused sizes. Size and colour are set before Load, which
 * prepares the frame: a SetSize after Load waits for the next Load, while a duration set after
 * Load still applies at Run.
 */
#include "Activation.h"
#include "GraphHelpers.h"
#include "IImageSourceControl.h"
#include "ImageSourceFilter.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// The picture source created through the component registry (the plug-in the build registered),
// in a graph: source -> sample grabber -> null renderer, without a clock.
struct PictureGraph {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IBaseFilter> source, grabber, sink;
    ComPtr<IImageSourceControl> settings;
    ComPtr<IFileSourceFilter> file;
    ComPtr<ISampleGrabber> grab;
    // Receives the grabber's callbacks; the tests read what it has gathered through take() and
    // count().
    Recorder recorder;

    PictureGraph()
    {
        CreateFilterGraph(graph.put());
        graph.as(control);
        graph.as(events);
        ComPtr<IMediaFilter> mf;
        graph.as(mf);
        // With no reference clock the renderer does not wait for the stamps, so a one-second
        // stream finishes as fast as frames can be made.
        mf->SetSyncSource(nullptr);
        EXPECT_EQ(com::CreateInstance(CLSID_ImageSourceFilter, source), com::S_OK) << com::lastActivationError();
        // The EXPECT above has already recorded the failure, and each test asserts g.source before
        // it uses the graph.
        if (!source)
            return;
        graph->AddFilter(source.get(), u"My Image Source");
        EXPECT_EQ(source.as(settings), com::S_OK);
        EXPECT_EQ(source.as(file), com::S_OK);
        com::CreateInstance(CLSID_SampleGrabber, grabber);
        com::CreateInstance(CLSID_NullRenderer, sink);
        grabber.as(grab);
        grab->SetCallback(&recorder, 0);
        graph->AddFilter(grabber.get(), u"Grabber");
        graph->AddFilter(sink.get(), u"Sink");
    }
    // Links source to grabber, then grabber to sink, the second only if the first succeeded. The
    // first failing HRESULT is returned.
    HRESULT connect()
    {
        HRESULT h =
            graph->Connect(findPin(source.get(), PINDIR_OUTPUT).get(), findPin(grabber.get(), PINDIR_INPUT).get());
        if (SUCCEEDED(h))
            h = graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(sink.get(), PINDIR_INPUT).get());
        return h;
    }
    // The grabber hands back an AM_MEDIA_TYPE whose format block the caller must free. The type is
    // copied into a CMediaType first, then freed.
    CMediaType connectedType()
    {
        AM_MEDIA_TYPE mt{};
        grab->GetConnectedMediaType(&mt);
        CMediaType out(mt);
        FreeMediaType(mt);
        return out;
    }
    // The recorder is the last member, so it is destroyed first, but only after this body has run.
    // Clearing the callback here means the grabber can no longer reach it once it is gone.
    ~PictureGraph()
    {
        if (control)
            control->Stop();
        if (grab)
            grab->SetCallback(nullptr, 0);
    }
};

// Rows are DibStride(width, 24) bytes apart. In a bottom-up frame, row y counted from the top is
// stored at rows - 1 - y. For example, at 800x768, (400, 383) is at 384 * 2400 + 1200. The bytes
// are blue, green, red, and are returned as 0xRRGGBB.
uint32_t pixelAt(const GrabbedSample& s, int width, int rows, int x, int y, bool bottomUp = true)
{
    int stride = DibStride(width, 24);
    const BYTE* p = s.data.data() + size_t(bottomUp ? rows - 1 - y : y) * size_t(stride) + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace

TEST(PictureSource, FillColourFramesForOneSecondThenEndOfStream)
{
    PictureGraph g;
    ASSERT_TRUE(g.source);
    g.settings->SetDuration(1.0);
    g.settings->SetFrameRate(25);
    g.settings->SetSize(800, 768);
    // 511 keeps only its low byte, 255, so the expected colour is 0xFF0000.
    g.settings->SetFillColor(255 + 256, 0, 0); // only the low byte counts
    ASSERT_EQ(g.file->Load(u"", nullptr), com::S_OK);
    ASSERT_EQ(g.connect(), com::S_OK);
    CMediaType mt = g.connectedType();
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB24);
    EXPECT_EQ(mt.formattype, FORMAT_VideoInfo);
    // 88 bytes is a VIDEOINFOHEADER. The sample size is 800 * 3 * 768 = 1,843,200, with no padding
    // because 2400 is a multiple of 4. A positive biHeight means bottom-up.
    EXPECT_EQ(mt.cbFormat, 88u);
    EXPECT_EQ(mt.lSampleSize, 1'843'200u);
    EXPECT_TRUE(mt.IsFixedSize());
    EXPECT_EQ(HeaderOf(mt)->biHeight, 768);

    ASSERT_EQ(g.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(g.events.get(), EC_COMPLETE));
    auto frames = g.recorder.take();
    // One second at 25 fps gives 25 frames, each 400,000 units of 100 ns. The last one stops at 25
    // * 400,000 = 10,000,000, exactly the duration.
    ASSERT_EQ(frames.size(), 25u);
    EXPECT_EQ(frames.back().stop, 10'000'000);
    EXPECT_EQ(frames[1].start, 400'000);
    for (int y : {0, 383, 767})
        for (int x : {0, 400, 799})
            EXPECT_EQ(pixelAt(frames[3], 800, 768, x, y), 0xFF0000u);

    LPWSTR name = nullptr;
    // After an empty Load the current file is an empty string. The caller owns the returned buffer
    // and frees it with CoTaskMemFree.
    ASSERT_EQ(g.file->GetCurFile(&name, nullptr), com::S_OK);
    EXPECT_EQ(std::u16string(name), u"");
    com::CoTaskMemFree(name);
}

// The 400x300 picture goes into an 800x768 frame, scaling x by 2 and y by 2.56. Frame (100, 100)
// maps to picture (50, 39), which is transparent, so white. (100, 700) maps to (50, 273), blue.
// Both x = 700 points map to x = 350, green.
TEST(PictureSource, PictureIsStretchedBottomUpWithTransparencyWhite)
{
    QTemporaryDir dir;
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(0, 150, 200, 150, QColor(0, 0, 255)); // bottom left blue
    p.fillRect(200, 0, 200, 300, QColor(0, 255, 0)); // right half green; top left stays transparent
    p.end();
    QString path = dir.filePath("picture.png");
    ASSERT_TRUE(picture.save(path));

    PictureGraph g;
    ASSERT_TRUE(g.source);
    g.settings->SetSize(800, 768);
    std::u16string name = path.toStdU16String();
    ASSERT_EQ(g.file->Load(name.c_str(), nullptr), com::S_OK);
    g.settings->SetSize(100, 100); // only the next Load uses it
    ASSERT_EQ(g.connect(), com::S_OK);
    // The connected width is still 800, so the SetSize(100, 100) made after Load had no effect on
    // this frame.
    EXPECT_EQ(HeaderOf(g.connectedType())->biWidth, 800);
    // Set after Load yet honoured at Run: 0.2 s keeps the run short.
    g.settings->SetDuration(0.2);
    ASSERT_EQ(g.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(g.events.get(), EC_COMPLETE));
    auto frames = g.recorder.take();
    ASSERT_FALSE(frames.empty());
    const auto& f = frames[0];
    EXPECT_EQ(pixelAt(f, 800, 768, 100, 100), 0xFFFFFFu); // transparent: white
    EXPECT_EQ(pixelAt(f, 800, 768, 100, 700), 0x0000FFu); // stretched to the full height
    EXPECT_EQ(pixelAt(f, 800, 768, 700, 10), 0x00FF00u);
    EXPECT_EQ(pixelAt(f, 800, 768, 700, 760), 0x00FF00u);

    LPWSTR cur = nullptr;
    g.file->GetCurFile(&cur, nullptr);
    EXPECT_EQ(std::u16string(cur), name);
    com::CoTaskMemFree(cur);
}

// Each case checks the start-time step that the test expects for a frame rate. 30 fps gives
// 10,000,000 / 30 = 333,333. Rates of 0 and -5 give the 25 fps step, 400,000. Each frame of 101x10
// holds 101 * 3 = 303 bytes per row, padded to 304, so 3040 bytes.
TEST(PictureSource, FrameRatesStrideAndUnsetDuration)
{
    struct Case {
        int32_t fps;
        REFERENCE_TIME step;
    };
    for (Case k : {Case{0, 400'000}, Case{-5, 400'000}, Case{30, 333'333}, Case{25, 400'000}}) {
        SCOPED_TRACE(k.fps);
        PictureGraph g;
        ASSERT_TRUE(g.source);
        g.settings->SetFrameRate(k.fps);
        g.settings->SetSize(101, 10);
        g.file->Load(u"", nullptr);
        ASSERT_EQ(g.connect(), com::S_OK);
        EXPECT_EQ(g.connectedType().lSampleSize, 304u * 10); // 101 pixels: 303 bytes padded to 304
        // No duration: an endless stream of stamped frames.
        ASSERT_EQ(g.control->Run(), com::S_OK);
        // With no duration the stream never ends on its own, so the test stops it once four frames
        // have arrived.
        ASSERT_TRUE(waitUntil([&] { return g.recorder.count() >= 4; }));
        g.control->Stop();
        auto frames = g.recorder.take();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(frames[i].timed);
            EXPECT_EQ(frames[i].start, REFERENCE_TIME(i) * k.step);
            EXPECT_EQ(frames[i].data.size(), 3040u);
        }
    }
}

// A path that cannot be read still loads (S_OK) and gives black frames. The test expects 2 frames
// in 0.08 s at the starting rate: two frames stop by 666,666, and a third would stop at 999,999,
// past 800,000.
TEST(PictureSource, UnreadablePicturesGiveBlackFramesAndBadSizesAreRefused)
{
    PictureGraph g;
    ASSERT_TRUE(g.source);
    g.settings->SetSize(64, 48);
    g.settings->SetDuration(0.08);
    EXPECT_EQ(g.file->Load(u"/nonexistent/picture.png", nullptr), com::S_OK);
    ASSERT_EQ(g.connect(), com::S_OK);
    ComPtr<IPin> out = findPin(g.source.get(), PINDIR_OUTPUT);
    PIN_INFO info;
    out->QueryPinInfo(&info);
    // QueryPinInfo adds a reference to the filter it reports, so it is released right away.
    info.pFilter->Release();
    EXPECT_EQ(std::u16string(info.achName), u"RGB out");
    CMediaType rgb32 = MakeRgbVideoType(64, 48, 32);
    EXPECT_EQ(out->QueryAccept(&rgb32), com::E_INVALIDARG);
    ASSERT_EQ(g.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(g.events.get(), EC_COMPLETE));
    auto frames = g.recorder.take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(pixelAt(frames[0], 64, 48, 10, 10), 0u);
    g.control->Stop();

    // A width or height of 0, a negative one, or one over MaxSide (16384) is refused by Load, not
    // by SetSize.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-4, 10}, std::pair{100000, 10}}) {
        g.settings->SetSize(w, h);
        EXPECT_EQ(g.file->Load(u"", nullptr), com::E_INVALIDARG) << w << "x" << h;
    }
}
