// Lettrane: the picture source filter's plug-in entry points and registration data.
#include "ImageSourceFilter.h"
#include "Server.h"

namespace {
const com::RegPinType pinTypes[] = {{&media::MEDIATYPE_Video, &media::MEDIASUBTYPE_NULL}};
const com::RegPin pins[] = {{u"Output", 0, 1, 0, 0, &com::CLSID_NULL, nullptr, 1, pinTypes}};
const com::RegFilter setup = {&CLSID_ImageSourceFilter, u"Image Source filter", com::MERIT_DO_NOT_USE, 1, pins};
const com::FactoryTemplate templates[] = {
    {u"Image Source filter", &CLSID_ImageSourceFilter, &CImageSourceFilter::CreateInstance, nullptr, &setup}};
} // namespace

SUITE_COM_SERVER(templates)
