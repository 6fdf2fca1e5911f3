// The capture layer on its built-in device: listing, settings, frames through the graph; the tables of
// standards and channels.
#include "CaptureDevice.h"
#include "CaptureSource.h"
#include "FilterGraph.h"
#include "TestPatternDevice.h"
#include "ScreenChecks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <atomic>

using namespace capture;

// ListVideoDevices puts the built-in device last in its list. OpenDevice finds a device by its
// listed name and yields null for any name it does not know.
TEST(CaptureDevices, TestPatternIsListedAndOpensByName)
{
    const auto names = ListVideoDevices();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), kTestPatternName);
    EXPECT_NE(OpenDevice(kTestPatternName), nullptr);
    EXPECT_EQ(OpenDevice("No Such Capture Card"), nullptr);
}

// The settings are read back through State(). Frames are then pulled at 320 x 240, and the last
// one is checked pixel by pixel.
TEST(CaptureDevices, TestPatternDeliversColourBarsAndKeepsItsSettings)
{
    auto device = OpenDevice(kTestPatternName);
    ASSERT_TRUE(device->HasTuner());
    ASSERT_EQ(device->Inputs().size(), 2u);
    EXPECT_EQ(device->Inputs()[0].physicalType, PhysConn_Video_Tuner);
    EXPECT_TRUE(device->SelectInput(1));
    // Index 2 lies past the two inputs, so it is refused.
    EXPECT_FALSE(device->SelectInput(2));
    EXPECT_TRUE(device->SetStandard(V4L2_STD_PAL_I));
    EXPECT_TRUE(device->SetMute(true));
    EXPECT_TRUE(device->SetFrequency(471'250'000));
    const DeviceState s = device->State();
    EXPECT_EQ(s.input, 1);
    EXPECT_EQ(s.standard, V4L2_STD_PAL_I);
    EXPECT_TRUE(s.muted);
    EXPECT_EQ(s.frequency_hz, 471'250'000u);

    // The sink runs on the device's own thread. So the count is atomic, and the last frame is
    // copied under a mutex that the test also takes before reading it.
    std::atomic<int> frames{0};
    QImage last;
    std::mutex m;
    ASSERT_TRUE(device->Start(320, 240, [&](const QImage& f) {
        std::lock_guard lock(m);
        last = f;
        ++frames;
    }));
    // Waits up to 5000 ms for three frames. Stop comes before the checks so that no callback
    // replaces the frame while it is being read.
    screentest::waitUntil([&] { return frames >= 3; }, 5000);
    device->Stop();
    ASSERT_GE(frames.load(), 3);
    std::lock_guard lock(m);
    EXPECT_EQ(last.size(), QSize(320, 240));
    // Points near the left and right edges fall in the first and last bars. y = 10 is at the top,
    // away from the moving black line at the bottom.
    EXPECT_EQ(last.pixel(5, 10), qRgb(255, 255, 255)); // white bar
    EXPECT_EQ(last.pixel(315, 10), qRgb(0, 0, 255));   // blue bar
}

// The TV zone's capture size: 640 x 480 only for a card that scales to many sizes; otherwise its first
// format at most 640 wide, at that format's size, so a wide card keeps its shape.
TEST(CaptureSizes, ManyScalableSizesGet640x480AndFewKeepTheCardsShape)
{
    struct Case {
        const char* card;
        std::vector<FrameSizeRange> sizes;
        FrameSize chosen;
    };
    // Two cases expect the empty size: the 720-wide PAL card has no format at most 640 wide, and a
    // card that lists nothing gives nothing. With "no minimum", the test expects the fixed 640 x
    // 360 rather than 640 x 480 from the 0-based range.
    const std::vector<Case> cases = {
        {"scales in steps of 8 x 6", {{32, 24, 1920, 1080, 8, 6}}, {640, 480}},
        {"scales in steps of one pixel", {{16, 12, 1280, 960, 1, 1}}, {640, 480}},
        {"wide fixed sizes",
         {{1280, 720, 1280, 720, 0, 0}, {640, 360, 640, 360, 0, 0}, {320, 180, 320, 180, 0, 0}},
         {640, 360}},
        {"a narrow range up to 640 wide", {{320, 180, 640, 360, 320, 180}}, {640, 360}},
        {"PAL fixed", {{720, 576, 720, 576, 0, 0}}, {}},
        {"says nothing", {}, {}},
        {"a range without steps", {{640, 480, 640, 480, 0, 0}}, {640, 480}},
        {"no minimum", {{0, 0, 1920, 1080, 1, 1}, {640, 360, 640, 360, 0, 0}}, {640, 360}},
    };
    for (const Case& c : cases) {
        // Each failure reports the card's name and the size got, so the failing case is named.
        const FrameSize got = ChooseZoneCaptureSize(c.sizes);
        EXPECT_EQ(got, c.chosen) << c.card << ": " << got.width << "x" << got.height;
    }
    // The built-in device scales, so the zone asks it for 640 x 480.
    EXPECT_EQ(ChooseZoneCaptureSize(OpenDevice(kTestPatternName)->FrameSizes()), (FrameSize{640, 480}));
}

TEST(CaptureTables, AnalogStandardsMapToV4l2)
{
    struct Case {
        uint32_t analog;
        uint64_t v4l2;
    };
    const Case cases[] = {{0, 0},
                          {0x1, V4L2_STD_NTSC_M},
                          {0x10, V4L2_STD_PAL_B},
                          {0x100, V4L2_STD_PAL_I},
                          {0x20000, V4L2_STD_SECAM_K1},
                          {0x40000, V4L2_STD_SECAM_L},
                          {0x100000, V4L2_STD_PAL_Nc},
                          {0x40, 0}}; // PAL G is not in the table
    // A standard with no entry maps to 0, the same as no standard at all.
    for (const Case& c : cases)
        EXPECT_EQ(V4l2StandardFor(c.analog), c.v4l2) << std::hex << c.analog;
}

TEST(CaptureTables, ChannelsOfTheDefaultCountry)
{
    // Channels 21 and 69 are 855.25 - 471.25 = 384 MHz apart, an average of 8 MHz over 48
    // channels. Channel 13 lies inside 2 to 69 yet has no frequency, so the plan has gaps.
    EXPECT_EQ(ChannelFrequencyHz(852, 21), 471'250'000u);
    EXPECT_EQ(ChannelFrequencyHz(852, 69), 855'250'000u);
    EXPECT_EQ(ChannelFrequencyHz(852, 2), 48'250'000u);
    EXPECT_EQ(ChannelFrequencyHz(852, 5), 175'250'000u);
    EXPECT_FALSE(ChannelFrequencyHz(852, 0));
    EXPECT_FALSE(ChannelFrequencyHz(852, 70));
    EXPECT_FALSE(ChannelFrequencyHz(852, 13));
}

TEST(CaptureTables, ChannelPlansOfOtherCountries)
{
    struct Case {
        int country;
        int channel;
        uint32_t hz; // 0: no frequency
    };
    // For country 1, 801.25 - 471.25 = 330 MHz over 55 channels averages 6 MHz, and channel 1 has
    // no frequency there.
    const Case cases[] = {
        {1, 2, 55'250'000},
        {1, 6, 83'250'000},
        {1, 7, 175'250'000},
        {1, 14, 471'250'000},
        {1, 69, 801'250'000},
        {1, 1, 0},
        {44, 21, 471'250'000},
        {44, 5, 0},
        {81, 1, 91'250'000},
        {81, 8, 193'250'000},
        {81, 62, 765'250'000},
        {86, 1, 49'750'000},
        {86, 6, 168'250'000},
        {86, 25, 607'250'000},
        {86, 58, 0},
        {49, 5, 175'250'000},
        {9999, 21, 471'250'000}, // an unknown code takes the default country's plan
    };
    // value_or(0) lets a missing frequency match the 0 entries of the table.
    for (const Case& c : cases)
        EXPECT_EQ(ChannelFrequencyHz(c.country, c.channel).value_or(0), c.hz) << c.country << " ch " << c.channel;
    EXPECT_EQ(ChannelRangeOf(852).first, 2);
    EXPECT_EQ(ChannelRangeOf(852).last, 69);
    EXPECT_EQ(ChannelRangeOf(81).first, 1);
    EXPECT_EQ(ChannelRangeOf(81).last, 62);
    // Country 44 starts at channel 21, which matches its channel 5 having no frequency above.
    EXPECT_EQ(ChannelRangeOf(44).first, 21);
}

TEST(CaptureTables, TheStandardListHasEighteenEntries)
{
    // Indices 0 to 17 are valid, and index 0 holds 0. Past either end the result is empty.
    EXPECT_EQ(AnalogStandardAt(0), 0u);
    EXPECT_EQ(AnalogStandardAt(6), 0x80u);     // PAL H: the list has no PAL G
    EXPECT_EQ(AnalogStandardAt(15), 0x20000u); // SECAM K1
    EXPECT_EQ(AnalogStandardAt(17), 0x100000u);
    EXPECT_FALSE(AnalogStandardAt(18));
    EXPECT_FALSE(AnalogStandardAt(-1));
}

TEST(CaptureDevices, TestPatternTunerHasStationsOnSomeChannels)
{
    auto device = OpenDevice(kTestPatternName);
    // A fresh device reports no signal until a frequency is set.
    EXPECT_FALSE(device->SignalPresent()); // not tuned yet
    std::vector<int> found;
    const ChannelRange range = ChannelRangeOf(kDefaultCountryCode);
    // Scans the way a tuner scan would. A channel counts only if it has a frequency, tuning to it
    // succeeds and a signal is then present.
    for (int ch = range.first; ch <= range.last; ++ch)
        if (const auto hz = ChannelFrequencyHz(kDefaultCountryCode, ch);
            hz && device->SetFrequency(*hz) && device->SignalPresent())
            found.push_back(ch);
    // These are the three stations the built-in tuner carries.
    EXPECT_EQ(found, (std::vector<int>{4, 7, 21}));
}

TEST(CaptureSourceFilter, FramesReachARendererThroughTheGraph)
{
    com::ComPtr<media::IBaseFilter> source;
    // The source filter wraps the built-in device and asks it for 160 x 120.
    ASSERT_EQ(CreateCaptureFilter(OpenDevice(kTestPatternName), 160, 120, source.put()), com::S_OK);
    com::ComPtr<media::IGraphBuilder> graph;
    ASSERT_EQ(media::CreateFilterGraph(graph.put()), com::S_OK);
    ASSERT_EQ(graph->AddFilter(source.get(), u"Test Pattern Generator"), com::S_OK);
    com::ComPtr<media::IEnumPins> pins;
    source->EnumPins(pins.put());
    com::ComPtr<media::IPin> pin;
    // The first pin the filter lists is rendered, and the graph adds and connects what it needs
    // downstream.
    ASSERT_EQ(pins->Next(1, pin.put(), nullptr), com::S_OK);
    ASSERT_TRUE(com::SUCCEEDED(graph->Render(pin.get())));
    com::ComPtr<media::IMediaControl> control;
    graph->QueryInterface(media::IMediaControl::iid, control.putVoid());
    ASSERT_TRUE(com::SUCCEEDED(control->Run()));
    com::ComPtr<media::IBasicVideo> video;
    graph->QueryInterface(media::IBasicVideo::iid, video.putVoid());
    media::LONG w = 0, h = 0;
    // The renderer must report the size the source was created with, showing that the size
    // travelled through the connection.
    video->GetVideoSize(&w, &h);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    control->Stop();
}
