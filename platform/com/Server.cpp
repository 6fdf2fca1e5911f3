/*
 * Runs the server side of an in-process plug-in: a process-wide count of live objects and server
 * locks, the release path of CUnknown, a class factory that builds objects from a FactoryTemplate,
 * lookup of that factory by class identifier, and writing or removing the templates' registry
 * entries. ServerGetClassObject finds the template and hands out a CClassFactory, whose
 * CreateInstance calls the template's create function through createObject. The CUnknown
 * constructor and destructor move g_objects and LockServer moves g_locks, so ServerCanUnloadNow
 * answers S_OK only while their sum is zero.
 */
#include "Server.h"

#include "ComponentRegistry.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <new>

namespace com {

namespace {
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};
} // namespace

long liveObjectCount() { return g_objects.load() + g_locks.load(); }
void objectCreated() { ++g_objects; }
void objectDestroyed() { --g_objects; }
void lockServer(bool lock)
{
    if (lock)
        ++g_locks;
    else
        --g_locks;
}

ULONG CUnknown::NonDelegatingRelease()
{
    // The atomic decrement gives each concurrent caller its own result, so only one release sees
    // zero and deletes the object.
    ULONG n = --m_ref;
    if (n == 0) {
        m_ref = 1; // guards against a re-entrant release from the destructor
        delete this;
    }
    return n;
}

HRESULT CClassFactory::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory)
        return GetInterface(static_cast<IClassFactory*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// The out pointer is cleared first so that every later failure leaves it null; any outer unknown
// is refused because aggregation is not supported.
HRESULT CClassFactory::createObject(CreateFunction create, IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    HRESULT h = S_OK;
    CUnknown* object = nullptr;
    try {
        object = create(nullptr, &h);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    // A null object with a success code is reported as out of memory, while a failure code set by
    // the create function is passed on as it is.
    if (!object)
        return FAILED(h) ? h : E_OUTOFMEMORY;
    // The object was built but reported failure; no reference was ever taken, so it is deleted
    // directly.
    if (FAILED(h)) {
        delete object;
        return h;
    }
    // The temporary reference keeps the object alive during the query; if the interface is
    // refused, the release brings the count to zero and deletes it, otherwise the reference
    // QueryInterface added belongs to the caller.
    object->NonDelegatingAddRef();
    h = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease();
    return h;
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    return createObject(m_template->create, outer, riid, ppv);
}

HRESULT CClassFactory::LockServer(BOOL lock)
{
    lockServer(lock != 0);
    return S_OK;
}

HRESULT ServerGetClassObject(const FactoryTemplate* templates, size_t count, REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Only the factory's own interfaces are answered, and this is checked before any factory is
    // allocated.
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    for (size_t i = 0; i < count; ++i) {
        // The first template with a matching identifier wins, so a later duplicate in the table is
        // never used.
        if (*templates[i].clsid == clsid) {
            auto* factory = new (std::nothrow) CClassFactory(&templates[i]);
            if (!factory)
                return E_OUTOFMEMORY;
            factory->NonDelegatingAddRef();
            HRESULT h = factory->NonDelegatingQueryInterface(riid, ppv);
            factory->NonDelegatingRelease();
            return h;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerCanUnloadNow() { return liveObjectCount() == 0 ? S_OK : S_FALSE; }

// Joins each pair as major/minor with ';' between pairs; a null GUID pointer is written as
// GUID_NULL, and a pin with no types gives the empty string.
static std::string pinTypesText(const RegPin& pin)
{
    std::string text;
    for (uint32_t i = 0; i < pin.typeCount; ++i) {
        if (i)
            text += ";";
        text += toString(pin.types[i].major ? *pin.types[i].major : GUID_NULL);
        text += "/";
        text += toString(pin.types[i].minor ? *pin.types[i].minor : GUID_NULL);
    }
    return text;
}

HRESULT ServerRegister(const FactoryTemplate* templates, size_t count, const std::string& modulePath, bool doRegister)
{
    if (modulePath.empty())
        return SELFREG_E_CLASS;
    ComponentRegistry reg(ComponentRegistry::writePath());
    // A plug-in beside its registry file is named without its folder, so the set can move.
    std::string serverText = modulePath;
    {
        std::error_code ec;
        // If the registry folder can't be resolved, ec is set and the full module path is kept.
        auto regDir = std::filesystem::weakly_canonical(reg.file(), ec).parent_path();
        auto modPath = std::filesystem::path(modulePath);
        if (!ec && modPath.parent_path() == regDir)
            serverText = modPath.filename().string();
    }
    // A failed write returns at once and leaves the entries of earlier templates in place.
    for (size_t i = 0; i < count; ++i) {
        const FactoryTemplate& t = templates[i];
        if (doRegister) {
            HRESULT h = reg.setValue(classKey(*t.clsid), "", toUtf8(t.name));
            if (SUCCEEDED(h))
                h = reg.setValue(serverKey(*t.clsid), "", serverText);
            if (SUCCEEDED(h))
                h = reg.setValue(serverKey(*t.clsid), "ThreadingModel", "Both");
            if (FAILED(h))
                return SELFREG_E_CLASS;
            if (t.setup) {
                const RegFilter& f = *t.setup;
                std::string key = filterKey(*f.clsid);
                // Written as eight uppercase hex digits, for example 0x200000 becomes
                // "0x00200000"; 16 bytes hold the prefix, the digits and the terminator.
                char merit[16];
                std::snprintf(merit, sizeof merit, "0x%08X", f.merit);
                h = reg.setValue(key, "FriendlyName", toUtf8(f.name));
                if (SUCCEEDED(h))
                    h = reg.setValue(key, "Merit", merit);
                // The pin loop also stops at the first failed write, because it checks h.
                for (uint32_t p = 0; p < f.pinCount && SUCCEEDED(h); ++p) {
                    const RegPin& pin = f.pins[p];
                    std::string pinKey = key + "\\Pins\\" + std::to_string(p);
                    h = reg.setValue(pinKey, "Name", toUtf8(pin.name));
                    if (SUCCEEDED(h))
                        h = reg.setValue(pinKey, "Direction", pin.output ? "output" : "input");
                    if (SUCCEEDED(h))
                        h = reg.setValue(pinKey, "Rendered", pin.rendered ? "1" : "0");
                    if (SUCCEEDED(h))
                        h = reg.setValue(pinKey, "Types", pinTypesText(pin));
                }
                if (FAILED(h))
                    return SELFREG_E_CLASS;
            }
        } else {
            if (t.setup && FAILED(reg.deleteKey(filterKey(*t.setup->clsid))))
                return SELFREG_E_CLASS;
            if (FAILED(reg.deleteKey(classKey(*t.clsid))))
                return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

// dladdr names the shared object that contains the address, and realpath turns that name into an
// absolute path. If realpath fails, the name dladdr gave is returned unchanged; if no object is
// found, the empty string is returned, and ServerRegister rejects it.
std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    char resolved[4096];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

} // namespace com
