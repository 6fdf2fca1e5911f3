#pragma once
// The page behind every web view of the suite: injects the old browser's behaviours (legacy_page.js),
// never opens a new window (a page that asks for one gets none), never shows a script message box
// (alerts, confirmations and prompts are taken as shown and answered "no"), and lets its view veto
// navigations.
#include <QWebEnginePage>

#include <functional>

class LegacyWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Returns false to cancel the navigation.
    using NavigationFilter = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    explicit LegacyWebPage(QObject* parent = nullptr);
    // A page of `profile` (the default one when null).
    LegacyWebPage(QWebEngineProfile* profile, QObject* parent);

    void SetNavigationFilter(NavigationFilter filter) { m_filter = std::move(filter); }
    int RefusedWindows() const { return m_refusedWindows; }
    int SuppressedDialogs() const { return m_suppressedDialogs; }

signals:
    void NewWindowRefused();
    void DialogSuppressed(const QString& message);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    NavigationFilter m_filter;
    int m_refusedWindows = 0;
    int m_suppressedDialogs = 0;
};
