// The records that travel over TCP between the manager, display units and schedulers.
#include "GoldenRecord.h"
#include "LongRecords.h"
#include "ShortRecords.h"

#include <gtest/gtest.h>

namespace {

// Fills every ad hoc text field with distinct values, including a 40-character font name and a
// 300-character text, so the golden file fixes both the layout and what the builder does with long
// texts.
AdHocTextFields BottomBandMessage()
{
    AdHocTextFields f;
    f.zone = 13;
    f.backgroundColour = {0x10, 0x20, 0x30};
    f.textColour = {255, 255, 255};
    f.duration_s = 30;
    f.delay = 2;
    f.fontName = std::string(40, 'F');
    f.bold = 1;
    f.fontSize = "18pt";
    f.italic = 1;
    f.text = std::string(300, 'm');
    f.topPosition = 80;
    f.direction = 2;
    f.behavior = 4;
    f.scrollSpeed = 3;
    return f;
}

} // namespace

// The stop, schedule-uploaded and unregistration records have their golden test beside the item records.
TEST(NetworkRecordTest, AdHocTextAndRegistrationAnswersMatchTheirGoldenBytes)
{
    struct Case {
        const char* file;
        CommandRecord record;
    } cases[] = {
        {"adhoc_text.rec", BuildAdHocShowText(BottomBandMessage())},
        {"unit_known.rec", BuildUnitAnswer(CMD_UNIT_KNOWN)},
        {"unit_added.rec", BuildUnitAnswer(CMD_UNIT_ADDED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(FirstDifference(c.record.Bytes(), LoadGoldenRecord(c.file)), "");
    }
}

TEST(NetworkRecordTest, NetworkRecordsHaveTheTwoWireSizes)
{
    // The ad hoc text record has LongCommandRecordSize even when built from empty fields; each
    // other record checked has ShortCommandRecordSize, and CommandName labels a failure.
    EXPECT_EQ(BuildAdHocShowText({}).Size(), LongCommandRecordSize);
    for (const CommandRecord& r : {BuildStopZone(1), BuildUnitAnswer(CMD_UNIT_ADDED), BuildUnitAnswer(CMD_UNIT_KNOWN),
                                   BuildUnitUnregister("a", "b"), BuildScheduleUploaded("s", DateTime{})})
        EXPECT_EQ(r.Size(), ShortCommandRecordSize) << CommandName(r.Code());
}

TEST(NetworkRecordTest, AdHocBackgroundPictureReplacesTheColour)
{
    AdHocTextFields f = BottomBandMessage();
    // Setting a background picture makes the record carry the picture with BgColor 0 in place of
    // the colour, and OverlayFlag must read 1.
    f.backgroundPicture = "/media/band.png";
    const CommandRecord r = BuildAdHocShowText(f);
    EXPECT_EQ(r.View().Int(field::BgColor), 0);
    EXPECT_EQ(r.View().Text(field::BgPic), "/media/band.png");
    EXPECT_EQ(r.View().Int(field::OverlayFlag), 1);
    EXPECT_THROW(BuildUnitAnswer(CMD_STOP_ZONE), std::invalid_argument);
}
