// The interface of the test plug-in.
#pragma once

#include "Unknown.h"

class ICounter : public com::IUnknown {
public:
    // Parsed at compile time from text without braces.
    static constexpr com::IID iid = com::guid("5F0C3E59-2D0B-4C43-9E43-0A2C1E0B7A11");
    virtual com::HRESULT Add(int32_t n) = 0;
    virtual int32_t Value() = 0;

protected:
    // Protected and non-virtual, so no caller can delete an object through an ICounter pointer.
    ~ICounter() = default;
};

inline constexpr com::CLSID CLSID_TestCounter = com::guid("{7D3C8A41-6C1B-4E8A-9B57-3E6A2C9D0F22}");
