#pragma once

// The platform's UVC device interface, with its profiles, samples, controls and extension units.

#include <cstdint>
#include <functional>
#include <vector>

namespace libkxsensor {

// What a stream's error handler would be told. The platform accepts a handler taking one and
// never calls it, so it neither creates nor reads this record.
struct Notification {};

}  // namespace libkxsensor

namespace libkxsensor::pal {

enum class PowerState : int32_t {
    On = 0,   // device source, reader and control interfaces open
    Off = 1,  // all of them released
};

struct StreamProfile {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;
    uint32_t fourcc = 0;  // first character in the most significant byte

    bool operator==(const StreamProfile&) const = default;
};

// One sample handed to a frame callback; `data` and `metadata` point into the sample's buffers
// and are valid only during the callback (`data` until the continuation is called).
struct FrameObject {
    uint32_t frameSize = 0;
    uint8_t metadataSize = 0;  // 0 to 247
    const uint8_t* data = nullptr;
    const uint8_t* metadata = nullptr;  // null when the sample carries none
    uint64_t systemTimeStamp = 0;       // host time, ms since 1970-01-01 UTC
    uint64_t deviceTimeStamp = 0;       // device clock units; 0 without metadata
};

// A stream's frame callback: called on a reader thread while the device holds its delivery
// lock (one sample at a time per device), with the profile the stream was started with, the
// sample and a continuation. The receiver copies `frameSize` bytes of `data` and `metadataSize`
// bytes of `metadata`, then calls the continuation once, also when it drops the frame; the
// continuation unlocks the sample's media buffer and may be called after the callback returns.
// A frame callback must not start a stream of the same device.
using FrameCallback = std::function<void(StreamProfile, FrameObject, std::function<void()>)>;
using NotificationCallback = std::function<void(const Notification&)>;

// Range of a UVC control: each field holds one int32 as 4 little-endian bytes.
struct ControlRange {
    std::vector<uint8_t> min;
    std::vector<uint8_t> max;
    std::vector<uint8_t> step;
    std::vector<uint8_t> def;
};

// A GUID in its Windows memory layout.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const Guid&) const = default;
};

// Address of a UVC extension unit: its id in the UVC descriptors and its control-set GUID.
struct ExtensionUnit {
    uint32_t unit = 0;
    Guid guid;
};

// One UVC interface of a camera: streaming, power, and its processing-unit, camera-terminal and
// extension-unit controls. Held through shared pointers by sensors, devices and the command protocol.
class UvcDevice {
public:
    // Every receive buffer handed to getXu or sendAndReceiveXu holds at least this many bytes.
    static constexpr uint32_t xuReadLimit = 1024;

    // Records a profile and its frame callback for the next streamOn; bufferCount is unused.
    virtual void probeAndCommit(StreamProfile profile, FrameCallback callback, int32_t bufferCount) = 0;
    // Starts every recorded profile; the handler is never called.
    virtual void streamOn(NotificationCallback errorHandler) = 0;
    virtual void startCallbacks() = 0;
    virtual void stopCallbacks() = 0;
    virtual void closeStream(const StreamProfile& profile) = 0;
    virtual void setPowerState(PowerState state) = 0;
    virtual PowerState getPowerState() const = 0;

    // Processing-unit and camera-terminal controls by property id; false when the device is not ready.
    virtual bool getPu(uint32_t control, int32_t& value) = 0;
    virtual bool setPu(uint32_t control, int32_t value) = 0;
    virtual ControlRange getPuRange(uint32_t control) = 0;

    virtual void initXu(const ExtensionUnit& xu) = 0;
    // GET of an extension-unit control into a buffer of xuReadLimit bytes; `length` receives the
    // number of bytes read.
    virtual bool getXu(const ExtensionUnit& xu, uint8_t selector, uint8_t* buffer, uint32_t* length) = 0;
    virtual bool setXu(const ExtensionUnit& xu, uint8_t selector, const uint8_t* data, uint32_t length) = 0;
    // Under the device's own mutex: powers up when needed, finds the unit on first use, SETs
    // `setLength` bytes on `setControl` and, only when that worked, GETs `getControl` into
    // `getData` (at least xuReadLimit bytes). True only when both succeeded.
    virtual bool sendAndReceiveXu(const ExtensionUnit& xu, uint8_t setControl, const uint8_t* setData,
                                  uint32_t setLength, uint8_t getControl, uint8_t* getData, uint32_t* getLength) = 0;

    // Requires PowerState::On.
    virtual std::vector<StreamProfile> getProfiles() = 0;

    virtual ~UvcDevice() = default;
};

}  // namespace libkxsensor::pal
