// A capture device as a source filter of the graph: one output pin "Capture" of RGB32 frames at the
// device's frame size, delivered as they come (no time stamps: a live picture is shown at once).
#pragma once

#include "CaptureDevice.h"
#include "Source.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace capture {

class CCaptureSource final : public media::CSource {
public:
    // Starts the device at the wanted size; *hr fails when it cannot start.
    CCaptureSource(std::unique_ptr<Device> device, int width, int height, media::HRESULT* hr);
    ~CCaptureSource() override;

    Device& device() { return *m_device; }

    // Frames from the device thread to the pin thread (the newest two are kept).
    void Push(const QImage& frame);
    bool Pop(QImage& frame, int wait_ms);

private:
    std::unique_ptr<Device> m_device;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QImage> m_frames;
};

// Creates the filter for the device (a new reference in *filter).
media::HRESULT CreateCaptureFilter(std::unique_ptr<Device> device, int width, int height, media::IBaseFilter** filter);

} // namespace capture
