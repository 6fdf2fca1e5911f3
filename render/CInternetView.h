#pragma once
// CInternetView: the web view of the content editors, the schedule item editors and the ad-hoc message
// wizard. It shows an address (the generated pages, web page items) and, once the page has loaded,
// scrolls it by itself: the page's height divided by the steps per page gives the step, and every tick
// (1500 ms) moves the page one step, back to the start or stopping at the end (InternetViewScroller).
#include "LegacyWebPage.h"
#include "PageScroll.h"

#include <QWebEngineView>

#include <string>

class QTimer;

class HungPageRescue;
class OutsidePageGuard;

class CInternetView : public QWebEngineView {
    Q_OBJECT
public:
    static constexpr int kTick_ms = 1500;

    explicit CInternetView(QWidget* parent = nullptr);

    void SetUrl(const std::string& address);
    // 1 vertical, 2 horizontal, 999 no scrolling, other values keep the page at its origin; 0 with an
    // address set measures the page again and starts at once.
    void SetScrollMode(int mode);
    void SetScrollSteps(int count);
    void SetLoop(int loop);
    // Shows the address: scrolling waits until the page has loaded.
    void OnInitialUpdate();

    void SetTickInterval(int interval_ms);
    // A page built from outside content (a feed preview): its own script off, no file but itself and its
    // pictures and media (see OutsidePageGuard). Takes effect with the next OnInitialUpdate.
    void SetOutsideContent(bool on);
    bool OutsideContent() const { return m_outside; }
    // An editor's preview of web pages: a page that stops answering is not left holding the view
    // (HungPageRescue).
    void RecoverFromHungPages();
    HungPageRescue* Rescue() const { return m_rescue; }
    const InternetViewScroller& Scroller() const { return m_scroller; }
    LegacyWebPage* Page() const { return m_page; }

signals:
    void DocumentComplete(bool ok);
    // A tick has been carried out (tests follow the scrolling with it).
    void Ticked();

private:
    void StartScrolling();
    void Tick();
    void SyncTimer();

    LegacyWebPage* m_page;
    OutsidePageGuard* m_guard;
    HungPageRescue* m_rescue = nullptr;
    bool m_outside = false;
    QTimer* m_timer;
    std::string m_address;
    InternetViewScroller m_scroller;
    unsigned m_generation = 0;
};
