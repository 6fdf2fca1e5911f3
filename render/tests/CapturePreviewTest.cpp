// The editors' capture preview on the built-in test-pattern device: listing, inputs, tuner set-up,
// channel scan and tuning through the country's plan, the standard list, mute and letterboxing; and a
// real V4L2 device where the machine has one.
#include "CCapturePreviewWnd.h"
#include "TestPatternDevice.h"

#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <linux/videodev2.h>

using namespace media;

namespace {

// Each test gets fresh combo boxes and a shown 400x400 window. The letterbox test's expected
// rectangles depend on that square size.
struct CapturePreview : ::testing::Test {
    QComboBox devices, inputs;
    CCapturePreviewWnd window;
    void SetUp() override
    {
        window.resize(400, 400);
        window.show();
        // The window must be exposed before any test starts. If it is not, the fatal assertion
        // ends SetUp and the test body is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Collects the item texts in combo order, so a whole list can be compared with a single
    // EXPECT_EQ.
    static QStringList Texts(const QComboBox& c)
    {
        QStringList t;
        for (int i = 0; i < c.count(); ++i)
            t << c.itemText(i);
        return t;
    }
};

TEST_F(CapturePreview, AnEmptyNameListsTheDevicesAndPreviewsNothing)
{
    window.StartPreview(&devices, &inputs, "", 0);
    const QStringList names = Texts(devices);
    ASSERT_FALSE(names.isEmpty());
    // The test-pattern device is expected to come last in the list, after any real devices the
    // machine has.
    EXPECT_EQ(names.back(), capture::kTestPatternName);
    EXPECT_FALSE(window.m_bNoDevice);
    EXPECT_FALSE(window.HasGraph());
    EXPECT_EQ(inputs.count(), 0);
    EXPECT_TRUE(window.ScanChannels().empty());
    // The country code is 852 even when no device was opened.
    EXPECT_EQ(window.m_nCountryCode, 852);
}

TEST_F(CapturePreview, TheTestPatternTunerIsSetUpScannedAndTuned)
{
    window.StartPreview(&devices, &inputs, capture::kTestPatternName, 0);
    ASSERT_TRUE(window.HasGraph());
    EXPECT_EQ(Texts(inputs), (QStringList{"Video Tuner", "Video Composite"}));
    EXPECT_TRUE(window.m_bTunerPresent);
    capture::Device* device = window.Device();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->State().input, 0);

    QTreeWidget list;
    list.setColumnCount(2);
    // The scan writes one row per channel found, with the channel number in column 0. Column 1
    // stays empty for the test-pattern device.
    window.ScanChannels(&list);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    const char* expected[] = {"4", "7", "21"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.topLevelItem(i)->text(0), expected[i]);
        EXPECT_EQ(list.topLevelItem(i)->text(1), "");
    }

    // In the default country's plan, channel 7 tunes 189.25 MHz and the test pattern reports a
    // signal there.
    window.SetChannel(7);
    EXPECT_EQ(window.m_nChannel, 7);
    EXPECT_EQ(device->State().frequency_hz, 189'250'000u);
    EXPECT_TRUE(device->SignalPresent());
    window.SetChannel(13); // between the bands: nothing is tuned, the channel is kept
    EXPECT_EQ(window.m_nChannel, 13);
    EXPECT_EQ(device->State().frequency_hz, 189'250'000u);

    // Another country's plan: channel 7 of North America is 175.25 MHz.
    window.m_nCountryCode = 1;
    // With the country code set to 1, the same channel number maps to a different frequency.
    window.SetChannel(7);
    EXPECT_EQ(device->State().frequency_hz, 175'250'000u);

    window.SetVideoStandard(15);
    EXPECT_EQ(device->State().standard, uint64_t(V4L2_STD_SECAM_K1));
    window.SetVideoStandard(18); // not in the table: nothing changes
    EXPECT_EQ(device->State().standard, uint64_t(V4L2_STD_SECAM_K1));
    window.SetAudioOff(true);
    EXPECT_TRUE(device->State().muted);
    window.SetAudioOff(false);
    EXPECT_FALSE(device->State().muted);
}

TEST_F(CapturePreview, SelectingAnotherInputOrDeviceRebuildsThePreview)
{
    // Input index 1 is the composite input, so no tuner is reported.
    window.StartPreview(&devices, &inputs, capture::kTestPatternName, 1);
    EXPECT_FALSE(window.m_bTunerPresent); // the composite input
    EXPECT_EQ(window.Device()->State().input, 1);
    window.m_bAudioOff = true;
    window.SelectDevice(capture::kTestPatternName, &inputs, 0);
    ASSERT_TRUE(window.HasGraph());
    EXPECT_EQ(inputs.count(), 2); // a list with entries is not filled again
    EXPECT_EQ(window.Device()->State().input, 0);
    EXPECT_TRUE(window.Device()->State().muted);

    // An unknown name leaves no graph, no channels and no device to tune.
    window.SelectDevice("No Such Capture Card", &inputs, 0);
    EXPECT_FALSE(window.HasGraph());
    EXPECT_TRUE(window.ScanChannels().empty());
    window.SetChannel(4); // nothing to tune; the channel is kept
    EXPECT_EQ(window.m_nChannel, 4);
}

TEST_F(CapturePreview, KeepAspectLetterboxesThePicture)
{
    // With aspect kept, a 4:3 picture in a 400x400 window is 400 wide and 300 high. That leaves
    // (400 - 300) / 2 = 50 pixels above and below.
    window.m_bKeepAspect = 1;
    window.StartPreview(&devices, &inputs, capture::kTestPatternName, 0);
    com::ComPtr<IBasicVideo2> video;
    ASSERT_EQ(window.Graph()->QueryInterface(IBasicVideo2::iid, video.putVoid()), com::S_OK);
    LONG l, t, w, h;
    video->GetDestinationPosition(&l, &t, &w, &h);
    EXPECT_EQ((std::array<LONG, 4>{l, t, w, h}), (std::array<LONG, 4>{0, 50, 400, 300})); // 4:3 in a square
    window.m_bKeepAspect = 0;
    // With aspect off, the rebuilt preview fills the whole window.
    window.SelectDevice(capture::kTestPatternName, &inputs, -1);
    ASSERT_EQ(window.Graph()->QueryInterface(IBasicVideo2::iid, video.putVoid()), com::S_OK);
    video->GetDestinationPosition(&l, &t, &w, &h);
    EXPECT_EQ((std::array<LONG, 4>{l, t, w, h}), (std::array<LONG, 4>{0, 0, 400, 400}));
}

TEST(CaptureConnectors, InputsAreNamedByTheirConnector)
{
    // Connector codes map to fixed names. An unlisted code such as 14 gives "Unknown Type".
    EXPECT_STREQ(CCapturePreviewWnd::ConnectorName(1), "Video Tuner");
    EXPECT_STREQ(CCapturePreviewWnd::ConnectorName(3), "S-Video");
    EXPECT_STREQ(CCapturePreviewWnd::ConnectorName(4105), "Audio Decoder");
    EXPECT_STREQ(CCapturePreviewWnd::ConnectorName(14), "Unknown Type");
}

TEST_F(CapturePreview, ARealCaptureCardPreviewsWhereTheMachineHasOne)
{
    const std::vector<std::string> names = capture::ListVideoDevices();
    // The list always holds the test-pattern device, which comes last. So fewer than two names
    // means no real device, and the front name is a real one.
    if (names.size() < 2)
        GTEST_SKIP() << "no V4L2 capture device on this machine: only the test-pattern device was tried";
    window.StartPreview(&devices, &inputs, names.front(), 0);
    EXPECT_TRUE(window.HasGraph()) << names.front();
    EXPECT_GT(inputs.count(), 0);
}

} // namespace
