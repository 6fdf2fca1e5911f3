#pragma once
// The web views' side of a closed LocalFileGate: every request of every page of the profile it is
// installed on (main frames, frames, pictures, style sheets, scripts, media) for a file outside the
// gate's roots is refused and logged. A page inside the roots loads its own files; a page elsewhere, or
// a link, frame or script of a page that reaches for another file, gets nothing. Installed on the
// player's profile once, before its first web view loads; pages with a guard of their own
// (OutsidePageGuard) pass both.
#include "LocalFileGate.h"

#include <QWebEngineUrlRequestInterceptor>

#include <atomic>

class QWebEngineProfile;

class LocalFileInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    LocalFileInterceptor(LocalFileGate gate, QObject* parent);

    // Installs the interceptor on the profile (the default profile when null).
    void Install(QWebEngineProfile* profile = nullptr);
    int Refused() const { return m_refused; }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const LocalFileGate m_gate;
    std::atomic<int> m_refused{0};
};
