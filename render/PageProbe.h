#pragma once
// Measuring and scrolling a shown page through JavaScript (in the suite's own script world, so the
// page's scripts cannot get in the way). Results arrive later on the GUI thread; a result is dropped
// when `guard` has gone by then. Nothing comes back when the page has no body.
#include "PageScroll.h"

#include <QPointer>

#include <functional>
#include <optional>

class QWebEnginePage;

namespace pageprobe {

// The body's scroll offsets (scrollTop also stands for the offset its text reports).
void Read(QWebEnginePage* page, QPointer<QObject> guard, std::function<void(std::optional<PageReading>)> done);
// The body's scroll height; with hideScrollBars the body gets scroll="no" first.
void Measure(QWebEnginePage* page, bool hideScrollBars, QPointer<QObject> guard,
             std::function<void(std::optional<int>)> done);
void ScrollTo(QWebEnginePage* page, int x, int y);

} // namespace pageprobe
