// The text zone's settings as the marquee filter gets them, and the overlay's display timer.
#include "CDlgThread.h"
#include "CTextZoneDlg.h"
#include "ZoneTestSupport.h"

#include <gtest/gtest.h>

using namespace zonetest;

TEST(TextZone, FontStyleUnderlineWinsOverBoldAndItalic)
{
    struct Case {
        int bold, italic, underline, style;
    };
    for (const Case c : {Case{0, 0, 0, 0}, Case{1, 0, 0, 1}, Case{0, 1, 0, 2}, Case{1, 1, 0, 3}, Case{1, 0, 1, 4},
                         Case{1, 1, 1, 4}})
        EXPECT_EQ(CTextZoneDlg::FontStyle(c.bold, c.italic, c.underline), c.style) << c.bold << c.italic << c.underline;
}

TEST(TextZone, DirectionsAndFadeModes)
{
    EXPECT_EQ(sorvik::CBannerPreviewWnd::MarqueeDirection(0), 2); // left
    EXPECT_EQ(sorvik::CBannerPreviewWnd::MarqueeDirection(1), 3); // right
    EXPECT_EQ(sorvik::CBannerPreviewWnd::MarqueeDirection(2), 1); // down
    EXPECT_EQ(sorvik::CBannerPreviewWnd::MarqueeDirection(3), 0); // up
    EXPECT_EQ(sorvik::CBannerPreviewWnd::MarqueeDirection(9), -1);
    double outer, inner;
    bool box;
    ASSERT_TRUE(sorvik::CBannerPreviewWnd::FadeZones(2, &outer, &inner, &box));
    EXPECT_DOUBLE_EQ(outer, 0.1);
    EXPECT_DOUBLE_EQ(inner, 0.4);
    EXPECT_TRUE(box);
    ASSERT_TRUE(sorvik::CBannerPreviewWnd::FadeZones(4, &outer, &inner, &box));
    EXPECT_FALSE(box);
    EXPECT_FALSE(sorvik::CBannerPreviewWnd::FadeZones(5, &outer, &inner, &box));
}

TEST(TextZone, OverlayReportsItsZoneOnceAfterItsDisplayTime)
{
    QWidget player;
    player.resize(320, 240);
    ZoneItemSettings s;
    s.kind = ZoneKind::Overlay;
    s.overlay = 1;
    s.zone = 13;
    s.displayTime_s = 1;
    s.rect = {0, 110, 320, 240};
    s.text = "Overlay  ";
    std::vector<int> done;
    CDlgThread item(s);
    auto* dlg = new CTextZoneDlg(s, &player, [&](int zone) { done.push_back(zone); });
    item.InitInstance(dlg);
    EXPECT_EQ(dlg->Banner().text, "Overlay"); // trailing blanks cut
    turn(500);
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(waitUntil([&] { return !done.empty(); }, 5000));
    turn(1200);
    EXPECT_EQ(done, std::vector<int>{13});
}
