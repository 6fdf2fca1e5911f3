#pragma once
// Watches the page process of one of the player's Flash views. Each view has a web profile, and so a page
// process, of its own (WebViewSpare): what a movie's runtime takes (the memory of the movie's objects,
// which the runtime never gives back while its page lives) stays with that view, and ending the process
// ends that view's movie alone.
//
// What the process holds (resident memory) is read every kLook_ms while a movie plays in the view, and
// until the view has settled after it (every kIdleLook_ms while it waits for its next movie): a process
// past kMemoryBound_kB (a page's bound) is ended, with one line naming the zone, the movie and why; a
// process that ends by itself is named the same way. The runtime's memory (its WebAssembly memory, which
// grows with a movie's objects and never shrinks) is asked of the page once the view is ready (its runtime
// loaded) and every kPing_ms while a movie plays.
//
// A view whose movie is over is not fit for the next one at once: it settles (Settle). Its page is asked a
// fresh question, after the movie's player was dropped, with a full collection of its garbage first when
// its turn allows (FlashCollections; else the collection follows once the view waits for its next movie and
// its turn comes); the view is fit only once the page has answered
// and its main thread has stopped working (at most kSettleQuietBusy_ms of processor time over
// kSettleQuiet_ms). Its runtime and process are read then: a movie that added more than kKeptGrowth_kB to
// the runtime, or kKeptProcessGrowth_kB to the process (the first movie of a view adds some 130 MB of the
// engine's own), is named in one line and the view goes; so does, with a debug line only, a view that many
// movies grew that much together, or that its later movies took past its level (FlashViewLevel), or one that a
// movie it had played before grew again (its runtime past kMovieGrowth_kB: a movie's first play in a view
// grows its runtime by what the movie needs, memory the runtime never gives back and reuses when the movie
// plays again, next to nothing then). A page that leaves a question unanswered while its main thread runs
// kLeaveBusy_ms of processor time is held by its movie: its process is ended when the movie's zone leaves it
// (or while its view settles), with one line naming the movie that left it busy and what it did, as far as
// can be told: its frame script ran (the runtime stops such a script only after 15 s), it was still loading
// (it had not come to play), or it was reading or drawing its frames (its file has no script:
// flashruntime::MovieScripts, read off the GUI thread when the line is written); else the line says no more
// than that the page did not answer. A page only starved of the processor on a busy machine hardly runs
// meanwhile, and answers first. A script the runtime itself stopped has named its movie already
// (CShockwaveFlash): the watch counts the page's processor time anew from then, and does not name that movie
// a second time.
#include "FlashCollections.h"
#include "FlashViewLevel.h"
#include "MainThreadStat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <set>

class CShockwaveFlash;
class QTimer;
class QWebEnginePage;

class FlashProcessWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kLook_ms = 200;
    // How often a view waiting for its next movie is looked at.
    static constexpr int kIdleLook_ms = 1000;
    // The most a Flash view's page process may hold, in kB.
    static constexpr qint64 kMemoryBound_kB = 512 * 1024;
    // How much more a movie may leave its runtime, and its process, holding (than when it started), for the
    // view to play the next one, in kB; and all its movies together (than when the view was ready).
    static constexpr qint64 kKeptGrowth_kB = 64 * 1024;
    static constexpr qint64 kKeptProcessGrowth_kB = 256 * 1024;
    // What a movie the view has played before may add to its runtime when it plays again, in kB: the view
    // goes past it (no movie is named), and a fresh one takes its place. (What a view's movies together may
    // hold beyond its level: FlashViewLevel.)
    static constexpr qint64 kMovieGrowth_kB = 16 * 1024;
    // How often the page is asked a trivial question while a movie plays.
    static constexpr int kPing_ms = 1000;
    // The processor time a page's main thread runs while a question waits for the page to count as held by
    // its script.
    static constexpr int kLeaveBusy_ms = 1000;
    // A settling view is looked at every kSettleLook_ms; its main thread has stopped working once it has run
    // at most kSettleQuietBusy_ms over kSettleQuiet_ms.
    static constexpr int kSettleLook_ms = 50;
    static constexpr int kSettleQuiet_ms = 150;
    static constexpr int kSettleQuietBusy_ms = 30;
    // How long a view may take to settle (a page answering but never at rest, or starved that long): it goes
    // then, without a line at the default level (nothing says a movie did it).
    static constexpr int kSettleBound_ms = 60000;

    // Watches `view`'s page process (a child of the view); its page collects its garbage in the turns of
    // `collections` (none: whenever its view settles).
    explicit FlashProcessWatch(CShockwaveFlash* view, FlashCollections* collections = nullptr);
    // The watch of `view` (null: none).
    static FlashProcessWatch* Of(const CShockwaveFlash* view);

    // A movie of `zone` plays in the view from now on.
    void Start(int zone, const QString& movie);
    // The movie is over. A page its script holds has its process ended at once (one line); otherwise the
    // process stays watched, its bound included, until the view has settled.
    void Stop();
    // The view has dropped its movie's player (CShockwaveFlash::Unload): it settles, and Settled comes once
    // it has (FitForNext says then whether it may play another movie). False: nothing to settle (no movie
    // was stopped, or its process has gone or is being ended).
    bool Settle();
    // The view never got ready for the movie stopped (its runtime still loading): nothing ran in it, and it
    // waits for a movie at once.
    void Rest();
    // Whether the movie playing, or the last one, had come to play in the view before (its file as it was).
    bool Replay() const { return m_replay; }
    // The view may play another movie: settled, its process neither ended nor grown too much.
    bool FitForNext() const { return m_phase == Phase::Idle && !m_gone && !m_ending && !m_grown; }
    bool Settling() const { return m_phase == Phase::Settling; }
    // The process is being ended, or has gone.
    bool Ending() const { return m_ending; }
    bool Gone() const { return m_gone; }
    // What the process held when the view was ready, and holds now, in kB (0: not read).
    qint64 ReadyKb() const { return m_readyKb; }
    qint64 HeldKb() const;
    // What the runtime held when the view was ready, and at the page's last answer, in kB (0: not read).
    qint64 RuntimeReadyKb() const { return m_runtimeReadyKb; }
    qint64 RuntimeKb() const { return m_runtimeKb; }
    // The page has left a question unanswered while its main thread ran kLeaveBusy_ms: its movie holds it
    // (its script, its load, or its frames).
    bool HeldByScript() const;
    // What held a page, as far as can be told: the movie's frame script (it has one, and came to play), its
    // load (it had not come to play), its view's runtime still starting (the movie had not started loading),
    // its frames (it has no script), or nothing more than that the page did not answer.
    enum class Held { Script, Loading, RuntimeStarting, Frames, Unknown };
    // Why a page its movie held was ended, as its line says: it ran `busy_ms` of processor time without
    // answering (for `waited_ms`), doing `what`, `when` ("when its zone left it", "after its item ended").
    static QString HeldWhy(Held what, qint64 busy_ms, qint64 waited_ms, const char* when);

signals:
    // The process is about to be ended: the movie's last frame is still in its view.
    void EndingSoon();
    // The process has gone (ended here, crashed, or killed from outside).
    void Ended();
    // The view has settled, or its process has gone while it settled (FitForNext tells which).
    void Settled();

private:
    enum class Phase { Idle, Playing, Stopped, Settling };
    void Look();
    void LookSettling();
    // Asks the page what its runtime holds; `collect`: after a full garbage collection.
    void Ask(bool collect = false);
    // A collection, when its turn allows: else it is owed, and asked for at a later look while the view
    // waits for its next movie. Whether it was asked.
    bool Collect();
    void ReadReady();
    void Judge();
    void EndSettling();
    void EndHeld(const char* when);
    void End(const QString& why, bool named = false);
    // Ends the process at once (false: it is being ended, or not known).
    bool Kill();
    void OnTerminated(int status, int exitCode);
    QString Named() const;
    // A movie as the view knows it: its path, and its file's size and time (a file replaced is a new movie).
    static QString MovieKey(const QString& movie);

    QPointer<QWebEnginePage> m_page;
    QPointer<FlashCollections> m_collections;
    bool m_collectionOwed = false;
    QTimer* m_look;
    Phase m_phase = Phase::Idle;
    int m_zone = -1;
    QString m_movie; // the movie playing, or the last one (named while its view settles)
    QString m_movieKey;
    bool m_replay = false;      // the movie had played in the view before
    std::set<QString> m_played; // the movies that came to play in the view, the view kept after them
    qint64 m_pid = 0;
    qint64 m_readyKb = 0;
    FlashViewLevel m_level;
    qint64 m_heldKb = 0;
    qint64 m_startKb = 0; // the process, and the runtime, when the movie started (0: not read)
    qint64 m_runtimeStartKb = 0;
    qint64 m_runtimeReadyKb = 0;
    qint64 m_runtimeKb = 0;
    bool m_ending = false;
    bool m_endedHere = false;
    bool m_gone = false;
    bool m_grown = false;
    bool m_scriptNamed = false; // the runtime has named the movie for a script it stopped
    // The movie has started loading in the view's page, come to play (its first frame there to be run), or
    // failed (the runtime stopped, a load refused).
    bool m_started = false;
    bool m_plays = false;
    bool m_failed = false;
    unsigned m_movies = 0;      // counts the movies, so answers asked during an earlier one are told apart
    unsigned m_asked = 0;       // counts the questions
    unsigned m_settleAsked = 0; // the first question asked as the view settles
    bool m_settleAnswered = false;
    QElapsedTimer m_settling;
    QElapsedTimer m_quiet; // since the main thread last ran more than kSettleQuietBusy_ms
    qint64 m_quietBusy_ms = 0;
    procstat::Unanswered m_questions{kPing_ms};
};
