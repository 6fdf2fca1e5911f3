// Creating objects by class identifier. Classes built into the process (the stock filters of
// the media layer) are found first; any other class is looked up in the component registry,
// its plug-in is loaded (and kept loaded) and asked for its class object.
#pragma once

#include "Guid.h"
#include "Result.h"
#include "Server.h"
#include "Unknown.h"

#include <cstdint>
#include <string>

namespace com {

enum CLSCTX : uint32_t {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_ALL = 0x17,
};

HRESULT CoGetClassObject(REFCLSID clsid, uint32_t context, void* reserved, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, uint32_t context, REFIID riid, void** ppv);

template <class T>
HRESULT CreateInstance(REFCLSID clsid, ComPtr<T>& out)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, out.putVoid());
}

// Makes a class of this process creatable by identifier (as a class object registered at start-up).
void RegisterBuiltinClass(REFCLSID clsid, CreateFunction create);

// Why the last failed activation on this thread failed, for log lines ("" after a success).
std::string lastActivationError();

// Loads a plug-in and calls one of its registration entry points; used by suite-regsvr.
HRESULT RegisterServerFile(const std::string& path, bool doRegister, std::string* error = nullptr);

} // namespace com
