#pragma once
// Tells when a web view has drawn the page it was sent to: the page has loaded (or failed), or, for the
// pages of the web as a browser shows them, the engine has painted its first content, whichever comes
// first; the engine has made two animation frames since, and the view shows a frame of that page (a mark
// put in the corner of what the view shows of the page, inside its scroll bars and above whatever the
// page draws, has been seen in the view and has gone again). A zone window keeps its view off the
// screen until then, so a page is never seen white, half-built or as the page before it. No time limit
// stands in for the mark: a view that never shows it is never counted as drawn.
//
// The watch talks to the view's page only through callbacks that check it is still there and still on
// the same navigation; whoever ends the view halts or deletes the watch first (a page that goes runs its
// pending script callbacks while its view is being taken apart).
#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QWebEngineView;
class QWebEngineLoadingInfo;
class QWebEnginePage;

class WebPaintWatch : public QObject {
    Q_OBJECT
public:
    // How long the engine may take to report its frames before the page counts as drawn anyway.
    static constexpr int kFrameWait_ms = 1000;
    static constexpr int kPoll_ms = 15;
    // A question about the page's load that has had no answer for this long is asked again: one asked as
    // the page's process goes, or as its document is replaced, is never answered.
    static constexpr int kLostAnswer_ms = 500;
    // How long a ready script is asked, unless the caller says otherwise.
    static constexpr int kReadyWait_ms = 4 * kFrameWait_ms;
    // The mark: of a few colours no page is likely to have there, the one farthest from what the view shows
    // where the mark goes.
    static constexpr QRgb kMarkColours[] = {qRgb(37, 201, 119), qRgb(201, 37, 163), qRgb(119, 83, 227)};

    explicit WebPaintWatch(QWebEngineView* view);

    // From when a page may count as drawn: once it has loaded (the player's own pages: a picture and its
    // background are there together), or once the engine has painted its first content if that comes
    // before the load (pages as the sites make them: a resource that never answers, a slow server or a
    // late font holds the load, not what a browser shows).
    enum class DrawnFrom { Load, FirstContent };
    void SetDrawnFrom(DrawnFrom from) { m_from = from; }

    // Nothing more is asked of the page, and no callback still on its way does anything (the view is
    // hidden or about to go). Painted() keeps its answer; the next Expect starts again.
    void Halt();

    // A navigation to `target` starts now (an empty address: whatever the view loads next). Painted()
    // turns true once that page has been drawn. `readyScript`, when given, is asked in the page's own
    // world first and must answer true before the frames are counted (a player inside the page that has
    // its first picture), for up to `readyLimit_ms`.
    void Expect(const QUrl& target = {}, const QString& readyScript = {}, int readyLimit_ms = kReadyWait_ms);
    // The view's page is loaded already and changes its content itself (a movie loaded into a page made
    // ahead): `readyScript` is asked from now on, then the frames are counted.
    void ExpectInPage(const QString& readyScript, int readyLimit_ms = kReadyWait_ms);
    bool Painted() const { return m_painted; }
    // The ready script never answered true within its limit: the page is not counted as drawn.
    bool GaveUp() const { return m_gaveUp; }

private:
    void OnLoading(const QWebEngineLoadingInfo& info);
    // Asks the page every few milliseconds whether it is the target and has loaded.
    void AskLoaded(unsigned generation);
    // The target has loaded (or failed, or stopped): its first frame is watched for from now on.
    void Loaded(const QUrl& url);
    void AskReady(unsigned generation);
    void CountFrames(unsigned generation);
    // Asks the script in the world every few milliseconds until it answers true (then goes on with `then`)
    // or the limit has passed (then goes on with `late`).
    void AskUntil(unsigned generation, const QString& script, quint32 world, int waited_ms, int limit_ms,
                  const std::function<void(unsigned)>& then, const std::function<void(unsigned)>& late);
    // Goes on with `next` once the current callback has returned, if still on this generation.
    void Later(unsigned generation, const std::function<void()>& next);
    // The page the watch talks to, while the watch is on a navigation of this generation.
    QWebEnginePage* Page(unsigned generation) const;
    void AwaitRender(unsigned generation);
    // Puts the mark in the corner of what the view shows of the page (`again`: a mark already coloured,
    // which keeps its colour), then watches for it.
    void PlaceMark(unsigned generation, bool again);
    // The mark is in its place: it is given the colour farthest from what the view shows there now.
    void ColourMark(unsigned generation);
    void NextRender(unsigned generation);
    void Rendered(unsigned generation);
    void Done(unsigned generation);
    // The view's own scene, which renders the engine's frames (null before it has one).
    class QQuickWidget* Scene() const;
    // What the view shows where the mark is; whether that is the mark.
    QColor Seen() const;
    bool ShowsMark() const;

    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    QUrl m_target;
    QString m_readyScript;
    int m_readyLimit_ms = kReadyWait_ms;
    bool m_expecting = false; // Expect has been called
    bool m_started = false;
    bool m_painted = false;
    bool m_gaveUp = false;
    DrawnFrom m_from = DrawnFrom::Load;
    // The page painted its content before its load (DrawnFrom::FirstContent).
    bool m_contentPainted = false;
    unsigned m_generation = 0;
    // The latest question about the page's load: only its answer asks the next one.
    unsigned m_loadQuestion = 0;
    QElapsedTimer m_since;
    QElapsedTimer m_rendering;
    // The mark in the page's corner: not set (no script runs in the page), set and waited for on the
    // screen, or taken away again and waited for to go.
    enum class Mark { None, Shown, Gone };
    Mark m_mark = Mark::None;
    QColor m_markColour;
    // Where the mark is, in the pixels of the view's rendered picture.
    QPoint m_markAt;
};
