#pragma once
// The script every web view of the suite injects into its pages (legacy_page.js): it gives pages
// written for the old desktop browser, the generated pages among them, that browser's behaviours that
// Chromium lacks: a truthy document.all (the clock page ticks), element.filters with the
// DXImageTransform transitions (the picture page transitions), <BODY SCROLL=NO>.
#include <QString>
#include <QWebEngineScript>

namespace legacypage {

QString ScriptSource();
// The script, to run in the page's own world at document creation, in every frame.
QWebEngineScript Script();

} // namespace legacypage
