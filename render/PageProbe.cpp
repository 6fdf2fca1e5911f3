/*
 * Runs small scripts in the application world, which shares the page's DOM but not its script
 * globals, and hands the results back through callbacks. Each callback checks guard first, so
 * nothing is delivered once the guarding object has been deleted.
 */
#include "PageProbe.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace pageprobe {

void Read(QWebEnginePage* page, QPointer<QObject> guard, std::function<void(std::optional<PageReading>)> done)
{
    // "|0" turns the offsets into integers. With no body the script gives null, which is not a
    // two-item list and so becomes nullopt.
    static const QString script =
        QStringLiteral("(function(){var b=document.body;if(!b)return null;return [b.scrollTop|0,b.scrollLeft|0];})()");
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [guard, done](const QVariant& value) {
        if (!guard)
            return;
        const QVariantList list = value.toList();
        if (list.size() != 2) {
            done(std::nullopt);
            return;
        }
        PageReading reading;
        reading.scrollTop = list[0].toInt();
        reading.scrollLeft = list[1].toInt();
        // The text offset is taken from scrollTop, so the two always agree.
        reading.bodyTextOffset = reading.scrollTop;
        done(reading);
    });
}

void Measure(QWebEnginePage* page, bool hideScrollBars, QPointer<QObject> guard,
             std::function<void(std::optional<int>)> done)
{
    const QString script =
        QStringLiteral("(function(){var b=document.body;if(!b)return null;%1return b.scrollHeight|0;})()")
            .arg(hideScrollBars ? QStringLiteral("b.setAttribute('scroll','no');") : QString());
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [guard, done](const QVariant& value) {
        if (!guard)
            return;
        if (!value.isValid() || value.isNull()) {
            done(std::nullopt);
            return;
        }
        done(value.toInt());
    });
}

void ScrollTo(QWebEnginePage* page, int x, int y)
{
    // Fire and forget: no result comes back and there is no guard.
    page->runJavaScript(QStringLiteral("window.scrollTo(%1,%2)").arg(x).arg(y), QWebEngineScript::ApplicationWorld);
}

} // namespace pageprobe
