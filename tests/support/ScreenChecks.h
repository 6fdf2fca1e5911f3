#pragma once
// Waiting while the event loop turns, and colour checks on grabbed pictures: shared by the tests that
// look at windows, in process or on a virtual screen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRgb>
#include <QTimer>

#include "TestWatchdog.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdlib>

namespace screentest {

// How often waitUntil looks at its condition when nothing else wakes it.
inline constexpr int kLook_ms = 10;

// Handles what the event loop has, waiting at most `ms` milliseconds for something to come when it has
// nothing. A test never spins on the event loop: a spinning test takes a whole processor from the
// programs it waits for (on a two-processor machine running two tests, all of it).
inline void waitForEvents(int ms)
{
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, kLook_ms)));
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(ms, 0));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Turns the event loop until the condition holds (looked at every few milliseconds at least); false when
// `timeoutMs` passed first. The test's watchdog names the caller's line while it waits.
template <class F>
bool waitUntil(F condition, int timeoutMs = 20000, const std::source_location& where = std::source_location::current())
{
    const suitetest::WaitNote note(where, timeoutMs);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        waitForEvents(kLook_ms);
    }
    return true;
}

// Turns the event loop for `ms` milliseconds.
inline void turn(int ms, const std::source_location& where = std::source_location::current())
{
    const suitetest::WaitNote note(where, ms);
    QElapsedTimer timer;
    timer.start();
    for (qint64 left = ms; left > 0; left = ms - timer.elapsed())
        waitForEvents(int(left));
}

// Each component within `tolerance` of the wanted colour (video and scaled pictures are not exact).
inline bool IsColour(QRgb c, int r, int g, int b, int tolerance = 60)
{
    return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance &&
           std::abs(qBlue(c) - b) <= tolerance;
}

inline bool IsColour(QRgb c, QRgb wanted, int tolerance = 60)
{
    return IsColour(c, qRed(wanted), qGreen(wanted), qBlue(wanted), tolerance);
}

} // namespace screentest
