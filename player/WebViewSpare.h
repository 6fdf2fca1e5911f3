#pragma once
// A web view made ahead of time for the next picture, clock or web zone window. A new view takes the web
// engine several hundred milliseconds before it draws its first frame (the first one of the player much
// longer: the view's rendering starts with it); a spare has done that already, off the screen, so a new
// zone shows its page as fast as a reused one. Each spare taken is replaced a moment later.
//
// Likewise a Flash view for the next Flash zone window, whose page has its Flash player made and its code
// compiled (it has played the empty movie): the zone's movie only has to be loaded into it. Compiling the
// Flash player takes a few seconds of processor time, so the first Flash view is not made with the player
// but once the first items are on the screen and no zone has prepared content for kFlashQuiet_ms (or
// kFlashStart_ms after the start when no item comes): on a small display computer it would otherwise hold
// up the first items of a slot.
#include <QObject>
#include <QPointer>

class CShockwaveFlash;
class CTestHtmlView;
class QWidget;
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

    // How long no zone prepares its content before the first Flash view is made; when it is made at the
    // latest (unless zones are preparing their content then).
    static constexpr int kFlashQuiet_ms = 2000;
    static constexpr int kFlashStart_ms = 10000;

    // `handover` (optional) tells whether zones are preparing their content.
    explicit WebViewSpare(QWidget* playerWindow, ZoneHandover* handover = nullptr);

    // Makes the first spare. Called before the player window is shown: its native window is then made
    // once, fit for web views, rather than made anew under a shown window (which would lose the keyboard
    // on the way); and after the endpoint has opened, so the first records are not kept waiting for it.
    void Start();

    // The spare, now a child of `parent`, or a new view when none is ready.
    CTestHtmlView* Take(QWidget* parent);
    // The Flash spare, now a child of `parent`, or a new view when none is ready.
    CShockwaveFlash* TakeFlash(QWidget* parent);
    // Makes the web spare again when it was taken (a Flash spare taken comes back kRemake_ms after the
    // take, or through ItemShown).
    void Refill();
    // The first spare leaves the window (a command has come: a zone may be shown from now on).
    void EndWarmUp();
    // An item is on the screen: the Flash view is made once the zones have been quiet a while.
    void ItemShown();
    // A Flash spare is there with its player ready.
    bool FlashReady() const;

private:
    void Make();
    void MakeFlash();
    // Makes the Flash view when it is due and no zone is preparing its content.
    void MakeFlashWhenQuiet();
    void Stage(QWidget* view) const;
    // The spare (remade a moment later), or a new view when none is ready.
    template <class View>
    View* TakeSpare(QPointer<View>& spare, void (WebViewSpare::*remake)(), QWidget* parent);

    QWidget* m_player;
    ZoneHandover* m_handover;
    bool m_flashDue = false;
    class QTimer* m_flashQuiet;
    QPointer<CTestHtmlView> m_spare;
    QPointer<CShockwaveFlash> m_flashSpare;
    QPointer<CTestHtmlView> m_warming;
};
