/*
 * Exercises the filter graph with a synthetic source. Most tests build a Chain of test source,
 * sample grabber and null renderer, connect it, run it and read the Recorder that the grabber
 * calls on the streaming thread. Without a clock the chain runs as fast as it can; with one it
 * runs in real time, which the paused-graph test needs. Other tests cover naming and removal,
 * which filters Render picks, events sent to a Qt object, the video renderer's picture in a widget
 * and its aspect fitting, and the audio renderer's formats and volume arithmetic.
 */
#include "Activation.h"
#include "AudioRenderer.h"
#include "FilterGraph.h"
#include "GraphHelpers.h"
#include "NullRenderer.h"
#include "SampleGrabber.h"
#include "TestSource.h"
#include "VideoRenderer.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// source is a raw pointer to the same object sourceFilter owns, so it is valid only while
// sourceFilter holds it.
struct Chain {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
    TestSource* source = nullptr;
    ComPtr<IBaseFilter> sourceFilter;
    ComPtr<IBaseFilter> grabber;
    ComPtr<ISampleGrabber> grab;
    ComPtr<IBaseFilter> sink;
    Recorder recorder;

    // source -> sample grabber -> null renderer; clock: run in real time.
    explicit Chain(bool clock, LONG width = 64, LONG height = 48, WORD bits = 32)
    {
        EXPECT_EQ(CreateFilterGraph(graph.put()), com::S_OK);
        graph.as(control);
        graph.as(events);
        if (!clock) {
            ComPtr<IMediaFilter> mf;
            graph.as(mf);
            mf->SetSyncSource(nullptr);
        }
        // attach adopts the reference create hands back without adding one, so sourceFilter's
        // release balances it.
        source = TestSource::create();
        sourceFilter = ComPtr<IBaseFilter>::attach(source);
        // Set before connect() so the negotiated format has this size and depth.
        source->stream->width = width;
        source->stream->height = height;
        source->stream->bits = bits;
        EXPECT_EQ(com::CreateInstance(CLSID_SampleGrabber, grabber), com::S_OK);
        EXPECT_EQ(com::CreateInstance(CLSID_NullRenderer, sink), com::S_OK);
        grabber.as(grab);
        // The grabber keeps a pointer to recorder; ~Chain detaches it before recorder is
        // destroyed.
        grab->SetCallback(&recorder, 0);
        EXPECT_EQ(graph->AddFilter(sourceFilter.get(), u"Source"), com::S_OK);
        EXPECT_EQ(graph->AddFilter(grabber.get(), u"Grabber"), com::S_OK);
        EXPECT_EQ(graph->AddFilter(sink.get(), u"Sink"), com::S_OK);
    }
    // Connects source to grabber, then grabber to sink, returning the first failure; if the first
    // step fails, the second is not tried.
    HRESULT connect()
    {
        HRESULT h = graph->Connect(findPin(sourceFilter.get(), PINDIR_OUTPUT).get(),
                                   findPin(grabber.get(), PINDIR_INPUT).get());
        if (FAILED(h))
            return h;
        return graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(sink.get(), PINDIR_INPUT).get());
    }
    ~Chain()
    {
        // Stopped first so streaming has ended before the callback is cleared and the members are
        // released.
        if (control)
            control->Stop();
        if (grab)
            grab->SetCallback(nullptr, 0);
    }
};

} // namespace

TEST(Graph, PushSourceThroughGrabberDeliversStampedFramesAndCompletes)
{
    // No clock: the ten frames come as fast as they are made.
    Chain c(false);
    ASSERT_EQ(c.connect(), com::S_OK);
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(c.grab->GetConnectedMediaType(&mt), com::S_OK);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB32);
    FreeMediaType(mt);

    ASSERT_EQ(c.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(c.events.get(), EC_COMPLETE));
    auto samples = c.recorder.take();
    ASSERT_EQ(samples.size(), 10u);
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_TRUE(samples[i].timed);
        // Each frame lasts 400000 units of 100 ns (40 ms): frame 3 runs from 1200000 to 1600000.
        EXPECT_EQ(samples[i].start, REFERENCE_TIME(i) * 400000);
        EXPECT_EQ(samples[i].stop, REFERENCE_TIME(i + 1) * 400000);
        ASSERT_EQ(samples[i].data.size(), 64u * 48 * 4);
        // Builds the first pixel from its bytes in memory order (blue, green, red for RGB32) to
        // compare with the colour the source gives frame i.
        uint32_t px =
            uint32_t(samples[i].data[0]) | uint32_t(samples[i].data[1]) << 8 | uint32_t(samples[i].data[2]) << 16;
        EXPECT_EQ(px, frameColour(int(i)));
    }
    OAFilterState state;
    EXPECT_EQ(c.control->GetState(0, &state), com::S_OK);
    // Reaching the end of the stream does not leave the Running state.
    EXPECT_EQ(state, State_Running);

    // Stop and run again: the stream starts over.
    ASSERT_EQ(c.control->Stop(), com::S_OK);
    // Cleared after Stop so samples from the first run cannot mix in.
    c.recorder.clear();
    ASSERT_EQ(c.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(c.events.get(), EC_COMPLETE));
    EXPECT_EQ(c.recorder.count(), 10u);
    // The second run starts again at time zero.
    EXPECT_EQ(c.recorder.take()[0].start, 0);
}

TEST(Graph, PausedGraphHoldsItsFirstFrameUntilRun)
{
    // With a clock, frames wait for their times, so pausing can hold the stream back.
    Chain c(true);
    c.source->stream->frames = 5;
    ASSERT_EQ(c.connect(), com::S_OK);
    ASSERT_EQ(c.control->Pause(), com::S_OK);
    OAFilterState state;
    EXPECT_EQ(c.control->GetState(-1, &state), com::S_OK);
    EXPECT_EQ(state, State_Paused);
    // Paused: the renderer holds one sample; nothing else flows.
    auto* renderer = dynamic_cast<CNullRenderer*>(c.sink.get());
    ASSERT_NE(renderer, nullptr);
    // While paused, the null renderer takes one sample and holds it.
    EXPECT_TRUE(waitUntil([&] { return renderer->RenderedCount() == 1; }));
    EXPECT_LE(c.recorder.count(), 3u); // the grabber sits before the held renderer
    ASSERT_EQ(c.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(c.events.get(), EC_COMPLETE));
    EXPECT_EQ(c.recorder.count(), 5u);
    LONG code = 0;
    // After waitForEvent has taken EC_COMPLETE, WaitForCompletion still reports completion at
    // once.
    EXPECT_EQ(c.events->WaitForCompletion(0, &code), com::S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
}

TEST(Graph, StreamingErrorBecomesAnAbortEvent)
{
    Chain c(false);
    // The source fails at frame 3, after frames 0 to 2 have gone through, hence the count of three
    // below.
    c.source->stream->failAt = 3;
    ASSERT_EQ(c.connect(), com::S_OK);
    ASSERT_EQ(c.control->Run(), com::S_OK);
    LONG hr = 0;
    // param1 of EC_ERRORABORT carries the failing HRESULT.
    ASSERT_TRUE(waitForEvent(c.events.get(), EC_ERRORABORT, 20000, &hr));
    EXPECT_EQ(hr, com::E_FAIL);
    EXPECT_EQ(c.recorder.count(), 3u);
}

TEST(Graph, GrabberRefusesTypesOutsideItsFilter)
{
    Chain c(false);
    // A grabber limited to RGB24 cannot connect to the source's RGB32 output, and the failed
    // Connect leaves the source pin unconnected.
    CMediaType want(&MEDIATYPE_Video);
    want.SetSubtype(&MEDIASUBTYPE_RGB24);
    c.grab->SetMediaType(&want);
    EXPECT_TRUE(FAILED(c.connect()));
    ComPtr<IPin> connected;
    EXPECT_EQ(findPin(c.sourceFilter.get(), PINDIR_OUTPUT)->ConnectedTo(connected.put()), VFW_E_NOT_CONNECTED);
}

TEST(Graph, NamesRemovalAndEnumeration)
{
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CreateFilterGraph(graph.put()), com::S_OK);
    ComPtr<IBaseFilter> a, b;
    com::CreateInstance(CLSID_NullRenderer, a);
    com::CreateInstance(CLSID_NullRenderer, b);
    EXPECT_EQ(graph->AddFilter(a.get(), u"Renderer"), com::S_OK);
    // A clashing name still adds the filter, with a success code other than S_OK and a numbered
    // name.
    EXPECT_EQ(graph->AddFilter(b.get(), u"Renderer"), VFW_S_DUPLICATE_NAME);
    FILTER_INFO info;
    b->QueryFilterInfo(&info);
    EXPECT_EQ(std::u16string(info.achName), u"Renderer 0001");
    EXPECT_EQ(info.pGraph, static_cast<IFilterGraph*>(graph.get()));
    // QueryFilterInfo adds a reference to the graph, released here.
    info.pGraph->Release();
    ComPtr<IBaseFilter> found;
    EXPECT_EQ(graph->FindFilterByName(u"Renderer 0001", found.put()), com::S_OK);
    EXPECT_EQ(found.get(), b.get());
    EXPECT_EQ(graph->RemoveFilter(b.get()), com::S_OK);
    // Removing the same filter twice is an error, not a no-op.
    EXPECT_EQ(graph->RemoveFilter(b.get()), VFW_E_NOT_FOUND);
    ComPtr<IEnumFilters> e;
    graph->EnumFilters(e.put());
    IBaseFilter* f[4];
    ULONG n = 0;
    // Only a is left after b is removed, so asking for four gives one.
    e->Next(4, f, &n);
    EXPECT_EQ(n, 1u);
    for (ULONG i = 0; i < n; ++i)
        f[i]->Release();
}

TEST(Graph, RenderUsesAFreeInputInTheGraphBeforeAStockRenderer)
{
    Chain c(false);
    // Render uses the grabber's free input already in the graph, then carries on from the
    // grabber's output to the sink.
    ASSERT_EQ(c.graph->Render(findPin(c.sourceFilter.get(), PINDIR_OUTPUT).get()), com::S_OK);
    // The grabber (first free input) took the stream and its output went on to the sink.
    ComPtr<IPin> next;
    EXPECT_EQ(findPin(c.grabber.get(), PINDIR_OUTPUT)->ConnectedTo(next.put()), com::S_OK);
    ComPtr<IGraphBuilder> other;
    CreateFilterGraph(other.put());
    TestSource* s = TestSource::create();
    ComPtr<IBaseFilter> sf = ComPtr<IBaseFilter>::attach(s);
    other->AddFilter(sf.get(), u"Source");
    // With no free input in this graph, Render adds a stock video renderer under the name looked
    // up below, which offers IVideoWindow.
    ASSERT_EQ(other->Render(findPin(sf.get(), PINDIR_OUTPUT).get()), com::S_OK);
    ComPtr<IBaseFilter> renderer;
    EXPECT_EQ(other->FindFilterByName(u"Video Renderer", renderer.put()), com::S_OK);
    ComPtr<IVideoWindow> window;
    EXPECT_EQ(renderer.as(window), com::S_OK);
}

namespace {
class NotifyCatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        // Only the event type given to SetNotifyWindow is counted; anything else goes on to
        // QObject.
        if (e->type() == QEvent::User + 1) {
            ++count;
            // instanceData is the third argument given to SetNotifyWindow, 77 below.
            instance = static_cast<GraphNotifyEvent*>(e)->instanceData();
            return true;
        }
        return QObject::event(e);
    }
    int count = 0;
    LONG_PTR instance = 0;
};
} // namespace

TEST(Graph, EventsReachTheNotifyReceiverOnItsThread)
{
    Chain c(false);
    NotifyCatcher catcher;
    // The graph's notifications reach catcher as Qt events of type User + 1.
    ASSERT_EQ(c.events->SetNotifyWindow(&catcher, QEvent::User + 1, 77), com::S_OK);
    ASSERT_EQ(c.connect(), com::S_OK);
    ASSERT_EQ(c.control->Run(), com::S_OK);
    ASSERT_TRUE(waitUntil([&] { return catcher.count > 0; }));
    EXPECT_EQ(catcher.instance, 77);
    LONG code;
    LONG_PTR p1, p2;
    // The notification only signals; the event itself still waits in the queue, and once it is
    // taken the queue is empty (E_ABORT with a zero timeout).
    ASSERT_EQ(c.events->GetEvent(&code, &p1, &p2, 0), com::S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(c.events->GetEvent(&code, &p1, &p2, 0), com::E_ABORT);
    // Detached before catcher, declared after c, is destroyed first.
    c.events->SetNotifyWindow(nullptr, 0, 0);
}

TEST(VideoRenderer, ShowsFramesInTheOwnersWidgetTheRightWayUp)
{
    struct Case {
        LONG height;
        WORD bits;
        bool greenAtBottom;
    };
    // A positive height is bottom-up and a negative one top-down; with markFirstRow the first row
    // in memory is green, so it shows at the bottom of a bottom-up picture and at the top of a
    // top-down one.
    for (Case k : {Case{48, 24, true}, Case{-48, 24, false}, Case{48, 32, true}, Case{-48, 32, false}}) {
        SCOPED_TRACE(testing::Message() << "height " << k.height << " bits " << k.bits);
        ComPtr<IGraphBuilder> graph;
        CreateFilterGraph(graph.put());
        TestSource* s = TestSource::create();
        ComPtr<IBaseFilter> sf = ComPtr<IBaseFilter>::attach(s);
        s->stream->height = k.height;
        s->stream->bits = k.bits;
        s->stream->frames = 3;
        s->stream->markFirstRow = true;
        graph->AddFilter(sf.get(), u"Source");
        ComPtr<IBaseFilter> renderer;
        // Render then uses this renderer's free input rather than adding another.
        ASSERT_EQ(com::CreateInstance(CLSID_VideoMixingRenderer, renderer), com::S_OK);
        graph->AddFilter(renderer.get(), u"Video Renderer");
        ASSERT_EQ(graph->Render(findPin(sf.get(), PINDIR_OUTPUT).get()), com::S_OK);

        QWidget owner;
        owner.resize(128, 96);
        ComPtr<IVideoWindow> window;
        graph.as(window);
        // The renderer draws into owner; the 64x48 frame is stretched over the 128x96 widget.
        ASSERT_EQ(window->put_Owner(&owner), com::S_OK);
        window->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        window->SetWindowPosition(0, 0, 128, 96);
        window->put_Visible(OATRUE);
        owner.show();
        ComPtr<IMediaControl> control;
        graph.as(control);
        ComPtr<IMediaEvent> events;
        graph.as(events);
        ASSERT_EQ(control->Run(), com::S_OK);
        ASSERT_TRUE(waitForEvent(events.get(), EC_COMPLETE));
        ComPtr<IBasicVideo2> video;
        graph.as(video);
        LONG w = 0, h = 0;
        EXPECT_EQ(video->GetVideoSize(&w, &h), com::S_OK);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        LONG size = 0;
        ASSERT_EQ(video->GetCurrentImage(&size, nullptr), com::S_OK);
        // With a null buffer, GetCurrentImage only reports the size: a header plus 64 × 48 pixels
        // of 4 bytes (12288 bytes), for 24-bit input as well.
        EXPECT_EQ(size, LONG(sizeof(BITMAPINFOHEADER) + 64 * 48 * 4));

        // Lets the queued repaint run before the widget is grabbed.
        QCoreApplication::processEvents();
        QImage shot = owner.grab().toImage();
        QRgb top = shot.pixel(64, 0), bottom = shot.pixel(64, 95), middle = shot.pixel(64, 48);
        QRgb green = qRgb(0, 255, 0);
        EXPECT_EQ(k.greenAtBottom ? bottom : top, green);
        EXPECT_NE(k.greenAtBottom ? top : bottom, green);
        // The middle shows the last of the three frames, colour 2.
        EXPECT_EQ(middle & 0xFFFFFF, frameColour(2));
        control->Stop();
        // Detached before owner goes out of scope.
        window->put_Owner(nullptr);
    }
}

TEST(VideoRenderer, KeepAspectLetterboxesAndPillarboxes)
{
    struct Case {
        LONG sw, sh;
        RECT dest, expected;
    };
    // 1920x1080 in 640x480: height 640 × 1080 / 1920 = 360, centred with 60 above and below;
    // 640x480 in 1280x720: width 720 × 640 / 480 = 960, centred with 160 on each side.
    for (Case k : {Case{1920, 1080, {0, 0, 640, 480}, {0, 60, 640, 420}},  // wide in 4:3: letter-box
                   Case{640, 480, {0, 0, 1280, 720}, {160, 0, 1120, 720}}, // 4:3 in 16:9: pillar-box
                   Case{640, 480, {10, 20, 650, 500}, {10, 20, 650, 500}}, // same shape
                   Case{0, 480, {0, 0, 100, 100}, {0, 0, 100, 100}}}) {    // no picture size yet
        // KeepAspect centres the largest rectangle of the picture's shape in dest, and returns
        // dest unchanged when a picture dimension is zero.
        RECT r = KeepAspect(k.sw, k.sh, k.dest);
        EXPECT_EQ(r, k.expected) << k.sw << "x" << k.sh;
    }
}

TEST(AudioRenderer, AcceptsSixteenBitMonoAndStereoPcmOnly)
{
    struct Case {
        WORD channels;
        DWORD rate;
        WORD bits;
        bool accepted;
    };
    // Refused: six channels, 8-bit samples, a 4 kHz rate and zero channels.
    for (Case k : {Case{1, 44100, 16, true}, Case{2, 48000, 16, true}, Case{6, 48000, 16, false},
                   Case{2, 48000, 8, false}, Case{2, 4000, 16, false}, Case{0, 48000, 16, false}}) {
        CMediaType mt = MakePcmAudioType(k.channels, k.rate, k.bits);
        ComPtr<IBaseFilter> renderer;
        ASSERT_EQ(com::CreateInstance(CLSID_DSoundRender, renderer), com::S_OK);
        EXPECT_EQ(findPin(renderer.get(), PINDIR_INPUT)->QueryAccept(&mt) == com::S_OK, k.accepted)
            << k.channels << " " << k.rate << " " << k.bits;
        if (k.accepted) {
            // An accepted format maps onto a Qt audio format with the same channels and rate and
            // 16-bit integer samples.
            auto f = AudioFormatFor(*reinterpret_cast<WAVEFORMATEX*>(mt.pbFormat));
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->channelCount(), k.channels);
            EXPECT_EQ(f->sampleRate(), int(k.rate));
            EXPECT_EQ(f->sampleFormat(), QAudioFormat::Int16);
        }
    }
    CMediaType video = MakeRgbVideoType(4, 4, 32);
    ComPtr<IBaseFilter> renderer;
    com::CreateInstance(CLSID_DSoundRender, renderer);
    // A video type is refused outright.
    EXPECT_NE(findPin(renderer.get(), PINDIR_INPUT)->QueryAccept(&video), com::S_OK);
    ComPtr<IBasicAudio> audio;
    ASSERT_EQ(renderer.as(audio), com::S_OK);
    // Volume is in hundredths of a decibel and may not go above 0.
    EXPECT_EQ(audio->put_Volume(1), com::E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-2500), com::S_OK);
    LONG v = 0;
    audio->get_Volume(&v);
    EXPECT_EQ(v, -2500);
}

TEST(AudioRenderer, VolumeAndBalanceScaleTheSamples)
{
    int16_t s[] = {10000, -10000, 10000, -10000};
    // After the buffer come frames, channels, volume and balance; volume 0 and balance 0 leave the
    // samples untouched.
    ApplyVolume(s, 2, 2, 0, 0);
    EXPECT_EQ(s[0], 10000);
    ApplyVolume(s, 2, 2, -2000, 0); // -20 dB: a tenth
    EXPECT_EQ(s[0], 1000);
    EXPECT_EQ(s[1], -1000);
    int16_t b[] = {1000, 1000};
    ApplyVolume(b, 1, 2, 0, 10000); // all right: left silent
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 1000);
    int16_t m[] = {1000};
    // -10000 gives a gain of 0, so the sample is silenced.
    ApplyVolume(m, 1, 1, -10000, 0);
    EXPECT_EQ(m[0], 0);
    EXPECT_DOUBLE_EQ(GainOf(0), 1.0);
    EXPECT_DOUBLE_EQ(GainOf(-10000), 0.0);
}
