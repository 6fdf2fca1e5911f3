#pragma once
// A web view made ahead of time for the next picture, clock or web zone window. A new view takes the web
// engine several hundred milliseconds before it draws its first frame (the first one of the player much
// longer: the view's rendering starts with it); a spare has done that already, off the screen, so a new
// zone shows its page as fast as a reused one. Each spare taken is replaced a moment later.
//
// Likewise Flash views for the next Flash zone windows, whose pages have their Flash player made and its
// code compiled (they have played the empty movie): a zone's movie only has to be loaded into one. A Flash
// zone that ends gives its view back, and the view waits for the next movie: the runtime is compiled
// once per view, not once per movie. Compiling it takes a few seconds of processor time, so the first
// view is made when the player starts, before any Flash item can need it; further views (for Flash items
// in more zones at once, or in place of one let go) are made once the zones that have begun to prepare
// their content have shown it (at most kFlashWaitMost_ms after they are due). Each Flash view has a web
// profile, and so a page process, of its own, watched (FlashProcessWatch): a view given back settles first
// (its page answers and its process is at rest) and is kept only then; one whose movie grew its process
// past what a movie may leave behind, or whose process was ended, is let go rather than kept, and the
// memory goes with its process. A view still settling is never handed out; but a zone that took a view not
// ready yet takes the first one ready meanwhile (one that settled, one made ahead): after a short Flash
// item, the view it gave back is often ready before any other.
//
// As many views are kept waiting as the most Flash windows open at once lately (kFlashRecent_ms), plus the
// one made ahead, at most kFlashKeptMost: so from a layout's second round on, every Flash zone takes a view
// that waits ready, the views its zones gave back the round before. Views beyond that number, once it falls
// (several Flash items at once only now and then), go, the longest waiting first.
//
// Views get ready a few at a time (FlashMaking(): as many as the processors the player may use, two at least),
// in turn: first those that zones wait for, in the order they were taken, then those made ahead, once the
// zones' views are ready (the processors go to the views the zones wait for). A layout that
// starts with many Flash zones at once (a fresh player, or a layout back after its views went) then has its
// zones' movies come in one after another from the first, rather than all of them late: views made all at
// once share the processors, and each is ready only when nearly all are. Each view gets ready in a page
// process of its own, so the player's own thread, and the other zones with it, keep their share.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

class CShockwaveFlash;
class CTestHtmlView;
class FlashCollections;
class QWidget;
class SiteProfiles;
class ZoneHandover;

class WebViewSpare : public QObject {
    Q_OBJECT
public:
    // How long after a spare was taken the next one is made at the latest (not while the taker loads its
    // page: once the taker shows it, Refill() makes it at once).
    static constexpr int kRemake_ms = 1000;

    // How long the first spare stays in the window at start at most, and its size there.
    static constexpr int kWarm_ms = 1500;
    static constexpr int kWarmSize = 64;

    // A further Flash view is made once no zone that began to prepare its content within kFlashQuiet_ms
    // still prepares it (has not shown it yet), or once it has been due kFlashWaitMost_ms: zones that keep
    // switching, or a zone whose item never draws (it prepares for the whole of its slot), never keep the
    // next Flash movie from a view made ahead.
    static constexpr int kFlashQuiet_ms = 2000;
    static constexpr int kFlashWaitMost_ms = 6000;
    // How often a view that is due looks again whether the zones are done preparing.
    static constexpr int kFlashQuietLook_ms = 250;
    // How long a zone that came while views given back settle waits for one of them before a view is made
    // for it (a view settles in a few hundred milliseconds; making one takes seconds).
    static constexpr int kFlashSettleWait_ms = 1500;
    // How many Flash views wait for a movie at most (views given back beyond are let go): each one is a page
    // process with its compiled runtime (player/README.md, "Process"). A layout has at most twelve zones:
    // however many of them play Flash at once, each takes a view that waits, and one more is made ahead.
    // The views kept are never more than the layout's Flash zones held while they played (and one).
    static constexpr int kFlashKeptMost = 13;
    // A movie file of at most this size that had not come to play when its item ended has been read by its
    // page by then (its view settles and is kept, as after any movie); a larger one may still be loading,
    // and its view goes.
    static constexpr qint64 kUnplayedKept_B = 1 << 20;
    // How long the most Flash windows open at once counts for how many views are kept: a layout whose
    // round is shorter keeps a view waiting for each of its Flash zones, also while other layouts play
    // between two of its turns (a schedule's loop). Making a view costs its page process seconds of
    // processor time: a layout of many Flash zones whose views had gone would have most zones blank for their
    // first item again, while keeping them adds nothing to the most the display holds (it held them while
    // that layout played).
    static constexpr int kFlashRecent_ms = 30 * 60 * 1000;

    // How many Flash views get ready at once at most: as many as the processors the player may use, at least
    // two and at most kFlashMakingMost; and how long one getting ready holds its turn at most.
    static constexpr int kFlashMakingMost = 6;
    static constexpr int kFlashMakingStall_ms = 20000;
    static int FlashMaking();
    // How many get ready at once (FlashMaking() unless set; tests set it).
    void SetFlashMaking(int most) { m_flashMakingMost = std::max(most, 1); }

    // `handover` (optional) tells whether zones are preparing their content.
    explicit WebViewSpare(QWidget* playerWindow, ZoneHandover* handover = nullptr);

    // Where the Flash views' own profiles are made (else by a SiteProfiles of the spare's own).
    void SetSiteProfiles(SiteProfiles* profiles) { m_profiles = profiles; }
    // How long the most Flash windows open at once counts (kFlashRecent_ms unless set; tests shorten it).
    void SetFlashRecent(int ms);

    // Makes the first spare. Called before the player window is shown: its native window is then made
    // once, fit for web views, rather than made anew under a shown window (which would lose the keyboard
    // on the way); and after the endpoint has opened, so the first records are not kept waiting for it.
    void Start();

    // The spare, now a child of `parent`, or a new view when none is ready.
    CTestHtmlView* Take(QWidget* parent);
    // A Flash view for `parent`: one whose player is ready, else one getting ready (its movie then plays
    // as soon as it is), else a new one made ahead now. Its movie always plays in its page. A taker given
    // a view not ready yet that can `swap` it gets the first view ready meanwhile that nobody has (one
    // given back that has settled, or one made ahead), the takers that have waited longest first: `swap`
    // gives up the view it had, whose movie never began, for `ready`, and returns it (it waits then).
    CShockwaveFlash* TakeFlash(QWidget* parent, std::function<CShockwaveFlash*(CShockwaveFlash* ready)> swap = {});
    // A Flash zone is done with its view: it waits for the next movie (or goes, when enough wait).
    void ReturnFlash(CShockwaveFlash* view);
    // Makes the web spare again when it was taken (a further Flash view is made kRemake_ms after a
    // take, or through ItemShown, when none waits).
    void Refill();
    // The first spare leaves the window (a command has come: a zone may be shown from now on).
    void EndWarmUp();
    // An item is on the screen: a further Flash view is made once the zones have been quiet a while.
    void ItemShown();
    // A Flash view waits with its runtime ready.
    bool FlashReady() const;
    // The Flash views waiting for a movie, and those given back still settling.
    int FlashWaiting() const;
    int FlashSettling() const;
    // The player is closing: views given back from now on go.
    void Close() { m_closing = true; }
    // A Flash view gets ready now, or waits for its turn to.
    bool FlashGettingReady() const;

private:
    void Make();
    void MakeFlash();
    // Makes a Flash view when one is due and no zone has begun to prepare its content lately, or it has
    // waited kFlashWaitMost_ms for that.
    void MakeFlashWhenQuiet();
    // A view was let go for what it held or what its movie did: one is made in its place at once when
    // none waits.
    void Replace();
    // How many views may wait (the most Flash windows open at once lately, plus one, at most kFlashKeptMost),
    // and whether none waits or settles (one is then made ahead).
    int FlashKept() const;
    bool FlashShort();
    // Lets go of the views waiting beyond FlashKept(), the longest waiting first.
    void TrimFlash();
    // As many Flash windows as are open now were open at once at this moment.
    void StampFlashOpen();
    // A view given back has settled: it waits for the next movie, or goes.
    void Settled(CShockwaveFlash* view);
    // Keeps a view that has settled, or lets it go when enough wait.
    void Keep(CShockwaveFlash* view);
    // A new Flash view of the player's, made ahead of its movie: it gets ready in its turn (`taken`: a zone
    // waits for it, and it goes before the views made ahead), or, `afterSettling`, only when no view given
    // back has settled for its zone within kFlashSettleWait_ms.
    CShockwaveFlash* NewFlashView(bool taken, bool afterSettling = false);
    // A view is ready and nobody has it: the taker that has waited longest for one not ready yet swaps its
    // view for it. True when one did.
    bool OfferReady(CShockwaveFlash* view);
    // Views waiting for their turn to get ready start getting ready while fewer than FlashMaking() are;
    // those made ahead only once no view a zone waits for is getting ready (for less than kFlashWaitMost_ms).
    void MakeInTurn();
    // How long views made ahead still wait for the zones' views getting ready now (0: not at all).
    int ZonesMaking_ms() const;
    // A view waiting for its turn is taken by a zone: it goes before the views made ahead.
    void TakeTurn(CShockwaveFlash* view);
    // The view no longer waits for its turn; whether it did.
    bool ForgetTurn(CShockwaveFlash* view);
    // The turn at `i` goes, and with it a place among the zones' turns when it was one.
    void EraseTurn(size_t i);
    // The Flash view waits for a movie: off the screen, shown once its runtime is ready.
    void Park(CShockwaveFlash* view);
    // Forgets Flash views that have gone, and lets go of those whose process has.
    void PruneFlash();
    // Lets go of a Flash view: hidden under the player window until it goes.
    void LetGo(CShockwaveFlash* view);
    void Stage(QWidget* view) const;

    QWidget* m_player;
    ZoneHandover* m_handover;
    SiteProfiles* m_profiles = nullptr;
    // The turns of the Flash views' collections: one at a time, none while a view gets ready.
    FlashCollections* m_collections;
    bool m_flashDue = false;
    bool m_closing = false;
    class QTimer* m_flashQuiet;
    // Since when a further Flash view has been due and waits for quiet zones (invalid: none waits).
    QElapsedTimer m_flashWanted;
    QPointer<CTestHtmlView> m_spare;
    // Views waiting for their turn to get ready, those taken by zones first, in the order taken; and the
    // views getting ready now.
    std::vector<QPointer<CShockwaveFlash>> m_flashTurns;
    size_t m_flashTurnsTaken = 0;
    std::vector<QPointer<CShockwaveFlash>> m_flashMaking;
    // Takers of views not ready yet that can swap them, the one that took first in front.
    struct Claim {
        QPointer<CShockwaveFlash> view;
        QPointer<QWidget> taker;
        std::function<CShockwaveFlash*(CShockwaveFlash* ready)> swap;
    };
    std::vector<Claim> m_claims;
    int m_flashMakingMost = FlashMaking();
    std::vector<QPointer<CShockwaveFlash>> m_flashWaiting;
    std::vector<QPointer<CShockwaveFlash>> m_flashSettling;
    // The Flash windows open now, and when each number of them was last open at once (index: that number
    // less one; -1: not yet), by m_flashClock.
    int m_flashOpen = 0;
    std::array<qint64, kFlashKeptMost> m_flashReached;
    QElapsedTimer m_flashClock;
    int m_flashRecent_ms = kFlashRecent_ms;
    class QTimer* m_flashTrim;
    // Looks again when views made ahead may take their turn (a zone's view getting ready too long holds
    // them no more).
    class QTimer* m_flashAheadLook;
    QPointer<CTestHtmlView> m_warming;
};
