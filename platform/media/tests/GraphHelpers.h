// Helpers shared by the graph tests: a grabber callback that records samples, pin look-up and
// event waiting that keeps the Qt event loop turning.
#pragma once

#include "FilterGraph.h"
#include "Interfaces.h"
#include "ScreenChecks.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <mutex>
#include <vector>

namespace mediatest {

using namespace media;

// One sample as the grabber callback saw it; timed records whether GetTime succeeded.
struct GrabbedSample {
    REFERENCE_TIME start = 0, stop = 0;
    bool timed = false;
    bool sync = false;
    bool discontinuity = false;
    std::vector<BYTE> data;
};

// Records the samples its grabber delivers. It is a member of a test fixture, not a heap object,
// so AddRef and Release return constants and never delete it; its owner must detach it from the
// grabber before it goes away.
class Recorder final : public ISampleGrabberCB {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == com::IID_IUnknown || riid == ISampleGrabberCB::iid)
            return com::GetInterface(static_cast<ISampleGrabberCB*>(this), ppv);
        return com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample* sample) override
    {
        GrabbedSample g;
        // SampleCB runs on the streaming thread, so the record is built first and only the push is
        // done under the lock.
        g.timed = SUCCEEDED(sample->GetTime(&g.start, &g.stop));
        g.sync = sample->IsSyncPoint() == com::S_OK;
        g.discontinuity = sample->IsDiscontinuity() == com::S_OK;
        if (keepData) {
            BYTE* p = nullptr;
            sample->GetPointer(&p);
            // Copies the actual data length, not the whole buffer.
            g.data.assign(p, p + sample->GetActualDataLength());
        }
        std::lock_guard lock(mutex);
        samples.push_back(std::move(g));
        return com::S_OK;
    }
    HRESULT BufferCB(double, BYTE*, LONG) override { return com::S_OK; }

    // Returns a copy, so the caller can read it while delivery goes on.
    std::vector<GrabbedSample> take()
    {
        std::lock_guard lock(mutex);
        return samples;
    }
    // Forgets what came so far (the streaming thread may be delivering meanwhile).
    void clear()
    {
        std::lock_guard lock(mutex);
        samples.clear();
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    bool keepData = true;
    std::mutex mutex;
    std::vector<GrabbedSample> samples;
};

// Returns the index-th pin of the given direction, or an empty pointer when there are fewer;
// attach adopts the reference Next gave, so skipped pins are released.
inline com::ComPtr<IPin> findPin(IBaseFilter* filter, PIN_DIRECTION dir, int index = 0)
{
    com::ComPtr<IEnumPins> e;
    filter->EnumPins(e.put());
    IPin* p = nullptr;
    while (e->Next(1, &p, nullptr) == com::S_OK) {
        auto pin = com::ComPtr<IPin>::attach(p);
        PIN_DIRECTION d;
        pin->QueryDirection(&d);
        // index counts down only on pins of the wanted direction, so index 1 of the outputs is the
        // second output.
        if (d == dir && index-- == 0)
            return pin;
    }
    return {};
}

// Waits for a graph event with the given code, turning the event loop; false on time-out.
inline bool waitForEvent(IMediaEvent* events, LONG wanted, int timeoutMs = 20000, LONG* param1 = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        LONG code;
        LONG_PTR p1, p2;
        // Waits at most 20 ms per try so Qt events are pumped in between; the parameters of every
        // fetched event are freed, and unwanted events are dropped.
        if (events->GetEvent(&code, &p1, &p2, 20) == com::S_OK) {
            events->FreeEventParams(code, p1, p2);
            if (code == wanted) {
                if (param1)
                    *param1 = LONG(p1);
                return true;
            }
        }
        // Queued calls such as the video widget's repaints need the event loop; without an
        // application object there is none to turn.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    return false;
}

using screentest::waitUntil;

} // namespace mediatest
