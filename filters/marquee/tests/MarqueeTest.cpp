/*
 * Tests the marquee filter by running it in graphs with no clock: a picture or test source feeds
 * the marquee, then a sample grabber, then a null renderer, and the recorded frames are read back
 * pixel by pixel. Banner builds the picture-source graph and run() connects it link by link, runs
 * it to EC_COMPLETE and returns the samples. at() turns picture coordinates into bytes of the
 * bottom-up RGB24 frames. standardText puts the filter into one known state before each scenario.
 * The remaining tests call the free helpers (FindTextItem, MarqueeEdgeOpacity, VerticalText,
 * TextPadding) directly, and also check which input types are accepted and how timeline keys are
 * given out.
 */
#include "Activation.h"
#include "GraphHelpers.h"
#include "IImageSourceControl.h"
#include "IMarqueeControl.h"
#include "MarqueeFilter.h"
#include "TestSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// The banner path: picture source (fill colour) -> marquee -> sample grabber -> null renderer,
// both content filters created through the component registry; no clock.
struct Banner {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IBaseFilter> picture, marquee, grabber, sink;
    ComPtr<IMarqueeControl> text;
    ComPtr<ISampleGrabber> grab;
    Recorder recorder;
    int width, height;

    // The picture source's frame count follows from the duration: 6 frames gives 6 / 25.0 = 0.24
    // s, and at 25 fps each frame lasts 0.04 s, so exactly six frames come out. If either content
    // filter cannot be created the constructor returns early and text stays null, which is what
    // each test's ASSERT_TRUE(b.text) checks.
    Banner(int w, int h, int frames = 6) : width(w), height(h)
    {
        CreateFilterGraph(graph.put());
        graph.as(control);
        graph.as(events);
        ComPtr<IMediaFilter> mf;
        graph.as(mf);
        // With no sync source, samples are passed on as soon as they are produced instead of
        // waiting for their time stamps.
        mf->SetSyncSource(nullptr);
        EXPECT_EQ(com::CreateInstance(CLSID_ImageSourceFilter, picture), com::S_OK) << com::lastActivationError();
        EXPECT_EQ(com::CreateInstance(CLSID_MarqueeFilter, marquee), com::S_OK) << com::lastActivationError();
        if (!picture || !marquee)
            return;
        graph->AddFilter(picture.get(), u"My Image Source");
        graph->AddFilter(marquee.get(), u"Banner Filter");
        ComPtr<IImageSourceControl> settings;
        picture.as(settings);
        settings->SetDuration(frames / 25.0);
        settings->SetFrameRate(25);
        settings->SetSize(w, h);
        // Black fill means every pixel the marquee leaves alone reads 0, the value the tests
        // compare against.
        settings->SetFillColor(0, 0, 0);
        ComPtr<IFileSourceFilter> file;
        picture.as(file);
        // An empty name makes the source build a plain fill-colour frame, using the size and
        // colour set just above.
        file->Load(u"", nullptr);
        marquee.as(text);
        com::CreateInstance(CLSID_SampleGrabber, grabber);
        com::CreateInstance(CLSID_NullRenderer, sink);
        grabber.as(grab);
        grab->SetCallback(&recorder, 0);
        graph->AddFilter(grabber.get(), u"Grabber");
        graph->AddFilter(sink.get(), u"Sink");
    }
    std::vector<GrabbedSample> run()
    {
        EXPECT_EQ(
            graph->Connect(findPin(picture.get(), PINDIR_OUTPUT).get(), findPin(marquee.get(), PINDIR_INPUT).get()),
            com::S_OK);
        EXPECT_EQ(
            graph->Connect(findPin(marquee.get(), PINDIR_OUTPUT).get(), findPin(grabber.get(), PINDIR_INPUT).get()),
            com::S_OK);
        EXPECT_EQ(graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(sink.get(), PINDIR_INPUT).get()),
                  com::S_OK);
        EXPECT_EQ(control->Run(), com::S_OK);
        EXPECT_TRUE(waitForEvent(events.get(), EC_COMPLETE));
        control->Stop();
        return recorder.take();
    }
    // The colour at picture coordinates (x, y) of a bottom-up RGB24 frame.
    uint32_t at(const GrabbedSample& s, int x, int y) const
    {
        // The picture source stores rows bottom-up for a positive height, so picture row y is
        // stored row height - 1 - y; with height 120, y = 40 is stored row 79. The bytes are blue,
        // green, red, so the result reads 0xRRGGBB and 0xFF0000 is pure red.
        const BYTE* p = s.data.data() + size_t(height - 1 - y) * size_t(DibStride(width, 24)) + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Clearing the callback matters because recorder is declared after grab and so is destroyed
    // first; without it the grabber could call into a destroyed recorder.
    ~Banner()
    {
        if (control)
            control->Stop();
        if (grab)
            grab->SetCallback(nullptr, 0);
    }
};

// Sets every setting the tests depend on: a moving text on a box with no fade, a 20-pixel font,
// white on opaque red, and speed 4. The one item's window runs from 0 to 99999 s, so it covers
// every frame except the one at exactly time 0.
void standardText(IMarqueeControl* t, int32_t direction, const char16_t* words = u"Signage 123")
{
    t->SetDirection(direction);
    t->SetStatic(0);
    t->SetTextBackground(1);
    t->SetFadeZones(0, 0);
    t->SetFont(u"DejaVu Sans", 20, 1);
    t->SetTextColor(255, 255, 255, 255);
    t->SetBackColor(255, 0, 0, 255);
    t->AddText(words, 0.0, 99999.0);
    t->SetSpeed(4);
}

} // namespace

// The frames are 320 by 120 with the text at y = 40, so row 50 lies in the band. More than 200 of
// the 320 pixels on row 41 must show the box's red.
TEST(Marquee, ScrollsLeftFourPixelsPerFrameOnItsBand)
{
    Banner b(320, 120);
    ASSERT_TRUE(b.text);
    standardText(b.text.get(), 2);
    b.text->SetPosition(0, 40);
    auto frames = b.run();
    ASSERT_EQ(frames.size(), 6u);
    // Frame 0 starts at time 0, outside the item's window (start < t): untouched.
    for (int x : {0, 100, 319})
        EXPECT_EQ(b.at(frames[0], x, 50), 0u);
    // Above and below the band the picture is untouched; the band is covered by the box.
    EXPECT_EQ(b.at(frames[1], 100, 10), 0u);
    EXPECT_EQ(b.at(frames[1], 100, 110), 0u);
    int boxPixels = 0;
    for (int x = 0; x < 320; ++x)
        boxPixels += b.at(frames[1], x, 41) == 0xFF0000u;
    EXPECT_GT(boxPixels, 200);
    // Every frame is the one before moved 4 pixels to the left. Copies are placed by truncation
    // toward zero of a fractional text width, so a copy may sit one pixel off.
    auto shifted = [&](const GrabbedSample& next, const GrabbedSample& prev, int x, int y, int dx, int dy) {
        uint32_t v = b.at(next, x, y);
        for (int e = -1; e <= 1; ++e)
            if (v == b.at(prev, x + dx + (dx ? e : 0), y + dy + (dy ? e : 0)))
                return true;
        return false;
    };
    // Frame 0 is blank, so comparisons start at frame 1. x stays below 315 so the farthest pixel
    // looked up, x + 4 + 1, is at most 319, still inside the frame.
    for (size_t k = 1; k + 1 < frames.size(); ++k)
        for (int y : {42, 48, 52})
            for (int x = 0; x < 315; x += 2)
                ASSERT_TRUE(shifted(frames[k + 1], frames[k], x, y, 4, 0)) << "frame " << k << " x " << x << " y " << y;
}

// With direction 0 and x = 30 the letters stand in a column, so columns 10 and 150 stay black.
// Each frame must match the one before moved 4 pixels up: y + 3 to y + 5, with y below 194 so y +
// 5 stays under 200.
TEST(Marquee, ScrollsUpWithTheTextStandingInAColumn)
{
    Banner b(160, 200);
    ASSERT_TRUE(b.text);
    standardText(b.text.get(), 0, u"AB");
    b.text->SetPosition(30, 0);
    auto frames = b.run();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(b.at(frames[1], 10, 100), 0u);  // left of the column
    EXPECT_EQ(b.at(frames[1], 150, 100), 0u); // right of it
    auto shifted = [&](const GrabbedSample& next, const GrabbedSample& prev, int x, int y) {
        uint32_t v = b.at(next, x, y);
        for (int e = 3; e <= 5; ++e)
            if (v == b.at(prev, x, y + e))
                return true;
        return false;
    };
    for (size_t k = 1; k + 1 < frames.size(); ++k)
        for (int x : {31, 36, 40})
            for (int y = 0; y < 194; y += 2)
                ASSERT_TRUE(shifted(frames[k + 1], frames[k], x, y)) << "frame " << k << " y " << y;
}

// Static text must put the box's corner exactly at (10, 20), with the pixels just left of it and
// just above it still black. Every later frame must match frame 1 byte for byte.
TEST(Marquee, StaticTextStaysAtItsPosition)
{
    Banner b(200, 100);
    ASSERT_TRUE(b.text);
    standardText(b.text.get(), 2);
    b.text->SetStatic(1);
    b.text->SetPosition(10, 20);
    auto frames = b.run();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(b.at(frames[1], 10, 20), 0xFF0000u); // the box's corner
    EXPECT_EQ(b.at(frames[1], 9, 20), 0u);
    EXPECT_EQ(b.at(frames[1], 10, 19), 0u);
    for (size_t k = 2; k < frames.size(); ++k)
        EXPECT_EQ(frames[k].data, frames[1].data);
}

// On an 800-pixel band, outer 0.1 hides the first and last 80 pixels, so x = 40 and x = 760 turn
// black. Inner 0.4 sets where full opacity begins (pixel 320), so x = 200 has opacity 0.5 and red
// near 127.5. The other three cases expect no fade at all, so the edges keep full red.
TEST(Marquee, EdgeFadeHidesTheOuterBandAndKeepsTheMiddle)
{
    struct Case {
        double outer, inner;
        bool fades;
    };
    for (Case k : {Case{0.1, 0.4, true}, Case{0.0, 0.4, false}, Case{0.1, 0.0, false}, Case{0.4, 0.1, false}}) {
        SCOPED_TRACE(testing::Message() << k.outer << " " << k.inner);
        Banner b(800, 60, 3);
        ASSERT_TRUE(b.text);
        standardText(b.text.get(), 2);
        b.text->SetTextColor(255, 0, 0, 255); // text like the box: one even band
        b.text->SetFadeZones(k.outer, k.inner);
        b.text->SetPosition(0, 10);
        auto frames = b.run();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(b.at(frames[1], 400, 15), 0xFF0000u);
        EXPECT_EQ(b.at(frames[1], 40, 15), k.fades ? 0u : 0xFF0000u);
        EXPECT_EQ(b.at(frames[1], 760, 15), k.fades ? 0u : 0xFF0000u);
        if (k.fades) {
            uint32_t half = b.at(frames[1], 200, 15) >> 16; // opacity 0.5
            EXPECT_NEAR(double(half), 127.5, 2.0);
        }
    }
}

// Both runs use the same settings, a fade and a half-transparent blue box. An RGB32 row is 120 * 4
// = 480 bytes, and only the first three bytes of each pixel are compared. drawn counts pixels in
// frames after the first whose blue or red byte differs from the source colour for that frame
// (frameColour), which proves the overlay is really there.
TEST(Marquee, Rgb24AndRgb32FramesGetTheSameOverlay)
{
    std::vector<GrabbedSample> runs[2];
    WORD bits[2] = {24, 32};
    for (int i = 0; i < 2; ++i) {
        ComPtr<IGraphBuilder> graph;
        CreateFilterGraph(graph.put());
        ComPtr<IMediaFilter> mf;
        graph.as(mf);
        mf->SetSyncSource(nullptr);
        TestSource* s = TestSource::create();
        ComPtr<IBaseFilter> source = ComPtr<IBaseFilter>::attach(s);
        s->stream->width = 120;
        s->stream->height = 60;
        s->stream->bits = bits[i];
        s->stream->frames = 4;
        ComPtr<IBaseFilter> marquee, grabber, sink;
        ASSERT_EQ(com::CreateInstance(CLSID_MarqueeFilter, marquee), com::S_OK);
        com::CreateInstance(CLSID_SampleGrabber, grabber);
        com::CreateInstance(CLSID_NullRenderer, sink);
        ComPtr<IMarqueeControl> text;
        marquee.as(text);
        standardText(text.get(), 3);
        text->SetFadeZones(0.1, 0.4);
        text->SetBackColor(0, 0, 255, 128); // half-transparent box
        text->SetPosition(5, 5);
        Recorder recorder;
        ComPtr<ISampleGrabber> grab;
        grabber.as(grab);
        grab->SetCallback(&recorder, 0);
        for (auto* f : {source.get(), marquee.get(), grabber.get(), sink.get()})
            graph->AddFilter(f, nullptr);
        ASSERT_EQ(graph->Render(findPin(source.get(), PINDIR_OUTPUT).get()), com::S_OK);
        ComPtr<IMediaControl> control;
        graph.as(control);
        ComPtr<IMediaEvent> events;
        graph.as(events);
        control->Run();
        ASSERT_TRUE(waitForEvent(events.get(), EC_COMPLETE));
        control->Stop();
        grab->SetCallback(nullptr, 0);
        runs[i] = recorder.take();
    }
    ASSERT_EQ(runs[0].size(), 4u);
    ASSERT_EQ(runs[1].size(), 4u);
    int differing = 0, drawn = 0;
    for (size_t k = 0; k < 4; ++k)
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                const BYTE* a = runs[0][k].data.data() + size_t(y) * size_t(DibStride(120, 24)) + size_t(x) * 3;
                const BYTE* b = runs[1][k].data.data() + size_t(y) * 480 + size_t(x) * 4;
                differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
                drawn += k > 0 && (b[0] != BYTE(frameColour(int(k))) || b[2] != BYTE(frameColour(int(k)) >> 16));
            }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 100);
}

// Input must be RGB with a plain VideoInfo format. YUY2, audio and FORMAT_VideoInfo2 are refused
// even with RGB24 inside. Both bottom-up RGB24 and top-down RGB32 (negative height) are accepted.
TEST(Marquee, RefusesAnythingButRgbVideoInfo)
{
    ComPtr<IBaseFilter> marquee;
    ASSERT_EQ(com::CreateInstance(CLSID_MarqueeFilter, marquee), com::S_OK);
    ComPtr<IPin> in = findPin(marquee.get(), PINDIR_INPUT);
    CMediaType yuy2 = MakeRgbVideoType(64, 48, 16);
    yuy2.SetSubtype(&MEDIASUBTYPE_YUY2);
    EXPECT_EQ(in->QueryAccept(&yuy2), VFW_E_TYPE_NOT_ACCEPTED);
    CMediaType audio = MakePcmAudioType(2, 48000, 16);
    EXPECT_EQ(in->QueryAccept(&audio), VFW_E_TYPE_NOT_ACCEPTED);
    CMediaType rgb24 = MakeRgbVideoType(64, 48, 24), rgb32 = MakeRgbVideoType(64, -48, 32);
    EXPECT_EQ(in->QueryAccept(&rgb24), com::S_OK);
    EXPECT_EQ(in->QueryAccept(&rgb32), com::S_OK);
    CMediaType vih2 = MakeRgbVideoType(64, 48, 24);
    vih2.SetFormatType(&FORMAT_VideoInfo2);
    EXPECT_EQ(in->QueryAccept(&vih2), VFW_E_TYPE_NOT_ACCEPTED);
}

// Keys start at 0. Removing key 1, or the absent key 7, returns S_OK. After 1 is removed the next
// item gets key 1 again, so keys are not a plain running count.
TEST(Marquee, TimelineKeysAndWindows)
{
    ComPtr<IBaseFilter> marquee;
    ASSERT_EQ(com::CreateInstance(CLSID_MarqueeFilter, marquee), com::S_OK);
    ComPtr<IMarqueeControl> t;
    marquee.as(t);
    EXPECT_EQ(t->AddText(u"first", 0, 10), 0);
    EXPECT_EQ(t->AddText(u"second", 0, 10), 1);
    EXPECT_EQ(t->RemoveText(1), com::S_OK);
    EXPECT_EQ(t->RemoveText(7), com::S_OK);
    EXPECT_EQ(t->AddText(u"third", 0, 10), 1);

    std::map<int32_t, TextItem> timeline;
    timeline[3] = {u"late", u"", 5, 20};
    timeline[1] = {u"early", u"", 0, 10};
    // The windows are open at both ends. At t = 7 both items hold, and key 1 wins as the smaller
    // key. At t = 10 "early" has reached its stop, so "late" (5 to 20) is found. At t = 20 neither
    // item holds.
    EXPECT_EQ(FindTextItem(timeline, 0.0), nullptr); // start < t, strictly
    EXPECT_EQ(FindTextItem(timeline, 7.0)->text, u"early");
    EXPECT_EQ(FindTextItem(timeline, 10.0)->text, u"late");
    EXPECT_EQ(FindTextItem(timeline, 20.0), nullptr);
    // A line feed follows each character, and a surrogate pair stays whole with a single line feed
    // after it.
    EXPECT_EQ(VerticalText(u"ab"), u"a\nb\n");
    EXPECT_EQ(VerticalText(u"\U0001F600"), std::u16string(u"\U0001F600\n"));
}

// For length 800 with fades 0.1 and 0.4, pixels 0 to 80 have opacity 0. Opacity then rises
// linearly as (p - 80) / 240: pixel 81 gives 1/240, 200 gives 0.5 and 320 gives 1. The far side
// mirrors this, so (720 - 600) / 240 = 0.5 at 600, and opacity is 0 from 720 on.
TEST(Marquee, EdgeOpacityTable)
{
    struct Case {
        int64_t p;
        double o;
    };
    for (Case k : {Case{0, 0}, Case{80, 0}, Case{81, 1.0 / 240}, Case{200, 0.5}, Case{320, 1}, Case{480, 1},
                   Case{600, 0.5}, Case{720, 0}, Case{721, 0}, Case{799, 0}})
        EXPECT_NEAR(MarqueeEdgeOpacity(k.p, 800, 0.1, 0.4), k.o, 1e-9) << k.p;
    EXPECT_TRUE(MarqueeFadeActive(800, 0.1, 0.4));
    EXPECT_FALSE(MarqueeFadeActive(800, 0.4, 0.4));
    EXPECT_FALSE(MarqueeFadeActive(800, 0.0, 0.4));
    EXPECT_DOUBLE_EQ(MarqueeEdgeOpacity(5, 800, 0.4, 0.1), 1.0); // no division by zero
}

// With an empty text and speed 0, not even the box is drawn: every byte of all three frames stays
// 0.
TEST(Marquee, TextNarrowerThanAPixelDrawsNothing)
{
    Banner b(100, 50, 3);
    ASSERT_TRUE(b.text);
    standardText(b.text.get(), 2, u"");
    b.text->SetSpeed(0);
    auto frames = b.run();
    ASSERT_EQ(frames.size(), 3u);
    for (auto& f : frames)
        for (BYTE v : f.data)
            ASSERT_EQ(v, 0);
}

// Copies of a moving text stand apart: between the last letter of one copy and the first of the next
// lies the room the text's box keeps on either side (a third of the font size), not a run-on.
TEST(Marquee, RepeatedCopiesKeepTheirGap)
{
    // Gaps count only when ink stands on both sides (x > 0 and end < 640), so the margins at the
    // frame's edges are left out. TextPadding(30) is (30 + 3) / 6 = 5 in integer division, so the
    // gap between copies should exceed the gap inside a copy by about 10 pixels. Ink is looked for
    // over rows 10 to 49, below the text's y of 10.
    Banner b(640, 60, 3);
    ASSERT_TRUE(b.text);
    standardText(b.text.get(), 2, u"IIII");
    b.text->SetTextBackground(0);
    b.text->SetFont(u"DejaVu Sans", 30, 0);
    b.text->SetPosition(0, 10);
    auto frames = b.run();
    ASSERT_EQ(frames.size(), 3u);
    // The columns that carry text along the band, and the gaps between the strokes.
    std::vector<bool> ink(640);
    for (int x = 0; x < 640; ++x)
        for (int y = 10; y < 50; ++y)
            ink[size_t(x)] = ink[size_t(x)] || b.at(frames[1], x, y) != 0u;
    std::vector<int> gaps;
    for (int x = 0; x < 640;) {
        if (ink[size_t(x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < 640 && !ink[size_t(end)])
            ++end;
        if (x > 0 && end < 640)
            gaps.push_back(end - x);
        x = end;
    }
    ASSERT_GE(gaps.size(), 8u);
    // Inside a copy the strokes of "IIII" stand one spacing apart; between copies the spacing grows
    // by the box's room on both sides (10 pixels for a 30-pixel font).
    const int inside = *std::min_element(gaps.begin(), gaps.end());
    const int between = *std::max_element(gaps.begin(), gaps.end());
    EXPECT_NEAR(between - inside, 2 * TextPadding(30), 2.0) << inside << " " << between;
    int wide = 0;
    for (int g : gaps)
        wide += g > inside + 5;
    EXPECT_GE(wide, 2); // every copy boundary on the band
}
