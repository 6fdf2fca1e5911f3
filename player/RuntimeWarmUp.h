#pragma once
// The runtimes behind the zones start with the player rather than with the first item of a slot: the web
// engine (a blank page keeps its processes up) and the Flash runtime (its server listens, and a page
// holds a Flash player that has loaded a movie, so the player's code is fetched and compiled once and
// later movies find it ready).
#include <QString>

class QObject;

namespace warmup {

// Before the application object: the Chromium switches the warm-up relies on (the pages of one site
// share a page process, so the Flash zones' pages share the compiled player code of the warm page).
void PrepareWebEngine();
// After the player window exists: starts both runtimes; their pages live as long as `owner`.
void Start(QObject* owner);

} // namespace warmup
