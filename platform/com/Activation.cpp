/*
 * Creates objects by class identifier in two steps. CoCreateInstance first looks in a process-wide
 * table of built-in create functions, and only on a miss asks CoGetClassObject for an
 * IClassFactory. CoGetClassObject reads the class's InprocServer32 default value from the
 * component registry, resolves a relative path against the registry file that held it, loads the
 * plug-in through a cache that never closes a handle, and calls its DllGetClassObject.
 * RegisterServerFile uses the same cache to call a plug-in's registration entry point. Each
 * failure leaves a reason in a thread-local string that lastActivationError returns.
 */
#include "Activation.h"

#include "ComponentRegistry.h"

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

namespace fs = std::filesystem;

namespace com {

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using RegisterFn = HRESULT (*)();

struct ActivationState {
    std::mutex mutex; // the built-in classes
    std::unordered_map<CLSID, CreateFunction> builtins;
    // Plug-ins stay loaded for the life of the process. Their own lock: loading one runs its
    // initialisers, which may register built-in classes.
    std::recursive_mutex moduleMutex;
    std::map<std::string, void*> modules;
};

// A function-local static is built on first use, so classes registered from static initialisers in
// other files find the table already constructed.
ActivationState& state()
{
    static ActivationState s;
    return s;
}

// Kept per thread, so one thread's activation never overwrites another thread's failure text.
thread_local std::string t_lastError;

void* loadModule(const std::string& path, std::string& error)
{
    auto& s = state();
    std::lock_guard lock(s.moduleMutex);
    // A path already loaded returns its cached handle. Handles are never closed, so class objects
    // handed out keep their code loaded.
    if (auto it = s.modules.find(path); it != s.modules.end())
        return it->second;
    // RTLD_NOW resolves every symbol at load, so a plug-in with missing symbols fails here rather
    // than at a later call. RTLD_LOCAL keeps its symbols out of the global lookup scope.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        // dlerror can return null, so a generic message stands in.
        error = e ? e : ("cannot load " + path);
        return nullptr;
    }
    s.modules[path] = handle;
    return handle;
}

} // namespace

void RegisterBuiltinClass(REFCLSID clsid, CreateFunction create)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.builtins[clsid] = create;
}

std::string lastActivationError() { return t_lastError; }

HRESULT CoGetClassObject(REFCLSID clsid, uint32_t context, void*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    t_lastError.clear();
    // Only in-process contexts are served. CLSCTX_ALL passes because it includes
    // CLSCTX_INPROC_SERVER, while CLSCTX_LOCAL_SERVER alone fails.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) {
        t_lastError = "only in-process servers exist";
        return REGDB_E_CLASSNOTREG;
    }
    fs::path registryFile;
    // registryFile receives the file the value came from, which is needed to resolve a relative
    // server path. An empty value counts as unregistered.
    auto server = ComponentRegistry::find(serverKey(clsid), "", &registryFile);
    if (!server || server->empty()) {
        t_lastError = "class " + toString(clsid) + " is not registered";
        return REGDB_E_CLASSNOTREG;
    }
    fs::path path(*server);
    // A relative server path is taken from the folder of the registry file that named it, not from
    // the current directory.
    if (path.is_relative())
        path = registryFile.parent_path() / path;
    std::string error;
    void* module = loadModule(path.string(), error);
    if (!module) {
        t_lastError = error;
        return CO_E_DLLNOTFOUND;
    }
    auto get = reinterpret_cast<GetClassObjectFn>(dlsym(module, "DllGetClassObject"));
    if (!get) {
        t_lastError = path.string() + " exports no DllGetClassObject";
        return CO_E_ERRORINDLL;
    }
    HRESULT h = get(clsid, riid, ppv);
    if (FAILED(h))
        t_lastError = path.string() + " has no class object for " + toString(clsid);
    return h;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t context, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // The create function is copied out and the lock released before it runs, so no creation ever
    // happens while the table is locked.
    CreateFunction builtin = nullptr;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (auto it = s.builtins.find(clsid); it != s.builtins.end())
            builtin = it->second;
    }
    if (builtin) {
        // Cleared here because this path never reaches CoGetClassObject, which clears it
        // otherwise.
        t_lastError.clear();
        return CClassFactory::createObject(builtin, outer, riid, ppv);
    }
    ComPtr<IClassFactory> factory;
    // Plug-in classes are made through their class factory. On failure, CoGetClassObject has
    // already set the reason.
    HRESULT h = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.putVoid());
    if (FAILED(h))
        return h;
    h = factory->CreateInstance(outer, riid, ppv);
    if (FAILED(h))
        t_lastError = "creating " + toString(clsid) + " failed";
    return h;
}

HRESULT RegisterServerFile(const std::string& path, bool doRegister, std::string* error)
{
    std::error_code ec;
    // The canonical absolute path is both the cache key and the name used in error text. A path
    // that does not exist fails here.
    fs::path abs = fs::canonical(path, ec);
    if (ec) {
        if (error)
            *error = path + ": " + ec.message();
        return CO_E_DLLNOTFOUND;
    }
    std::string e;
    void* module = loadModule(abs.string(), e);
    if (!module) {
        if (error)
            *error = e;
        return CO_E_DLLNOTFOUND;
    }
    auto fn = reinterpret_cast<RegisterFn>(dlsym(module, doRegister ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!fn) {
        if (error)
            *error = abs.string() + " is not a self-registering plug-in";
        return CO_E_ERRORINDLL;
    }
    HRESULT h = fn();
    if (FAILED(h) && error)
        *error = abs.string() + ": registration failed";
    return h;
}

} // namespace com
