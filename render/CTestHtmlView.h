#pragma once
// CTestHtmlView: the web view of the web page editor's preview and of the player's web, picture and
// clock zones. It shows an address and, when asked to, scrolls it in two phases
// (TestHtmlViewScroller): the first moves the page by the step every tick while the body reports its
// offset; a page whose body reports none moves on to the second phase, which scrolls by a running
// position of its own and starts again from the top at the page's end. New windows are refused.
#include "PageScroll.h"
#include "RHtmlView.h"

class QTimer;

class CTestHtmlView : public RHtmlView {
    Q_OBJECT
public:
    static constexpr int kTick_ms = 1500;

    explicit CTestHtmlView(QWidget* parent = nullptr, QWebEngineProfile* profile = nullptr);

    void SetUrl(const std::string& address);
    void SetScrollMode(int mode);
    void SetScrollSteps(int count);
    // 1: scroll again from the top at the end.
    void SetLoop(int loop);
    // Resets the scrolling and navigates to the address.
    void OnInitialUpdate();

    void SetTickInterval(int interval_ms);
    const TestHtmlViewScroller& Scroller() const { return m_scroller; }

signals:
    void Ticked();
    // The page closed its own window (window.close()).
    void PageClosed();

protected:
    void OnDocumentComplete(bool ok) override;

private:
    void Tick(bool secondPhase);
    void SyncTimers();

    QTimer* m_firstPhase;
    QTimer* m_secondPhase;
    std::string m_address;
    TestHtmlViewScroller m_scroller;
    unsigned m_generation = 0;
};
