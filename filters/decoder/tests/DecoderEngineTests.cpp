// The decoder's FFmpeg core against FFmpeg's own decode of files made by ffmpeg at test time.
#include "DecoderTestMedia.h"
#include "EngineHarness.h"
#include "OutputFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace decoder;
using namespace decodertest;

namespace {

// How FFmpeg's command line decodes as each build does.
std::string InputOptions(const DecoderVariant& v) { return v.tuneDecoders ? "-skip_loop_filter all" : ""; }
// The variant's de-interlace filter string goes to the reference decode, so both sides apply the
// same filter, or none when it is empty.
std::string Filters(const DecoderVariant& v) { return std::string(v.deinterlaceFilter); }
// Rows index the engine's output formats and are 0 to 2 here. Row 0 has 4 bytes per pixel and row
// 1 has 2, matching VideoSampleSize in StreamInformation.
const char* PixelFormatName(int row)
{
    static const char* names[] = {"bgra", "uyvy422", "yuyv422"};
    return names[row];
}

// The digests are kept in delivery order, so comparing the vectors checks both the content and the
// order of the pictures.
std::vector<std::string> Md5s(const std::vector<VideoFrame>& frames)
{
    std::vector<std::string> out;
    for (const VideoFrame& f : frames)
        out.push_back(f.md5);
    return out;
}

} // namespace

// ---------------------------------------------------------------- opening

TEST(DecoderOpen, FailuresGiveTheBuildsCodes)
{
    // The same failure gives each variant its own code, so every failure appears once per variant.
    struct Case {
        const char* what;
        std::string file;
        const DecoderVariant* variant;
        uint32_t expected;
    };
    const std::string missing = (MediaDir() / "missing.ts").string();
    const Case cases[] = {
        {"missing file", missing, &kTsavrin, 0x8011001A},
        {"missing file", missing, &kMovandel, 0x80110010},
        {"not media", fixture::NotMedia("ts"), &kTsavrin, 0x8011001A},
        {"not media", fixture::NotMedia("mov"), &kMovandel, 0x80110010},
        {"audio only", fixture::AudioOnlyTs(), &kTsavrin, 0x80110019},
        {"audio only", fixture::AudioOnlyMp4(), &kMovandel, 0x8011000F},
        {"no video decoder", fixture::UnknownVideoCodecMp4(), &kMovandel, 0x80110011},
        {"no video decoder", fixture::UnknownVideoCodecMp4(), &kTsavrin, 0x8011001B},
    };
    // Each case gets a fresh engine. After a failed load, nothing is loaded and the file name
    // query answers with the variant's NoFileName code rather than a name.
    for (const Case& c : cases) {
        DecoderEngine engine(*c.variant);
        EXPECT_EQ(uint32_t(engine.Load(c.file, false)), c.expected) << c.what << " " << c.variant->name;
        EXPECT_FALSE(engine.IsLoaded());
        std::string name;
        EXPECT_EQ(uint32_t(engine.GetCurFile(&name)), c.variant->errorCode(DecoderError::NoFileName));
    }
}

TEST(DecoderOpen, QueriesBeforeLoad)
{
    // Every stream query made before Load answers with that variant's NotLoaded code.
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        DecoderEngine engine(*v);
        const uint32_t notLoaded = v->errorCode(DecoderError::NotLoaded);
        VideoFrameFormat f;
        int64_t t = 0;
        int32_t x = 0, y = 0, r[4];
        AudioFormat a;
        EXPECT_EQ(uint32_t(engine.GetVideoFrameFormat(&f)), notLoaded);
        EXPECT_EQ(uint32_t(engine.GetAvgTimePerFrame(&t)), notLoaded);
        EXPECT_EQ(uint32_t(engine.GetPictureAspectRatio(&x, &y)), notLoaded);
        EXPECT_EQ(uint32_t(engine.GetVideoRect(&r[0], &r[1], &r[2], &r[3])), notLoaded);
        EXPECT_EQ(uint32_t(engine.GetAudioFormat(&a)), notLoaded);
        std::string name;
        EXPECT_EQ(uint32_t(engine.GetCurFile(&name)), v->errorCode(DecoderError::NoFileName));
    }
}

TEST(DecoderOpen, StreamInformation)
{
    DecoderEngine engine(kTsavrin);
    ASSERT_EQ(engine.Load(fixture::Mpeg2Ts(), false), Ok);
    std::string name;
    ASSERT_EQ(engine.GetCurFile(&name), Ok);
    EXPECT_EQ(name, fixture::Mpeg2Ts());
    VideoFrameFormat f;
    ASSERT_EQ(engine.GetVideoFrameFormat(&f), Ok);
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 240);
    // I420 has 12 bits per pixel, so 320 x 240 x 3 / 2 = 115200 bytes per picture.
    EXPECT_EQ(f.bitCount, 12);
    EXPECT_EQ(f.compression, fourcc('I', '4', '2', '0'));
    EXPECT_EQ(f.sizeImage, 320u * 240 * 3 / 2);
    // A null output pointer is refused with the invalid-argument code, even on a loaded engine.
    EXPECT_EQ(engine.GetVideoFrameFormat(nullptr), ErrorInvalidArg);
    int64_t perFrame = 0;
    ASSERT_EQ(engine.GetAvgTimePerFrame(&perFrame), Ok);
    // Times are in 100-ns units: 400000 is 40 ms per frame, which is 25 frames per second.
    EXPECT_EQ(perFrame, 400000);
    int32_t r[4];
    ASSERT_EQ(engine.GetVideoRect(&r[0], &r[1], &r[2], &r[3]), Ok);
    EXPECT_EQ(r[2], 320);
    EXPECT_EQ(r[3], 240);
    AudioFormat a;
    ASSERT_EQ(engine.GetAudioFormat(&a), Ok);
    EXPECT_EQ(a, AudioFormat::pcm16(1, 48000));
    // The output sample sizes follow the connected row, not the I420 source: 307200 bytes for row
    // 0 and 153600 for row 1.
    EXPECT_EQ(engine.VideoSampleSize(0), 320u * 240 * 4);
    EXPECT_EQ(engine.VideoSampleSize(1), 320u * 240 * 2);
    // 2e7 is 2 s, with a tolerance of 0.1 s.
    EXPECT_NEAR(double(engine.GetDuration()), 2e7, 1e6);
}

TEST(DecoderOpen, SecondOrFailedLoadLeavesACleanFilter)
{
    DecoderEngine engine(kTsavrin);
    // A failed open stores nothing, and the filter takes a good file afterwards.
    EXPECT_EQ(uint32_t(engine.Load(fixture::AudioOnlyTs(), false)), 0x80110019u);
    EXPECT_FALSE(engine.IsLoaded());
    ASSERT_EQ(engine.Load(fixture::Mpeg2Ts(), false), Ok);
    // A second file is refused; the first stays, with its name.
    EXPECT_EQ(engine.Load(fixture::TwoAudioTs(), false), ErrorUnexpected);
    std::string name;
    ASSERT_EQ(engine.GetCurFile(&name), Ok);
    EXPECT_EQ(name, fixture::Mpeg2Ts());
    // While a pin is connected the build's own code answers.
    EXPECT_EQ(uint32_t(engine.Load(fixture::TwoAudioTs(), true)), 0x8011001Fu);
    ASSERT_EQ(engine.GetCurFile(&name), Ok);
    EXPECT_EQ(name, fixture::Mpeg2Ts());
}

TEST(DecoderOpen, LastAudioStreamPlays)
{
    DecoderEngine engine(kTsavrin);
    // The file holds two audio streams. The engine picks container index 2, and its PCM must match
    // ffmpeg's decode of the second audio stream, "0:a:1".
    ASSERT_EQ(engine.Load(fixture::TwoAudioTs(), false), Ok);
    EXPECT_EQ(engine.File()->audioIndex(), 2);
    std::vector<uint8_t> pcm;
    DecodeAllAudio(engine, pcm);
    EXPECT_EQ(pcm, ReferencePcm(fixture::TwoAudioTs(), "0:a:1"));
}

// ---------------------------------------------------------------- frames

struct FrameCase {
    // `file` builds the fixture at test time, `row` selects the output format, and `bottomUp`
    // selects the row order of the written picture.
    const char* name;
    std::string (*file)();
    const DecoderVariant* variant;
    int row;
    bool bottomUp;
    // The case prints by its name, so failures name the case rather than dumping its bytes.
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class DecoderFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DecoderFrames, MatchFfmpegsOwnDecode)
{
    const FrameCase& c = GetParam();
    const std::string file = c.file();
    DecoderEngine engine(*c.variant);
    ASSERT_EQ(engine.Load(file, false), Ok);
    std::vector<VideoFrame> frames = DecodeAllVideo(engine, c.row, c.bottomUp);
    std::vector<std::string> reference =
        ReferenceFrameMd5(file, InputOptions(*c.variant), Filters(*c.variant), PixelFormatName(c.row));
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(Md5s(frames), reference);
    // Times run from 0, one frame after the other (within the truncation of the conversion).
    ASSERT_FALSE(frames.empty());
    // With a tolerance of 1.0 in 100-ns units, each frame must start where the one before it
    // stopped.
    EXPECT_EQ(frames.front().start, 0);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(double(frames[i].start), double(frames[i - 1].stop), 1.0)
            << "frame " << i << " starts at " << frames[i].start << ", the one before ran " << frames[i - 1].start
            << " to " << frames[i - 1].stop;
}

// The cases cover both variants, all three output rows and both row orders; the interlaced file
// goes through the de-interlacer.
INSTANTIATE_TEST_SUITE_P(Files, DecoderFrames,
                         ::testing::Values(FrameCase{"Mpeg2TsRgb32TopDown", fixture::Mpeg2Ts, &kTsavrin, 0, false},
                                           FrameCase{"Mpeg2TsRgb32BottomUp", fixture::Mpeg2Ts, &kTsavrin, 0, true},
                                           FrameCase{"Mpeg2TsUyvy", fixture::Mpeg2Ts, &kTsavrin, 1, true},
                                           FrameCase{"InterlacedTsYuy2", fixture::InterlacedTs, &kTsavrin, 2, false},
                                           FrameCase{"H264Mp4Rgb32BottomUp", fixture::H264Mp4, &kMovandel, 0, true},
                                           FrameCase{"H264MovYuy2", fixture::H264Mov, &kMovandel, 2, false}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- audio

TEST(DecoderAudio, CopiesTheSourceFormat)
{
    struct Case {
        std::string (*file)();
        const DecoderVariant* variant;
    };
    for (const Case& c : {Case{fixture::Mpeg2Ts, &kTsavrin}, Case{fixture::H264Mp4, &kMovandel}}) {
        DecoderEngine engine(*c.variant);
        ASSERT_EQ(engine.Load(c.file(), false), Ok);
        std::vector<uint8_t> pcm;
        std::vector<AudioSample> samples = DecodeAllAudio(engine, pcm);
        // The PCM must equal ffmpeg's decode of the first audio stream byte for byte, so the
        // source format is passed through unchanged.
        EXPECT_EQ(pcm, ReferencePcm(c.file(), "0:a:0")) << c.file();
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples.front().start, 0);
        AudioFormat f;
        engine.GetAudioFormat(&f);
        for (size_t i = 1; i < samples.size(); ++i) {
            EXPECT_NEAR(double(samples[i].start), double(samples[i - 1].stop), 1.0) << i;
            // Each sample's duration is derived from its byte length. For mono 16-bit at 48000 Hz
            // (96000 bytes/s), 2304 bytes give 2304 x 10,000,000 / 96000 = 240000, which is 24 ms.
            EXPECT_EQ(samples[i].stop - samples[i].start, int64_t(samples[i].length) * 10'000'000 / f.avgBytesPerSec);
        }
    }
}

TEST(DecoderAudio, FoldsSixChannelsToTwo)
{
    DecoderEngine engine(kTsavrin);
    ASSERT_EQ(engine.Load(fixture::SixChannelTs(), false), Ok);
    AudioFormat source;
    ASSERT_EQ(engine.GetAudioFormat(&source), Ok);
    ASSERT_EQ(source, AudioFormat::pcm16(6, 48000));
    EXPECT_EQ(engine.GetAudioConversionMode(AudioFormat::pcm16(2, 48000)), AudioFoldSixToTwo);

    std::vector<uint8_t> pcm;
    std::vector<AudioSample> samples = DecodeAllAudio(engine, pcm, 576000, AudioFormat::pcm16(2, 48000));
    std::vector<uint8_t> six = ReferencePcm(fixture::SixChannelTs(), "0:a:0");
    // Two of six channels remain, so the output is one third of the source bytes.
    ASSERT_EQ(pcm.size(), six.size() / 3);
    // Reads the i-th little-endian 16-bit sample.
    auto sample = [](const std::vector<uint8_t>& b, size_t i) { return int16_t(b[2 * i] | b[2 * i + 1] << 8); };
    // Rounds toward minus infinity: -5 gives -((5 + 3) / 4) = -2, where plain integer division
    // would give -1.
    auto floorDiv4 = [](int sum) { return sum >= 0 ? sum / 4 : -((-sum + 3) / 4); };
    size_t mismatches = 0;
    // Each frame of six channels is 12 bytes.
    for (size_t f = 0; f < six.size() / 12; ++f) {
        int s[6];
        for (int k = 0; k < 6; ++k)
            s[k] = sample(six, f * 6 + k);
        // The left output averages source channels 0, 2, 4 and 5; the right averages 1, 3, 4 and
        // 5.
        mismatches += sample(pcm, 2 * f) != floorDiv4(s[0] + s[2] + s[4] + s[5]);
        mismatches += sample(pcm, 2 * f + 1) != floorDiv4(s[1] + s[3] + s[4] + s[5]);
    }
    EXPECT_EQ(mismatches, 0u);
    // Two channels at 48000 Hz: 4 bytes per 1/48000 s.
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples[0].stop - samples[0].start, int64_t(samples[0].length) * 10'000'000 / (4 * 48000));
}

TEST(DecoderAudio, SplitsWhatDoesNotFitTheSample)
{
    DecoderEngine engine(kTsavrin);
    ASSERT_EQ(engine.Load(fixture::Mpeg2Ts(), false), Ok);
    // 1000 bytes hold 500 mono samples; an MP2 frame decodes to 1152.
    std::vector<uint8_t> pcm;
    // With a 1000-byte cap, one 2304-byte MP2 frame comes out as 1000, 1000 and 304 bytes.
    std::vector<AudioSample> samples = DecodeAllAudio(engine, pcm, 1000);
    EXPECT_EQ(pcm, ReferencePcm(fixture::Mpeg2Ts(), "0:a:0"));
    for (const AudioSample& s : samples)
        EXPECT_LE(s.length, 1000u);
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_NEAR(double(samples[i].start), double(samples[i - 1].stop), 1.0) << i;
}

TEST(DecoderAudio, OtherConnectionsGetTheirOwnFormat)
{
    // Mono 48000 Hz delivered to a stereo 44100 Hz connection: converted, not folded.
    DecoderEngine engine(kTsavrin);
    ASSERT_EQ(engine.Load(fixture::Mpeg2Ts(), false), Ok);
    EXPECT_EQ(engine.GetAudioConversionMode(AudioFormat::pcm16(2, 44100)), AudioOther);
    std::vector<uint8_t> pcm;
    std::vector<AudioSample> samples = DecodeAllAudio(engine, pcm, 576000, AudioFormat::pcm16(2, 44100));
    ASSERT_FALSE(samples.empty());
    // Stereo 16-bit at 44100 Hz is 176400 bytes per second, so about 352800 bytes make the file's
    // 2 s.
    const double seconds = double(pcm.size()) / (4 * 44100);
    EXPECT_NEAR(seconds, 2.0, 0.1);
    EXPECT_EQ(samples[0].stop - samples[0].start, int64_t(samples[0].length) * 10'000'000 / (4 * 44100));
}

// ---------------------------------------------------------------- video rules

TEST(DecoderVideo, QualityMessageDropsOneFrame)
{
    struct Case {
        const DecoderVariant* variant;
        std::string (*file)();
        int64_t late;
        size_t dropped;
    };
    // A late report of 6,000,000 (0.6 s) drops one frame in Tsavrin, 5,000,000 drops none, and
    // Movandel drops none at all.
    const Case cases[] = {
        {&kTsavrin, fixture::Mpeg2Ts, 6'000'000, 1},
        {&kTsavrin, fixture::Mpeg2Ts, 5'000'000, 0},
        {&kMovandel, fixture::H264Mp4, 6'000'000, 0},
    };
    for (const Case& c : cases) {
        DecoderEngine engine(*c.variant);
        ASSERT_EQ(engine.Load(c.file(), false), Ok);
        std::vector<std::string> reference =
            ReferenceFrameMd5(c.file(), InputOptions(*c.variant), Filters(*c.variant), "bgra");
        // The callback given to DecodeAllVideo sends the late report to the engine.
        std::vector<VideoFrame> frames = DecodeAllVideo(engine, 0, false, [&] { engine.NotifyQualityLate(c.late); });
        // The expected list skips the first `dropped` reference digests, so the dropped frame is
        // the first one.
        std::vector<std::string> expected(reference.begin() + c.dropped, reference.end());
        EXPECT_EQ(Md5s(frames), expected) << c.variant->name << " late " << c.late;
    }
}

TEST(DecoderVideo, StopPositionEndsTheStream)
{
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        DecoderEngine engine(*v);
        ASSERT_EQ(engine.Load(v == &kTsavrin ? fixture::Mpeg2Ts() : fixture::H264Mp4(), false), Ok);
        // 10,000,000 is 1 s.
        engine.ChangeStop(10'000'000);
        EXPECT_EQ(engine.StopPosition(), 10'000'000);
        std::vector<VideoFrame> frames = DecodeAllVideo(engine, 0, false);
        ASSERT_GE(frames.size(), 2u);
        // The frame whose stop reaches 1 s is the last one delivered.
        EXPECT_GE(frames.back().stop, 10'000'000) << v->name;
        EXPECT_LT(frames[frames.size() - 2].stop, 10'000'000) << v->name;
    }
}

TEST(DecoderSeeking, StopClamp)
{
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        DecoderEngine engine(*v);
        ASSERT_EQ(engine.Load(v == &kTsavrin ? fixture::Mpeg2Ts() : fixture::H264Mp4(), false), Ok);
        // At load, the stop is the container's duration in variants with stopAtLoad, and -1
        // otherwise.
        EXPECT_EQ(engine.StopPosition(), v->stopAtLoad ? engine.File()->containerDuration() : -1);
        // Beyond the file: the longer stream's duration.
        engine.ChangeStop(1'000'000'000);
        EXPECT_EQ(engine.StopPosition(), engine.GetDuration()) << v->name;
        engine.ChangeStop(5'000'000);
        EXPECT_EQ(engine.StopPosition(), 5'000'000) << v->name;
    }
}

TEST(DecoderSeeking, StopBeforeTheSeekBaseIsExchanged)
{
    DecoderEngine engine(kTsavrin);
    ASSERT_EQ(engine.Load(fixture::Mpeg2Ts(), false), Ok);
    // After a seek to 1.2 s, a stop of 0.5 s lies before the seek base, so the two values are
    // swapped.
    engine.SeekStreams(12'000'000, {});
    const int64_t base = engine.SeekBase();
    ASSERT_GT(base, 5'000'000);
    engine.ChangeStop(5'000'000);
    EXPECT_EQ(engine.StopPosition(), base);
    EXPECT_EQ(engine.SeekBase(), 5'000'000);
}

TEST(DecoderSeeking, SamePositionMovesTheContainerOnce)
{
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        DecoderEngine engine(*v);
        ASSERT_EQ(engine.Load(v == &kTsavrin ? fixture::Mpeg2Ts() : fixture::H264Mp4(), false), Ok);
        // The second seek to the same 0.8 s leaves the container where it is but still skips to a
        // key picture.
        engine.SeekStreams(8'000'000, {});
        const int after = engine.ContainerSeekCount();
        EXPECT_GE(after, 1);
        engine.SeekStreams(8'000'000, {});
        EXPECT_EQ(engine.ContainerSeekCount(), after) << v->name;
        EXPECT_TRUE(engine.SkippingToKeyPicture());
    }
}

TEST(DecoderSeeking, SeekToZeroHidesPicturesOnlyInTsavrin)
{
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        DecoderEngine engine(*v);
        ASSERT_EQ(engine.Load(v == &kTsavrin ? fixture::Mpeg2Ts() : fixture::H264Mp4(), false), Ok);
        // Seeking to 0 on a freshly loaded file skips to a key picture in Tsavrin only.
        engine.SeekStreams(0, {});
        EXPECT_EQ(engine.SkippingToKeyPicture(), v == &kTsavrin) << v->name;
    }
}

// ---------------------------------------------------------------- queues and threads

TEST(DecoderQueues, BoundedAndStopPromptlyWhenNothingDrains)
{
    struct Case {
        bool video, audio;
    };
    // Three cases: both pins connected, video only and audio only.
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        DecoderEngine engine(kTsavrin);
        ASSERT_EQ(engine.Load(fixture::Mpeg2Ts(), false), Ok);
        StreamingSetup setup;
        setup.videoConnected = c.video;
        setup.videoFormatRow = 0;
        setup.audioConnected = c.audio;
        AudioFormat source;
        engine.GetAudioFormat(&source);
        setup.audioConnection = source;
        ASSERT_EQ(engine.Pause(setup), Ok);
        // Nobody decodes: the reader fills a queue to its bound and waits there.
        for (int i = 0; i < 400; ++i) {
            if (engine.QueuedPackets(PinKind::Video) == PacketQueue::Capacity ||
                engine.QueuedPackets(PinKind::Audio) == PacketQueue::Capacity)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The extra 30 ms checks that the queue stays at its bound instead of passing it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const size_t video = engine.QueuedPackets(PinKind::Video);
        const size_t audio = engine.QueuedPackets(PinKind::Audio);
        EXPECT_EQ(std::max(video, audio), PacketQueue::Capacity);
        EXPECT_LE(video, PacketQueue::Capacity);
        EXPECT_LE(audio, PacketQueue::Capacity);
        // A pin that is not connected gets no packets queued.
        if (!c.video) {
            EXPECT_EQ(video, 0u);
        }
        if (!c.audio) {
            EXPECT_EQ(audio, 0u);
        }
        EXPECT_TRUE(engine.DemuxThreadRunning());
        // Stop must end the reader even though it is blocked on a full queue, and stopping leaves
        // both queues empty.
        engine.BeginStop();
        engine.FinishStop();
        EXPECT_FALSE(engine.DemuxThreadRunning());
        EXPECT_EQ(engine.QueuedPackets(PinKind::Video), 0u);
        EXPECT_EQ(engine.QueuedPackets(PinKind::Audio), 0u);
    }
}

// At the end of the file the demux thread sleeps: it does not wake while nothing happens, a seek
// hands reading back to it (it reads the new position to the end and sleeps again), and Stop ends it.
TEST(DecoderQueues, DemuxThreadSleepsAtTheEndUntilASeek)
{
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        SCOPED_TRACE(v->name);
        DecoderEngine engine(*v);
        ASSERT_EQ(engine.Load(v == &kTsavrin ? fixture::Mpeg2Ts() : fixture::H264Mp4(), false), Ok);
        StreamingSetup setup;
        setup.videoConnected = true;
        setup.videoFormatRow = 0;
        ASSERT_EQ(engine.Pause(setup), Ok);
        FakePin video(engine, PinKind::Video);
        video.Start();
        auto parkedAfterTheEnd = [&] {
            if (!video.WaitEnded(20000))
                return false;
            // Waits up to 4000 x 5 ms = 20 s for the thread to park after the video pin has ended.
            for (int i = 0; i < 4000 && !engine.DemuxThreadParked(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return engine.DemuxThreadParked();
        };
        ASSERT_TRUE(parkedAfterTheEnd());
        EXPECT_FALSE(video.Frames().empty());

        // A thread that polled would wake many times over while the test looks away.
        const uint64_t wakes = engine.DemuxThreadWakes();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(engine.DemuxThreadWakes(), wakes);
        EXPECT_TRUE(engine.DemuxThreadParked());
        EXPECT_TRUE(engine.DemuxThreadRunning());

        SeekPins pins{nullptr, &video, false, true, false};
        // A move to 0.1 s advances the reading generation, so the parked thread wakes, reads the
        // new position to the end and parks again, raising the wake count.
        engine.ChangeStart(PinKind::Video, 1'000'000, pins);
        ASSERT_TRUE(parkedAfterTheEnd());
        EXPECT_GT(engine.DemuxThreadWakes(), wakes);
        EXPECT_FALSE(video.Frames().empty());

        // The same stop order as the other streaming tests: BeginStop, then the pins finish, then
        // FinishStop.
        engine.BeginStop();
        video.Finish();
        engine.FinishStop();
        EXPECT_FALSE(engine.DemuxThreadRunning());
    }
}

struct SeekCase {
    const char* name;
    const DecoderVariant* variant;
    std::string (*file)();
    // Targets are in 100-ns units and are applied in order, each seek starting from where the last
    // one left off.
    std::vector<int64_t> targets;
    friend void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }
};

class DecoderSeekPlayback : public ::testing::TestWithParam<SeekCase> {};

// Both pins stream on threads of their own; seeks arrive from the test's thread the way a graph
// sends them to both pins. After each, the pictures restart at time 0 and run on as FFmpeg decodes
// them to the end of the file.
TEST_P(DecoderSeekPlayback, FramesAfterASeekRunToTheEnd)
{
    const SeekCase& c = GetParam();
    const std::string file = c.file();
    const std::vector<std::string> reference =
        ReferenceFrameMd5(file, InputOptions(*c.variant), Filters(*c.variant), "bgra");
    DecoderEngine engine(*c.variant);
    ASSERT_EQ(engine.Load(file, false), Ok);
    StreamingSetup setup;
    setup.videoConnected = true;
    setup.videoFormatRow = 0;
    setup.audioConnected = true;
    AudioFormat source;
    engine.GetAudioFormat(&source);
    setup.audioConnection = source;
    ASSERT_EQ(engine.Pause(setup), Ok);
    FakePin video(engine, PinKind::Video);
    FakePin audio(engine, PinKind::Audio);
    video.Start();
    audio.Start();
    // The pins stream freely for 50 ms before the first seek, which is why the first seek may meet
    // the position last delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    SeekPins pins{&audio, &video, true, true, false};
    int seeks = 0;
    for (int64_t target : c.targets) {
        // The graph seeks through the filter, which hands out the audio pin's interface; a host
        // that tells each pin calls the video pin too, which leaves the move to the audio pin.
        const int containerSeeks = engine.ContainerSeekCount();
        // Variants without pinFlushEvents also get the video pin's ChangeStart before the audio
        // pin's.
        if (!c.variant->pinFlushEvents)
            engine.ChangeStart(PinKind::Video, target, pins);
        engine.ChangeStart(PinKind::Audio, target, pins);
        ++seeks;
        // A target equal to the position last delivered leaves the file where the reader stands.
        // Before the first seek the pins stream freely, so that can happen by chance: the stream
        // then goes on from there, as FFmpeg decodes it, and what follows does not apply.
        const bool moved = engine.ContainerSeekCount() > containerSeeks;
        ASSERT_TRUE(video.WaitEnded(20000)) << "target " << target;
        ASSERT_TRUE(audio.WaitEnded(20000)) << "target " << target;
        std::vector<VideoFrame> frames = video.Frames();
        if (!moved) {
            EXPECT_EQ(seeks, 1) << "only a seek while the pins stream freely meets the last position";
            // What the reader had not read yet, if anything, follows.
            if (!frames.empty()) {
                auto at = std::find(reference.begin(), reference.end(), frames.front().md5);
                ASSERT_NE(at, reference.end()) << "target " << target << " (not moved)";
                EXPECT_EQ(Md5s(frames), std::vector<std::string>(at, reference.end())) << "target " << target;
            }
            continue;
        }
        ASSERT_FALSE(frames.empty()) << "target " << target;
        std::vector<AudioSample> samples = audio.Samples();
        ASSERT_FALSE(samples.empty());
        if (c.variant->subtractFirstTimeStamp) {
            // Times restart at 0 with the first sample that either pin times after the seek.
            EXPECT_TRUE(frames.front().start == 0 || samples.front().start == 0)
                << "target " << target << ": video from " << frames.front().start << ", audio from "
                << samples.front().start;
        }
        // The first picture must start within 1 s of time 0.
        EXPECT_LT(std::abs(frames.front().start), 10'000'000) << "target " << target;
        // Audio restarts near the pictures (a transport stream carries its audio ahead of the
        // video, so the first audio after a seek lies a little later) and runs on without gaps.
        EXPECT_LT(std::abs(samples.front().start), 10'000'000) << "target " << target;
        for (size_t i = 1; i < samples.size(); ++i)
            EXPECT_NEAR(double(samples[i].start), double(samples[i - 1].stop), 1.0) << i;
        auto at = std::find(reference.begin(), reference.end(), frames.front().md5);
        ASSERT_NE(at, reference.end()) << "target " << target << ": the first picture is not FFmpeg's";
        // The reference index times 400000 (40 ms per frame) gives the time of the first picture
        // shown.
        const size_t first = size_t(at - reference.begin());
        std::vector<std::string> expected(at, reference.end());
        EXPECT_EQ(Md5s(frames), expected) << "target " << target;
        // The first picture shown lies at the target or within a group of pictures after it.
        EXPECT_GE(double(first) * 400000.0, double(target) - 1000000.0) << "target " << target;
        EXPECT_LE(double(first) * 400000.0, double(target) + 10000000.0) << "target " << target;
    }
    // Every seek counts once on each pin, including a seek that did not move the container: one
    // begin-flush on video and one end-flush on audio.
    EXPECT_EQ(video.m_beginFlushes, seeks);
    EXPECT_EQ(audio.m_endFlushes, seeks);
    engine.BeginStop();
    video.Finish();
    audio.Finish();
    engine.FinishStop();
}

// The variants run their targets in different orders: Tsavrin ends with the seek to 0, and
// Movandel seeks to 0 before 0.3 s.
INSTANTIATE_TEST_SUITE_P(
    Files, DecoderSeekPlayback,
    ::testing::Values(SeekCase{"TsavrinMpeg2", &kTsavrin, fixture::Mpeg2Ts, {8'000'000, 12'000'000, 3'000'000, 0}},
                      SeekCase{"MovandelH264", &kMovandel, fixture::H264Mp4, {8'000'000, 12'000'000, 0, 3'000'000}}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// With only the video pin connected, the video pin moves the file itself, and the first picture
// after each seek starts at 0.
TEST(DecoderSeeking, VideoOnlyRestartsAtZero)
{
    for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
        const std::string file = v == &kTsavrin ? fixture::Mpeg2Ts() : fixture::H264Mp4();
        const std::vector<std::string> reference = ReferenceFrameMd5(file, InputOptions(*v), Filters(*v), "bgra");
        DecoderEngine engine(*v);
        ASSERT_EQ(engine.Load(file, false), Ok);
        StreamingSetup setup;
        setup.videoConnected = true;
        setup.videoFormatRow = 0;
        ASSERT_EQ(engine.Pause(setup), Ok);
        FakePin video(engine, PinKind::Video);
        video.Start();
        SeekPins pins{nullptr, &video, false, true, false};
        // Targets are 1.2 s and then 0.4 s, the second lying before the first, and each must move
        // the container.
        for (int64_t target : {12'000'000, 4'000'000}) {
            const int before = engine.ContainerSeekCount();
            engine.ChangeStart(PinKind::Video, target, pins);
            EXPECT_GT(engine.ContainerSeekCount(), before);
            ASSERT_TRUE(video.WaitEnded(20000));
            std::vector<VideoFrame> frames = video.Frames();
            ASSERT_FALSE(frames.empty());
            // Variants that subtract the first time stamp must start at exactly 0; the others must
            // start within 0.1 s of it.
            if (v->subtractFirstTimeStamp)
                EXPECT_EQ(frames.front().start, 0) << v->name << " " << target;
            else
                EXPECT_NEAR(double(frames.front().start), 0.0, 1'000'000.0) << v->name << " " << target;
            auto at = std::find(reference.begin(), reference.end(), frames.front().md5);
            ASSERT_NE(at, reference.end());
            EXPECT_EQ(Md5s(frames), std::vector<std::string>(at, reference.end())) << v->name << " " << target;
        }
        engine.BeginStop();
        video.Finish();
        engine.FinishStop();
    }
}
