/*
 * Defines a reference-counted counter reachable through ICounter and publishes it as a server.
 * Create makes each instance for the factory template, and the template's setup describes one
 * filter with a single output pin.
 */
#include "TestPlugin.h"

#include "Server.h"

namespace {

class Counter final : public ICounter, public com::CUnknown {
public:
    DECLARE_IUNKNOWN
    com::HRESULT NonDelegatingQueryInterface(com::REFIID riid, void** ppv) override
    {
        // Only IUnknown and ICounter are answered here; every other identifier goes to the base
        // class.
        if (riid == com::IID_IUnknown || riid == ICounter::iid)
            return com::GetInterface(static_cast<ICounter*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    com::HRESULT Add(int32_t n) override
    {
        m_value += n;
        return com::S_OK;
    }
    int32_t Value() override { return m_value; }

    // The outer unknown is ignored, and success is always reported.
    static com::CUnknown* Create(com::IUnknown*, com::HRESULT* hr)
    {
        *hr = com::S_OK;
        return new Counter;
    }

private:
    int32_t m_value = 0;
};

// These tables point at one another and are reached from the template, so they live at namespace
// scope for the whole program.
const com::RegPinType pinTypes[] = {{&com::GUID_NULL, &com::GUID_NULL}};
const com::RegPin pins[] = {{u"Output", 0, 1, 0, 0, &com::CLSID_NULL, nullptr, 1, pinTypes}};
const com::RegFilter setup = {&CLSID_TestCounter, u"Test Counter", com::MERIT_DO_NOT_USE, 1, pins};
const com::FactoryTemplate templates[] = {{u"Test Counter", &CLSID_TestCounter, &Counter::Create, nullptr, &setup}};

} // namespace

SUITE_COM_SERVER(templates)
