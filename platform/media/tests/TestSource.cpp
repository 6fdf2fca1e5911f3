/*
 * Produces synthetic video frames for a push-source stream. GetMediaType offers an RGB video type
 * built from the stream's width, height, bit depth and frame duration, and DecideBufferSize asks
 * the allocator for two buffers sized to that image. FillBuffer paints each sample in a colour
 * picked by its frame number and stamps its time. OnThreadCreate resets the counter, so each run
 * of the streaming thread starts again at frame zero.
 */
#include "TestSource.h"

#include <cstring>

namespace mediatest {

TestStream::TestStream(TestSource* filter, HRESULT* hr) : CSourceStream("test stream", hr, filter, u"Out") {}

HRESULT TestStream::GetMediaType(CMediaType* mt)
{
    *mt = MakeRgbVideoType(width, height, bits, frameDuration);
    return com::S_OK;
}

HRESULT TestStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    ALLOCATOR_PROPERTIES want = *request, actual;
    want.cBuffers = 2;
    // Sized from the negotiated type m_mt, so each buffer holds one whole image.
    want.cbBuffer = LONG(DibSize(*HeaderOf(m_mt)));
    return allocator->SetProperties(&want, &actual);
}

HRESULT TestStream::OnThreadCreate()
{
    produced = 0;
    return com::S_OK;
}

HRESULT TestStream::FillBuffer(IMediaSample* sample)
{
    int n = produced;
    // S_FALSE once `frames` samples are out ends the stream for the base class loop; failAt
    // injects an error at one frame instead.
    if (n >= frames)
        return com::S_FALSE;
    if (n == failAt)
        return com::E_FAIL;
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    if (copyOnly && !prepared.empty()) {
        // The copy is clamped to the sample's size, so a prepared frame larger than the buffer is
        // cut short.
        std::memcpy(p, prepared.data(), std::min(prepared.size(), size_t(sample->GetSize())));
        REFERENCE_TIME start = n * frameDuration, stop = start + frameDuration;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(1);
        produced = n + 1;
        return com::S_OK;
    }
    LONG stride = DibStride(width, bits);
    // A negative height means a top-down image, so the loop runs over its magnitude.
    for (LONG y = 0; y < (height < 0 ? -height : height); ++y)
        for (LONG x = 0; x < width; ++x) {
            // For example, frame 13 gives 13*20%256 = 4 in the top byte, so the colour is
            // 0x0480FF.
            uint32_t c = (markFirstRow && y == 0) ? 0x00FF00u : frameColour(n);
            // Byte offset of the pixel: with 32 bits, x=3 lies 12 bytes into row y; the colour is
            // stored low byte first.
            BYTE* px = p + y * stride + x * (bits / 8);
            px[0] = BYTE(c);
            px[1] = BYTE(c >> 8);
            px[2] = BYTE(c >> 16);
            if (bits == 32)
                px[3] = 0;
        }
    REFERENCE_TIME start = n * frameDuration, stop = start + frameDuration;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(1);
    sample->SetActualDataLength(LONG(DibSize(*HeaderOf(m_mt))));
    if (copyOnly)
        prepared.assign(p, p + DibSize(*HeaderOf(m_mt)));
    produced = n + 1;
    return com::S_OK;
}

} // namespace mediatest
