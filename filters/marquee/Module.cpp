// Rollquist: the marquee filter's plug-in entry points and registration data.
#include "MarqueeFilter.h"
#include "Server.h"

namespace {
// Both pins register one media type whose major type and subtype are GUID_NULL.
const com::RegPinType pinTypes[] = {{&com::GUID_NULL, &com::GUID_NULL}};
const com::RegPin pins[] = {
    {u"Input", 0, 0, 0, 0, &com::CLSID_NULL, u"", 1, pinTypes},
    {u"Output", 0, 1, 0, 0, &com::CLSID_NULL, u"", 1, pinTypes},
};
const com::RegFilter setup = {&CLSID_MarqueeFilter, u"Marquee Filter", com::MERIT_DO_NOT_USE, 2, pins};
// The factory table links the marquee filter's class identifier to CMarqueeFilter::CreateInstance
// and to the registration record above, and SUITE_COM_SERVER is given this table.
const com::FactoryTemplate templates[] = {
    {u"Marquee Filter", &CLSID_MarqueeFilter, &CMarqueeFilter::CreateInstance, nullptr, &setup}};
} // namespace

SUITE_COM_SERVER(templates)
