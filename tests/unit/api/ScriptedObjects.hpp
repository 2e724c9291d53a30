// A device and a sensor whose every operation raises what the test chose (or nothing), and
// that keep the callbacks they are handed, for the class interface's white-box tests.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/device/IDevice.hpp"
#include "core/sensor/ISensor.hpp"

namespace kxtest {

// A standard exception of a class of its own, so that a test sees the very object arrive.
class MarkedError : public std::runtime_error {
public:
    // The text is fixed, so a test can recognise the exception by its message as well as by its
    // class.
    MarkedError() : std::runtime_error("marked standard error") {}
};

// The kinds differ in what can catch them: a library exception, a standard exception of a class
// unknown to the library, and a value that is no exception class at all.
enum class Raise { Nothing, Library, Standard, Other };

// Raises io_exception "read failed", a MarkedError or the int 17, as `raise` says.
void raiseAs(Raise raise);

// Stands in for a real device so that a test can look at both ends of a call: what the class
// interface passed down, and what it makes of a result or an exception coming back. Nothing runs
// by itself, and the stored callbacks wait until the test calls them.
class ScriptedDevice : public libkxsensor::IDevice {
public:
    // Read anew on each call, so a test can let some calls succeed and then switch to a failure on
    // the same object.
    Raise raise = Raise::Nothing;
    // The callback with id n lies at index n - 1. A removed one stays as an empty function, so
    // check a slot before calling it.
    std::vector<libkxsensor::DeviceStateCallback> stateCallbacks;
    // Filled by setRawData() and by writeFlash(). It stays empty until one of them succeeds, and
    // calling an empty std::function throws std::bad_function_call.
    libkxsensor::TransferProgressCallback progress;
    libkxsensor::ChunkReadCallback chunks;
    libkxsensor::UpgradeCallback upgrade;
    libkxsensor::FileTransferCallback fileTransfer;
    // Set by the test. getSensorList() hands out a copy of the vector, while the sensors in it are
    // shared.
    std::vector<std::shared_ptr<libkxsensor::ISensor>> sensors;
    // Supplies the property count and the lookup by index. It does not limit
    // isPropertySupported().
    std::vector<uint32_t> supported;

    std::shared_ptr<libkxsensor::DeviceInfo> getDeviceInfo() override;
    std::vector<std::shared_ptr<libkxsensor::ISensor>> getSensorList() override;
    bool isPropertySupported(uint32_t) override;
    uint32_t getSupportedPropertyCount() override;
    uint32_t getSupportedProperty(uint32_t index) override;
    void setDeviceProperty(uint32_t, uint32_t) override;
    void getDeviceProperty(uint32_t, uint32_t* value) override;
    void getDevicePropertyRange(uint32_t, KXIntPropertyRange* range) override;
    void setStructuredData(uint32_t, const void*, uint32_t) override;
    void getStructuredData(uint32_t, void*, uint32_t*) override;
    bool setRawData(uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback callback, bool) override;
    bool getRawData(uint32_t, libkxsensor::ChunkReadCallback callback, bool) override;
    bool writeFlash(uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback callback, bool) override;
    bool readFlash(uint32_t, uint32_t, libkxsensor::ChunkReadCallback callback, bool) override;
    bool writeAHB(uint32_t, uint32_t, uint32_t) override;
    bool readAHB(uint32_t, uint32_t, uint32_t*) override;
    bool writeI2C(uint32_t, uint32_t, uint32_t, uint32_t) override;
    bool readI2C(uint32_t, uint32_t, uint32_t, uint32_t*) override;
    uint64_t syncDeviceTime() override;
    // This and the other methods with a body in the class ignore `raise`, so they cannot be used
    // to test how a failure is passed on.
    bool isSyncDeviceTimeSupported() override { return false; }
    void getDeviceDefault() override {}
    void enableAdvanceMode() override {}
    void enableEngineering() override {}
    std::shared_ptr<libkxsensor::ISensor> getSensor(kx_sensor_type type) override;
    libkxsensor::DepthProcessParam getDepthProcessParam() override { return {}; }
    std::vector<uint32_t> getFrameSyncSensorTypes() override { return {}; }
    DEVICE_STATE getDeviceState() override;
    uint32_t setDeviceStateChangedCallback(libkxsensor::DeviceStateCallback callback) override;
    // Numbering starts over after this, as ids come from the list's size: the next callback gets
    // id 1 again, and an id from before the clearing may then name a different callback.
    void clearDeviceStateChangedCallbacks() override { stateCallbacks.clear(); }
    void removeDeviceStateChangedCallback(uint32_t id) override;
    bool deviceUpgrade(std::string, libkxsensor::UpgradeCallback callback, bool) override;
    bool sendFile(std::string, std::string, libkxsensor::FileTransferCallback callback, bool) override;
    KXCameraIntrinsic getCameraIntrinsic(kx_sensor_type) override;
    KXCameraDistortion getCameraDistortion(kx_sensor_type) override;
    KXD2CTransform getD2CTransform() override;
};

// A sensor of the given type with the given profiles (the first is its default).
class ScriptedSensor : public libkxsensor::ISensor {
public:
    // Takes the type as a plain number, which lets tests pass the sensor enumerators directly.
    explicit ScriptedSensor(uint32_t type) : type_(type) {}

    Raise raise = Raise::Nothing;
    // Order matters, because the front element serves as the default. Tests may change or empty
    // the vector between calls.
    std::vector<std::shared_ptr<libkxsensor::StreamProfile>> profiles;
    // Set to false, it makes the default lookup return null while the list stays filled. That
    // tells a sensor without a default apart from one without profiles.
    bool hasDefault = true;
    // Holds the latest frame callback, and a test delivers a frame by calling it. The frame's
    // reference then passes to whatever the callback wraps, so the test must not release the frame
    // as well.
    libkxsensor::FrameCallback callback;
    // The profile of the last start that did not raise. Tests compare it by pointer with an
    // element of `profiles`. stop() does not reset it.
    std::shared_ptr<libkxsensor::StreamProfile> started;
    std::vector<uint32_t> supported;

    bool init() override { return true; }
    // The second argument, the user pointer, is dropped, so a test chooses itself what to pass
    // when it calls the callback.
    void setFrameCallback(libkxsensor::FrameCallback frameCallback, void*) override { callback = frameCallback; }
    void start(std::shared_ptr<libkxsensor::StreamProfile> profile) override;
    void stop() override;
    uint32_t getSensorType() override { return type_; }
    std::vector<std::shared_ptr<libkxsensor::StreamProfile>> getStreamProfileList() override;
    void setDefaultStreamProfile(uint32_t, uint32_t, uint32_t, const std::string&) override {}
    std::shared_ptr<libkxsensor::StreamProfile> getDefaultStreamProfile() override;
    void createStream(std::shared_ptr<libkxsensor::StreamProfile>, std::shared_ptr<libkxsensor::IStream>&) override;
    bool isPropertySupported(uint32_t) override;
    uint32_t getSupportedPropertyCount() override;
    uint32_t getSupportedProperty(uint32_t index) override;
    void setProperty(uint32_t, int32_t) override;
    void getProperty(uint32_t, int32_t* value) override;
    void getPropertyRange(uint32_t, KXIntPropertyRange* range) override;
    void setTimestampConversion(uint32_t, uint32_t) override {}
    void setMirror(bool) override {}
    bool isMirror() override { return false; }
    void setValueScale(float) override {}
    float getValueScale() override { return 1.0f; }

private:
    // Fixed at construction, and what ScriptedDevice::getSensor() compares when it searches by
    // type.
    uint32_t type_;
};

}  // namespace kxtest
