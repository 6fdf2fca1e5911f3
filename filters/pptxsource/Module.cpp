// Glenvar: the PPTX source filter's plug-in entry points and registration data.
#include "PptxSourceFilter.h"
#include "Server.h"

namespace {
const com::RegPinType pinTypes[] = {{&media::MEDIATYPE_Video, &media::MEDIASUBTYPE_NULL}};
const com::RegPin pins[] = {{u"Output", 0, 1, 0, 0, &com::CLSID_NULL, nullptr, 1, pinTypes}};
const com::RegFilter setup = {&CLSID_PptxSource, u"KESTRANE PPTX Source Filter", com::MERIT_DO_NOT_USE, 1, pins};
const com::FactoryTemplate templates[] = {
    {u"KESTRANE PPTX Source Filter", &CLSID_PptxSource, &CFilter::CreateInstance, nullptr, &setup}};
} // namespace

SUITE_COM_SERVER(templates)
