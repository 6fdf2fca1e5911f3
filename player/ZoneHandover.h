#pragma once
// What a zone shows between two items. A zone window that goes (an item ended or hidden by a stop, or a
// reused window that starts loading new content) leaves its last picture in its place as a still
// (ZoneStill), so the zone never turns to the background or to a half-loaded page meanwhile. The still
// goes as soon as a window of the same zone shows its new content, or, when nothing follows, after a short
// grace: a stop with nothing after it still clears its zone.
//
// The scheduler sends a zone's next item a tick or two after the stop (later when other zones' items
// hold it with their pauses: the grace starts again after each pause), so the grace covers that; a zone whose next item is being prepared keeps
// its still until that item shows or gives up waiting for its first frame.
//
// The grace is counted in the time the player was free to take the next item, looked at every
// kCheck_ms: a look that comes late counts as at most kCheckStep_ms. A player busy meanwhile (handling a
// record, for which the sender waits; drawing on a busy processor) may have that item waiting unread, and
// a stop's grace must not run out while the next item waits for the player itself.
#include <QElapsedTimer>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class CZoneDlg;

// The last picture of a zone window, in the window's place among the zone windows.
class ZoneStill : public QWidget {
    Q_OBJECT
public:
    ZoneStill(QWidget* playerWindow, int zone, const QPixmap& picture);
    int Zone() const { return m_zone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_zone;
    QPixmap m_picture;
};

class ZoneHandover : public QObject {
    Q_OBJECT
public:
    // How long a still waits for a next item of its zone to come.
    static constexpr int kStopGrace_ms = 1500;
    // The longest a still waits for an item that was announced but has no window preparing its content
    // (a window that prepares is bounded by its own limits).
    static constexpr int kStillLimit_ms = 6000;
    static constexpr int kCheck_ms = 50;
    // The most one look adds to a still's wait, however late it comes.
    static constexpr int kCheckStep_ms = 2 * kCheck_ms;

    explicit ZoneHandover(QWidget* playerWindow);
    ~ZoneHandover() override;

    // The window is about to go or to change its content: its picture stays in its place until the zone
    // shows a new item. A window that is not on show leaves nothing.
    void Retire(CZoneDlg* window);
    // A window of the zone is preparing its content off the screen; or is done with it (shown or gone).
    void Preparing(int zone, const CZoneDlg* window);
    void Prepared(const CZoneDlg* window);
    // A window of some zone is preparing its content and began within the last `ms` (one preparing longer
    // waits on something slow: a movie that never draws, a page slow to come).
    bool PreparingBegunWithin(qint64 ms) const;
    // The zone's next item is on its way (its record came; it starts after the command's own pause).
    void Expect(int zone);
    // A window of the zone shows its content: the zone's earlier stills go.
    void Shown(int zone);
    // The player holds the sender in a pause after a record (true), or lets it go on (false): no still
    // goes for want of a next item meanwhile, and the grace of every still starts again when the pause
    // ends (the next items of stopped zones may have waited behind it).
    void HoldSender(bool held);

    // The player is closing: windows that go leave nothing behind from now on.
    void Close() { m_closing = true; }

    // The stills up now, for tests.
    std::vector<const ZoneStill*> Stills() const;

signals:
    // The last window that was preparing its content is done with it.
    void Quiet();

private:
    struct Held {
        QPointer<ZoneStill> still;
        // How long it has waited for a next item, in the player's free time (see above).
        qint64 waited_ms = 0;
    };
    void Check();
    // The wait of a still that starts waiting for a next item now.
    qint64 WaitFromNow() const;
    bool Preparing(int zone) const;
    bool Expected(int zone) const;

    QWidget* m_player;
    std::vector<Held> m_held;
    struct Preparation {
        int zone;
        QElapsedTimer since;
    };
    std::map<const CZoneDlg*, Preparation> m_preparing;
    std::map<int, QElapsedTimer> m_expected;
    class QTimer* m_timer;
    QElapsedTimer m_lastCheck;
    bool m_closing = false;
    int m_senderHeld = 0; // pauses under way
};
