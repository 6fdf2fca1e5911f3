#pragma once
// The runtimes behind the zones start with the player rather than with the first item of a slot: the
// player's spares (WebViewSpare.h) hold a web view on a blank page and a Flash view whose player has
// loaded an empty movie, so the web engine is up and the Flash player's code is fetched and compiled once.

#include <QByteArray>

class QWebEngineProfile;

namespace warmup {

// The most a page's scripts may hold (the script engine's heap), in MB: a page whose script allocates
// without end has its page process ended by the engine at this size, well under the bound a page
// process is held to as a whole (PageProcessWatch::kMemoryBound_kB).
constexpr int kScriptHeap_MB = 256;

// Before the application object: the Chromium switches the player relies on. The pages of one site share
// a page process, so every Flash zone's page shares the compiled player code of the Flash spare; and a
// page from the web is drawn as soon as it has loaded (the engine would otherwise hold back the first
// frame of a page without text or pictures for half a second); and a page's scripts hold at most
// kScriptHeap_MB; and WebAssembly is compiled as it is called (the Flash runtime's, in every Flash view).
void PrepareWebEngine();

// After the application object, before any web view: where the only OpenGL is a software one (llvmpipe on
// a display computer without a graphics driver, or a virtual screen), the web views' scenes are drawn by
// Qt's software renderer, and the web engine composes pages in software. With software OpenGL every new web
// view made a GL context and compiled its shaders on the player's own thread, and every frame of every
// view went through the software rasteriser there: Flash zones, which draw all the time, held up the
// other zones' switches. A renderer asked for in the environment (QT_QUICK_BACKEND, QSG_RHI_BACKEND)
// stands. Returns whether the scenes are drawn in software.
bool ChooseSceneDrawing();
// Whether an OpenGL renderer's name is a software rasteriser's.
bool IsSoftwareRenderer(const QByteArray& renderer);

// A display has nobody at it with a gamepad: the pages of the profile (the default one when null) see
// none and never ask the engine for them, so the engine polls no gamepad (the Flash runtime would ask at
// every frame, and the engine then polls sixty times a second for as long as the page lives).
void LeaveOutGamepads(QWebEngineProfile* profile = nullptr);

// The switches of `flags` with the features given switched off, added to a "--disable-features" that is
// there already.
QByteArray WithFeaturesOff(const QByteArray& flags, const QByteArray& features);

// The switches of `flags` with the script engine's `flag` ("--name=value") added to a "--js-flags" that is
// there already; a flag of that name given there stands.
QByteArray WithScriptFlag(const QByteArray& flags, const QByteArray& flag);

} // namespace warmup
