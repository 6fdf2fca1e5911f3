// A push source for the graph tests: frames of one colour per frame number, a given count.
#pragma once

#include "Source.h"

#include <atomic>
#include <vector>

namespace mediatest {

using namespace media;

inline constexpr com::CLSID CLSID_TestSource = com::guid("0B2C6E41-7D1A-4F55-8E31-3C9A7B6D2E10");

class TestSource;

class TestStream final : public CSourceStream {
public:
    TestStream(TestSource* filter, HRESULT* hr);
    HRESULT GetMediaType(CMediaType* mt) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT OnThreadCreate() override;
    HRESULT FillBuffer(IMediaSample* sample) override;

    LONG width = 64, height = 48;
    WORD bits = 32;
    int frames = 10;
    REFERENCE_TIME frameDuration = UNITS / 25;
    int failAt = -1;           // frame number at which FillBuffer fails
    bool markFirstRow = false; // the first row in memory is green
    bool copyOnly = false;     // every sample a copy of one prepared frame (benchmarks)
    std::vector<BYTE> prepared;
    std::atomic<int> produced{0};
};

class TestSource final : public CSource {
public:
    explicit TestSource(HRESULT* hr) : CSource("test source", nullptr, CLSID_TestSource, hr)
    {
        stream = new TestStream(this, hr);
    }
    static TestSource* create()
    {
        HRESULT hr;
        auto* s = new TestSource(&hr);
        s->NonDelegatingAddRef();
        return s;
    }
    TestStream* stream;
};

// The colour of frame n as 0x00RRGGBB.
inline uint32_t frameColour(int n) { return uint32_t(n * 20 % 256) << 16 | 0x0080FF; }

} // namespace mediatest
