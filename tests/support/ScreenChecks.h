#pragma once
// Waiting while the event loop turns, and colour checks on grabbed pictures: shared by the tests that
// look at windows, in process or on a virtual screen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QTimer>

#include "TestWatchdog.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdio>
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
// it did not within the bound of a wait for what comes within `quiet_ms` on a quiet machine
// (suitetest::WaitBound_ms: many times longer, as a machine many times busier needs; the wait still ends
// as soon as the condition holds). A wait that gives up says so on the error output with its caller's
// line and how long it waited; the caller's failure says what it saw. The test's watchdog names the
// caller's line while it waits. For what must NOT happen within a time, see comesWithin.
template <class F>
bool waitUntil(F condition, int quiet_ms = 20000, const std::source_location& where = std::source_location::current())
{
    const int bound_ms = suitetest::WaitBound_ms(quiet_ms);
    const suitetest::WaitNote note(where, bound_ms);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > bound_ms) {
            std::fprintf(stderr, "%s:%u: gave up waiting after %.1f s (%.1f s on a quiet machine) in %s\n",
                         where.file_name(), unsigned(where.line()), timer.elapsed() / 1000.0, quiet_ms / 1000.0,
                         where.function_name());
            return false;
        }
        waitForEvents(kLook_ms);
    }
    return true;
}

// Turns the event loop for `ms` milliseconds of the clock, no more, or until the condition holds; whether
// it held. For what must not happen within a time (a busy machine only makes it less likely to be seen):
// EXPECT_FALSE(comesWithin(...)).
template <class F>
bool comesWithin(F condition, int ms, const std::source_location& where = std::source_location::current())
{
    const suitetest::WaitNote note(where, ms);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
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

// How many pixels of the area show the colour (within `tolerance`): text drawn in a zone, for one.
inline int CountColour(const QImage& picture, const QRect& area, QRgb colour, int tolerance = 60)
{
    int n = 0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += IsColour(picture.pixel(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

} // namespace screentest
