#include "RuntimeWarmUp.h"

#include "FlashContentServer.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtGlobal>

Q_LOGGING_CATEGORY(lcWarmUp, "sorvik.warmup", QtInfoMsg)

namespace warmup {

namespace {
// Chromium holds back the first frame of a page from the web until something contentful is painted, or
// half a second (paint holding); a zone keeps its window off the screen until the page is drawn anyway.
constexpr const char* kPaintHolding = "PaintHolding,PaintHoldingCrossOrigin";
// The script engine's switch that caps what a page's scripts may hold.
constexpr const char* kScriptHeapFlag = "--max-old-space-size=";
// WebAssembly compiled function by function as it is first called, rather than the whole module before it
// starts: every Flash view's page compiles the Flash runtime (some 14 MB of WebAssembly), of which a movie
// calls a small part. The functions a movie calls often are optimised as before.
constexpr const char* kLazyWasm = "--wasm-lazy-compilation";
// A WebAssembly function is optimised only once it has run a thousand times as much as the script engine's
// own budget asks. With the engine's budget, the runtime's start, run once in every page, was optimised on
// the page's worker threads: some 2 s of processor time for every new Flash view, on top of its 1.2-1.7 s of
// getting ready, and views made together fought over the processors (a layout of eleven Flash zones at a
// player's start, three processors: half its zones blank for their first item). A movie's own work, run
// frame after frame, is still optimised as it goes on.
constexpr const char* kTieringBudget = "--wasm-tiering-budget=1800000000";

const char* const kNoGamepads =
    "(function(){var none=function(){return [];};"
    "try{Object.defineProperty(Navigator.prototype,'getGamepads',{value:none,configurable:true,writable:true});}"
    "catch(e){}"
    "var add=window.addEventListener;"
    "try{Object.defineProperty(window,'addEventListener',{value:function(type){"
    "if(type==='gamepadconnected'||type==='gamepaddisconnected')return;return add.apply(this,arguments);},"
    "configurable:true,writable:true});}catch(e){}"
    "['ongamepadconnected','ongamepaddisconnected'].forEach(function(n){"
    "try{Object.defineProperty(window,n,{get:function(){return null;},set:function(){},configurable:true});}"
    "catch(e){}});})();";

// `flags` with `entry` added to the comma-separated list of the switch `name` (e.g. "--js-flags="): to the
// switch given already, or as a new one at the end. A list that holds `standing` already stays as it is
// (an empty `standing`: `entry` is always added).
QByteArray WithListEntry(const QByteArray& flags, const QByteArray& name, const QByteArray& entry,
                         const QByteArray& standing)
{
    QList<QByteArray> parts = flags.split(' ');
    parts.removeAll(QByteArray());
    for (QByteArray& part : parts)
        if (part.startsWith(name)) {
            if (standing.isEmpty() || !part.contains(standing))
                part += (part.size() > name.size() ? "," : "") + entry;
            return parts.join(' ');
        }
    parts.append(name + entry);
    return parts.join(' ');
}
} // namespace

QByteArray WithFeaturesOff(const QByteArray& flags, const QByteArray& features)
{
    return WithListEntry(flags, "--disable-features=", features, QByteArray());
}

QByteArray WithScriptFlag(const QByteArray& flags, const QByteArray& flag)
{
    // A flag of the same name given already stands.
    const QByteArray name = flag.left(flag.indexOf('=') + 1);
    return WithListEntry(flags, "--js-flags=", flag, name.isEmpty() ? flag : name);
}

void PrepareWebEngine()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--process-per-site"))
        flags += flags.isEmpty() ? "--process-per-site" : " --process-per-site";
    if (!flags.contains(kPaintHolding))
        flags = WithFeaturesOff(flags, kPaintHolding);
    flags = WithScriptFlag(flags, kScriptHeapFlag + QByteArray::number(kScriptHeap_MB));
    flags = WithScriptFlag(flags, kLazyWasm);
    flags = WithScriptFlag(flags, kTieringBudget);
    // A full garbage collection for a settling Flash view's page, under a name of the player's own.
    flags = WithScriptFlag(flags, "--expose-gc-as=" + QByteArray(flashruntime::kCollectGarbageName));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

namespace {
// The renderer of the machine's OpenGL (empty: none could be made current).
QByteArray OpenGlRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QByteArray renderer = name ? QByteArray(name) : QByteArray();
    context.doneCurrent();
    return renderer;
}
} // namespace

bool IsSoftwareRenderer(const QByteArray& renderer)
{
    const QByteArray name = renderer.toLower();
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer"})
        if (name.contains(software))
            return true;
    return false;
}

bool ChooseSceneDrawing()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return QQuickWindow::graphicsApi() == QSGRendererInterface::Software;
    const QByteArray renderer = OpenGlRenderer();
    const bool software = IsSoftwareRenderer(renderer);
    if (software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCDebug(lcWarmUp).noquote()
        << "OpenGL renderer" << (renderer.isEmpty() ? QByteArray("none") : renderer) << "- scenes drawn"
        << (software ? "in software" : "with OpenGL");
    return software;
}

void LeaveOutGamepads(QWebEngineProfile* profile)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("sorvik-no-gamepads"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(kNoGamepads));
    QWebEngineScriptCollection* scripts = (profile ? profile : QWebEngineProfile::defaultProfile())->scripts();
    if (scripts->find(script.name()).isEmpty())
        scripts->insert(script);
}

} // namespace warmup
