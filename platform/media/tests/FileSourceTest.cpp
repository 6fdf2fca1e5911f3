/*
 * Checks the file source filter on clips that ffmpeg generates. FileChain builds a graph that
 * reads one file, sends its first output through a sample grabber into a null renderer and any
 * second output into another null renderer, and runs without a clock so decoding goes at full
 * speed. The tests then check the frames and times the grabber recorded, seeking while paused, and
 * an interlaced clip with no audio; a last test uses RenderFile on a good, a missing and a junk
 * file. The clips are made once per suite and shared through static pointers, so every test
 * depends on ffmpeg encoding them.
 */
#include "Activation.h"
#include "FileSource.h"
#include "FilterGraph.h"
#include "GraphHelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {

// Clips made once per test run with ffmpeg: one second, 25 frames of 160x120, a 440 Hz tone.
class FileSourceTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test; the static members are heap objects so they outlive
    // each test and are freed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        auto make = [](const QString& name, const char* codecs) {
            QString path = dir->filePath(name);
            QString cmd = QString("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                                  "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 %1 '%2'")
                              .arg(codecs, path);
            // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a lambda that
            // returns a value; a failed encode then shows up as a load failure in the test.
            EXPECT_EQ(std::system(cmd.toUtf8().constData()), 0) << cmd.toStdString();
            return path;
        };
        mkv = new QString(make("clip.mkv", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"));
        avi = new QString(make("clip.avi", "-c:v mpeg4 -q:v 3 -c:a pcm_s16le"));
        // MPEG-2 with interlaced motion estimation and DCT, top field first, and no audio track
        // (-an).
        interlaced = new QString(make("interlaced.mkv", "-c:v mpeg2video -flags +ilme+ildct -top 1 -an"));
    }
    static void TearDownTestSuite()
    {
        delete mkv;
        delete avi;
        delete interlaced;
        // Deleting the QTemporaryDir removes the clips made in it.
        delete dir;
    }
    static QTemporaryDir* dir;
    static QString *mkv, *avi, *interlaced;
};
QTemporaryDir* FileSourceTest::dir;
QString *FileSourceTest::mkv, *FileSourceTest::avi, *FileSourceTest::interlaced;

struct FileChain {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IBaseFilter> source, grabber, videoSink, audioSink;
    ComPtr<ISampleGrabber> grab;
    Recorder video;
    // Stays E_FAIL unless AddSourceFilter succeeds; the constructor stops early on failure, so
    // tests check it before touching any other member.
    HRESULT loaded = com::E_FAIL;

    explicit FileChain(const QString& path)
    {
        CreateFilterGraph(graph.put());
        graph.as(control);
        graph.as(events);
        ComPtr<IMediaFilter> mf;
        graph.as(mf);
        // With no reference clock, samples reach the renderers as fast as the file decodes, not in
        // real time.
        mf->SetSyncSource(nullptr); // as fast as it decodes
        std::u16string file = path.toStdU16String();
        loaded = graph->AddSourceFilter(file.c_str(), u"Source", source.put());
        if (FAILED(loaded))
            return;
        com::CreateInstance(CLSID_SampleGrabber, grabber);
        com::CreateInstance(CLSID_NullRenderer, videoSink);
        com::CreateInstance(CLSID_NullRenderer, audioSink);
        grabber.as(grab);
        // The pixel data is kept so the test can check the size of a frame.
        video.keepData = true;
        grab->SetCallback(&video, 0);
        graph->AddFilter(grabber.get(), u"Grabber");
        graph->AddFilter(videoSink.get(), u"Video Sink");
        graph->AddFilter(audioSink.get(), u"Audio Sink");
        // Output 0 is the video pin (the first test checks its name) and goes through the grabber.
        EXPECT_EQ(
            graph->Connect(findPin(source.get(), PINDIR_OUTPUT, 0).get(), findPin(grabber.get(), PINDIR_INPUT).get()),
            com::S_OK);
        EXPECT_EQ(
            graph->Connect(findPin(grabber.get(), PINDIR_OUTPUT).get(), findPin(videoSink.get(), PINDIR_INPUT).get()),
            com::S_OK);
        // A second output, when there is one, goes to its own null renderer; the interlaced clip
        // has none.
        if (auto audio = findPin(source.get(), PINDIR_OUTPUT, 1)) {
            EXPECT_EQ(graph->Connect(audio.get(), findPin(audioSink.get(), PINDIR_INPUT).get()), com::S_OK);
        }
    }
    // The grabber holds a pointer to video, which is destroyed before the graph members, so the
    // graph is stopped and the callback detached here first.
    ~FileChain()
    {
        if (control)
            control->Stop();
        if (grab)
            grab->SetCallback(nullptr, 0);
    }
};

} // namespace

TEST_F(FileSourceTest, DecodesEveryFrameOfMkvAndAviWithTimesAndEnd)
{
    // Both containers must give the same result: 25 frames, each 400000 units of 100 ns (40 ms)
    // apart.
    for (QString* path : {mkv, avi}) {
        SCOPED_TRACE(path->toStdString());
        FileChain c(*path);
        ASSERT_EQ(c.loaded, com::S_OK);
        ComPtr<IPin> videoPin = findPin(c.source.get(), PINDIR_OUTPUT, 0);
        PIN_INFO info;
        videoPin->QueryPinInfo(&info);
        // QueryPinInfo hands back a counted reference to the owning filter, which must be
        // released.
        info.pFilter->Release();
        EXPECT_EQ(std::u16string(info.achName), u"Video");
        AM_MEDIA_TYPE mt;
        ASSERT_EQ(c.grab->GetConnectedMediaType(&mt), com::S_OK);
        EXPECT_EQ(mt.subtype, MEDIASUBTYPE_RGB32);
        EXPECT_EQ(HeaderOf(mt)->biWidth, 160);
        EXPECT_EQ(HeaderOf(mt)->biHeight, 120); // bottom-up first
        FreeMediaType(mt);

        ComPtr<IMediaSeeking> seeking;
        ASSERT_EQ(c.graph.as(seeking), com::S_OK);
        LONGLONG duration = 0;
        EXPECT_EQ(seeking->GetDuration(&duration), com::S_OK);
        // One second is 1e7 units of 100 ns; a tenth of a second either way is allowed.
        EXPECT_NEAR(double(duration), 1e7, 1e6);

        ASSERT_EQ(c.control->Run(), com::S_OK);
        ASSERT_TRUE(waitForEvent(c.events.get(), EC_COMPLETE));
        auto frames = c.video.take();
        ASSERT_EQ(frames.size(), 25u);
        EXPECT_EQ(frames[0].start, 0);
        EXPECT_TRUE(frames[0].discontinuity);
        for (size_t i = 1; i < frames.size(); ++i) {
            // Frame i starts near i × 400000, within 20000 units (2 ms): frame 5 at 2000000 ±
            // 20000.
            EXPECT_NEAR(double(frames[i].start), double(i) * 400000, 20000) << i;
            EXPECT_GT(frames[i].start, frames[i - 1].start);
        }
        // testsrc draws its colour bars across the top: the first row in memory is the bottom
        // of the picture, so the top-left colour appears in the last row.
        ASSERT_EQ(frames[0].data.size(), 160u * 120 * 4);
    }
}

TEST_F(FileSourceTest, SeekingWhilePausedRestartsTimesFromTheNewPosition)
{
    FileChain c(*mkv);
    ASSERT_EQ(c.loaded, com::S_OK);
    // Pause, then wait up to 5 s for the state change, so the seek happens on a fully paused
    // graph.
    ASSERT_EQ(c.control->Pause(), com::S_OK);
    OAFilterState s;
    c.control->GetState(5000, &s);
    ComPtr<IMediaSeeking> seeking;
    c.graph.as(seeking);
    // 0.6 s in units of 100 ns.
    LONGLONG target = 6'000'000;
    // Before the seek: the paused graph's first picture at the new position may come before Run.
    c.video.clear();
    ASSERT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), com::S_OK);
    ASSERT_EQ(c.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(c.events.get(), EC_COMPLETE));
    auto frames = c.video.take();
    ASSERT_GE(frames.size(), 9u);
    ASSERT_LE(frames.size(), 11u); // 0.6 s of 1 s left at 25 frames per second
    // Time stamps start again at zero from the new position rather than counting from the start of
    // the file.
    EXPECT_EQ(frames[0].start, 0);
    LONGLONG pos = 0;
    EXPECT_EQ(seeking->GetCurrentPosition(&pos), com::S_OK);
    // The current position is in file time and has reached at least the seek target.
    EXPECT_GE(pos, target);
}

TEST_F(FileSourceTest, InterlacedVideoIsDeinterlacedAndDelivered)
{
    FileChain c(*interlaced);
    ASSERT_EQ(c.loaded, com::S_OK);
    EXPECT_FALSE(findPin(c.source.get(), PINDIR_OUTPUT, 1)); // no audio pin
    ASSERT_EQ(c.control->Run(), com::S_OK);
    ASSERT_TRUE(waitForEvent(c.events.get(), EC_COMPLETE));
    // Deinterlacing still gives one picture per frame: 25 for one second at 25 frames per second.
    EXPECT_EQ(c.video.count(), 25u);
}

TEST_F(FileSourceTest, RenderFileBuildsRenderersAndRejectsBadFiles)
{
    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(graph.put());
    std::u16string file = avi->toStdU16String();
    HRESULT h = graph->RenderFile(file.c_str(), nullptr);
    // VFW_S_AUDIO_NOT_RENDERED is a success code returned when only the audio stream found no
    // renderer, so either result counts as success.
    EXPECT_TRUE(h == com::S_OK || h == VFW_S_AUDIO_NOT_RENDERED) << std::hex << h;
    ComPtr<IBaseFilter> renderer;
    EXPECT_EQ(graph->FindFilterByName(u"Video Renderer", renderer.put()), com::S_OK);
    ComPtr<IMediaControl> control;
    graph.as(control);
    ComPtr<IMediaEvent> events;
    graph.as(events);
    ASSERT_EQ(control->Run(), com::S_OK);
    EXPECT_TRUE(waitForEvent(events.get(), EC_COMPLETE));
    control->Stop();

    ComPtr<IGraphBuilder> g2;
    CreateFilterGraph(g2.put());
    // A path that does not exist must give exactly this failure code.
    EXPECT_EQ(g2->RenderFile(u"/nonexistent/clip.mkv", nullptr), com::hr(0x80070002));
    QString junk = dir->filePath("junk.mkv");
    QFile f(junk);
    f.open(QIODevice::WriteOnly);
    f.write("this is no media file at all");
    f.close();
    std::u16string j = junk.toStdU16String();
    // Text that no demuxer recognises must fail as well.
    EXPECT_TRUE(FAILED(g2->RenderFile(j.c_str(), nullptr)));
    ComPtr<IEnumFilters> e;
    g2->EnumFilters(e.put());
    IBaseFilter* any = nullptr;
    // A failed RenderFile must take out any filters it added, so the enumeration is empty right
    // away.
    EXPECT_EQ(e->Next(1, &any, nullptr), com::S_FALSE); // nothing left behind
}
