// What a zone shows between two items: a window that goes leaves its last picture until the zone's next
// window has its first frame; a window prepares its content off the screen; a stop with nothing after it
// still clears the zone.
#include "CDlgThread.h"
#include "CZoneDlg.h"
#include "CShockwaveFlash.h"
#include "FlashProcessWatch.h"
#include "WebViewSpare.h"
#include "TestHandover.h"
#include "ZoneHandover.h"
#include "ZoneTestSupport.h"

#include <QPainter>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zonetest;

namespace {

// A zone window of one colour whose content is ready when the test says so.
class ColourZone : public CZoneDlg {
public:
    ColourZone(const ZoneItemSettings& s, QWidget* player, QColor colour) : CZoneDlg(s, player), m_colour(colour) {}
    bool ready = false;

protected:
    bool ContentPainted() const override { return ready; }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

class ZoneHandoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.setGeometry(0, 0, 640, 480);
        player.show();
    }
    ZoneItemSettings Zone(int zone, ZoneRect rect)
    {
        ZoneItemSettings s;
        s.kind = ZoneKind::Text;
        s.zone = zone;
        s.rect = rect;
        return s;
    }
    // Starts an item the way the player does: its window through the factory's steps.
    std::unique_ptr<CDlgThread> Start(const ZoneItemSettings& s, QColor colour, ColourZone** window,
                                      WebViewSpare* spare = nullptr)
    {
        auto item = std::make_unique<CDlgThread>(s);
        *window = new ColourZone(s, &player, colour);
        (*window)->SetHandover(&handover);
        (*window)->SetViewSpare(spare);
        item->InitInstance(*window);
        return item;
    }
    // Starts an item whose content is ready at once and waits until it is in its zone.
    std::unique_ptr<CDlgThread> Show(const ZoneItemSettings& s, QColor colour, ColourZone** window)
    {
        auto item = Start(s, colour, window);
        (*window)->ready = true;
        EXPECT_TRUE(waitUntil([&] { return (*window)->IsRevealed(); }, 5000));
        return item;
    }
    // The scheduler's stop: the item ends and its window goes.
    static void End(CDlgThread& item)
    {
        item.Quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The colour the player shows at a point, zone windows and stills included.
    QRgb At(QPoint p) { return player.grab().toImage().pixel(p); }

    QWidget player;
    zonetest::TestHandover handover{&player};
};

} // namespace

TEST_F(ZoneHandoverTest, AWindowComesIntoItsZoneOnlyWithItsFirstFrame)
{
    ColourZone* window = nullptr;
    auto item = Start(Zone(2, {100, 100, 300, 300}), Qt::red, &window);
    turn(200);
    EXPECT_FALSE(window->IsRevealed());
    EXPECT_FALSE(player.rect().intersects(window->geometry())) << "a window without content is on the screen";
    window->ready = true;
    ASSERT_TRUE(waitUntil([&] { return window->IsRevealed(); }, 5000));
    EXPECT_EQ(window->geometry(), QRect(100, 100, 200, 200));
    EXPECT_TRUE(IsColour(At({200, 200}), 255, 0, 0));
}

TEST_F(ZoneHandoverTest, TheZoneKeepsTheOldPictureUntilTheNextItemHasItsFirstFrame)
{
    ColourZone* red = nullptr;
    auto first = Show(Zone(2, {100, 100, 300, 300}), Qt::red, &red);
    ASSERT_TRUE(red->IsRevealed());

    // The stop ends the item: its picture stays where it was.
    End(*first);
    ASSERT_EQ(handover.Stills().size(), 1u);
    EXPECT_TRUE(IsColour(At({200, 200}), 255, 0, 0)) << "the zone lost its picture at the stop";

    // The next item prepares off the screen, longer than a stop waits for a next item: the old picture
    // stays meanwhile.
    ColourZone* blue = nullptr;
    auto second = Start(Zone(2, {100, 100, 300, 300}), Qt::blue, &blue);
    turn(ZoneHandover::kStopGrace_ms + 300);
    EXPECT_FALSE(blue->IsRevealed());
    EXPECT_TRUE(IsColour(At({200, 200}), 255, 0, 0)) << "the zone lost its picture while the next item prepared";

    // Its first frame: the new item in the old one's place, the still gone with it.
    blue->ready = true;
    ASSERT_TRUE(waitUntil([&] { return blue->IsRevealed(); }, 5000));
    EXPECT_TRUE(handover.Stills().empty());
    EXPECT_TRUE(IsColour(At({200, 200}), 0, 0, 255));
}

// An item whose content never had its first frame (a movie still loading when its time was over) goes
// without being seen: the zone's old picture stays for the next item as after any stop.
TEST_F(ZoneHandoverTest, AnItemThatNeverShowedKeepsTheOldPictureForTheNextOne)
{
    ColourZone* red = nullptr;
    auto first = Show(Zone(2, {100, 100, 300, 300}), Qt::red, &red);
    ASSERT_TRUE(red->IsRevealed());
    End(*first);

    ColourZone* late = nullptr;
    auto second = Start(Zone(2, {100, 100, 300, 300}), Qt::blue, &late);
    turn(ZoneHandover::kStopGrace_ms + 300);
    End(*second);
    // The next item's record comes a scheduler tick or two later.
    turn(4 * ZoneHandover::kCheck_ms);
    ASSERT_EQ(handover.Stills().size(), 1u) << "the zone lost its picture when an unseen item went";
    EXPECT_TRUE(IsColour(At({200, 200}), 255, 0, 0));
}

TEST_F(ZoneHandoverTest, AStopWithNothingAfterItClearsTheZone)
{
    ColourZone* red = nullptr;
    auto item = Show(Zone(5, {0, 0, 200, 200}), Qt::red, &red);
    ASSERT_TRUE(red->IsRevealed());
    // A reused item is hidden by the stop; another zone's item goes on.
    ColourZone* green = nullptr;
    auto other = Show(Zone(6, {300, 0, 500, 200}), Qt::green, &green);
    ASSERT_TRUE(green->IsRevealed());
    item->Hide();
    EXPECT_EQ(handover.Stills().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return handover.Stills().empty(); }, 10000)) << "the stopped zone never cleared";
    EXPECT_FALSE(IsColour(At({100, 100}), 255, 0, 0));
    EXPECT_TRUE(IsColour(At({400, 100}), 0, 255, 0)) << "another zone's item went with it";
}

// The player pauses after a record (the sender waits, and with it the next item of a zone stopped just
// before): the zone's last picture stays through the pause, and the grace starts again when it ends.
TEST_F(ZoneHandoverTest, AStoppedZoneKeepsItsPictureWhileThePlayerHoldsTheSender)
{
    ColourZone* red = nullptr;
    auto item = Show(Zone(5, {0, 0, 200, 200}), Qt::red, &red);
    ASSERT_TRUE(red->IsRevealed());
    item->Hide();
    handover.HoldSender(true);
    turn(ZoneHandover::kStopGrace_ms * 2);
    EXPECT_EQ(handover.Stills().size(), 1u) << "the stopped zone cleared while its next item was held up";
    EXPECT_TRUE(IsColour(At({100, 100}), 255, 0, 0));
    handover.HoldSender(false);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitUntil([&] { return handover.Stills().empty(); }, 10000)) << "the stopped zone never cleared";
    EXPECT_GE(since.elapsed(), ZoneHandover::kStopGrace_ms - ZoneHandover::kCheck_ms)
        << "cleared before a next item could have come after the pause";
}

// The player busy right after a stop, longer than a stop's grace (another zone's record taking its time
// on a busy processor, the sender waiting for its answer): the zone's next item, which waited for the
// player meanwhile, comes to a zone that still shows its picture.
TEST_F(ZoneHandoverTest, AStoppedZoneKeepsItsPictureWhileThePlayerIsBusy)
{
    ColourZone* red = nullptr;
    auto first = Show(Zone(4, {100, 100, 300, 300}), Qt::red, &red);
    ASSERT_TRUE(red->IsRevealed());
    End(*first);
    ASSERT_EQ(handover.Stills().size(), 1u);
    // The player's thread at work, taking no event meanwhile (as a record's handling does).
    std::this_thread::sleep_for(std::chrono::milliseconds(ZoneHandover::kStopGrace_ms + 500));
    // The events it could not take come in turn, the next item's record among them.
    turn(4 * ZoneHandover::kCheck_ms);
    ASSERT_EQ(handover.Stills().size(), 1u) << "the zone cleared while the player was busy";
    ColourZone* blue = nullptr;
    auto second = Start(Zone(4, {100, 100, 300, 300}), Qt::blue, &blue);
    turn(4 * ZoneHandover::kCheck_ms);
    const QRgb kept = At({200, 200});
    EXPECT_TRUE(IsColour(kept, 255, 0, 0))
        << "the zone showed #" << std::hex << (kept & 0xFFFFFF) << " while its next item prepared";
    blue->ready = true;
    ASSERT_TRUE(waitUntil([&] { return blue->IsRevealed(); }, 5000));
    EXPECT_TRUE(handover.Stills().empty());
    EXPECT_TRUE(IsColour(At({200, 200}), 0, 0, 255));
}

TEST_F(ZoneHandoverTest, AWindowThatNeverShowedLeavesNothingBehind)
{
    ColourZone* red = nullptr;
    auto item = Start(Zone(3, {0, 0, 200, 200}), Qt::red, &red);
    // Stopped before its content had a first frame: nothing of it was seen, nothing of it stays.
    item->Quit();
    EXPECT_TRUE(handover.Stills().empty());
}

TEST_F(ZoneHandoverTest, AReusedWindowKeepsItsOldContentUntilTheNewOneIsReady)
{
    ColourZone* window = nullptr;
    auto item = Start(Zone(1, {100, 100, 300, 300}), Qt::red, &window);
    window->ready = true;
    ASSERT_TRUE(waitUntil([&] { return window->IsRevealed(); }, 5000));
    // New content for the same window (a picture after a picture): the window goes off the screen while
    // it loads, its old picture stays in the zone.
    window->ready = false;
    item->Update(Zone(1, {100, 100, 300, 300}));
    EXPECT_FALSE(window->IsRevealed());
    EXPECT_EQ(handover.Stills().size(), 1u);
    EXPECT_TRUE(IsColour(At({200, 200}), 255, 0, 0));
    window->ready = true;
    ASSERT_TRUE(waitUntil([&] { return window->IsRevealed(); }, 5000));
    EXPECT_TRUE(handover.Stills().empty());
}

// Compiling the Flash player takes seconds of processor time: the Flash view made ahead waits until the
// zones that have begun to prepare their content show it, so it does not hold them up on a small display
// computer, and is made then (a Flash item may last a moment only: the next movie finds it ready).
// The first Flash view is made with the player, before any Flash item can need it; a further one (for
// Flash items in more zones at once) only once no zone prepares its content, not on top of a switch; and
// a view a Flash zone gives back waits for the next one.
TEST_F(ZoneHandoverTest, FlashViewsAreMadeAheadAndComeBack)
{
    if (!flashruntime::RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    WebViewSpare spare(&player, &handover);
    spare.Start();
    EXPECT_EQ(spare.FlashWaiting(), 1) << "not made with the player";
    QWidget flashZone(&player);
    CShockwaveFlash* taken = spare.TakeFlash(&flashZone);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->parentWidget(), &flashZone);
    EXPECT_EQ(spare.FlashWaiting(), 0);
    ColourZone* red = nullptr;
    auto first = Start(Zone(1, {0, 0, 320, 240}), Qt::red, &red, &spare);
    turn(WebViewSpare::kFlashQuiet_ms / 2);
    EXPECT_EQ(spare.FlashWaiting(), 0) << "made while a zone prepares its content";
    red->ready = true;
    ASSERT_TRUE(waitUntil([&] { return red->IsRevealed(); }, 5000));
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(waitUntil([&] { return spare.FlashWaiting() == 1; }, WebViewSpare::kFlashQuiet_ms));
    EXPECT_LT(shown.elapsed(), WebViewSpare::kFlashQuiet_ms) << "not made once the zone showed its content";
    spare.ReturnFlash(taken);
    EXPECT_EQ(spare.FlashWaiting(), 2);
    EXPECT_EQ(taken->parentWidget(), &player);
}

// Views given back by several Flash zones at once wait for the next round; once as many Flash items
// have not been open at once for a while (they met only by chance), the views beyond one zone's and the
// one made ahead go, and their page processes with them.
TEST_F(ZoneHandoverTest, FlashViewsKeptForSeveralZonesGoOnceThatIsPast)
{
    if (!flashruntime::RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    constexpr int kRecent_ms = 3000;
    WebViewSpare spare(&player, &handover);
    spare.SetFlashRecent(kRecent_ms);
    spare.Start();
    std::vector<QWidget*> zones;
    std::vector<CShockwaveFlash*> taken;
    for (int i = 0; i < 3; ++i) {
        zones.push_back(new QWidget(&player));
        taken.push_back(spare.TakeFlash(zones.back()));
        ASSERT_NE(taken.back(), nullptr);
    }
    for (CShockwaveFlash* view : taken)
        spare.ReturnFlash(view);
    // Three were open at once: they wait for the next round, with the one made ahead.
    ASSERT_TRUE(waitUntil([&] { return spare.FlashSettling() == 0 && spare.FlashWaiting() >= 3; }, 10000))
        << spare.FlashWaiting() << " wait, " << spare.FlashSettling() << " settle";
    QElapsedTimer since;
    since.start();
    EXPECT_TRUE(waitUntil([&] { return spare.FlashWaiting() == 2; }, kRecent_ms + 5000))
        << spare.FlashWaiting() << " wait " << since.elapsed() << " ms after";
    EXPECT_GE(since.elapsed(), kRecent_ms / 2) << "the views went before their time was past";
    // One zone's view and the one made ahead stay.
    turn(kRecent_ms);
    EXPECT_EQ(spare.FlashWaiting(), 2);
}

// The next Flash view is made ahead beside a zone whose item never draws (a movie that never comes in
// prepares for the whole of its slot) and beside zones that keep switching: neither keeps it from being
// made for more than a few seconds, so the next movie takes a view that waits ready.
TEST_F(ZoneHandoverTest, FlashViewsAreMadeAheadBesideAZoneThatNeverDrawsAndZonesThatKeepSwitching)
{
    if (!flashruntime::RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    WebViewSpare spare(&player, &handover);
    spare.Start();
    QWidget flashZone(&player);
    std::vector<CShockwaveFlash*> taken{spare.TakeFlash(&flashZone)};
    ColourZone* stuck = nullptr;
    auto never = Start(Zone(1, {0, 0, 320, 240}), Qt::red, &stuck, &spare);
    const int bound = WebViewSpare::kFlashWaitMost_ms + WebViewSpare::kFlashQuiet_ms + 2000;
    QElapsedTimer since;
    since.start();
    EXPECT_TRUE(waitUntil([&] { return spare.FlashWaiting() == 1; }, bound))
        << "no view made beside the zone that never draws, " << since.elapsed() << " ms after";
    EXPECT_FALSE(stuck->IsRevealed()) << "the zone that never draws came in";
    End(*never);

    // Zones that begin to prepare every few hundred milliseconds, each shown a moment after the next has
    // begun: a zone that has just begun to prepare is there all the while.
    taken.push_back(spare.TakeFlash(&flashZone));
    ASSERT_EQ(spare.FlashWaiting(), 0);
    since.restart();
    std::vector<std::unique_ptr<CDlgThread>> items;
    int shown = 0;
    const bool made = waitUntil(
        [&] {
            if (items.size() < size_t(since.elapsed() / 400 + 1)) {
                ColourZone* window = nullptr;
                if (items.size() >= 2)
                    End(*items[items.size() - 2]);
                items.push_back(Start(Zone(2 + int(items.size() % 3), {0, 240, 320, 480}), Qt::blue, &window, &spare));
                QTimer::singleShot(600, window, [window, &shown] {
                    window->ready = true;
                    ++shown;
                });
            }
            return spare.FlashWaiting() == 1;
        },
        bound);
    EXPECT_TRUE(made) << "no view made while the zones switched, " << since.elapsed() << " ms after (" << shown
                      << " items shown)";
    EXPECT_GE(shown, 3) << "the zones did not switch meanwhile";
    for (auto& item : items)
        End(*item);
    for (CShockwaveFlash* view : taken)
        spare.ReturnFlash(view);
}

// Views for many Flash zones at once (a layout's first round) get ready in turn, a few at a time: the zones'
// views in the order they were taken, each ready before the next begins when one at a time may, and the view
// made ahead after them, never beside a zone's view getting ready (it would take the processors that view
// needs, and no zone needs it yet).
TEST_F(ZoneHandoverTest, FlashViewsForManyZonesAtOnceGetReadyInTurn)
{
    if (!flashruntime::RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    for (const int making : {1, 3}) {
        SCOPED_TRACE(testing::Message() << making << " at a time");
        WebViewSpare spare(&player, &handover);
        spare.SetFlashMaking(making);
        spare.Start();
        // The first view, made with the player, is taken while it gets ready; three more zones take views
        // made for them.
        std::vector<std::unique_ptr<QWidget>> zones;
        std::vector<CShockwaveFlash*> taken;
        for (int i = 0; i < 4; ++i) {
            zones.push_back(std::make_unique<QWidget>(&player));
            taken.push_back(spare.TakeFlash(zones.back().get()));
            ASSERT_NE(taken.back(), nullptr);
        }
        const auto loading = [&] {
            return std::count_if(taken.begin(), taken.end(), [](CShockwaveFlash* v) { return v->IsLoading(); });
        };
        // (A zone's view getting ready kFlashWaitMost_ms or more holds the view made ahead no longer: a slow
        // machine may take that long.)
        const auto heldBy = [&] {
            return std::count_if(taken.begin(), taken.end(), [](CShockwaveFlash* v) {
                return v->IsLoading() && v->LoadingFor_ms() < WebViewSpare::kFlashWaitMost_ms;
            });
        };
        // The views of the player's own (made ahead) are those no zone took.
        const auto aheadLoading = [&] {
            for (CShockwaveFlash* v : player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly))
                if (std::find(taken.begin(), taken.end(), v) == taken.end() && v->IsLoading())
                    return true;
            return false;
        };
        std::vector<int> order;
        std::vector<std::string> seen;
        const bool allReady = waitUntil(
            [&] {
                if (loading() > making)
                    seen.push_back(std::to_string(loading()) + " getting ready at once");
                if (heldBy() > 0 && aheadLoading())
                    seen.push_back("the view made ahead got ready beside " + std::to_string(heldBy()) +
                                   " of the zones' views");
                for (int i = 0; i < int(taken.size()); ++i)
                    if (taken[size_t(i)]->IsPrimed() && std::find(order.begin(), order.end(), i) == order.end())
                        order.push_back(i);
                return order.size() == taken.size();
            },
            60000);
        ASSERT_TRUE(allReady) << order.size() << " of " << taken.size() << " ready";
        EXPECT_TRUE(seen.empty()) << seen.front();
        if (making == 1) {
            EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3})) << "not ready in the order taken";
        }
        // The view made ahead comes once the zones that wait are served (none of them shows here, so it
        // waits at most kFlashWaitMost_ms for that).
        EXPECT_TRUE(waitUntil([&] { return spare.FlashReady(); }, WebViewSpare::kFlashWaitMost_ms + 30000));
        // The views go before the next case, which counts the player's views again.
        spare.Close();
        for (CShockwaveFlash* view : taken)
            spare.ReturnFlash(view);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(player.findChildren<CShockwaveFlash*>(Qt::FindDirectChildrenOnly));
    }
}

// A zone whose Flash item comes while the only view is still settling after the item before (a short Flash
// item's stop, then the next movie a tick later) takes that view once it has settled, rather than a view
// made for it (seconds of processor time, ready long after): the view it was given meanwhile had not begun
// to get ready, and goes.
TEST_F(ZoneHandoverTest, AFlashZoneTakesTheViewGivenBackOnceItHasSettled)
{
    if (!flashruntime::RuffleInstalled())
        GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    WebViewSpare spare(&player, &handover);
    spare.Start();
    ASSERT_TRUE(waitUntil([&] { return spare.FlashReady(); }, 60000)) << "no Flash view made ahead";
    // A zone prepares its content all the while: no further view is made ahead meanwhile.
    ColourZone* preparing = nullptr;
    auto other = Start(Zone(2, {320, 0, 640, 240}), Qt::blue, &preparing, &spare);
    QWidget first(&player), next(&player);
    CShockwaveFlash* played = spare.TakeFlash(&first);
    ASSERT_TRUE(played->IsPrimed());
    // Its movie (the zone's colour alone) plays a moment and is stopped, as a zone window does it.
    FlashProcessWatch* watch = FlashProcessWatch::Of(played);
    ASSERT_TRUE(watch);
    watch->Start(1, QString());
    played->LoadMovie(0, "");
    turn(300);
    watch->Stop();
    spare.ReturnFlash(played);
    ASSERT_EQ(spare.FlashSettling(), 1) << "the view given back does not settle";
    CShockwaveFlash* swappedIn = nullptr;
    bool stillUnmade = false;
    const QPointer<CShockwaveFlash> given = spare.TakeFlash(&next, [&](CShockwaveFlash* ready) {
        swappedIn = ready;
        stillUnmade = given && given->IsAwaitingPrime();
        return given.data();
    });
    ASSERT_FALSE(given.isNull());
    EXPECT_NE(given.data(), played);
    EXPECT_TRUE(given->IsAwaitingPrime()) << "the view given meanwhile got ready before those zones wait for";
    ASSERT_TRUE(waitUntil([&] { return swappedIn != nullptr; }, 20000)) << "the settled view never came";
    EXPECT_EQ(swappedIn, played);
    EXPECT_EQ(played->parentWidget(), &next);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // (On a machine so busy that the view given back took longer to settle than a zone waits before a view is
    // made for it, that one has begun to get ready: it waits for the next movie.)
    if (stillUnmade) {
        EXPECT_TRUE(given.isNull()) << "the view given meanwhile stays, never used";
    } else {
        EXPECT_TRUE(given && given->parentWidget() == &player) << "the view given meanwhile neither goes nor waits";
    }
    spare.ReturnFlash(played);
    End(*other);
}
