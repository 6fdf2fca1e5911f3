// Reference-counted interfaces: IUnknown, the class factory, a smart pointer and a base for objects.
#pragma once

#include "Guid.h"
#include "Result.h"

#include <atomic>
#include <utility>

namespace com {

// An interface is an abstract class whose methods keep a fixed order; every interface derives
// from IUnknown and names its identifier as the static member `iid`.
class IUnknown {
public:
    static constexpr IID iid = guid("00000000-0000-0000-C000-000000000046");
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static constexpr IID iid = guid("00000001-0000-0000-C000-000000000046");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::iid;
inline constexpr IID IID_IClassFactory = IClassFactory::iid;

// Holds one reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr& operator=(const ComPtr& o)
    {
        if (o.m_p)
            o.m_p->AddRef();
        reset();
        m_p = o.m_p;
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }
    ComPtr& operator=(T* p) { return *this = ComPtr(p); }

    // Takes over a reference the caller already owns.
    static ComPtr attach(T* p)
    {
        ComPtr c;
        c.m_p = p;
        return c;
    }
    T* detach() { return std::exchange(m_p, nullptr); }
    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held and gives the slot.
    T** put()
    {
        reset();
        return &m_p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    template <class U>
    HRESULT as(ComPtr<U>& out) const
    {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(U::iid, out.putVoid());
    }
    template <class U>
    ComPtr<U> as() const
    {
        ComPtr<U> out;
        as(out);
        return out;
    }

private:
    T* m_p = nullptr;
};

// Hands out an interface pointer with a reference (the helper every QueryInterface uses).
inline HRESULT GetInterface(IUnknown* p, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = p;
    p->AddRef();
    return S_OK;
}

// Count of live objects and server locks in the process; a plug-in can be unloaded at zero.
long liveObjectCount();
void objectCreated();
void objectDestroyed();
void lockServer(bool lock);

// Base of every object of the component and media layers: the reference count and the
// object count. Aggregation is not supported: class factories refuse an outer unknown.
// A class derives from CUnknown and its interfaces, puts DECLARE_IUNKNOWN in its body and
// answers its interfaces in NonDelegatingQueryInterface.
class CUnknown {
public:
    CUnknown() { objectCreated(); }
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;
    virtual ~CUnknown() { objectDestroyed(); }

    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv)
    {
        if (ppv)
            *ppv = nullptr;
        return ppv ? E_NOINTERFACE : E_POINTER;
    }
    ULONG NonDelegatingAddRef() { return ++m_ref; }
    ULONG NonDelegatingRelease(); // deletes the object at zero
    ULONG refCount() const { return m_ref; }

protected:
    std::atomic<ULONG> m_ref{0};
};

} // namespace com

#define DECLARE_IUNKNOWN                                                                                               \
    ::com::HRESULT QueryInterface(::com::REFIID riid, void** ppv) override                                             \
    {                                                                                                                  \
        return NonDelegatingQueryInterface(riid, ppv);                                                                 \
    }                                                                                                                  \
    ::com::ULONG AddRef() override { return NonDelegatingAddRef(); }                                                   \
    ::com::ULONG Release() override { return NonDelegatingRelease(); }
