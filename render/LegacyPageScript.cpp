/*
 * Reads legacy_page.js from the Qt resources once and wraps it in a fresh QWebEngineScript on each
 * call to Script, for pages to inject.
 */
#include "LegacyPageScript.h"

#include <QFile>

static void InitResources() { Q_INIT_RESOURCE(legacy_page); }

namespace legacypage {

QString ScriptSource()
{
    // The lambda runs on the first call only; if the open fails, the empty source stays cached for
    // the rest of the process.
    static const QString source = [] {
        InitResources();
        QFile file(QStringLiteral(":/render/legacy_page.js"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

QWebEngineScript Script()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("legacy-page"));
    script.setSourceCode(ScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

} // namespace legacypage
