#pragma once
// CShockwaveFlash: the Flash player control of the player's Flash zones and the manager's Flash editor,
// a web view that plays one movie through the shared Flash runtime (FlashContentServer.h). It offers the
// control's properties the programs use: quality, scale mode, background colour (0xRRGGBB) and loading
// a movie into layer 0. A property changed while a movie plays shows at once (the movie is played again
// with it). Before any movie, and when a movie cannot be played, the view shows its background colour.
// A view made ahead (Prime) keeps its page, and with it the runtime's compiled code, for every movie
// it plays afterwards: the player's Flash zones use such views again and again.
//
// A movie that does not play as it should is named in one warning (its path and why, after the view's
// log name, e.g. its zone): a file that cannot be read or whose first frame cannot be, a movie the runtime
// cannot load, a frame script the runtime stops at its time limit, a runtime that stops. Each movie is
// named once, however often it is played, until a play of it goes as it should.
//
// A movie reaches nothing but what the view's server serves it: every request of the page to another
// address (a movie's loads, variables, navigation, sockets) is refused, whatever the page's profile lets
// through; and what one play may ask for is bounded (FlashContentServer::kMovieLoads...: every request to
// the server counts, whatever it asks for, but the runtime's files that the page loads once; and at most
// kRefusedRequests refused requests). A movie past that bound is refused from then on and ended: by whoever
// hears MovieOverBound (the player's watch, which ends the view's page process and names the movie), else
// here, named in one warning and its player dropped.
#include "FlashContentServer.h"

#include <QElapsedTimer>
#include <QWebEngineView>

class QWebEngineProfile;

#include <string>

class CShockwaveFlash : public QWebEngineView {
    Q_OBJECT
public:
    // `ownProfile`: a web profile of the view's own (and so a page process of its own), which goes with
    // the view, after its page; none: the default profile.
    explicit CShockwaveFlash(QWidget* parent = nullptr, QWebEngineProfile* ownProfile = nullptr);
    ~CShockwaveFlash() override;

    // What the view's lines begin with ("zone 3"; none: nothing).
    void SetLogName(const QString& name) { m_logName = name; }
    // The movie's play did not go as it should, for a reason its owner saw (its page process ended or
    // swelled): the movie stays reported.
    void SetPlayFailed() { m_failed = true; }

    void SetQuality(int quality);
    void SetScaleMode(int mode);
    void SetBackgroundColor(uint32_t flashColor);
    // Loads the movie of a file path (only layer 0 is kept); an empty path shows the background only.
    // A view made ahead (Prime) plays every movie in the page it has, without loading a page: at once
    // when its player is ready, else as soon as it is.
    void LoadMovie(int layer, const std::string& path);
    // Made ahead of its movie: the view loads a page whose runtime is ready (Ruffle's code loaded and
    // compiled: its player has played the empty movie and gone again), so a movie only has to be loaded
    // into it. Works hidden as well as shown.
    void Prime();
    // To be made ahead later (Prime), when its maker's turn comes: a movie given to it meanwhile waits for
    // its runtime as in a view getting ready, and never gets a page of its own.
    void AwaitPrime();
    // The view is done with its movie and waits for the next one: the page drops the movie's player (no
    // drawing, no sound, no timers), keeps the runtime's compiled code and stays ready for a movie.
    // Primed comes again.
    void Unload();
    // The last LoadMovie plays its movie in the page made ahead (no page was loaded for it).
    bool LoadedInPlace() const { return m_inPlace; }
    // Made ahead, and its page's player ready for a movie; or still getting ready.
    bool IsPrimed() const { return m_primed == PrimeState::Ready; }
    bool IsPriming() const { return m_primed == PrimeState::Loading || m_primed == PrimeState::Waiting; }
    // Getting ready now (its page loading); or still waiting for its turn to (AwaitPrime).
    bool IsLoading() const { return m_primed == PrimeState::Loading; }
    bool IsAwaitingPrime() const { return m_primed == PrimeState::Waiting; }
    // How long its page has been getting ready (0: it is not).
    qint64 LoadingFor_ms() const { return m_primed == PrimeState::Loading ? m_primeClock.elapsed() : 0; }
    // The last movie was given to the page made ahead and has neither played nor failed yet: it may still
    // be loading, or running its first frame.
    bool MovieUnsettled() const { return m_inPlace && !m_movie.empty() && !m_played && !m_failed; }

    int Quality() const { return m_settings.quality; }
    int ScaleMode() const { return int(m_settings.scale); }
    uint32_t BackgroundColor() const { return m_settings.backColor; }
    const std::string& MoviePath() const { return m_movie; }
    // The page the view shows now (tests read it).
    const QString& PageText() const { return m_page; }

signals:
    // Made ahead and now ready for its movie.
    void Primed();
    // Its page made ahead could not be loaded: it is not made ahead after all (a movie asked for meanwhile
    // gets a page of its own).
    void PrimeFailed();
    // A movie (or the colour alone, for none) starts loading: in the page made ahead, or in a page of its
    // own.
    void MovieStarted(bool inPage);
    // The movie could not be loaded or run (`why`; flashruntime::kRuntimeStopped when the runtime itself
    // stopped, which another try may get past).
    void MovieFailed(const QString& why);
    // The movie plays (its first frame is there).
    void MoviePlays();
    // The movie asked for more than a play may (`why`), and is to be ended; once per play. When nobody is
    // connected, the view names it and drops its player itself.
    void MovieOverBound(const QString& why);

public:
    // The most requests of the page to other addresses a play may have refused before its movie counts as
    // past its bound.
    static constexpr int kRefusedRequests = 64;
    // Refused requests of the page in its play so far (tests read it).
    int Refused() const { return m_refused; }

private:
    class RequestGate;
    void ShowPage();
    // The server tells the play it has begun (its number), and the bound that play went past.
    void Serve(const QString& movie);
    void OnOverBound(quint64 play, const QString& why);
    // A request of the page to an address other than the server's was refused.
    void OnRefused(const QUrl& url);
    // Plays the movie (or, for none, the empty movie over the colour) in the page made ahead.
    void PlayInPage();
    void AwaitPrimed();
    // The page's movie plays, or could not be loaded or run (reported once per movie until it plays).
    void OnMovie(bool plays, const QString& why);
    // The movie path, or empty when it cannot be played (warned about once per path).
    QString PlayableMovie();
    // The movie does not play as it should (`why`): one warning, unless said already of that movie.
    void Report(const QString& movie, const QString& why);
    // The movie's play is over: one that went as it should may be named again when it fails later.
    void EndPlay();
    static constexpr int kPrimePoll_ms = 50;
    enum class PrimeState { No, Waiting, Loading, Ready };

    flashruntime::PageSettings m_settings;
    std::string m_movie;
    QString m_token;
    QString m_page;
    PrimeState m_primed = PrimeState::No;
    // A movie asked for while the page made ahead was still getting ready.
    bool m_pending = false;
    bool m_inPlace = false;
    // The movie has played, and nothing has gone wrong with it, since it was last loaded.
    bool m_played = false;
    bool m_failed = false;
    QString m_logName;
    quint64 m_play = 0;
    bool m_overBound = false;
    int m_refused = 0;
    QElapsedTimer m_primeClock;
    QElapsedTimer m_waitClock; // since it was asked to get ready (AwaitPrime or Prime)
    // Goes with this view's own part, before the page (a child) does: a script callback the page runs on
    // its way out finds it gone and leaves the view alone.
    QObject m_alive;
};
