// The text zone's settings as the marquee filter gets them, and the overlay's display timer.
#include "CDlgThread.h"
#include "CTextZoneDlg.h"
#include "ZoneTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace zonetest;

TEST(TextZone, FontStyleUnderlineWinsOverBoldAndItalic)
{
    struct Case {
        int bold, italic, underline, style;
    };
    for (const Case c :
         {Case{0, 0, 0, 0}, Case{1, 0, 0, 1}, Case{0, 1, 0, 2}, Case{1, 1, 0, 3}, Case{1, 0, 1, 4}, Case{1, 1, 1, 4}})
        EXPECT_EQ(CTextZoneDlg::FontStyle(c.bold, c.italic, c.underline), c.style) << c.bold << c.italic << c.underline;
}

TEST(TextZone, DirectionsAndFadeModes)
{
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(0), 2); // left
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(1), 3); // right
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(2), 1); // down
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(3), 0); // up
    EXPECT_EQ(CBannerPreviewWnd::FilterDirection(9), -1);
    const auto fade2 = CBannerPreviewWnd::FilterFade(2);
    ASSERT_TRUE(fade2);
    EXPECT_DOUBLE_EQ(fade2->outer, 0.1);
    EXPECT_DOUBLE_EQ(fade2->inner, 0.4);
    EXPECT_TRUE(fade2->textBox);
    const auto fade4 = CBannerPreviewWnd::FilterFade(4);
    ASSERT_TRUE(fade4);
    EXPECT_FALSE(fade4->textBox);
    EXPECT_FALSE(CBannerPreviewWnd::FilterFade(5));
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
    QElapsedTimer shown;
    shown.start();
    CDlgThread item(s);
    auto* dlg = new CTextZoneDlg(s, &player, [&](int zone) { done.push_back(zone); });
    item.InitInstance(dlg);
    EXPECT_EQ(dlg->Banner().m_strText, "Overlay"); // trailing blanks cut
    ASSERT_TRUE(waitUntil([&] { return !done.empty(); }, 5000));
    // Not before its display time (a busy machine only makes it later).
    EXPECT_GE(shown.elapsed(), 950);
    turn(1200);
    EXPECT_EQ(done, std::vector<int>{13});
}

TEST(TextZone, TheBannerFillsTheZoneWithItsOwnRendererAndTheBackColour)
{
    QWidget player;
    player.resize(320, 240);
    ZoneItemSettings s;
    s.kind = ZoneKind::Text;
    s.zone = 3;
    s.rect = {10, 20, 330, 140};
    s.text = "Zone text";
    s.textBgColor = 0x00285AC8; // 0x00BBGGRR: red 200, green 90, blue 40
    CDlgThread item(s);
    auto* dlg = new CTextZoneDlg(s, &player);
    item.InitInstance(dlg);
    CBannerPreviewWnd& banner = dlg->Banner();
    ASSERT_NE(banner.Graph(), nullptr);
    EXPECT_EQ(banner.FrameSize(), QSize(320, 120)); // the zone's size, not the manager's 800 x 768
    EXPECT_EQ(banner.m_nBackRed, 200);
    EXPECT_EQ(banner.m_nBackGreen, 90);
    EXPECT_EQ(banner.m_nBackBlue, 40);
    com::ComPtr<media::IBaseFilter> renderer;
    EXPECT_EQ(banner.Graph()->FindFilterByName(u"My Video Renderer9", renderer.put()), com::S_OK);
    // What the zone shows: the back colour over the zone's whole width (a corner stays clear of the text).
    player.show();
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage shot = dlg->grab().toImage();
            return !shot.isNull() && IsColour(shot.pixel(2, shot.height() - 3), 200, 90, 40, 30) &&
                   IsColour(shot.pixel(shot.width() - 3, shot.height() - 3), 200, 90, 40, 30);
        },
        10000));
}
