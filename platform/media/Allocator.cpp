/*
 * Implements a fixed pool of equal media buffers and the samples that lend them out. SetProperties
 * records the count, size, prefix and alignment, and Commit allocates one aligned block and one
 * CMediaSample per buffer. GetBuffer takes a sample off the free list and gives it its first
 * reference, waiting on a condition variable while none is free. When a sample's count drops to
 * zero it clears its properties and goes back through ReleaseBuffer. That returns it to the free
 * list, wakes waiters and drops the allocator reference GetBuffer took. Decommit only stops
 * lending; blocks are freed when a Commit follows a property change or the allocator is destroyed.
 */
#include "Allocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace media {

using namespace com;

// The valid length starts at the full capacity, the same as after ResetProperties.
CMediaSample::CMediaSample(CBaseAllocator* allocator, BYTE* buffer, LONG length)
    : m_allocator(allocator), m_pBuffer(buffer), m_cbBuffer(length), m_lActual(length)
{}

CMediaSample::~CMediaSample()
{
    // The media type is an owned copy made by CreateMediaType.
    if (m_type)
        DeleteMediaType(m_type);
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IMediaSample::iid)
        return GetInterface(static_cast<IMediaSample*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef() { return ++m_ref; }

ULONG CMediaSample::Release()
{
    // Reaching zero does not delete the sample. It is reset and handed back to its allocator,
    // which deletes samples only in freeBuffersLocked. The count starts at zero, so the AddRef in
    // GetBuffer makes it one.
    ULONG n = --m_ref;
    if (n == 0) {
        ResetProperties();
        m_allocator->ReleaseBuffer(this);
    }
    return n;
}

void CMediaSample::ResetProperties()
{
    m_timeValid = m_stopValid = m_mediaTimeValid = false;
    m_sync = m_preroll = m_discontinuity = false;
    m_lActual = m_cbBuffer;
    if (m_type) {
        DeleteMediaType(m_type);
        m_type = nullptr;
    }
}

HRESULT CMediaSample::GetPointer(BYTE** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = m_pBuffer;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    if (!start || !end)
        return E_POINTER;
    if (!m_timeValid)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = m_start;
    if (m_stopValid) {
        *end = m_end;
        return S_OK;
    }
    *end = m_start + 1;
    return 0x00040270; // VFW_S_NO_STOP_TIME
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    // A null start clears both times, while a null end keeps the start and marks only the stop
    // time unset.
    if (!start) {
        m_timeValid = m_stopValid = false;
        return S_OK;
    }
    m_start = *start;
    m_timeValid = true;
    m_stopValid = end != nullptr;
    if (end)
        m_end = *end;
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    m_sync = sync != 0;
    return S_OK;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll)
{
    m_preroll = preroll != 0;
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    // Valid lengths run from 0 to the buffer size inclusive: with a 4096-byte buffer, 4096 is
    // accepted and 4097 refused.
    if (length < 0 || length > m_cbBuffer)
        return hr(0x8004020D); // VFW_E_BUFFER_OVERFLOW
    m_lActual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    if (!m_type) {
        *type = nullptr;
        return S_FALSE;
    }
    *type = CreateMediaType(m_type);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type)
{
    // The old type is dropped first, so a null argument clears it and a failed copy leaves the
    // sample with no type.
    if (m_type) {
        DeleteMediaType(m_type);
        m_type = nullptr;
    }
    if (!type)
        return S_OK;
    m_type = CreateMediaType(type);
    return m_type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity)
{
    m_discontinuity = discontinuity != 0;
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end)
{
    if (!start || !end)
        return E_POINTER;
    if (!m_mediaTimeValid)
        return 0x80040251; // VFW_E_MEDIA_TIME_NOT_SET
    *start = m_mediaStart;
    *end = m_mediaEnd;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end)
{
    // Both pointers are needed to set the media time; either one null clears it.
    if (!start || !end) {
        m_mediaTimeValid = false;
        return S_OK;
    }
    m_mediaStart = *start;
    m_mediaEnd = *end;
    m_mediaTimeValid = true;
    return S_OK;
}

// Points the sample at another buffer and counts all of it as valid; the previous buffer is not
// freed here.
void CMediaSample::SetPointer(BYTE* buffer, LONG length)
{
    m_pBuffer = buffer;
    m_cbBuffer = length;
    m_lActual = length;
}

CBaseAllocator::CBaseAllocator() = default;

CBaseAllocator::~CBaseAllocator()
{
    std::lock_guard lock(m_mutex);
    freeBuffersLocked();
}

com::CUnknown* CBaseAllocator::CreateInstance(com::IUnknown*, HRESULT* hr)
{
    *hr = S_OK;
    return new (std::nothrow) CBaseAllocator;
}

// On failure *allocator is still written, as null; on success the caller holds the one reference.
HRESULT CoCreateAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    auto* a = new (std::nothrow) CBaseAllocator;
    *allocator = a;
    if (!a)
        return E_OUTOFMEMORY;
    a->NonDelegatingAddRef();
    return S_OK;
}

HRESULT CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IMemAllocator::iid)
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    if (m_committed)
        return hr(0x80040210); // VFW_E_ALREADY_COMMITTED
    if (m_outstanding > 0)
        return VFW_E_BUFFERS_OUTSTANDING;
    if (request->cBuffers <= 0 || request->cbBuffer <= 0 || request->cbBuffer > 0x20000000 || request->cBuffers > 256 ||
        request->cbPrefix < 0 || request->cbAlign < 0)
        return E_INVALIDARG;
    ALLOCATOR_PROPERTIES p = *request;
    // Alignment 0 becomes 1, which passes the power-of-two test.
    if (p.cbAlign == 0)
        p.cbAlign = 1;
    // Power-of-two test: 64 & 63 is 0 and passes, while 48 & 47 is 32 and is refused.
    if ((p.cbAlign & (p.cbAlign - 1)) != 0)
        return hr(0x8004020E); // VFW_E_BADALIGN
    m_props = p;
    // Makes the next Commit rebuild the pool to the new properties. actual receives the request
    // with only the alignment possibly changed.
    m_changed = true;
    *actual = p;
    return S_OK;
}

HRESULT CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* props)
{
    if (!props)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    *props = m_props;
    return S_OK;
}

// The caller must hold m_mutex. Deletes every sample and block and empties all three lists.
void CBaseAllocator::freeBuffersLocked()
{
    for (CMediaSample* s : m_all)
        delete s;
    for (BYTE* b : m_memory)
        std::free(b);
    m_all.clear();
    m_free.clear();
    m_memory.clear();
}

HRESULT CBaseAllocator::Commit()
{
    std::lock_guard lock(m_mutex);
    if (m_committed)
        return S_OK;
    if (m_props.cBuffers <= 0 || m_props.cbBuffer <= 0)
        return VFW_E_SIZENOTSET;
    // Existing buffers are reused while the properties are unchanged since the last build, and a
    // rebuild is refused while any sample is still lent.
    if (m_changed || m_all.empty()) {
        if (m_outstanding > 0)
            return VFW_E_BUFFERS_OUTSTANDING;
        freeBuffersLocked();
        // Uses at least 64-byte alignment and rounds the block up to whole alignments, as
        // aligned_alloc needs. Example: cbBuffer 1000, cbPrefix 16 and align 64 give (1016 + 63) /
        // 64 * 64 = 1024.
        size_t align = size_t(std::max<LONG>(m_props.cbAlign, 64));
        size_t size = (size_t(m_props.cbBuffer) + size_t(m_props.cbPrefix) + align - 1) / align * align;
        for (LONG i = 0; i < m_props.cBuffers; ++i) {
            auto* mem = static_cast<BYTE*>(std::aligned_alloc(align, size));
            // Any failed allocation frees everything built so far, so no partial pool remains.
            if (!mem) {
                freeBuffersLocked();
                return E_OUTOFMEMORY;
            }
            m_memory.push_back(mem);
            // The sample's data starts after the prefix, leaving cbPrefix bytes in front of it
            // inside the block.
            auto* s = new (std::nothrow) CMediaSample(this, mem + m_props.cbPrefix, m_props.cbBuffer);
            if (!s) {
                freeBuffersLocked();
                return E_OUTOFMEMORY;
            }
            m_all.push_back(s);
            m_free.push_back(s);
        }
        m_changed = false;
    }
    m_committed = true;
    return S_OK;
}

HRESULT CBaseAllocator::Decommit()
{
    {
        std::lock_guard lock(m_mutex);
        // Buffers stay allocated and only lending stops. Waiters are woken outside the lock, see
        // the flag and return VFW_E_NOT_COMMITTED.
        m_committed = false;
    }
    m_freed.notify_all();
    return S_OK;
}

HRESULT CBaseAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    std::unique_lock lock(m_mutex);
    // The committed flag is checked again after every wake, so a Decommit during the wait ends it.
    for (;;) {
        if (!m_committed)
            return VFW_E_NOT_COMMITTED;
        if (!m_free.empty())
            break;
        if (flags & AM_GBF_NOWAIT)
            return hr(0x8004022E); // VFW_E_TIMEOUT
        m_freed.wait(lock);
    }
    // The most recently returned sample is lent first.
    CMediaSample* s = m_free.back();
    m_free.pop_back();
    ++m_outstanding;
    lock.unlock();
    NonDelegatingAddRef(); // a lent sample keeps its allocator alive
    s->AddRef();
    *sample = s;
    return S_OK;
}

HRESULT CBaseAllocator::ReleaseBuffer(IMediaSample* sample)
{
    {
        std::lock_guard lock(m_mutex);
        // Reached from the sample's Release when its count hits zero; the sample rejoins the free
        // list and waiters are woken.
        m_free.push_back(static_cast<CMediaSample*>(sample));
        --m_outstanding;
    }
    m_freed.notify_all();
    // The reference GetBuffer took is dropped last, after the sample is back on the free list and
    // the lock is released.
    NonDelegatingRelease();
    return S_OK;
}

} // namespace media
