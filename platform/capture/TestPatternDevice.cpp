/*
 * Stands in for a real capture device: the settings are only recorded in m_state under the mutex,
 * and Start runs a thread that sends a colour-bar frame to the sink every 40 ms until Stop. A
 * signal is reported only near three channels of the default country's plan.
 */
#include "TestPatternDevice.h"

#include <QPainter>

#include <chrono>

namespace capture {

std::vector<Input> TestPatternDevice::Inputs() const
{
    return {{"Video Tuner", PhysConn_Video_Tuner}, {"Video Composite", PhysConn_Video_Composite}};
}

bool TestPatternDevice::SelectInput(int index)
{
    if (index < 0 || index >= int(Inputs().size()))
        return false;
    std::lock_guard lock(m_mutex);
    m_state.input = index;
    return true;
}

bool TestPatternDevice::SetStandard(uint64_t v4l2Standard)
{
    // A zero standard is refused.
    if (!v4l2Standard)
        return false;
    std::lock_guard lock(m_mutex);
    m_state.standard = v4l2Standard;
    return true;
}

bool TestPatternDevice::SetMute(bool mute)
{
    std::lock_guard lock(m_mutex);
    m_state.muted = mute;
    return true;
}

bool TestPatternDevice::SetFrequency(uint32_t hz)
{
    std::lock_guard lock(m_mutex);
    m_state.frequency_hz = hz;
    return true;
}

bool TestPatternDevice::IsStation(uint32_t hz)
{
    for (int channel : {4, 7, 21}) {
        // Channels 4, 7 and 21 all lie within bands of the default plan (62.25, 189.25 and 471.25
        // MHz), so a value is always there; anything within 1 MHz counts as a station.
        const uint32_t station = *ChannelFrequencyHz(kDefaultCountryCode, channel);
        if ((hz > station ? hz - station : station - hz) <= 1'000'000u)
            return true;
    }
    return false;
}

bool TestPatternDevice::SignalPresent() const
{
    std::lock_guard lock(m_mutex);
    return IsStation(m_state.frequency_hz);
}

DeviceState TestPatternDevice::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

QImage TestPatternDevice::Bars(int width, int height, int frame)
{
    static const QRgb colours[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                                   qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255)};
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 7; ++i) {
        // Integer edges make the seven bars fill the width exactly; at 640 wide the first bar
        // spans 0 to 91.
        const int x0 = width * i / 7, x1 = width * (i + 1) / 7;
        p.fillRect(x0, 0, x1 - x0, height * 7 / 8, QColor::fromRgb(colours[i]));
    }
    p.fillRect(0, height * 7 / 8, width, height - height * 7 / 8, Qt::darkGray);
    // The black marker moves 8 pixels per frame along the bottom eighth and wraps at the width.
    const int x = (frame * 8) % std::max(1, width);
    p.fillRect(x, height * 7 / 8, 8, height - height * 7 / 8, Qt::black);
    return image;
}

bool TestPatternDevice::Start(int width, int height, FrameSink sink)
{
    // Stops any running thread first, so at most one thread ever feeds a sink.
    Stop();
    // A size of 0 × 0 keeps the current size.
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
    }
    m_stop = false;
    m_thread = std::thread([this, sink = std::move(sink)] {
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; !m_stop; ++frame) {
            sink(Bars(m_width, m_height, frame));
            next += std::chrono::milliseconds(40);
            // Sleeping until an absolute time keeps the 40 ms steps from drifting by the time the
            // sink takes.
            std::this_thread::sleep_until(next);
        }
    });
    return true;
}

void TestPatternDevice::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace capture
