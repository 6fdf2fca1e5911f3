// The plug-in's server entry points: the class factory of the decoder filter and its
// registration, with the file extensions whose files the filter plays.
#include "BuildVariant.h"
#include "DecoderFilter.h"

#include "ComponentRegistry.h"
#include "Interfaces.h"
#include "Server.h"
#include "Strings.h"

using namespace media;

namespace {

// Every constant below is derived from the bound variant when the module's statics are
// initialized.
const decoder::DecoderVariant& Variant = BuildVariant();
const com::CLSID FilterClsid = *com::fromString(Variant.clsid);
// The UTF-16 names live in namespace-scope strings so that the c_str() pointers stored in Setup
// and Templates stay valid as long as the module is loaded.
const std::u16string TemplateName = com::toUtf16(Variant.templateName);
const std::u16string SetupName = com::toUtf16(Variant.setupName);

const com::RegPinType VideoTypes[] = {
    {&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_UYVY},
    {&MEDIATYPE_Video, &MEDIASUBTYPE_YUY2},
};
const com::RegPinType AudioTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
// Two output pins; the counts 3 and 1 are the lengths of the VideoTypes and AudioTypes arrays that
// the entries point to.
const com::RegPin Pins[] = {
    {u"Output", 0, 1, 0, 0, &com::CLSID_NULL, nullptr, 3, VideoTypes},
    {u"Output", 0, 1, 0, 0, &com::CLSID_NULL, nullptr, 1, AudioTypes},
};
// The 2 is the number of entries in Pins.
const com::RegFilter Setup = {&FilterClsid, SetupName.c_str(), com::MERIT_PREFERRED, 2, Pins};

const com::FactoryTemplate Templates[] = {
    {TemplateName.c_str(), &FilterClsid, CDecoderFilter::CreateInstance, nullptr, &Setup},
};

std::string ThisModule();

} // namespace

SUITE_COM_CLASS_OBJECTS(Templates)

SUITE_COM_EXPORT com::HRESULT DllRegisterServer()
{
    // Each of the variant's extensions is mapped to the filter's class before the server is
    // registered; the first failure returns E_FAIL and skips ServerRegister.
    for (std::string_view extension : Variant.extensions)
        if (com::FAILED(com::RegisterSourceExtension(extension, FilterClsid)))
            return com::E_FAIL;
    return com::ServerRegister(Templates, std::size(Templates), ThisModule(), true);
}

SUITE_COM_EXPORT com::HRESULT DllUnregisterServer()
{
    // Unregistration removes the extensions first and, like registration, stops at the first
    // failure.
    for (std::string_view extension : Variant.extensions)
        if (com::FAILED(com::UnregisterSourceExtension(extension)))
            return com::E_FAIL;
    return com::ServerRegister(Templates, std::size(Templates), ThisModule(), false);
}

namespace {
// The path is looked up from the address of a function in this module, so it names the plug-in
// itself rather than the process that loaded it.
std::string ThisModule() { return com::ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)); }
} // namespace
