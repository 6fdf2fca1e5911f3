// The pins' format offers and the small rules behind them.
#include "AudioConverter.h"
#include "OutputFormats.h"

#include <gtest/gtest.h>

using namespace decoder;

// Offers each of three rows twice, first with a VideoInfo2 header and then without, in the order
// RGB32, UYVY, YUY2. Index 6 is past the end and a negative index is an invalid argument.
TEST(DecoderVideoTypes, TsavrinOffersEachFormatWithBothHeadersInOrder)
{
    struct Case {
        int index;
        Result result;
        VideoSubtype subtype;
        bool videoInfo2;
    };
    const Case cases[] = {
        {0, Ok, VideoSubtype::RGB32, true}, {1, Ok, VideoSubtype::RGB32, false}, {2, Ok, VideoSubtype::UYVY, true},
        {3, Ok, VideoSubtype::UYVY, false}, {4, Ok, VideoSubtype::YUY2, true},   {5, Ok, VideoSubtype::YUY2, false},
    };
    for (const Case& c : cases) {
        VideoTypeOffer o = VideoMediaTypeAt(kTsavrin, c.index);
        EXPECT_EQ(o.result, c.result) << c.index;
        EXPECT_EQ(VideoOutputFormats[o.row].subtype, c.subtype) << c.index;
        EXPECT_EQ(o.videoInfo2, c.videoInfo2) << c.index;
    }
    EXPECT_EQ(VideoMediaTypeAt(kTsavrin, 6).result, NoMoreItems);
    EXPECT_EQ(VideoMediaTypeAt(kTsavrin, -1).result, ErrorInvalidArg);
}

// One plain VideoInfo offer per row, with the index equal to the row.
TEST(DecoderVideoTypes, MovandelOffersThreeVideoInfoHeaders)
{
    for (int i = 0; i < 3; ++i) {
        VideoTypeOffer o = VideoMediaTypeAt(kMovandel, i);
        EXPECT_EQ(o.result, Ok);
        EXPECT_EQ(o.row, i);
        EXPECT_FALSE(o.videoInfo2);
    }
    EXPECT_EQ(VideoMediaTypeAt(kMovandel, 3).result, NoMoreItems);
}

TEST(DecoderVideoTypes, PixelFormatsAndRowStride)
{
    EXPECT_EQ(VideoOutputFormats[0].pixelFormat, AV_PIX_FMT_BGRA);
    EXPECT_EQ(VideoOutputFormats[1].pixelFormat, AV_PIX_FMT_UYVY422);
    EXPECT_EQ(VideoOutputFormats[2].pixelFormat, AV_PIX_FMT_YUYV422);
    // The stride is in bytes, rounded up to a multiple of four: 24 bits × 5 = 15 bytes becomes 16,
    // 16 bits × 721 = 1442 becomes 1444, and 32 × 1920 = 7680 is already aligned.
    EXPECT_EQ(RowStride(32, 1920), 7680);
    EXPECT_EQ(RowStride(16, 721), 1444);
    EXPECT_EQ(RowStride(24, 5), 16);
    EXPECT_TRUE(IsBottomUpCapable(AV_PIX_FMT_BGRA));
    EXPECT_FALSE(IsBottomUpCapable(AV_PIX_FMT_UYVY422));
}

// For a 720x480 picture, 8:9 × 720/480 = 5760/4320 = 4:3 and 32:27 × 720/480 = 16:9. Ratios
// outside the two lists, including 12:11, 1:1 and the unknown 0:1, give the picture's own 720:480.
TEST(DecoderVideoTypes, PictureAspectRatioFromSampleAspectRatio)
{
    struct Case {
        AVRational sar;
        AspectRatio expected;
    };
    const Case cases[] = {
        {{59, 54}, {4, 3}},   {{128, 117}, {4, 3}},   {{16, 15}, {4, 3}},   {{10, 11}, {4, 3}},   {{8, 9}, {4, 3}},
        {{118, 81}, {16, 9}}, {{512, 351}, {16, 9}},  {{64, 45}, {16, 9}},  {{4, 3}, {16, 9}},    {{40, 33}, {16, 9}},
        {{32, 27}, {16, 9}},  {{12, 11}, {720, 480}}, {{1, 1}, {720, 480}}, {{0, 1}, {720, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureAspectRatio(c.sar, 720, 480), c.expected) << c.sar.num << ":" << c.sar.den;
}

// Both variants make the same offers, differing only in cbSize: kTsavrin gives 0 in every case,
// and kMovandel gives 18 on index 0 for 1, 2 and 6 channels but 0 for 4. Index -1 is NoMoreItems
// for mono and ErrorInvalidArg for 2 and 6 channels.
TEST(DecoderAudioTypes, OffersPerChannelCount)
{
    struct Case {
        int channels, rate, index;
        Result result;
        int offerChannels, offerRate;
        uint16_t tsavrinCb, movandelCb;
    };
    const Case cases[] = {
        {1, 22050, 0, Ok, 1, 22050, 0, 18},      {1, 22050, 1, NoMoreItems, 0, 0, 0, 0},
        {1, 22050, -1, NoMoreItems, 0, 0, 0, 0}, {2, 44100, -1, ErrorInvalidArg, 0, 0, 0, 0},
        {2, 44100, 0, Ok, 2, 44100, 0, 18},      {2, 44100, 1, Ok, 2, 44100, 0, 0},
        {2, 44100, 2, NoMoreItems, 0, 0, 0, 0},  {6, 48000, -1, ErrorInvalidArg, 0, 0, 0, 0},
        {6, 48000, 0, Ok, 6, 48000, 0, 18},      {6, 48000, 1, Ok, 2, 48000, 0, 0},
        {6, 44100, 2, Ok, 2, 48000, 0, 0},       {6, 48000, 3, NoMoreItems, 0, 0, 0, 0},
        {4, 48000, 0, Ok, 4, 48000, 0, 0},       {4, 48000, 1, NoMoreItems, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        AudioFormat source = AudioFormat::pcm16(c.channels, c.rate);
        for (const DecoderVariant* v : {&kTsavrin, &kMovandel}) {
            AudioTypeOffer o = AudioMediaTypeAt(*v, source, c.index);
            // ASSERT stops the test at the first wrong result, since the fields checked next would
            // mean nothing.
            ASSERT_EQ(o.result, c.result) << v->name << " " << c.channels << "ch #" << c.index;
            if (c.result != Ok)
                continue;
            EXPECT_EQ(o.format.channels, c.offerChannels);
            EXPECT_EQ(o.format.samplesPerSec, uint32_t(c.offerRate));
            EXPECT_EQ(o.format.bitsPerSample, 16);
            // Derived fields for 16-bit PCM: six channels at 48000 Hz give blockAlign 12 and 6 × 2
            // × 48000 = 576000 bytes per second.
            EXPECT_EQ(o.format.blockAlign, c.offerChannels * 2);
            EXPECT_EQ(o.format.avgBytesPerSec, uint32_t(c.offerChannels * 2 * c.offerRate));
            EXPECT_EQ(o.format.cbSize, v == &kTsavrin ? c.tsavrinCb : c.movandelCb);
        }
    }
}

// Copy only when source and connection match. Folding is chosen from six channels at 48000 Hz to
// stereo at 48000 Hz, but not from 44100 to 44100. A stereo rate change or a missing connection
// gives AudioOther.
TEST(DecoderAudioTypes, ConversionMode)
{
    AudioFormat six = AudioFormat::pcm16(6, 48000);
    AudioFormat stereo = AudioFormat::pcm16(2, 44100);
    EXPECT_EQ(ConversionModeFor(six, AudioFormat::pcm16(6, 48000)), AudioCopy);
    EXPECT_EQ(ConversionModeFor(six, AudioFormat::pcm16(2, 48000)), AudioFoldSixToTwo);
    EXPECT_EQ(ConversionModeFor(AudioFormat::pcm16(6, 44100), AudioFormat::pcm16(2, 44100)), AudioOther);
    EXPECT_EQ(ConversionModeFor(stereo, AudioFormat::pcm16(2, 44100)), AudioCopy);
    EXPECT_EQ(ConversionModeFor(stereo, AudioFormat::pcm16(2, 48000)), AudioOther);
    EXPECT_EQ(ConversionModeFor(stereo, std::nullopt), AudioOther);
}

TEST(DecoderAudioFold, FollowsTheFormulaRoundingDown)
{
    // L = (s0 + s2 + s4 + s5) / 4, R = (s1 + s3 + s4 + s5) / 4, divided rounding down.
    const int16_t in[] = {1000,   2000,   300,    -400,   100,   200, // (400, 475)
                          -1,     0,      0,      0,      0,     0,   // (-1, 0): rounds down, not toward zero
                          32767,  32767,  32767,  32767,  32767, 32767, -32768, -32768,
                          -32768, -32768, -32768, -32768, 1,     2,     3}; // half a frame: not folded
    int16_t out[10] = {};
    // Worked frames: L = (1000 + 300 + 100 + 200) / 4 = 400 and R = (2000 - 400 + 100 + 200) / 4 =
    // 475. -1/4 floors to -1, and four equal extremes stay at the extreme. The size is in bytes
    // (27 samples); only 4 whole frames of 6 fold, giving 4 × 4 output bytes.
    size_t written = AudioConverter::FoldSixToTwo(in, sizeof in, out);
    ASSERT_EQ(written, 4u * 4);
    const int16_t expected[] = {400, 475, -1, 0, 32767, 32767, -32768, -32768};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

// Each error has its own code in each variant, and the two variants give the same error different
// codes.
TEST(DecoderErrors, CodesPerBuild)
{
    struct Case {
        DecoderError error;
        uint32_t tsavrin, movandel;
    };
    const Case cases[] = {
        {DecoderError::PinConnected, 0x8011001F, 0x80110015},   {DecoderError::OpenFailed, 0x8011001A, 0x80110010},
        {DecoderError::ContainerName, 0x80110016, 0x8011000C},  {DecoderError::StreamInfo, 0x80110017, 0x8011000D},
        {DecoderError::NoVideo, 0x80110019, 0x8011000F},        {DecoderError::NoVideoDecoder, 0x8011001B, 0x80110011},
        {DecoderError::NoAudioDecoder, 0x8011001C, 0x80110012}, {DecoderError::AudioOpen, 0x80110018, 0x8011000E},
        {DecoderError::NotLoaded, 0x8011001D, 0x80110013},      {DecoderError::NoFileName, 0x8011001E, 0x80110014},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTsavrin.errorCode(c.error), c.tsavrin);
        EXPECT_EQ(kMovandel.errorCode(c.error), c.movandel);
    }
}
