// Media samples and the allocator that lends them.
#pragma once

#include "Interfaces.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace media {

class CBaseAllocator;

// A buffer lent by an allocator; released to it when its last reference goes.
class CMediaSample : public IMediaSample {
public:
    CMediaSample(CBaseAllocator* allocator, BYTE* buffer, LONG length);
    virtual ~CMediaSample();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    // The buffer's capacity, not the valid length.
    LONG GetSize() override { return m_cbBuffer; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT IsSyncPoint() override { return m_sync ? com::S_OK : com::S_FALSE; }
    HRESULT SetSyncPoint(BOOL sync) override;
    HRESULT IsPreroll() override { return m_preroll ? com::S_OK : com::S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override;
    LONG GetActualDataLength() override { return m_lActual; }
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override { return m_discontinuity ? com::S_OK : com::S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override;
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) override;
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) override;

    void SetPointer(BYTE* buffer, LONG length);
    // Clears times, flags and type before the sample is lent again.
    void ResetProperties();

private:
    // Not owned; receives the sample on its last Release.
    CBaseAllocator* m_allocator;
    // Zero while the sample sits in the free list; GetBuffer raises it to one.
    std::atomic<ULONG> m_ref{0};
    // Points cbPrefix bytes into a block owned by the allocator.
    BYTE* m_pBuffer;
    LONG m_cbBuffer;
    // Valid bytes, from 0 up to m_cbBuffer.
    LONG m_lActual;
    REFERENCE_TIME m_start = 0, m_end = 0;
    LONGLONG m_mediaStart = 0, m_mediaEnd = 0;
    // Each time pair above means something only while its flag is set.
    bool m_timeValid = false, m_stopValid = false, m_mediaTimeValid = false;
    bool m_sync = false, m_preroll = false, m_discontinuity = false;
    AM_MEDIA_TYPE* m_type = nullptr;
};

// Lends a fixed set of equal buffers; GetBuffer waits for a free one until the allocator is
// decommitted.
class CBaseAllocator : public IMemAllocator, public com::CUnknown {
public:
    CBaseAllocator();
    ~CBaseAllocator() override;
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

    static com::CUnknown* CreateInstance(com::IUnknown* outer, HRESULT* hr);

private:
    void freeBuffersLocked();

    // Guards the properties, flags, lists and count below.
    std::mutex m_mutex;
    // Signalled when a sample comes back and on Decommit; GetBuffer waits on it.
    std::condition_variable m_freed;
    ALLOCATOR_PROPERTIES m_props;
    bool m_committed = false;
    // True at first, so the first Commit builds the pool.
    bool m_changed = true;
    // Owns every sample. m_free holds the ones not lent, and m_memory holds the blocks in the same
    // order.
    std::vector<CMediaSample*> m_all;
    std::vector<CMediaSample*> m_free;
    std::vector<BYTE*> m_memory;
    // Samples lent and not yet returned; SetProperties and a rebuilding Commit are refused while
    // this is above zero.
    int m_outstanding = 0;
};

using CMemAllocator = CBaseAllocator;

// A new allocator with one reference.
HRESULT CoCreateAllocator(IMemAllocator** allocator);

} // namespace media
