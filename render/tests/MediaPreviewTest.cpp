// The editors' media preview on clips made at test time: results without a graph, opening paused at
// the start, volume and keep-aspect reaching the graph, seeking by fraction, the completion command,
// and a presentation that cannot be built leaving nothing behind.
#include "CMediaPreviewWnd.h"
#include "MediaClips.h"
#include "ScreenChecks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace media;
using screentest::waitUntil;

namespace {

struct MediaPreview : ::testing::Test {
    QTemporaryDir dir;
    CMediaPreviewWnd window;

    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    std::string Clip(const char* name, int w, int h, double seconds, bool sound = false)
    {
        const QString path = mediaclips::Make(QDir(dir.path()), name, w, h, seconds, sound);
        EXPECT_FALSE(path.isEmpty()) << "ffmpeg could not make " << name;
        return path.toStdString();
    }
    template <typename T>
    com::ComPtr<T> Of(IGraphBuilder* graph)
    {
        com::ComPtr<T> p;
        if (graph)
            graph->QueryInterface(T::iid, p.putVoid());
        return p;
    }
};

TEST_F(MediaPreview, WithoutAGraphEveryOperationAnswersAsSpecified)
{
    OAFilterState state = 7;
    LONGLONG value = 7;
    EXPECT_EQ(window.Run(), com::E_POINTER);
    EXPECT_EQ(window.Pause(), com::E_NOINTERFACE);
    EXPECT_EQ(window.Stop(), com::S_FALSE);
    EXPECT_EQ(window.GetState(&state), com::S_FALSE);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(window.GetDuration(&value), com::S_FALSE);
    EXPECT_EQ(value, 0);
    value = 7;
    EXPECT_EQ(window.GetCurrentPosition(&value), com::S_FALSE);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(window.SeekToFraction(0.5), com::E_NOINTERFACE);
    EXPECT_EQ(window.SeekTo(0.5, 10'000'000), com::E_NOINTERFACE);
    EXPECT_EQ(window.SetVolume(-2000), com::S_FALSE);
    EXPECT_EQ(window.Volume(), -2000); // kept for the next file
    EXPECT_EQ(window.SetupVideoWindow(true), com::E_POINTER);
    EXPECT_EQ(window.OpenFile(""), com::S_OK);
    EXPECT_EQ(window.GetFileName(), "");
}

TEST_F(MediaPreview, AFileOpensPausedAtItsStartWithTheKeptVolumeAndAspect)
{
    const std::string wide = Clip("wide.mp4", 320, 120, 1.0, true);
    window.SetVolume(-10000); // Mute ticked before the file is chosen
    window.m_bKeepAspect = 1;
    ASSERT_EQ(window.OpenFile(wide), com::S_OK);
    EXPECT_EQ(window.GetFileName(), wide);
    EXPECT_TRUE(window.HasSampleGrabber());
    OAFilterState state = -1;
    ASSERT_TRUE(com::SUCCEEDED(window.GetState(&state)));
    EXPECT_EQ(state, State_Paused);
    LONGLONG position = -1;
    window.GetCurrentPosition(&position);
    EXPECT_EQ(position, 0);
    LONG volume = 0;
    ASSERT_TRUE(com::SUCCEEDED(Of<IBasicAudio>(window.Graph())->get_Volume(&volume)));
    EXPECT_EQ(volume, -10000);
    // A wide picture in a 4:3 window: letterboxed, centred top and bottom.
    LONG l, t, w, h;
    Of<IBasicVideo2>(window.Graph())->GetDestinationPosition(&l, &t, &w, &h);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 150);
    EXPECT_EQ(t, 75);

    // Without keep aspect the next file fills the window; the volume set now reaches the graph.
    window.m_bKeepAspect = 0;
    ASSERT_EQ(window.OpenFile(wide), com::S_OK);
    ASSERT_EQ(window.SetVolume(0), com::S_OK);
    Of<IBasicAudio>(window.Graph())->get_Volume(&volume);
    EXPECT_EQ(volume, 0);
    Of<IBasicVideo2>(window.Graph())->GetDestinationPosition(&l, &t, &w, &h);
    EXPECT_EQ((std::array<LONG, 4>{l, t, w, h}), (std::array<LONG, 4>{0, 0, 400, 300}));

    // A tall picture is pillarboxed. (Its width is no multiple of 16: the converters' last row must
    // not run past the sample buffer.)
    window.m_bKeepAspect = 1;
    ASSERT_EQ(window.OpenFile(Clip("tall.mp4", 120, 300, 0.5)), com::S_OK);
    Of<IBasicVideo2>(window.Graph())->GetDestinationPosition(&l, &t, &w, &h);
    EXPECT_EQ((std::array<LONG, 4>{l, t, w, h}), (std::array<LONG, 4>{140, 0, 120, 300}));

    // An empty path closes the preview.
    EXPECT_EQ(window.OpenFile(""), com::S_OK);
    EXPECT_EQ(window.Graph(), nullptr);
    EXPECT_FALSE(window.HasSampleGrabber());
}

TEST_F(MediaPreview, AFileThatCannotBeRenderedReportsTheFailureAndKeepsItsPath)
{
    const std::string bogus = (dir.path() + "/not-a-clip.avi").toStdString();
    {
        std::FILE* f = std::fopen(bogus.c_str(), "wb");
        std::fputs("nothing playable", f);
        std::fclose(f);
    }
    EXPECT_TRUE(com::FAILED(window.OpenFile(bogus)));
    EXPECT_EQ(window.GetFileName(), bogus);
    EXPECT_NE(window.Graph(), nullptr); // kept until the next open or close
    EXPECT_EQ(window.OpenFile(""), com::S_OK);
    EXPECT_EQ(window.Graph(), nullptr);
}

TEST_F(MediaPreview, SeeksGoToTheFractionOfTheLength)
{
    ASSERT_EQ(window.OpenFile(Clip("two.mp4", 160, 120, 2.0)), com::S_OK);
    LONGLONG length = 0;
    ASSERT_EQ(window.GetDuration(&length), com::S_OK);
    ASSERT_GT(length, 19'000'000);
    struct Case {
        double fraction;
        bool slider; // SeekTo with the length, as a dragged slider does
    };
    for (const Case c : {Case{0.5, false}, Case{0.25, true}, Case{1.0, false}, Case{0.0, true}, Case{0.75, false}}) {
        const HRESULT h = c.slider ? window.SeekTo(c.fraction, length) : window.SeekToFraction(c.fraction);
        ASSERT_TRUE(com::SUCCEEDED(h)) << c.fraction;
        OAFilterState state = -1;
        window.GetState(&state);
        EXPECT_EQ(state, State_Paused) << c.fraction;
        LONGLONG position = -1;
        window.GetCurrentPosition(&position);
        EXPECT_EQ(position, LONGLONG(double(length) * c.fraction)) << c.fraction;
    }
}

TEST_F(MediaPreview, APlayedFileSendsTheCompletionCommandToItsOwner)
{
    std::vector<int> commands;
    QObject::connect(&window, &CMediaPreviewWnd::Command, [&](int id) { commands.push_back(id); });
    window.m_nCompletionCommand = 32801;
    window.m_nForwardCommand = 32900;
    window.RouteCommand(32901); // not the forwarded one
    window.RouteCommand(32900);
    EXPECT_EQ(commands, std::vector<int>{32900});
    commands.clear();

    ASSERT_EQ(window.OpenFile(Clip("short.mp4", 160, 120, 0.4, true)), com::S_OK);
    // No clock: the clip runs through as fast as the sinks take it.
    Of<IMediaFilter>(window.Graph())->SetSyncSource(nullptr);
    ASSERT_EQ(window.Run(), com::S_OK);
    ASSERT_TRUE(waitUntil([&] { return !commands.empty(); }, 20000)) << "no completion command";
    EXPECT_EQ(commands, std::vector<int>{32801});
    // Without a completion command nothing is sent.
    commands.clear();
    window.m_nCompletionCommand = 0;
    window.SeekToFraction(0.0);
    window.Run();
    screentest::turn(800);
    EXPECT_TRUE(commands.empty());
}

TEST_F(MediaPreview, APresentationReplacesTheLastAndAFailureLeavesNoGraph)
{
    QWidget owner;
    owner.resize(320, 240);
    window.m_pVideoOwner = &owner;
    const std::string package = (dir.path() + "/show.pptx").toStdString(); // the filter shows an empty show
    ASSERT_EQ(window.OpenPresentation(package, 1024, 768), com::S_OK);
    IGraphBuilder* first = window.PresentationGraph();
    ASSERT_NE(first, nullptr);
    com::ComPtr<IVideoWindow> video = Of<IVideoWindow>(first);
    OAHWND drawnIn = nullptr;
    video->get_Owner(&drawnIn);
    EXPECT_EQ(drawnIn, &owner);
    OAFilterState state = -1;
    Of<IMediaControl>(first)->GetState(2000, &state);
    EXPECT_EQ(state, State_Running);
    // A second call closes the first graph before it builds its own.
    ASSERT_EQ(window.OpenPresentation(package, 1024, 768), com::S_OK);
    Of<IMediaControl>(first)->GetState(0, &state);
    EXPECT_EQ(state, State_Stopped);
    video->get_Owner(&drawnIn);
    EXPECT_EQ(drawnIn, nullptr);

    // Without the PPTX source filter the call stops at its first failure and releases what it built.
    QTemporaryDir empty;
    const QByteArray registry = qgetenv("SUITE_COMPONENT_REGISTRY");
    const QString none = empty.filePath("components.reg");
    QFile(none).open(QIODevice::WriteOnly);
    qputenv("SUITE_COMPONENT_REGISTRY", none.toLocal8Bit());
    const HRESULT h = window.OpenPresentation(package, 1024, 768);
    qputenv("SUITE_COMPONENT_REGISTRY", registry);
    EXPECT_TRUE(com::FAILED(h));
    EXPECT_EQ(window.PresentationGraph(), nullptr);
    // The file graph is independent of it.
    ASSERT_EQ(window.OpenFile(Clip("one.mp4", 160, 120, 0.5)), com::S_OK);
    EXPECT_NE(window.Graph(), nullptr);
}

} // namespace
