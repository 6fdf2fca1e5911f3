#pragma once
// Waiting while the event loop turns, and colour checks on grabbed pictures: shared by the tests that
// look at windows, in process or on a virtual screen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRgb>

#include <cstdlib>

namespace screentest {

// Turns the event loop until the condition holds; false when `timeoutMs` passed first.
template <class F>
bool waitUntil(F condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the event loop for `ms` milliseconds.
inline void turn(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
