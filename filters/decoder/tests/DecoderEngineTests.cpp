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
std::string InputOptions(const DecoderVariant& v)
{
    return v.tuneDecoders ? "-skip_loop_filter all" : "";
}
std::string Filters(const DecoderVariant& v)
{
    return std::string(v.deinterlaceFilter);
}
const char* PixelFormatName(int row)
{
    static const char* names[] = {"bgra", "uyvy422", "yuyv422"};
    return names[row];
}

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
    EXPECT_EQ(f.bitCount, 12);
    EXPECT_EQ(f.compression, fourcc('I', '4', '2', '0'));
    EXPECT_EQ(f.sizeImage, 320u * 240 * 3 / 2);
    EXPECT_EQ(engine.GetVideoFrameFormat(nullptr), ErrorInvalidArg);
    int64_t perFrame = 0;
    ASSERT_EQ(engine.GetAvgTimePerFrame(&perFrame), Ok);
    EXPECT_EQ(perFrame, 400000);
    int32_t r[4];
    ASSERT_EQ(engine.GetVideoRect(&r[0], &r[1], &r[2], &r[3]), Ok);
    EXPECT_EQ(r[2], 320);
    EXPECT_EQ(r[3], 240);
    AudioFormat a;
    ASSERT_EQ(engine.GetAudioFormat(&a), Ok);
    EXPECT_EQ(a, AudioFormat::pcm16(1, 48000));
    EXPECT_EQ(engine.VideoSampleSize(0), 320u * 240 * 4);
    EXPECT_EQ(engine.VideoSampleSize(1), 320u * 240 * 2);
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
    ASSERT_EQ(engine.Load(fixture::TwoAudioTs(), false), Ok);
    EXPECT_EQ(engine.File()->audioIndex(), 2);
    std::vector<uint8_t> pcm;
    DecodeAllAudio(engine, pcm);
    EXPECT_EQ(pcm, ReferencePcm(fixture::TwoAudioTs(), "0:a:1"));
}

// ---------------------------------------------------------------- frames

struct FrameCase {
    const char* name;
    std::string (*file)();
    const DecoderVariant* variant;
    int row;
    bool bottomUp;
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
    EXPECT_EQ(frames.front().start, 0);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(double(frames[i].start), double(frames[i - 1].stop), 1.0)
            << "frame " << i << " starts at " << frames[i].start << ", the one before ran " << frames[i - 1].start
            << " to " << frames[i - 1].stop;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecoderFrames,
    ::testing::Values(FrameCase{"Mpeg2TsRgb32TopDown", fixture::Mpeg2Ts, &kTsavrin, 0, false},
                      FrameCase{"Mpeg2TsRgb32BottomUp", fixture::Mpeg2Ts, &kTsavrin, 0, true},
                      FrameCase{"Mpeg2TsUyvy", fixture::Mpeg2Ts, &kTsavrin, 1, true},
                      FrameCase{"InterlacedTsYuy2", fixture::InterlacedTs, &kTsavrin, 2, false},
                      FrameCase{"H264Mp4Rgb32BottomUp", fixture::H264Mp4, &kMovandel, 0, true},
                      FrameCase{"H264MovYuy2", fixture::H264Mov, &kMovandel, 2, false}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });
