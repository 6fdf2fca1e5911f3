#include "RuntimeWarmUp.h"

#include <QByteArray>
#include <QList>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtGlobal>

namespace warmup {

namespace {
// Chromium holds back the first frame of a page from the web until something contentful is painted, or
// half a second (paint holding); a zone keeps its window off the screen until the page is drawn anyway.
constexpr const char* kPaintHolding = "PaintHolding,PaintHoldingCrossOrigin";
// The script engine's switch that caps what a page's scripts may hold.
constexpr const char* kScriptHeapFlag = "--max-old-space-size=";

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
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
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
