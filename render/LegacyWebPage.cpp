/*
 * Sets up each page to inject the legacy script, play media without a user gesture and not take
 * focus on navigation. It overrides the engine's hooks so that a navigation first passes the
 * optional filter, window requests get no window, and script dialogs are counted and signalled
 * instead of shown. The counters and signals let the owning view see what was refused.
 */
#include "LegacyWebPage.h"

#include "LegacyPageScript.h"

#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

// Enabled from warning up by default, so the console messages logged below at info and debug stay
// hidden unless logging rules turn this category on.
Q_LOGGING_CATEGORY(lcPageScript, "suite.render.page", QtWarningMsg)

LegacyWebPage::LegacyWebPage(QObject* parent) : LegacyWebPage(nullptr, parent) {}

LegacyWebPage::LegacyWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile ? profile : QWebEngineProfile::defaultProfile(), parent)
{
    scripts().insert(legacypage::Script());
    settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

bool LegacyWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // The filter's veto comes before the engine's own decision; with no filter set, every request
    // goes to the base class.
    if (m_filter && !m_filter(url, type, isMainFrame))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* LegacyWebPage::createWindow(WebWindowType)
{
    ++m_refusedWindows;
    emit NewWindowRefused();
    return nullptr;
}

void LegacyWebPage::javaScriptAlert(const QUrl&, const QString& msg)
{
    ++m_suppressedDialogs;
    emit DialogSuppressed(msg);
}

bool LegacyWebPage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    ++m_suppressedDialogs;
    emit DialogSuppressed(msg);
    return false;
}

bool LegacyWebPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString*)
{
    ++m_suppressedDialogs;
    emit DialogSuppressed(msg);
    return false;
}

void LegacyWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                             int lineNumber, const QString& sourceID)
{
    if (level == ErrorMessageLevel)
        qCInfo(lcPageScript) << sourceID << lineNumber << message;
    else
        qCDebug(lcPageScript) << sourceID << lineNumber << message;
}
