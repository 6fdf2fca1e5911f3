// The capture layer: video capture devices by their friendly names, their inputs (the crossbar of the
// old design), analog video standard, audio mute, the TV tuner's frequency, and frames delivered on a
// thread of the device. Devices are the V4L2 devices of the machine and a built-in test-pattern device
// (colour bars), so that capture code runs without hardware.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace capture {

// The name of the built-in device.
inline constexpr const char* kTestPatternName = "Test Pattern Generator";

// Physical connector types of inputs (the crossbar's numbering).
enum PhysicalConnector : int {
    PhysConn_Video_Tuner = 1,
    PhysConn_Video_Composite = 2,
    PhysConn_Video_SVideo = 3,
    PhysConn_Video_USB = 11,
};

struct Input {
    std::string name;
    int physicalType = PhysConn_Video_Composite;
};

// What a device was told last (for logs and tests).
struct DeviceState {
    int input = -1;
    uint64_t standard = 0; // V4L2 standard id, 0: none set
    bool muted = false;
    uint32_t frequency_hz = 0;
};

using FrameSink = std::function<void(const QImage& frame)>; // top-down RGB32, on the device's thread

// Frame sizes a device offers: from the minimum to the maximum in steps (a fixed size has its minimum
// equal to its maximum and no step).
struct FrameSizeRange {
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
    int stepWidth = 0, stepHeight = 0; // 0: no sizes in between
};

// A frame size to ask a device for; 0 x 0 keeps the format the device has.
struct FrameSize {
    int width = 0, height = 0;
    bool operator==(const FrameSize&) const = default;
};

class Device {
public:
    virtual ~Device() = default;
    virtual std::string Name() const = 0;
    virtual std::vector<Input> Inputs() const = 0;
    virtual bool SelectInput(int index) = 0;
    virtual bool SetStandard(uint64_t v4l2Standard) = 0;
    virtual bool SetMute(bool mute) = 0;
    virtual bool HasTuner() const = 0;
    virtual bool SetFrequency(uint32_t hz) = 0;
    // Whether the tuner receives a station at the frequency set last (false without a tuner).
    virtual bool SignalPresent() const = 0;
    // The frame sizes it offers, in the device's own order (empty when it does not say).
    virtual std::vector<FrameSizeRange> FrameSizes() const = 0;
    // Starts the frames at the size asked for (0 x 0: the device's current format). The frame size the
    // device delivers after Start may differ from the one asked for.
    virtual bool Start(int width, int height, FrameSink sink) = 0;
    virtual void Stop() = 0;
    virtual int FrameWidth() const = 0;
    virtual int FrameHeight() const = 0;
    virtual DeviceState State() const = 0;
};

// The size a TV zone captures at: 640 x 480 on a device that offers many scalable sizes (more than 8
// candidate sizes over its ranges: widths from twice the minimum up in the range's steps, each with the
// minimum size's shape and within the range); otherwise the first range whose largest width is 640, at
// its largest size (a wide card keeps its shape); otherwise the device's own format.
inline constexpr int kManyCaptureSizes = 8;
FrameSize ChooseZoneCaptureSize(const std::vector<FrameSizeRange>& sizes);

// The friendly names of the machine's video capture devices, the test-pattern device last.
std::vector<std::string> ListVideoDevices();
// Opens the device with exactly that friendly name (the last of equal names), or null.
std::unique_ptr<Device> OpenDevice(const std::string& friendlyName);

// The editors' video standard list as the devices take it: the analog video standard value of each
// index 0 to 17 (index 0 is none). The stored rows and the player keep this index; other indexes set
// nothing.
inline constexpr int kAnalogStandardCount = 18;
std::optional<uint32_t> AnalogStandardAt(int index);

// The V4L2 standard for an analog video standard value of the old table (0x1 NTSC M ... 0x100000 PAL N
// combination); 0 for none or an unknown value.
uint64_t V4l2StandardFor(uint32_t analogVideoStandard);
// The TV channel plans (ChannelTables.cpp): the picture carrier of a channel for a country code, and
// the channel range a scan walks.
std::optional<uint32_t> ChannelFrequencyHz(int countryCode, int channel);
struct ChannelRange {
    int first = 0;
    int last = -1;
};
ChannelRange ChannelRangeOf(int countryCode);
// The default country code of the tuners (and of the configuration).
inline constexpr int kDefaultCountryCode = 852;

} // namespace capture
