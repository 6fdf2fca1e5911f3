#pragma once
// The web profiles of the operator's pages (web page items and HTML controls, from files or the web): one
// per zone, apart from the default profile of the pages the player writes itself (pictures, clocks, feed
// pages). The web engine never puts pages of two profiles in one page process, so an operator's page
// never shares its process with the player's own pages nor with another zone's page: a page whose script
// loops, or that grows without end, holds up and swells only itself (and PageProcessWatch ends it).
// Likewise each Flash view has a profile of its own (NewProfile), so a movie's runtime swells, and an
// end takes, that view's process alone (FlashProcessWatch).
//
// Each profile is off the record, as the default one is, and gets what the player gives the default one:
// no gamepads, and the gate of local files when the player has one.
#include <QObject>
#include <QPointer>

#include <map>

class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;

class SiteProfiles : public QObject {
    Q_OBJECT
public:
    explicit SiteProfiles(QObject* parent = nullptr) : QObject(parent) {}

    // The profile of the operator's pages of `zone`, made when first asked for.
    QWebEngineProfile* ForZone(int zone);
    // A new profile, set up as the zones' are, for one view (a Flash view's), which owns it.
    QWebEngineProfile* NewProfile();
    // Every profile, made and to be made, passes its requests through `interceptor` (the player's gate of
    // local files).
    void SetInterceptor(QWebEngineUrlRequestInterceptor* interceptor);
    int Count() const { return int(m_profiles.size()); }

private:
    std::map<int, QWebEngineProfile*> m_profiles;
    QPointer<QWebEngineUrlRequestInterceptor> m_interceptor;
};
