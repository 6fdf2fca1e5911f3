#pragma once
// Watches the page process of one of the player's Flash views. Each view has a web profile, and so a page
// process, of its own (WebViewSpare): what a movie's runtime takes (the memory of the movie's objects,
// which the runtime never gives back while its page lives) stays with that view, and ending the process
// ends that view's movie alone.
//
// What the process holds (resident memory) is read every kLook_ms while a movie plays in the view: a movie
// that takes the process past kMemoryBound_kB (a page's bound) has it ended, with one line naming the zone,
// the movie and why; a process that ends by itself is named the same way. The runtime's memory (its
// WebAssembly memory, which grows with a movie's objects and never shrinks) is asked of the page when the
// view is ready for its first movie and every kPing_ms while a movie plays. When a movie is over, the view
// is fit for the next one only while the runtime holds at most kKeptGrowth_kB more than when the view was
// ready, and the process at most kKeptProcessGrowth_kB more (the first movie of a view adds some 130 MB of
// the engine's own): otherwise it goes (one line), the next movie plays in a fresh view made ahead, and the
// memory goes back with the process. A movie whose frame script keeps
// its page from answering when the movie is over (the runtime stops such a script only after 15 s) has the
// process ended then (one line), so the view goes rather than hold up the next movie.
#include "MainThreadStat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class CShockwaveFlash;
class QTimer;
class QWebEnginePage;

class FlashProcessWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kLook_ms = 200;
    // The most a Flash view's page process may hold while a movie plays, in kB.
    static constexpr qint64 kMemoryBound_kB = 512 * 1024;
    // How much more than when the view was ready its runtime, and its process, may hold after a movie, for
    // the view to play the next one, in kB.
    static constexpr qint64 kKeptGrowth_kB = 64 * 1024;
    static constexpr qint64 kKeptProcessGrowth_kB = 256 * 1024;
    // How often the page is asked a trivial question while a movie plays, and how long a question has
    // waited, its page's main thread busy most of that time, when the movie is over, for the page to
    // count as held up by its script.
    static constexpr int kPing_ms = 1000;
    static constexpr int kLeaveBusy_ms = 1500;

    // Watches `view`'s page process (a child of the view).
    explicit FlashProcessWatch(CShockwaveFlash* view);
    // The watch of `view` (null: none).
    static FlashProcessWatch* Of(const CShockwaveFlash* view);

    // A movie of `zone` plays in the view from now on.
    void Start(int zone, const QString& movie);
    // The movie is over: its process is no longer looked at. A movie that left the process grown past
    // kKeptGrowth_kB is named in one line (the view is then not fit for another).
    void Stop();
    // The view may play another movie: its process neither ended nor grown past kKeptGrowth_kB.
    bool FitForNext() const { return !m_gone && !m_ending && !m_grown; }
    // The process is being ended, or has gone.
    bool Ending() const { return m_ending; }
    bool Gone() const { return m_gone; }
    // What the process held when the view was ready, and holds now, in kB (0: not read).
    qint64 ReadyKb() const { return m_readyKb; }
    qint64 HeldKb() const;
    // What the runtime held when the view was ready, and at the page's last answer, in kB (0: not read).
    qint64 RuntimeReadyKb() const { return m_runtimeReadyKb; }
    qint64 RuntimeKb() const { return m_runtimeKb; }
    // The page has left a question unanswered for kLeaveBusy_ms while its main thread ran most of that time:
    // a script holds it.
    bool HeldByScript() const;

signals:
    // The process is about to be ended: the movie's last frame is still in its view.
    void EndingSoon();
    // The process has gone (ended here, crashed, or killed from outside).
    void Ended();

private:
    void Look();
    void Ping();
    void ReadReady();
    void End(const QString& why);
    void OnTerminated(int status, int exitCode);
    QString Named() const;

    QPointer<QWebEnginePage> m_page;
    QTimer* m_look;
    int m_zone = -1; // -1: no movie plays
    QString m_movie;
    qint64 m_pid = 0;
    qint64 m_readyKb = 0;
    qint64 m_heldKb = 0;
    qint64 m_runtimeReadyKb = 0;
    qint64 m_runtimeKb = 0;
    bool m_ending = false;
    bool m_endedHere = false;
    bool m_gone = false;
    bool m_grown = false;
    unsigned m_movies = 0; // counts the movies, so answers asked during an earlier one are told apart
    procstat::Unanswered m_questions{kPing_ms};
};
