// The zone shapes, the zone editor's rules and conversions, the layout row and the layout picture file.
#include "CBlock.h"
#include "CDatabaseHelper.h"
#include "CWindowBitmap.h"
#include "LayoutCanvasPainter.h"
#include "LayoutEditModel.h"
#include "TempBaseFolder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace {

// ---- Zone shapes ----

TEST(ZoneShapes, StoreAndLoadKeepBrushAndRectangleOnly)
{
    // 65536 + 7 is 65543, and 65543 modulo 65536 leaves 7, which is why the first stored byte is 7
    // and the second 0.
    CRectBlock block;
    block.m_nBrush = 65536 + 7; // stored modulo 65536
    // A negative left edge and a bottom far past any screen show that every edge is written as a
    // full signed 32-bit value.
    block.m_rect = {-5, 10, 300, 2000000};
    // The label and the topmost flag are set only to show that Serialize drops them; the loaded
    // copies below come back with their defaults.
    block.m_strLabel = "4";
    block.m_bTopMost = 1;
    BlockArchive out;
    block.Serialize(out);
    // The 18 bytes are two for the brush and four for each of the four rectangle edges.
    ASSERT_EQ(out.Bytes().size(), 18u);
    EXPECT_EQ(out.Bytes()[0], 7);
    EXPECT_EQ(out.Bytes()[1], 0);
    EXPECT_EQ(out.Bytes()[2], 0xFB); // -5, little-endian
    // Bytes 2 to 5 hold the left edge, so the sign-extended -5 ends in 0xFF at byte 5.
    EXPECT_EQ(out.Bytes()[5], 0xFF);

    // Every registered shape class must read the same 18 bytes, so one archive written by a
    // rectangle is loaded into each class in turn.
    for (const std::string& name : CBlock::RegisteredClasses()) {
        auto loaded = CBlock::CreateObject(name);
        ASSERT_NE(loaded, nullptr) << name;
        // Before loading, each new object shows its constructed brush 2 and rectangle (50, 50,
        // 100, 100), so the checks after Serialize prove the values came from the archive.
        EXPECT_EQ(loaded->m_nBrush, 2); // as constructed
        EXPECT_EQ(loaded->m_rect, (BlockRect{50, 50, 100, 100}));
        // A fresh reading archive is made inside the loop so each class reads from byte 0.
        BlockArchive in(out.Bytes());
        loaded->Serialize(in);
        EXPECT_EQ(loaded->m_nBrush, 7);
        EXPECT_EQ(loaded->m_rect, block.m_rect);
        EXPECT_EQ(loaded->m_strLabel, "");
        EXPECT_EQ(loaded->m_bTopMost, 0);
    }
    // Only registered names create objects; the base class name gives nullptr.
    EXPECT_EQ(CBlock::CreateObject("CBlock"), nullptr);
    // Ten bytes are fewer than the 18 a shape reads, so loading runs off the end and must throw
    // std::out_of_range.
    BlockArchive shortArchive(std::vector<uint8_t>(10, 0));
    CRectBlock victim;
    EXPECT_THROW(victim.Serialize(shortArchive), std::out_of_range);
}

TEST(ZoneShapes, DrawingLeavesThePainterAsItWas)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Width 0 is Qt's cosmetic one-pixel pen, so the outline lands on exact pixels that the checks
    // below can name.
    p.setPen(QPen(Qt::black, 0));
    const QBrush brushBefore = p.brush();
    const QFont fontBefore = p.font();
    CRectBlock rect;
    rect.m_rect = {10, 10, 60, 40};
    rect.m_color = QColor(255, 0, 50);
    rect.m_strLabel = "12";
    CRoundBlock round;
    CElipBlock ellipse;
    // The brush and font are compared after each shape, so a shape that changes either and does
    // not restore it is caught at once.
    for (const CBlock* b : std::initializer_list<const CBlock*>{&rect, &round, &ellipse}) {
        b->Draw(p);
        EXPECT_EQ(p.brush(), brushBefore);
        EXPECT_EQ(p.font(), fontBefore);
    }
    p.end();
    // The rectangle is filled with its colour and outlined in black.
    EXPECT_EQ(QColor(image.pixel(12, 38)), QColor(255, 0, 50));
    // (10, 10) is the top-left corner and (59, 39) the last pixel inside a rectangle whose right
    // and bottom are 60 and 40, so both lie on the outline.
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(59, 39)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(60, 40)), QColor(Qt::white)); // right and bottom are outside
    // The brush table gives brush 2 pure red and brush 8 mid grey; it is a separate table from
    // LayoutEditModel::ZoneColor.
    EXPECT_EQ(ZoneBrushTable::Colour(2), QColor(255, 0, 0));
    EXPECT_EQ(ZoneBrushTable::Colour(8), QColor(127, 127, 127));
    // For the argument 96 the label is 20 pixels tall.
    EXPECT_EQ(CRectBlock::LabelPixelHeight(96), 20);
}

// ---- Conversions ----

TEST(LayoutConversions, TheDocumentedZoneConvertsBothWays)
{
    // On a 1024 by 768 screen the canvas is 424 by 240: 100 * 424 / 1024 = 41.40625 and 100 * 240
    // / 768 = 31.25, cut to 41 and 31.
    LayoutEditModel m(1024, 768);
    const BlockRect c = m.ScreenToCanvas({0, 0, 100, 100}, 1);
    EXPECT_EQ(c, (BlockRect{0, 0, 41, 31}));
    // The remainders are the fractions dropped in that cut, in left, top, right, bottom order: 0,
    // 0, 0.40625 and 0.25; the same number 1 is passed here and to the conversions so they meet.
    const auto f = m.Remainders(1);
    EXPECT_DOUBLE_EQ(f[0], 0.0);
    EXPECT_DOUBLE_EQ(f[1], 0.0);
    EXPECT_NEAR(f[2], 0.40625, 1e-9);
    EXPECT_NEAR(f[3], 0.25, 1e-9);
    // With the fractions restored, 41.40625 * 1024 / 424 and 31.25 * 768 / 240 are both exactly
    // 100, so the zone returns to its screen edges.
    EXPECT_EQ(m.CanvasToScreen(c, 1), (LayoutZoneEdges{0, 0, 100, 100}));
}

// Round trips run for screen sizes from 1 by 1 up to 2000 by 2000, the largest IsValidScreenSize
// accepts, with edges also on the far right and bottom.
TEST(LayoutConversions, ScreenEdgesSurviveTheCanvasTable)
{
    struct Case {
        int w, h;
        LayoutZoneEdges edges;
    } cases[] = {
        {1024, 768, {0, 0, 100, 100}},
        {1024, 768, {512, 384, 1024, 768}},
        {1920, 1080, {0, 960, 1920, 1080}},
        {1920, 1080, {17, 33, 901, 777}},
        {800, 600, {1, 1, 799, 599}},
        {1366, 768, {100, 50, 683, 700}},
        {1, 1, {0, 0, 1, 1}},
        {2000, 2000, {1999, 0, 2000, 2000}},
    };
    for (const Case& c : cases) {
        LayoutEditModel m(c.w, c.h);
        // The same number 5 is passed to both calls, so the fractions kept by the first are the
        // ones the second reads.
        const BlockRect canvas = m.ScreenToCanvas(c.edges, 5);
        EXPECT_EQ(m.CanvasToScreen(canvas, 5), c.edges) << c.w << "x" << c.h << " " << c.edges.left << ","
                                                        << c.edges.top << "," << c.edges.right << "," << c.edges.bottom;
    }
}

TEST(LayoutConversions, TypedEdgesAreCutToTheScreenAndNegativesSaveAsZero)
{
    LayoutEditModel m(1024, 768);
    struct Case {
        int l, t, r, b;
        BlockRect canvas;
    } cases[] = {
        {0, 0, 1024, 768, {0, 0, 424, 240}},
        {0, 0, 5000, 9000, {0, 0, 424, 240}}, // larger than the screen: cut to W and H
        {-100, -50, 100, 100, {-41, -15, 41, 31}},
        {512, 384, 600, 400, {212, 120, 248, 125}},
    };
    // Worked rows: right and bottom past the screen are cut to 1024 and 768 first, giving 424 by
    // 240; -100 * 424 / 1024 = -41.40625 and -50 * 240 / 768 = -15.625 become -41 and -15, cut
    // toward zero; 600 * 424 / 1024 = 248.4375 becomes 248 and 400 * 240 / 768 = 125.
    for (const Case& c : cases)
        EXPECT_EQ(m.TypedToCanvas(c.l, c.t, c.r, c.b, 3), c.canvas) << c.l << "," << c.t << "," << c.r << "," << c.b;
    // A zone starting left of or above the screen keeps negative canvas edges, but converted back
    // for saving those edges become 0.
    const BlockRect negative = m.TypedToCanvas(-100, -50, 100, 100, 3);
    const LayoutZoneEdges saved = m.CanvasToScreen(negative, 3);
    EXPECT_EQ(saved.left, 0);
    EXPECT_EQ(saved.top, 0);
}

// Edges typed through Change are stored as typed, an edge at 0 or at the screen's width or height
// exactly there, and the editor shows what is stored; values past the screen are stored at its edge.
TEST(LayoutConversions, TypedEdgesAreStoredAsTypedWithinTheScreen)
{
    struct Case {
        int w, h;
        LayoutZoneEdges typed;
        LayoutZoneEdges stored;
    } cases[] = {
        {1280, 800, {900, 600, 1280, 800}, {900, 600, 1280, 800}},
        {1280, 800, {1000, 500, 2000, 900}, {1000, 500, 1280, 800}},
        {1280, 800, {0, 0, 1280, 800}, {0, 0, 1280, 800}},
        {1280, 720, {0, 0, 1280, 720}, {0, 0, 1280, 720}},
        {1280, 720, {427, 240, 853, 480}, {427, 240, 853, 480}},
        {1920, 1080, {0, 540, 1920, 1080}, {0, 540, 1920, 1080}},
        {1920, 1080, {1919, 1079, 1920, 1080}, {1919, 1079, 1920, 1080}},
        {1366, 768, {683, 0, 1366, 768}, {683, 0, 1366, 768}},
        {1024, 768, {1, 1, 1023, 767}, {1, 1, 1023, 767}},
        {800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {2000, 2000, {1999, 1999, 2000, 2000}, {1999, 1999, 2000, 2000}},
        {1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {333, 777, {111, 259, 333, 777}, {111, 259, 333, 777}},
        {1280, 800, {-5, -1, 1280, 9999}, {0, 0, 1280, 800}},
    };
    for (const Case& c : cases) {
        LayoutEditModel m(c.w, c.h);
        // One zone is created so the change request has a marked zone to act on; zones[0] of the
        // record is that zone.
        m.CreateZone();
        ASSERT_TRUE(m.RequestChange());
        // Typed values past the screen, such as 2000 on a 1280 wide screen or 9999 on an 800 high
        // one, come back as 1280 and 800, and -5 and -1 as 0.
        ASSERT_TRUE(m.ApplyPendingChange(c.typed.left, c.typed.top, c.typed.right, c.typed.bottom));
        const LayoutZoneEdges stored = m.BuildRecord("x").zones[0];
        EXPECT_EQ(stored, c.stored) << c.w << "x" << c.h << " typed " << c.typed.left << "," << c.typed.top << ","
                                    << c.typed.right << "," << c.typed.bottom << " stored " << stored.left << ","
                                    << stored.top << "," << stored.right << "," << stored.bottom;
        // Opened again, the zone shows and saves the same edges.
        LayoutRecord rec = m.BuildRecord("x");
        // Loading the record into a new model and building it again checks that the load keeps the
        // stored edges, not only the first conversion.
        LayoutEditModel reopened(c.w, c.h);
        reopened.LoadPreset(rec);
        ASSERT_EQ(reopened.ZoneCount(), 1);
        EXPECT_EQ(reopened.BuildRecord("x").zones[0], c.stored) << c.w << "x" << c.h << " reopened";
    }
}

// Every edge on every screen of a few sizes: typed, it is stored as typed (a table of all the pixels of
// each axis, not a sample).
TEST(LayoutConversions, EveryPixelOfAnAxisIsStoredAsTyped)
{
    // 999 by 7 is a very flat screen, so for most x the top stays pinned at 7 while the left keeps
    // moving.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1280, 800}, {1920, 1080}, {1366, 768}, {999, 7}}) {
        LayoutEditModel m(w, h);
        m.CreateZone();
        int wrong = 0;
        std::string first;
        // x runs up to the longer axis and min pins each coordinate to its own axis, so every edge
        // of both axes, W and H included, is typed once.
        for (int x = 0; x <= std::max(w, h); ++x) {
            const int l = std::min(x, w), t = std::min(x, h);
            m.RequestChange();
            // A zero-size zone (l, t, l, t) sends left and right, and top and bottom, through the
            // same value.
            m.ApplyPendingChange(l, t, l, t);
            const LayoutZoneEdges s = m.BuildRecord("x").zones[0];
            // Only the first mismatch is kept for the message; the count still covers all of them.
            if (s != LayoutZoneEdges{l, t, l, t} && ++wrong == 1)
                first = std::to_string(l) + "," + std::to_string(t) + " -> " + std::to_string(s.left) + "," +
                        std::to_string(s.top) + "," + std::to_string(s.right) + "," + std::to_string(s.bottom);
        }
        EXPECT_EQ(wrong, 0) << w << "x" << h << ", first: " << first;
    }
}

// A row stored one pixel past the screen by an earlier version is brought back onto it when saved again.
TEST(LayoutConversions, AStoredEdgePastTheScreenIsSavedAtItsEdge)
{
    LayoutRecord stored;
    stored.strSeq = "01";
    // Right and bottom lie one pixel past 1280 by 800; left 899 and top 600 are inside and must
    // come back unchanged.
    stored.zones[0] = {899, 600, 1281, 801};
    LayoutEditModel m(1280, 800);
    m.LoadPreset(stored);
    EXPECT_EQ(m.BuildRecord("x").zones[0], (LayoutZoneEdges{899, 600, 1280, 800}));
}

TEST(LayoutConversions, ScreenSizesOutsideTheRangeAreNotUsed)
{
    // Both axes must lie from 1 to 2000: 1 and 2000 pass, 0, 2001 and negatives fail.
    EXPECT_TRUE(LayoutEditModel::IsValidScreenSize(1, 2000));
    EXPECT_FALSE(LayoutEditModel::IsValidScreenSize(0, 768));
    EXPECT_FALSE(LayoutEditModel::IsValidScreenSize(1024, 2001));
    EXPECT_FALSE(LayoutEditModel::IsValidScreenSize(-4, 768));
    LayoutEditModel zero(0, 0); // a stored row that was never valid does not divide by zero
    // The model falls back to 1024 by 768 for these sizes.
    EXPECT_EQ(zero.ScreenWidth(), 1024);
    EXPECT_EQ(zero.ScreenHeight(), 768);
}

TEST(LayoutConversions, LayoutNamesMustBeFileNames)
{
    // Empty names, names with a slash or backslash, "." and "..", and names with a tab are
    // refused; apostrophes and doubled spaces are kept.
    for (const char* bad : {"", "a/b", "a\\b", "..", ".", "tab\there"})
        EXPECT_FALSE(LayoutEditModel::IsValidLayoutName(bad)) << bad;
    for (const char* good : {"Lobby", "O'Brien's room", "two  words"})
        EXPECT_TRUE(LayoutEditModel::IsValidLayoutName(good)) << good;
}

// ---- Zones ----

std::string Labels(const LayoutEditModel& m)
{
    // Labels run from the front zone to the back one, each followed by a space, so three new zones
    // read "3 2 1 ".
    std::string s;
    for (const auto& z : m.Zones())
        s += z->m_strLabel + " ";
    return s;
}

TEST(LayoutZones, CreateNumbersOrdersAndStopsAtTwelve)
{
    LayoutEditModel m(1024, 768);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(m.CreateZone(), nullptr);
    EXPECT_EQ(Labels(m), "3 2 1 ");
    EXPECT_EQ(m.MarkedNumber(), 3);
    // A new zone starts at the canvas rectangle of screen edges (0, 0, 100, 100).
    EXPECT_EQ(m.FrontZone()->m_rect, (BlockRect{0, 0, 41, 31}));
    EXPECT_EQ(m.Frame(), m.FrontZone()->m_rect);
    LayoutRecord rec = m.BuildRecord("Three");
    // strSeq holds one two-digit number per zone from the back zone to the front one, so the front
    // zone's pair comes last.
    EXPECT_EQ(rec.strSeq, "010203");
    EXPECT_EQ(rec.iNoOfParition, 3);
    EXPECT_EQ(rec.zones[0], (LayoutZoneEdges{0, 0, 100, 100}));
    for (int n = 4; n <= 12; ++n) {
        // Slots with no zone stay all zero and not topmost.
        EXPECT_TRUE(rec.zones[static_cast<size_t>(n - 1)].IsZero());
        EXPECT_EQ(rec.bTopMost[static_cast<size_t>(n - 1)], 0);
    }
    // Clicking zone 1 brings it to the front: its pair moves to the end.
    m.BringToFront(2);
    EXPECT_EQ(m.BuildRecord("Three").strSeq, "020301");

    for (int i = 3; i < 12; ++i)
        ASSERT_NE(m.CreateZone(), nullptr);
    EXPECT_EQ(m.ZoneCount(), 12);
    // The thirteenth zone is refused and the count stays 12; twelve pairs make 24 characters.
    EXPECT_EQ(m.CreateZone(), nullptr);
    EXPECT_EQ(m.ZoneCount(), 12);
    EXPECT_EQ(m.BuildRecord("Twelve").strSeq.size(), 24u);
}

TEST(LayoutZones, DeletingRenumbersFromTheBottomAndRecolours)
{
    LayoutEditModel m(1024, 768);
    m.CreateZone();
    m.CreateZone();
    m.CreateZone();
    // Deleting zone 2 of three renumbers from the bottom up, so the old zone 3 becomes 2 and takes
    // zone 2's colour.
    ASSERT_TRUE(m.DeleteZone("2"));
    EXPECT_EQ(Labels(m), "2 1 ");
    EXPECT_EQ(m.ZoneByLabel("2")->m_color, LayoutEditModel::ZoneColor(2));
    EXPECT_EQ(LayoutEditModel::ZoneColor(1), QColor(0xFF, 0x00, 0x32));
    // The zone colour table repeats, so zones 2 and 8 share a colour.
    EXPECT_EQ(LayoutEditModel::ZoneColor(2), LayoutEditModel::ZoneColor(8));
    // A label no zone has deletes nothing and returns false.
    EXPECT_FALSE(m.DeleteZone("9"));
}

TEST(LayoutZones, ANewZoneAfterASkippedOneTakesTheLowestFreeNumber)
{
    LayoutRecord stored;
    stored.strLayoutName = "Gap";
    stored.strSeq = "010203";
    stored.zones[0] = {0, 0, 100, 100};
    stored.zones[2] = {200, 200, 300, 300}; // zone 2 has all edges 0: skipped
    LayoutEditModel m(1024, 768);
    m.LoadPreset(stored);
    // Zone 2 is skipped, so only 3 and 1 are loaded, 3 in front since its pair comes last.
    EXPECT_EQ(Labels(m), "3 1 ");
    // The lowest number no zone holds is 2, and after that 4.
    CRectBlock* created = m.CreateZone();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_strLabel, "2");
    created = m.CreateZone();
    EXPECT_EQ(created->m_strLabel, "4");
}

TEST(LayoutZones, PresetPairsThatCannotBeZonesAreSkipped)
{
    LayoutRecord stored;
    // The string splits into the pairs "01", "xx", "13", "01", "02" and a leftover "0".
    stored.strSeq = "01xx1301020";
    stored.zones[0] = {0, 0, 10, 10};
    stored.zones[1] = {0, 0, 20, 20};
    stored.bTopMost[1] = 1;
    LayoutEditModel m(1024, 768);
    m.LoadPreset(stored);
    EXPECT_EQ(Labels(m), "2 1 "); // "xx", "13", the repeated "01" and the half pair "0" are skipped
    // Zone 2's pair comes last among those kept, so it is the front zone and carries bTopMost[1].
    EXPECT_EQ(m.FrontZone()->m_bTopMost, 1);
    EXPECT_EQ(m.Frame(), m.FrontZone()->m_rect);
}

TEST(LayoutZones, DraggingOffTheCanvasEmptiesTheZoneAndItIsNotRecreated)
{
    LayoutEditModel m(1024, 768);
    m.CreateZone();
    m.CreateZone();
    // (500, 300, 600, 400) lies wholly outside the 424 by 240 canvas, so the zone becomes an empty
    // rectangle.
    m.SetFrontRect({500, 300, 600, 400});
    EXPECT_EQ(m.FrontZone()->m_rect, (BlockRect{}));
    m.SetFrontRect({-10, -10, 20, 20}); // partly off: cut to the canvas
    EXPECT_EQ(m.FrontZone()->m_rect, (BlockRect{0, 0, 20, 20}));
    // This moves zone 2 off the canvas again; its record slot is then all zero, and a slot with
    // all edges zero is not recreated on load.
    m.SetFrontRect({900, 0, 1000, 10});
    const LayoutRecord rec = m.BuildRecord("Off");
    EXPECT_TRUE(rec.zones[1].IsZero());
    LayoutEditModel reopened(1024, 768);
    reopened.LoadPreset(rec);
    EXPECT_EQ(Labels(reopened), "1 ");
}

TEST(LayoutZones, ChangeAppliesTypedEdgesToTheMarkedZoneWhenItExists)
{
    LayoutEditModel m(1024, 768);
    // With no zone marked there is nothing for a change to apply to.
    EXPECT_FALSE(m.RequestChange()); // nothing marked yet
    m.CreateZone();
    m.CreateZone(); // marked: 2
    ASSERT_TRUE(m.RequestChange());
    // 512 * 424 / 1024 = 212 and 384 * 240 / 768 = 120; the full screen edges give 424 and 240.
    EXPECT_TRUE(m.ApplyPendingChange(512, 384, 1024, 768));
    EXPECT_EQ(m.ZoneByLabel("2")->m_rect, (BlockRect{212, 120, 424, 240}));
    EXPECT_EQ(m.Frame(), m.ZoneByLabel("2")->m_rect);
    EXPECT_EQ(m.BuildRecord("x").zones[1], (LayoutZoneEdges{512, 384, 1024, 768}));
    // A marked number that no zone has keeps the request waiting.
    m.SetMarkedNumber(7);
    ASSERT_TRUE(m.RequestChange());
    // Apply fails while no zone carries the marked number, and the request stays pending.
    EXPECT_FALSE(m.ApplyPendingChange(0, 0, 10, 10));
    EXPECT_TRUE(m.ChangePending());
}

// ---- The layout row ----

struct LayoutData : ::testing::Test {
    TempBaseFolder base;
    ScriptedPrompt prompt;
    FakeClock clock;
    // Each call makes a new helper on the same temporary base folder, prompt and clock, so what
    // carries between calls lives only in the stored data.
    CDatabaseHelper Db() { return CDatabaseHelper(DataContext{base.Str(), &prompt, &clock}); }

    // A 1280 by 720 layout with two zones, zone 2 set topmost.
    static LayoutRecord Sample(const std::string& name)
    {
        LayoutEditModel m(1280, 720);
        m.CreateZone();
        m.CreateZone();
        m.TypedToCanvas(0, 0, 0, 0, 2);
        m.SetTopMost("2", true);
        return m.BuildRecord(name);
    }
};

TEST_F(LayoutData, SaveLoadOverwriteAndDecline)
{
    LayoutRecord rec = Sample("Lobby");
    // A first save under a new name asks nothing.
    ASSERT_TRUE(Db().SaveLayout(rec));
    EXPECT_TRUE(prompt.AskedList().empty());

    LayoutRecord loaded;
    ASSERT_TRUE(Db().LoadLayout("LOBBY", loaded)); // names match without regard to case
    EXPECT_EQ(loaded.strLayoutName, "LOBBY");      // the name as passed
    // The loaded name is set back to the saved one so the rest of the record can be compared
    // whole.
    loaded.strLayoutName = "Lobby";
    EXPECT_EQ(loaded, rec);

    LayoutZonesForSchedule zones;
    // 99 is a marker: the load must overwrite the partition count with the stored 2.
    zones.iNoOfParition = 99;
    ASSERT_TRUE(Db().LoadLayoutForSchedule("Lobby", zones));
    EXPECT_EQ(zones.iNoOfParition, 2);
    EXPECT_EQ(zones.zones[1], rec.zones[1]);
    EXPECT_EQ(zones.bTopMost[1], 1);

    // Saving again asks; No changes nothing, Yes rewrites the same row.
    rec.iScreenWidth = 640;
    prompt.Queue(PromptAnswer::No);
    // With an existing name the save asks first; No returns false and leaves the stored width at
    // 1280.
    EXPECT_FALSE(Db().SaveLayout(rec));
    EXPECT_EQ(prompt.LastText(), "Record already exist, do you want to overwrite the existing record?");
    Db().LoadLayout("Lobby", loaded);
    EXPECT_EQ(loaded.iScreenWidth, 1280);
    prompt.Queue(PromptAnswer::Yes);
    EXPECT_TRUE(Db().SaveLayout(rec));
    Db().LoadLayout("Lobby", loaded);
    EXPECT_EQ(loaded.iScreenWidth, 640);
    ado::Connection c(base.Database("layout.dcm").string());
    // Yes rewrote the existing row instead of adding one, so one row has that name.
    ado::Recordset rows(c, "layoutmst", {{"strlayoutname", "Lobby"}});
    EXPECT_EQ(rows.RecordCount(), 1);
}

TEST_F(LayoutData, MissingRowsLeaveTheTargetsAlone)
{
    LayoutRecord preset;
    preset.iScreenWidth = 333;
    // A name with no row returns false and leaves each field of the target as the caller set it.
    EXPECT_FALSE(Db().LoadLayout("Nowhere", preset));
    EXPECT_EQ(preset.iScreenWidth, 333);
    LayoutZonesForSchedule zones;
    zones.iNoOfParition = 7;
    zones.zones[0] = {1, 2, 3, 4};
    EXPECT_FALSE(Db().LoadLayoutForSchedule("Nowhere", zones));
    EXPECT_EQ(zones.iNoOfParition, 7);
    EXPECT_EQ(zones.zones[0], (LayoutZoneEdges{1, 2, 3, 4}));
}

TEST_F(LayoutData, LongNamesAreStoredAndFoundCutAndUnsafeNamesRefused)
{
    const std::string longName(60, 'L');
    LayoutRecord rec = Sample(longName);
    // Name and sequence are longer than the table keeps: the name is stored as its first 50
    // characters and the sequence as its first 24, twelve pairs.
    rec.strSeq = std::string(30, '1');
    ASSERT_TRUE(Db().SaveLayout(rec));
    LayoutRecord loaded;
    ASSERT_TRUE(Db().LoadLayout(longName, loaded)); // the typed name finds the stored one
    EXPECT_EQ(loaded.strSeq.size(), 24u);
    ado::Connection c(base.Database("layout.dcm").string());
    ado::Recordset rows(c, "layoutmst", {{"strlayoutname", std::string(50, 'L')}});
    EXPECT_EQ(rows.RecordCount(), 1);

    for (const char* bad : {"", "../escape", "a/b", ".."}) {
        // Names that are not plain file names fail the save with ado::Error.
        EXPECT_THROW(Db().SaveLayout(Sample(bad)), ado::Error) << bad;
    }
    const std::string quoted = "Tom's \"quoted\" layout";
    // Quotes in a name are stored and found again as typed.
    ASSERT_TRUE(Db().SaveLayout(Sample(quoted)));
    EXPECT_TRUE(Db().LoadLayout(quoted, loaded));
    // The picture path is the layout name plus ".bmp" in the photo folder under the base folder.
    EXPECT_EQ(Db().LayoutPicturePath("Lobby"), base.Str() + "/database/photo/Lobby.bmp");
}

TEST_F(LayoutData, SequenceItemsComeInTheirStoredOrder)
{
    // "Reception Loop" has two items in the data the base folder starts with; an unknown schedule
    // gives an empty list.
    const auto items = Db().LoadSequenceItemsForSchedule("Reception Loop");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (SequenceItemEntry{"Welcome Message", "Scrolling welcome text", "1", 30}));
    EXPECT_EQ(items[1].contentName, "Lobby Clock");
    EXPECT_TRUE(Db().LoadSequenceItemsForSchedule("None").empty());
}

// ---- The picture file ----

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    // Reads a little-endian 32-bit value; the top byte is cast first so the 24-bit shift is done
    // unsigned.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(LayoutPicture, TheCanvasPictureIsA24BitBottomUpBmp)
{
    LayoutEditModel m(1024, 768);
    m.CreateZone();
    CWindowBitmap bitmap;
    bitmap.Capture(layoutcanvas::Render(m));
    const std::vector<uint8_t> bytes = bitmap.ToBmpBytes();
    // 424 * 3 = 1272 bytes per row is already a multiple of 4, so rows carry no padding: 1272 *
    // 240 = 305280 pixel bytes plus the 54-byte header gives 305334.
    ASSERT_EQ(bytes.size(), 305334u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(U32(bytes, 2), 305334u);
    // Pixel data starts at 54, after the 14-byte file header and the 40-byte info header.
    EXPECT_EQ(U32(bytes, 10), 54u);
    EXPECT_EQ(U32(bytes, 14), 40u);
    EXPECT_EQ(U32(bytes, 18), 424u);
    // The positive height 240 marks rows stored bottom-up.
    EXPECT_EQ(U32(bytes, 22), 240u);
    EXPECT_EQ(bytes[26], 1);
    EXPECT_EQ(bytes[28], 24);
    // 24 bits per pixel, no compression, and an image size equal to the pixel bytes.
    EXPECT_EQ(U32(bytes, 30), 0u);
    EXPECT_EQ(U32(bytes, 34), 305280u);
    // Bytes 38 to 53 are the resolution and palette count fields, all zero.
    for (size_t i = 38; i < 54; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // Pixel (2, 2) lies inside zone 1 (0,0)-(41,31), coloured (255, 0, 50): the top row is stored last.
    const size_t row = 239 - 2;
    const size_t at = 54 + row * 1272 + 2 * 3;
    EXPECT_EQ(bytes[at], 50);      // blue
    EXPECT_EQ(bytes[at + 1], 0);   // green
    EXPECT_EQ(bytes[at + 2], 255); // red
    // Qt reads the file back as the same picture, and writing replaces the file whole.
    TempBaseFolder folder(false);
    const std::string path = (folder.Path() / "Pic.bmp").string();
    // Writing twice to the same path must succeed both times.
    ASSERT_TRUE(bitmap.SaveBitmapFile(path));
    ASSERT_TRUE(bitmap.SaveBitmapFile(path));
    QImage back(QString::fromStdString(path));
    ASSERT_FALSE(back.isNull());
    // Qt's reading, converted to 24-bit RGB, must equal the bitmap's own image.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), bitmap.Image());
    std::string error;
    // A folder that does not exist makes the save fail with an error text.
    EXPECT_FALSE(bitmap.SaveBitmapFile((folder.Path() / "missing" / "x.bmp").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(LayoutPicture, NothingCoversTheRenderedCanvas)
{
    // The hatched background shows where no zone lies; the frame of the tracker is not in the picture.
    LayoutEditModel m(1024, 768);
    m.CreateZone();
    const QImage picture = layoutcanvas::Render(m);
    std::set<QRgb> colours;
    // The square from (200, 100) to (239, 139) lies outside zone 1's 0..41 by 0..31, so only the
    // two hatch colours may appear.
    for (int y = 100; y < 140; ++y)
        for (int x = 200; x < 240; ++x)
            colours.insert(picture.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{QColor(Qt::black).rgb(), QColor(0, 0x46, 0x1E).rgb()}));
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::black)); // the zone's outline, not a frame handle
}

} // namespace
