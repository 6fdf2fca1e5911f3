#pragma once
// Watches the page process of one of the player's Flash views. Each view has a web profile, and so a page
// process, of its own (WebViewSpare): what a movie's runtime takes (the memory of the movie's objects,
// which the runtime never gives back while its page lives) stays with that view, and ending the process
// ends that view's movie alone.
//
// What the process holds (resident memory) is read once the view is ready for its first movie, and every
// kLook_ms while a movie plays in it: a movie that takes the process past kMemoryBound_kB (a page's bound)
// has it ended, with one line naming the zone, the movie and why; a process that ends by itself is named
// the same way. When a movie is over, the view is fit for the next one only while its process holds at
// most kKeptGrowth_kB more than when the view was ready: otherwise it goes (one line), the next movie plays
// in a fresh view made ahead, and the memory goes back with the process.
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
    // How much more than when the view was ready its process may hold after a movie, for the view to play
    // the next one, in kB.
    static constexpr qint64 kKeptGrowth_kB = 96 * 1024;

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

signals:
    // The process is about to be ended: the movie's last frame is still in its view.
    void EndingSoon();
    // The process has gone (ended here, crashed, or killed from outside).
    void Ended();

private:
    void Look();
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
    bool m_ending = false;
    bool m_endedHere = false;
    bool m_gone = false;
    bool m_grown = false;
};
