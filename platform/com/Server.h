// In-process servers: a plug-in (.so) holds a table of factory templates and exports the four
// server entry points, DllGetClassObject, DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer. SUITE_COM_SERVER(templates) defines all four from the table.
#pragma once

#include "Guid.h"
#include "Result.h"
#include "Strings.h"
#include "Unknown.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace com {

// Setup data of a filter, written to the registry with the class.
struct RegPinType {
    const GUID* major;
    const GUID* minor;
};
struct RegPin {
    const char16_t* name;
    BOOL rendered;
    BOOL output;
    BOOL zero;
    BOOL many;
    const CLSID* connectsToFilter;
    const char16_t* connectsToPin;
    uint32_t typeCount;
    const RegPinType* types;
};
struct RegFilter {
    const CLSID* clsid;
    const char16_t* name;
    uint32_t merit;
    uint32_t pinCount;
    const RegPin* pins;
};

inline constexpr uint32_t MERIT_PREFERRED = 0x800000;
inline constexpr uint32_t MERIT_NORMAL = 0x600000;
inline constexpr uint32_t MERIT_UNLIKELY = 0x400000;
inline constexpr uint32_t MERIT_DO_NOT_USE = 0x200000;

// Creates an object with no reference held yet; *hr tells a failure of its construction.
using CreateFunction = CUnknown* (*)(IUnknown* outer, HRESULT* hr);

struct FactoryTemplate {
    const char16_t* name;
    const CLSID* clsid;
    CreateFunction create;
    void (*init)(BOOL loading, const CLSID* clsid);
    const RegFilter* setup;
};

// The class object of one template.
class CClassFactory final : public IClassFactory, public CUnknown {
public:
    explicit CClassFactory(const FactoryTemplate* tmpl) : m_template(tmpl) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

    // Creates an object through a create function and asks it for an interface.
    static HRESULT createObject(CreateFunction create, IUnknown* outer, REFIID riid, void** ppv);

private:
    const FactoryTemplate* m_template;
};

HRESULT ServerGetClassObject(const FactoryTemplate* templates, size_t count, REFCLSID clsid, REFIID riid, void** ppv);
HRESULT ServerCanUnloadNow();
// Registers (or removes) every template of the module: the class key with its server path and
// threading model "Both", and the filter setup data. Removal takes the filters first, the class last.
HRESULT ServerRegister(const FactoryTemplate* templates, size_t count, const std::string& modulePath, bool doRegister);

// The path of the shared object that holds an address.
std::string ModulePathOf(const void* address);

} // namespace com

#define SUITE_COM_EXPORT extern "C" __attribute__((visibility("default")))

#define SUITE_COM_CLASS_OBJECTS(templates)                                                                             \
    SUITE_COM_EXPORT ::com::HRESULT DllGetClassObject(::com::REFCLSID clsid, ::com::REFIID riid, void** ppv)           \
    {                                                                                                                  \
        return ::com::ServerGetClassObject(templates, std::size(templates), clsid, riid, ppv);                         \
    }                                                                                                                  \
    SUITE_COM_EXPORT ::com::HRESULT DllCanUnloadNow() { return ::com::ServerCanUnloadNow(); }

#define SUITE_COM_SELF_REGISTRATION(templates)                                                                         \
    SUITE_COM_EXPORT ::com::HRESULT DllRegisterServer()                                                                \
    {                                                                                                                  \
        return ::com::ServerRegister(templates, std::size(templates),                                                  \
                                     ::com::ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)), true);    \
    }                                                                                                                  \
    SUITE_COM_EXPORT ::com::HRESULT DllUnregisterServer()                                                              \
    {                                                                                                                  \
        return ::com::ServerRegister(templates, std::size(templates),                                                  \
                                     ::com::ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)), false);   \
    }

#define SUITE_COM_SERVER(templates)                                                                                    \
    SUITE_COM_CLASS_OBJECTS(templates)                                                                                 \
    SUITE_COM_SELF_REGISTRATION(templates)
