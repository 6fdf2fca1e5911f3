/*
 * Hands out one web profile per zone, made when first asked for and owned by this object, and
 * unowned profiles set up the same way; a new interceptor reaches the zones' existing profiles and
 * every profile made later.
 */
#include "SiteProfiles.h"

#include "RuntimeWarmUp.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

QWebEngineProfile* SiteProfiles::ForZone(int zone)
{
    if (const auto it = m_profiles.find(zone); it != m_profiles.end())
        return it->second;
    QWebEngineProfile* profile = NewProfile();
    profile->setParent(this);
    m_profiles[zone] = profile;
    return profile;
}

QWebEngineProfile* SiteProfiles::NewProfile()
{
    auto* profile = new QWebEngineProfile();
    warmup::LeaveOutGamepads(profile);
    if (m_interceptor)
        profile->setUrlRequestInterceptor(m_interceptor);
    return profile;
}

void SiteProfiles::SetInterceptor(QWebEngineUrlRequestInterceptor* interceptor)
{
    m_interceptor = interceptor;
    // Profiles from NewProfile are not kept in the map, so only the zones' profiles get the new
    // interceptor here.
    for (const auto& [zone, profile] : m_profiles)
        profile->setUrlRequestInterceptor(interceptor);
}
