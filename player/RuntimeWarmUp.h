#pragma once
// The runtimes behind the zones start with the player rather than with the first item of a slot: the
// player's spares (WebViewSpare.h) hold a web view on a blank page and a Flash view whose player has
// loaded an empty movie, so the web engine is up and the Flash player's code is fetched and compiled once.

namespace warmup {

// Before the application object: the Chromium switches the warm-up relies on (the pages of one site
// share a page process, so every Flash zone's page shares the compiled player code of the Flash spare).
void PrepareWebEngine();

} // namespace warmup
