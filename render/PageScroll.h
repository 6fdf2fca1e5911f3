#pragma once
// The rules by which the auto-scrolling web views move a page: they measure the page when it has
// loaded, divide its height into steps and move it one step per tick (every 1500 ms), going back to
// the start or stopping at the end. No widget, no timer, no page: the views read the page, hand the
// readings in, and carry out the returned step (a scrollTo and the timers to run).
//
// End of the page: each moving tick computes target = current offset + step and remembers it in one
// of two slots, alternately; on every second tick both slots hold targets of consecutive ticks, and
// they are equal exactly when the offset has not moved since the tick before.
#include <optional>
#include <utility>

enum ScrollMode : int {
    kScrollKeepOrigin = 0, // any mode other than 1, 2 and 999 keeps the page at its origin
    kScrollVertical = 1,
    kScrollHorizontal = 2,
    kScrollNone = 999, // no scrolling at all, no timer
};

// What one tick reads from the page.
struct PageReading {
    int scrollTop = 0; // the body's scroll offsets
    int scrollLeft = 0;
    int bodyTextOffset = 0; // the body's own scroll offset as its text reports it
};

// What one tick does: scroll the window to a position (or not).
struct ScrollStep {
    std::optional<std::pair<int, int>> scrollTo;
};

// The two remembered targets of the end detection.
class EndDetector {
public:
    // Remembers offset + step; returns that target.
    int Next(int offset, int step);
    bool TargetsDiffer() const { return m_firstTarget != m_secondTarget; }
    void Reset();
    int FirstTarget() const { return m_firstTarget; }
    int SecondTarget() const { return m_secondTarget; }
    void SetFirstTarget(int value) { m_firstTarget = value; }

private:
    int m_alternation = 1;
    int m_firstTarget = 1;
    int m_secondTarget = 0;
};

// The view that shows generated pages and web page items in the manager's editors: one phase, timer
// 9900 only.
class InternetViewScroller {
public:
    void SetUrlSet(bool set) { m_hasAddress = set; }
    void SetScrollMode(int mode) { m_scrollMode = mode; }
    void SetScrollSteps(int count);
    void SetLoop(int loop) { m_loop = loop; }

    // A navigation started: ticks are ignored until the page has loaded.
    void Navigating() { m_active = 0; }
    // The page has loaded. True when scrolling starts: the view then hides the page's scroll bars,
    // measures its height and hands it to Start.
    bool DocumentComplete();
    // SetScrollMode with mode 0 and an address set starts scrolling at once (true: measure and Start).
    bool StartsOnModeChange() const { return m_scrollMode == kScrollKeepOrigin && m_hasAddress; }
    // Whether a start of scrolling does anything in the current mode.
    bool StartWanted() const { return m_scrollMode != kScrollNone; }
    // The page's scroll height: the step is taken from it and the timer runs.
    void Start(int scrollHeight);
    ScrollStep Tick(const PageReading& page);

    bool Active() const { return m_active != 0; }
    bool TimerRunning() const { return m_timerRunning; }
    int Step() const { return m_step; }
    int PageExtent() const { return m_pageExtent; }
    int ScrollModeValue() const { return m_scrollMode; }
    int StepsPerPage() const { return m_stepsPerPage; }

private:
    int m_active = 0;
    int m_loop = 1;
    int m_pageExtent = 0;
    int m_scrollMode = kScrollHorizontal;
    bool m_hasAddress = false;
    bool m_timerRunning = false;
    int m_step = 50;
    int m_stepsPerPage = 40;
    EndDetector m_end;
};

// The web page view of the web page editor and the player's web, picture and clock zones: a first
// phase on timer 9900, and a second phase on timer 9901 for pages whose body reports no scroll offset.
// A view nobody configured stays idle: everything starts at zero, loop off.
class TestHtmlViewScroller {
public:
    void SetUrlSet(bool set) { m_hasAddress = set; }
    void SetScrollMode(int mode) { m_scrollMode = mode; }
    void SetScrollSteps(int count);
    void SetLoop(int loop) { m_loop = loop; }

    void Navigating() { m_active = 0; }
    // The page has loaded. True when the page is to be measured (the view hands the height to
    // Measured); the timers are set as they must run.
    bool DocumentComplete();
    void Measured(int scrollHeight);
    ScrollStep TickFirstPhase(const PageReading& page);
    ScrollStep TickSecondPhase(const PageReading& page);

    bool Active() const { return m_active != 0; }
    bool FirstTimerRunning() const { return m_firstTimer; }
    bool SecondTimerRunning() const { return m_secondTimer; }
    bool HandleKept() const { return m_handleKept; }
    int Step() const { return m_step; }
    int PageExtent() const { return m_pageExtent; }
    int RunningPosition() const { return m_runningPosition; }
    int StillCount() const { return m_stillCount; }
    int StepsPerPage() const { return m_stepsPerPage; }
    int Loop() const { return m_loop; }

private:
    void KillKeptTimer();

    int m_bodyTextOffset = 0;
    int m_stillCount = 0;
    int m_runningPosition = 0;
    int m_loop = 0;
    int m_pageExtent = 0;
    int m_scrollMode = 0;
    bool m_hasAddress = false;
    bool m_handleKept = false; // the handle names the first phase's timer
    int m_active = 0;
    int m_step = 0;
    int m_stepsPerPage = 0;
    bool m_firstTimer = false;
    bool m_secondTimer = false;
    EndDetector m_end;
};
