#pragma once
// The second wall of a page built from outside content (a feed page): the page's own script is off and it
// reaches file addresses only for itself and the pictures and media it shows, no other file as a frame,
// a style sheet, a script, a font or anything a script could read; from the web it loads pictures and
// media (http and https, which the page, a file itself, could not reach otherwise) and nothing else. The view's own probes run in an
// isolated world and are not affected. Web pages shown as the sites are never get this.
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <atomic>
#include <mutex>

class QWebEnginePage;

class OutsidePageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Turns the wall on or off for `page`; takes effect with the page's next navigation.
    void Apply(QWebEnginePage* page, bool on);
    // The address the page itself is loaded from (the one file it may open as its main frame).
    void SetPage(const QUrl& url);
    int Refused() const { return m_refused; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    std::mutex m_mutex;
    QUrl m_page;
    std::atomic<int> m_refused{0};
};
