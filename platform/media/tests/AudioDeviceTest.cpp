// The audio renderer against a real sound server: a PulseAudio daemon with a null sink, started
// by the test when none runs (skipped where PulseAudio is not installed or cannot start).
#include "Activation.h"
#include "AudioRenderer.h"
#include "FilterGraph.h"
#include "GraphHelpers.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace media;
using namespace mediatest;
using com::ComPtr;

namespace {
// Returns whether a sound server answers, starting a PulseAudio daemon with a null sink only when
// none does; *started tells the caller whether it must kill that daemon afterwards.
bool startSoundServer(bool* started)
{
    *started = false;
    if (std::system("pactl info >/dev/null 2>&1") == 0)
        return true;
    if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0)
        return false;
    // -n skips the default script and -F /dev/null loads no other, so only the null sink and the
    // native protocol module are loaded; --exit-idle-time=-1 keeps the daemon alive while idle.
    if (std::system("pulseaudio --start --exit-idle-time=-1 -n -F /dev/null "
                    "--load='module-null-sink sink_name=suite_test_sink' --load=module-native-protocol-unix "
                    ">/dev/null 2>&1") != 0)
        return false;
    *started = true;
    // Checks that the daemon just started actually answers.
    return std::system("pactl info >/dev/null 2>&1") == 0;
}
} // namespace

TEST(AudioDevice, PlaysPcmThroughTheSoundServerToTheEnd)
{
    bool started = false;
    if (!startSoundServer(&started))
        GTEST_SKIP() << "no PulseAudio here; the renderer's formats are tested without a device";
    // Kills the daemon on every way out of the test, failed assertions and the skip below
    // included, but only when this test started it.
    struct Stop {
        bool started;
        ~Stop()
        {
            if (started)
                std::system("pulseaudio --kill >/dev/null 2>&1");
        }
    } stop{started};
    // The server may answer and still offer Qt no output device.
    if (QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "the sound server offers no output";

    QTemporaryDir dir;
    QString clip = dir.filePath("tone.wav");
    // A half-second 440 Hz stereo tone, 16-bit PCM at 48 kHz, a format the audio renderer accepts.
    QString cmd = QString("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 "
                          "-ac 2 -c:a pcm_s16le '%1'")
                      .arg(clip);
    ASSERT_EQ(std::system(cmd.toUtf8().constData()), 0);

    ComPtr<IGraphBuilder> graph;
    CreateFilterGraph(graph.put());
    std::u16string p = clip.toStdU16String();
    ASSERT_EQ(graph->RenderFile(p.c_str(), nullptr), com::S_OK);
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(graph->FindFilterByName(u"Audio Renderer", renderer.put()), com::S_OK);
    // The renderer the graph picked must be this project's audio renderer, not just some filter
    // with that name.
    auto* audio = dynamic_cast<CAudioRenderer*>(renderer.get());
    ASSERT_NE(audio, nullptr);
    ComPtr<IBasicAudio> basic;
    graph.as(basic);
    // Volume is in hundredths of a decibel: -600 is -6 dB.
    EXPECT_EQ(basic->put_Volume(-600), com::S_OK);
    ComPtr<IMediaControl> control;
    graph.as(control);
    ComPtr<IMediaEvent> events;
    graph.as(events);
    ASSERT_EQ(control->Run(), com::S_OK);
    // Running must have opened an output device on the server.
    EXPECT_TRUE(audio->hasDevice());
    // EC_COMPLETE means the whole clip was played to its end.
    EXPECT_TRUE(waitForEvent(events.get(), EC_COMPLETE));
    ASSERT_EQ(control->Stop(), com::S_OK);
}
