#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/sensor/DeviceClock.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/stream/StreamProfile.hpp"
#include "platform/pal/hid/HidDevice.hpp"

namespace libkxsensor {

class BufferManager;
class DeviceCommand;
class Frame;

// What makes a motion sensor the accelerometer or the gyroscope.
struct MotionSensorKind {
    uint32_t sensorType;  // also the profiles' stream type
    uint32_t frameType;
    uint32_t rateListId;   // structured data: the output data rates the unit offers
    uint32_t rangeListId;  // structured data: its full-scale ranges
    uint32_t switchProperty;
    uint32_t rateProperty;
    uint32_t rangeProperty;
    uint32_t reportOffset;  // of the x, y, z floats in a report
    const char* profileListFailure;
    const char* noFrameMessage;
    const char* stopFailure;
    std::shared_ptr<MotionStreamProfile> (*makeProfile)(uint32_t range, uint32_t rate);
    // The profile as this kind's class; unsupported_operation_exception for another class.
    std::shared_ptr<MotionStreamProfile> (*ownProfile)(StreamProfile& profile);
    Frame* (*takeFrame)(BufferManager& pool);
};

// One half of the camera's inertial unit. Every HID report of the unit carries both halves;
// the sensor turns its half into a pooled frame and hands it to its frame callback on the
// thread that delivers the reports. The frame callback may stop or restart its own sensor.
// Profiles come from the rate and range lists the camera reports through its command channel.
//
// Report (little-endian, 32 bytes used): accelerometer x, y, z floats at 0, gyroscope x, y, z
// floats at 12, the device clock (uint32 ticks) at 24, the temperature float at 28.
// Frame payload: x, y, z and the temperature, four floats.
class MotionSensor : public ISensor, public pal::HidDeviceDataWatcher {
public:
    static constexpr uint32_t kReportLength = 32;
    static constexpr uint32_t kFrameBytes = 16;
    static constexpr uint32_t kListBytes = 80;  // a count and at most 19 values

    ~MotionSensor() override;
    MotionSensor(const MotionSensor&) = delete;
    MotionSensor& operator=(const MotionSensor&) = delete;

    bool init() override;
    void setFrameCallback(FrameCallback callback, void* userData) override;
    // Switches the unit's half on with the profile's rate and range, then watches the reports.
    void start(std::shared_ptr<StreamProfile> profile) override;
    // Switches the unit's half off and stops watching, also when the switch-off fails (its
    // exception comes after); no frame follows once it returned, unless it was called from the
    // frame callback, whose frame is the last.
    void stop() override;
    uint32_t getSensorType() override { return kind_.sensorType; }
    std::vector<std::shared_ptr<StreamProfile>> getStreamProfileList() override;
    void setDefaultStreamProfile(uint32_t, uint32_t, uint32_t, const std::string&) override {}
    std::shared_ptr<StreamProfile> getDefaultStreamProfile() override { return nullptr; }
    void createStream(std::shared_ptr<StreamProfile>, std::shared_ptr<IStream>&) override {}

    bool isPropertySupported(uint32_t) override { return false; }
    uint32_t getSupportedPropertyCount() override { return 0; }
    uint32_t getSupportedProperty(uint32_t index) override;
    void setProperty(uint32_t, int32_t) override {}
    void getProperty(uint32_t, int32_t*) override {}
    void getPropertyRange(uint32_t, KXIntPropertyRange*) override {}

    void setTimestampConversion(uint32_t frequency, uint32_t offset) override;
    void setMirror(bool) override {}
    bool isMirror() override { return false; }
    void setValueScale(float) override {}
    float getValueScale() override { return 1.0f; }

    void onData(const uint8_t* data, uint32_t length) override;

protected:
    MotionSensor(std::shared_ptr<pal::HidDevice> hid, std::shared_ptr<DeviceCommand> command,
                 const MotionSensorKind& kind);

private:
    struct Delivery {
        FrameCallback callback;
        void* userData = nullptr;
    };

    // A list of uint32 values as structured data: its count, then the values. False when it
    // cannot be read or its count claims more values than the reply holds.
    bool readList(uint32_t id, std::vector<uint32_t>& values);

    const MotionSensorKind& kind_;
    const std::shared_ptr<pal::HidDevice> hid_;
    const std::shared_ptr<DeviceCommand> command_;

    std::mutex initMutex_;
    std::vector<std::shared_ptr<StreamProfile>> profiles_;
    bool initDone_ = false;

    // What reports read; never held while calling out.
    std::mutex stateMutex_;
    std::shared_ptr<const Delivery> delivery_;
    std::shared_ptr<BufferManager> pool_;
    bool streaming_ = false;
    bool starting_ = false;

    std::atomic<uint64_t> frameCounter_{0};
    DeviceClock clock_;
};

}  // namespace libkxsensor
