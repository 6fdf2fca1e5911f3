#include "WebViewSpare.h"

#include "CShockwaveFlash.h"
#include "CTestHtmlView.h"
#include "FlashCollections.h"
#include "FlashContentServer.h"
#include "FlashProcessWatch.h"
#include "SiteProfiles.h"
#include "TextRules.h"
#include "ZoneHandover.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>

#include <sched.h>

Q_LOGGING_CATEGORY(lcSpare, "sorvik.spare", QtInfoMsg)

int WebViewSpare::FlashMaking()
{
    // The processors the player may use (taskset, a container's share), not the machine's. With one fewer,
    // the last of eleven Flash zones due at once on three processors had its movie 6.1-6.8 s after its
    // record, or not within its item; with as many, 3.9-4.2 s.
    int processors = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        processors = CPU_COUNT(&set);
    return std::clamp(processors, 2, kFlashMakingMost);
}

WebViewSpare::WebViewSpare(QWidget* playerWindow, ZoneHandover* handover)
    : QObject(playerWindow), m_player(playerWindow), m_handover(handover),
      m_collections(new FlashCollections([this] { return FlashGettingReady(); }, this)),
      m_flashQuiet(new QTimer(this)), m_flashTrim(new QTimer(this)), m_flashAheadLook(new QTimer(this))
{
    m_flashAheadLook->setSingleShot(true);
    connect(m_flashAheadLook, &QTimer::timeout, this, &WebViewSpare::MakeInTurn);
    m_flashQuiet->setSingleShot(true);
    m_flashQuiet->setInterval(kFlashQuietLook_ms);
    connect(m_flashQuiet, &QTimer::timeout, this, &WebViewSpare::MakeFlashWhenQuiet);
    if (m_handover)
        connect(m_handover, &ZoneHandover::Quiet, this, [this] {
            if (m_flashDue && FlashShort())
                MakeFlashWhenQuiet();
        });
    m_flashReached.fill(-1);
    m_flashClock.start();
    // Views kept for Flash items in several zones at once go a while after the last such moment, also on a
    // display whose zones do not switch meanwhile.
    SetFlashRecent(kFlashRecent_ms);
    connect(m_flashTrim, &QTimer::timeout, this, &WebViewSpare::TrimFlash);
    m_flashTrim->start();
}

void WebViewSpare::SetFlashRecent(int ms)
{
    m_flashRecent_ms = ms;
    m_flashTrim->setInterval(std::clamp(ms / 4, 100, 30000));
}

int WebViewSpare::FlashKept() const
{
    // The most open at once lately, or open now (one at least), and the one made ahead.
    int most = std::max(m_flashOpen, 1);
    const qint64 now = m_flashClock.elapsed();
    for (int n = kFlashKeptMost; n > most; --n)
        if (m_flashReached[size_t(n - 1)] >= 0 && now - m_flashReached[size_t(n - 1)] < m_flashRecent_ms) {
            most = n;
            break;
        }
    return std::min(most + 1, kFlashKeptMost);
}

void WebViewSpare::StampFlashOpen()
{
    const qint64 now = m_flashClock.elapsed();
    for (int n = 1; n <= std::min(m_flashOpen, kFlashKeptMost); ++n)
        m_flashReached[size_t(n - 1)] = now;
}

void WebViewSpare::TrimFlash()
{
    PruneFlash();
    const int kept = FlashKept();
    int over = FlashWaiting() - kept;
    if (over <= 0)
        return;
    qCDebug(lcSpare).nospace() << "Flash views waiting go: " << over << " of " << FlashWaiting() << ", " << kept
                               << " may wait now";
    // The front waited the longest: taking prefers the view given back last.
    for (auto it = m_flashWaiting.begin(); over > 0 && it != m_flashWaiting.end(); --over) {
        LetGo(*it);
        it = m_flashWaiting.erase(it);
    }
}

bool WebViewSpare::FlashShort()
{
    PruneFlash();
    // Views settling come back (or are replaced when they go).
    return FlashWaiting() + FlashSettling() == 0;
}

void WebViewSpare::PruneFlash()
{
    std::erase_if(m_flashSettling, [](const QPointer<CShockwaveFlash>& v) { return v.isNull(); });
    std::erase_if(m_flashWaiting, [this](const QPointer<CShockwaveFlash>& v) {
        if (v.isNull())
            return true;
        const FlashProcessWatch* watch = FlashProcessWatch::Of(v);
        if (!watch || !watch->Gone())
            return false;
        LetGo(v);
        return true;
    });
}

void WebViewSpare::LetGo(CShockwaveFlash* view)
{
    // On the next turn of the event loop, or with the player window when none comes any more (the
    // player's end, which deletes its zone windows).
    view->hide();
    view->setParent(m_player);
    view->deleteLater();
}

void WebViewSpare::Start()
{
    Make();
    // The Flash runtime is compiled before any Flash item needs it: a Flash item of a few seconds would
    // otherwise be over before its movie could play.
    m_flashDue = true;
    MakeFlash();
    // The first spare waits inside the window, a small black square on the black window the player
    // starts with, until the first command (or kWarm_ms): the window's first composition of a web view's
    // picture is then done before any item needs it.
    if (m_spare) {
        m_warming = m_spare;
        m_warming->page()->setBackgroundColor(Qt::black);
        m_warming->setGeometry(0, 0, kWarmSize, kWarmSize);
        m_warming->lower();
        QTimer::singleShot(kWarm_ms, this, &WebViewSpare::EndWarmUp);
    }
}

void WebViewSpare::EndWarmUp()
{
    if (!m_warming)
        return;
    // A web page without a background of its own is white, as in any browser.
    m_warming->page()->setBackgroundColor(Qt::white);
    if (m_warming == m_spare)
        Stage(m_warming);
    m_warming = nullptr;
}

void WebViewSpare::Refill() { Make(); }

void WebViewSpare::ItemShown()
{
    m_flashDue = true;
    // (A look already due stands: zones that keep showing items must not put it off for ever.)
    if (FlashShort() && !m_flashQuiet->isActive())
        m_flashQuiet->start();
}

void WebViewSpare::MakeFlashWhenQuiet()
{
    if (!m_flashDue || m_closing || !FlashShort()) {
        m_flashWanted.invalidate();
        return;
    }
    if (!m_flashWanted.isValid())
        m_flashWanted.start();
    // Zones that have just begun to prepare their content have the processor first, until they show it; a
    // zone preparing longer waits on something slow (a movie that never draws) and holds up nothing.
    if (m_handover && m_handover->PreparingBegunWithin(kFlashQuiet_ms) && m_flashWanted.elapsed() < kFlashWaitMost_ms) {
        m_flashQuiet->start();
        return;
    }
    m_flashWanted.invalidate();
    MakeFlash();
}

void WebViewSpare::Replace()
{
    if (m_closing)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_closing && FlashShort())
            MakeFlash();
    });
}

void WebViewSpare::Stage(QWidget* view) const
{
    // Shown, so the engine draws it, but beyond the player window's right edge.
    view->setGeometry(m_player->width() + 64, 0, 64, 64);
    view->lower();
    view->show();
}

void WebViewSpare::Make()
{
    if (m_spare)
        return;
    m_spare = new CTestHtmlView(m_player);
    Stage(m_spare);
    m_spare->NavigateUrl("about:blank");
}

CShockwaveFlash* WebViewSpare::NewFlashView(bool taken, bool afterSettling)
{
    if (!m_profiles)
        m_profiles = new SiteProfiles(this);
    // A page process of its own, watched.
    auto* view = new CShockwaveFlash(m_player, m_profiles->NewProfile());
    new FlashProcessWatch(view, m_collections);
    // It gets ready hidden (a shown page would have its frames composed all the while), and then waits
    // shown off the screen with no player in its page: nothing to draw or run, and its first frames for
    // a zone come as quickly as a shown view's do.
    view->setGeometry(m_player->width() + 64, 0, 64, 64);
    view->hide();
    connect(view, &CShockwaveFlash::Primed, this, [this, view] {
        if (std::any_of(m_flashWaiting.begin(), m_flashWaiting.end(),
                        [view](const QPointer<CShockwaveFlash>& v) { return v.data() == view; }) &&
            !OfferReady(view))
            Stage(view);
    });
    // The next view's turn comes once this one is ready, could not get ready, or went.
    for (auto done : {&CShockwaveFlash::Primed, &CShockwaveFlash::PrimeFailed})
        connect(view, done, this, &WebViewSpare::MakeInTurn, Qt::QueuedConnection);
    connect(view, &QObject::destroyed, this, &WebViewSpare::MakeInTurn, Qt::QueuedConnection);
    view->AwaitPrime();
    const auto queue = [this, taken](CShockwaveFlash* v) {
        m_flashTurns.insert(m_flashTurns.begin() + std::ptrdiff_t(taken ? m_flashTurnsTaken++ : m_flashTurns.size()), v);
        MakeInTurn();
    };
    if (!afterSettling) {
        queue(view);
        return view;
    }
    // A view given back settles meanwhile and may serve the zone first: this one waits its turn only if
    // none has come by then (and goes, unmade, if one has).
    QTimer::singleShot(kFlashSettleWait_ms, view, [view, queue] {
        if (view->IsAwaitingPrime())
            queue(view);
    });
    return view;
}

void WebViewSpare::MakeInTurn()
{
    // Views that went, or are no longer waiting for their turn (let go, or made some other way), are forgotten.
    for (size_t i = 0; i < m_flashTurns.size();)
        if (!m_flashTurns[i] || !m_flashTurns[i]->IsAwaitingPrime())
            EraseTurn(i);
        else
            ++i;
    // (One getting ready for longer than kFlashMakingStall_ms holds its turn no more: a page that never
    // comes keeps no other view from being made.)
    std::erase_if(m_flashMaking, [](const QPointer<CShockwaveFlash>& v) {
        return !v || !v->IsLoading() || v->LoadingFor_ms() > kFlashMakingStall_ms;
    });
    while (!m_closing && !m_flashTurns.empty() && int(m_flashMaking.size()) < m_flashMakingMost) {
        // A view made ahead would take its share of the processors from the views that zones wait for, and
        // no zone needs it yet: it waits until they are ready.
        if (m_flashTurnsTaken == 0) {
            if (const int wait_ms = ZonesMaking_ms(); wait_ms > 0) {
                m_flashAheadLook->start(wait_ms);
                break;
            }
        }
        CShockwaveFlash* view = m_flashTurns.front();
        EraseTurn(0);
        view->Prime();
        if (view->IsLoading()) {
            m_flashMaking.push_back(view);
            QTimer::singleShot(kFlashMakingStall_ms + 100, this, &WebViewSpare::MakeInTurn);
        }
    }
}

bool WebViewSpare::FlashGettingReady() const
{
    return !m_flashTurns.empty() || std::any_of(m_flashMaking.begin(), m_flashMaking.end(), [](const QPointer<CShockwaveFlash>& v) {
               return v && v->IsLoading();
           });
}

int WebViewSpare::ZonesMaking_ms() const
{
    // A zone's view has the zone's window for its parent; a view of the player's has the player window.
    int longest = 0;
    for (const QPointer<CShockwaveFlash>& v : m_flashMaking)
        if (v && v->parentWidget() != m_player)
            longest =
                std::max(longest, kFlashWaitMost_ms - int(std::min<qint64>(v->LoadingFor_ms(), kFlashWaitMost_ms)));
    return longest;
}

void WebViewSpare::TakeTurn(CShockwaveFlash* view)
{
    const auto it = std::find(m_flashTurns.begin(), m_flashTurns.end(), view);
    if (it == m_flashTurns.end() || size_t(it - m_flashTurns.begin()) < m_flashTurnsTaken)
        return;
    ForgetTurn(view);
    m_flashTurns.insert(m_flashTurns.begin() + std::ptrdiff_t(m_flashTurnsTaken++), view);
}

void WebViewSpare::Park(CShockwaveFlash* view)
{
    PruneFlash();
    view->setParent(m_player);
    if (view->IsPrimed())
        Stage(view);
    m_flashWaiting.push_back(view);
}

void WebViewSpare::MakeFlash()
{
    PruneFlash();
    if (m_closing || !flashruntime::RuffleInstalled())
        return;
    if (!FlashShort())
        return;
    CShockwaveFlash* view = NewFlashView(false);
    Park(view);
}

bool WebViewSpare::FlashReady() const
{
    return std::any_of(m_flashWaiting.begin(), m_flashWaiting.end(),
                       [](const QPointer<CShockwaveFlash>& v) { return v && v->IsPrimed(); });
}

int WebViewSpare::FlashWaiting() const
{
    return int(std::count_if(m_flashWaiting.begin(), m_flashWaiting.end(),
                             [](const QPointer<CShockwaveFlash>& v) { return !v.isNull(); }));
}

int WebViewSpare::FlashSettling() const
{
    return int(std::count_if(m_flashSettling.begin(), m_flashSettling.end(),
                             [](const QPointer<CShockwaveFlash>& v) { return !v.isNull(); }));
}

CTestHtmlView* WebViewSpare::Take(QWidget* parent)
{
    EndWarmUp();
    CTestHtmlView* view = m_spare;
    m_spare = nullptr;
    QTimer::singleShot(kRemake_ms, this, &WebViewSpare::Make);
    if (!view)
        return new CTestHtmlView(parent);
    view->setParent(parent);
    return view;
}

CShockwaveFlash* WebViewSpare::TakeFlash(QWidget* parent, std::function<CShockwaveFlash*(CShockwaveFlash* ready)> swap)
{
    PruneFlash();
    // A ready one first, the one given back last (its code the most used); else the one getting ready
    // the longest; else one made ahead still waiting for its turn, which it now has before those made ahead.
    auto ready = std::find_if(m_flashWaiting.rbegin(), m_flashWaiting.rend(),
                              [](const QPointer<CShockwaveFlash>& v) { return v->IsPrimed(); });
    auto chosen = ready != m_flashWaiting.rend()
                      ? std::prev(ready.base())
                      : std::find_if(m_flashWaiting.begin(), m_flashWaiting.end(),
                                     [](const QPointer<CShockwaveFlash>& v) { return v->IsLoading(); });
    if (chosen == m_flashWaiting.end())
        chosen = std::find_if(m_flashWaiting.begin(), m_flashWaiting.end(),
                              [](const QPointer<CShockwaveFlash>& v) { return v->IsPriming(); });
    CShockwaveFlash* view = nullptr;
    const bool made = chosen == m_flashWaiting.end();
    if (!made) {
        view = *chosen;
        m_flashWaiting.erase(chosen);
        TakeTurn(view);
    } else {
        // None made ahead: a new one, whose movie plays once its player is ready, before the views made
        // ahead get ready; unless views given back settle that are not yet promised to zones waiting: the
        // zone takes the first of them that has settled (a layout's next round: its zones' views settle a
        // moment after their stops, while their next movies come), and the new one gets ready only in its
        // turn after those that zones wait for.
        view = NewFlashView(true, FlashSettling() > int(m_claims.size()));
    }
    qCDebug(lcSpare).nospace() << "a Flash view is taken "
                               << (made                ? "made for its movie"
                                   : view->IsPrimed()  ? "ready"
                                   : view->IsLoading() ? "getting ready"
                                                       : "made ahead, waiting for its turn")
                               << ": " << FlashWaiting() << " more wait, " << m_flashMaking.size()
                               << " getting ready, " << m_flashTurns.size() << " waiting for their turn";
    ++m_flashOpen;
    StampFlashOpen();
    // The next view is made ahead once the zones that have just begun to prepare (this one included) show
    // their content: a Flash item may last a moment only, and the next movie then finds a view ready.
    if (FlashShort())
        m_flashQuiet->start();
    view->setParent(parent);
    if (swap && !view->IsPrimed())
        m_claims.push_back({view, parent, std::move(swap)});
    return view;
}

bool WebViewSpare::OfferReady(CShockwaveFlash* ready)
{
    // Takers whose view has got ready itself, or that have given it back or gone, wait no more.
    std::erase_if(m_claims, [](const Claim& c) {
        return !c.view || !c.taker || c.view->IsPrimed() || c.view->parentWidget() != c.taker;
    });
    if (m_closing || m_claims.empty() || !ready->IsPrimed())
        return false;
    const Claim claim = m_claims.front();
    m_claims.erase(m_claims.begin());
    std::erase_if(m_flashWaiting, [ready](const QPointer<CShockwaveFlash>& v) { return v.isNull() || v == ready; });
    ready->setParent(claim.taker);
    CShockwaveFlash* old = claim.swap(ready);
    qCDebug(lcSpare).nospace() << "a Flash view ready now goes to a zone that waited for one getting ready: "
                               << FlashWaiting() << " wait";
    if (!old)
        return true;
    // One that had not begun to get ready costs nothing yet: it goes (as many wait as ever).
    const bool waitedForTurn = ForgetTurn(old);
    if (old->IsAwaitingPrime()) {
        LetGo(old);
        return true;
    }
    // Its movie never began: it gets ready for the next one.
    if (FlashProcessWatch* watch = FlashProcessWatch::Of(old))
        watch->Rest();
    old->Unload();
    old->setParent(m_player);
    old->hide();
    if (waitedForTurn)
        m_flashTurns.push_back(old);
    Park(old);
    return true;
}

bool WebViewSpare::ForgetTurn(CShockwaveFlash* view)
{
    const auto turn = std::find(m_flashTurns.begin(), m_flashTurns.end(), view);
    if (turn == m_flashTurns.end())
        return false;
    EraseTurn(size_t(turn - m_flashTurns.begin()));
    return true;
}

void WebViewSpare::EraseTurn(size_t i)
{
    m_flashTurns.erase(m_flashTurns.begin() + std::ptrdiff_t(i));
    if (i < m_flashTurnsTaken)
        --m_flashTurnsTaken;
}

void WebViewSpare::ReturnFlash(CShockwaveFlash* view)
{
    if (!view)
        return;
    // As many were open at once until now.
    StampFlashOpen();
    m_flashOpen = std::max(m_flashOpen - 1, 0);
    PruneFlash();
    FlashProcessWatch* watch = FlashProcessWatch::Of(view);
    // A view whose process was ended goes, and its memory with it: the next movie plays in another view.
    const bool gone = watch && (watch->Gone() || watch->Ending());
    if (m_closing || !(view->IsPrimed() || view->IsPriming()) || gone) {
        LetGo(view);
        if (gone)
            Replace();
        return;
    }
    // A large movie that never came to play (its first frame still loading when its item ended) may go on
    // loading in its page for a while: what that takes must be neither borne by nor blamed on the next movie.
    // Its view goes (no movie is named for it), and another is made. (A script of its first frame that
    // holds the page is seen to as the view settles, as after any movie.)
    if (view->IsPrimed() && view->MovieUnsettled() &&
        QFileInfo(QString::fromStdString(view->MoviePath())).size() > kUnplayedKept_B) {
        qCDebug(lcSpare).noquote().nospace() << "a Flash view goes: its movie "
                                             << QString::fromStdString(PrintableText(view->MoviePath()))
                                             << " had not come to play when its item ended";
        LetGo(view);
        Replace();
        return;
    }
    // The movie and its player go; the page and the runtime's compiled code stay for the next movie.
    const bool ran = view->IsPrimed();
    view->Unload();
    view->setParent(m_player);
    // (One still getting ready waits hidden: it is shown off the screen once ready.)
    if (view->IsPrimed())
        Stage(view);
    else
        view->hide();
    if (!watch)
        return Keep(view);
    // A view that never got ready for its movie ran none of it: it waits at once. Else it settles first.
    if (!ran)
        watch->Rest();
    if (!ran || !watch->Settle())
        return Settled(view);
    m_flashSettling.push_back(view);
    connect(watch, &FlashProcessWatch::Settled, this, [this, view] { Settled(view); }, Qt::SingleShotConnection);
}

void WebViewSpare::Settled(CShockwaveFlash* view)
{
    std::erase_if(m_flashSettling, [view](const QPointer<CShockwaveFlash>& v) { return v.isNull() || v == view; });
    const FlashProcessWatch* watch = FlashProcessWatch::Of(view);
    if (m_closing || (watch && !watch->FitForNext())) {
        // Grown, or its process gone: it goes, and another is made in its place when none waits.
        LetGo(view);
        Replace();
        return;
    }
    Keep(view);
}

void WebViewSpare::Keep(CShockwaveFlash* view)
{
    PruneFlash();
    // Enough wait already (the one made ahead included): it goes.
    const int kept = FlashKept();
    const int waiting = FlashWaiting();
    const bool enough = waiting >= kept;
    qCDebug(lcSpare).nospace() << "a Flash view given back " << (enough ? "goes" : "waits") << ": "
                               << waiting << " wait, " << kept << " may (the most open at once lately, "
                               << "plus one, at most " << kFlashKeptMost << ")";
    if (OfferReady(view))
        return;
    if (enough) {
        LetGo(view);
        return;
    }
    Park(view);
}
