// The built-in capture device: 25 frames per second of colour bars (white, yellow, cyan, green,
// magenta, red, blue, left to right) with a moving black line at the bottom; two inputs, a tuner and a
// composite input; it remembers what it was told. Its tuner receives stations on the picture carriers
// of channels 4, 7 and 21 of the default country's plan (62.25, 189.25 and 471.25 MHz, within 1 MHz),
// so that channel scans and tuning are tried without hardware.
#pragma once

#include "CaptureDevice.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace capture {

class TestPatternDevice final : public Device {
public:
    TestPatternDevice() = default;
    ~TestPatternDevice() override { Stop(); }

    std::string Name() const override { return kTestPatternName; }
    std::vector<Input> Inputs() const override;
    bool SelectInput(int index) override;
    bool SetStandard(uint64_t v4l2Standard) override;
    bool SetMute(bool mute) override;
    bool HasTuner() const override { return true; }
    bool SetFrequency(uint32_t hz) override;
    bool SignalPresent() const override;
    static bool IsStation(uint32_t hz);
    // Any size from 32 x 24 to 1920 x 1080 in steps of 8 x 6.
    std::vector<FrameSizeRange> FrameSizes() const override { return {{32, 24, 1920, 1080, 8, 6}}; }
    bool Start(int width, int height, FrameSink sink) override;
    void Stop() override;
    int FrameWidth() const override { return m_width; }
    int FrameHeight() const override { return m_height; }
    DeviceState State() const override;

    static QImage Bars(int width, int height, int frame);

private:
    mutable std::mutex m_mutex;
    DeviceState m_state;
    int m_width = 640, m_height = 480;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace capture
