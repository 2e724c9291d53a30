// The scripted device and sensor of the class interface's white-box tests.
#include "ScriptedObjects.hpp"

#include "common/Types.hpp"
#include "core/device/DeviceInfo.hpp"

namespace kxtest {

// The scripted methods that can fail call this first, before they store or write anything. A call
// that raises therefore leaves the object and the caller's output as they were.
void raiseAs(Raise raise) {
    switch (raise) {
    case Raise::Nothing: return;
    case Raise::Library: throw libkxsensor::io_exception("read failed");
    case Raise::Standard: throw MarkedError();
    // An int is no std::exception, so a handler for std::exception lets it pass and just a
    // catch-all, or one for int, stops it.
    case Raise::Other: throw 17;
    }
}

// Each call makes a new, default-constructed record, so two calls never return the same object.
std::shared_ptr<libkxsensor::DeviceInfo> ScriptedDevice::getDeviceInfo() {
    raiseAs(raise);
    return std::make_shared<libkxsensor::DeviceInfo>();
}

std::vector<std::shared_ptr<libkxsensor::ISensor>> ScriptedDevice::getSensorList() {
    raiseAs(raise);
    return sensors;
}

// Says yes to any id without looking at `supported`. That list drives the count and the lookup by
// index alone.
bool ScriptedDevice::isPropertySupported(uint32_t) {
    raiseAs(raise);
    return true;
}

uint32_t ScriptedDevice::getSupportedPropertyCount() {
    raiseAs(raise);
    return static_cast<uint32_t>(supported.size());
}

uint32_t ScriptedDevice::getSupportedProperty(uint32_t index) {
    raiseAs(raise);
    // at() throws std::out_of_range for an index past the end, even when `raise` is Nothing.
    return supported.at(index);
}

void ScriptedDevice::setDeviceProperty(uint32_t, uint32_t) { raiseAs(raise); }

// The output is written after the possible raise, so a failing read leaves the caller's value
// untouched. `value` must not be null.
void ScriptedDevice::getDeviceProperty(uint32_t, uint32_t* value) {
    raiseAs(raise);
    *value = 1;
}

void ScriptedDevice::getDevicePropertyRange(uint32_t, KXIntPropertyRange* range) {
    raiseAs(raise);
    *range = KXIntPropertyRange{5, 10, 0, 1, 0};
}

void ScriptedDevice::setStructuredData(uint32_t, const void*, uint32_t) { raiseAs(raise); }

// Succeeds without touching the buffer or the size, so the caller finds there what it put in.
void ScriptedDevice::getStructuredData(uint32_t, void*, uint32_t*) { raiseAs(raise); }

// Keeps the callback without calling it, so the test decides when progress arrives. writeFlash()
// uses the same field, and the later of the two calls wins.
bool ScriptedDevice::setRawData(uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback callback, bool) {
    raiseAs(raise);
    progress = callback;
    return true;
}

// Shares `chunks` with readFlash(), again with the later call winning.
bool ScriptedDevice::getRawData(uint32_t, libkxsensor::ChunkReadCallback callback, bool) {
    raiseAs(raise);
    chunks = callback;
    return true;
}

bool ScriptedDevice::writeFlash(uint32_t, const void*, uint32_t, libkxsensor::TransferProgressCallback callback, bool) {
    raiseAs(raise);
    progress = callback;
    return true;
}

bool ScriptedDevice::readFlash(uint32_t, uint32_t, libkxsensor::ChunkReadCallback callback, bool) {
    raiseAs(raise);
    chunks = callback;
    return true;
}

bool ScriptedDevice::writeAHB(uint32_t, uint32_t, uint32_t) {
    raiseAs(raise);
    return true;
}

// Reports success but leaves the output value alone, as readI2C() does. A test that looks at the
// value has to initialise it.
bool ScriptedDevice::readAHB(uint32_t, uint32_t, uint32_t*) {
    raiseAs(raise);
    return true;
}

bool ScriptedDevice::writeI2C(uint32_t, uint32_t, uint32_t, uint32_t) {
    raiseAs(raise);
    return true;
}

bool ScriptedDevice::readI2C(uint32_t, uint32_t, uint32_t, uint32_t*) {
    raiseAs(raise);
    return true;
}

uint64_t ScriptedDevice::syncDeviceTime() {
    raiseAs(raise);
    return 1;
}

// Returns the first sensor of the type, so a second one of the same type stays out of reach here.
// The cast is needed because sensors report their type as a plain number.
std::shared_ptr<libkxsensor::ISensor> ScriptedDevice::getSensor(kx_sensor_type type) {
    raiseAs(raise);
    for (const std::shared_ptr<libkxsensor::ISensor>& sensor : sensors) {
        if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
            return sensor;
        }
    }
    return nullptr;
}

DEVICE_STATE ScriptedDevice::getDeviceState() {
    raiseAs(raise);
    return DEVICE_STATE{};
}

// The id is the list's size after the addition, so ids start at 1: the first callback has id 1 and
// lies at index 0.
uint32_t ScriptedDevice::setDeviceStateChangedCallback(libkxsensor::DeviceStateCallback callback) {
    raiseAs(raise);
    stateCallbacks.push_back(std::move(callback));
    return static_cast<uint32_t>(stateCallbacks.size());
}

void ScriptedDevice::removeDeviceStateChangedCallback(uint32_t id) {
    if (id >= 1 && id <= stateCallbacks.size()) {
        // The slot is emptied and not erased, since erasing would shift the later callbacks away
        // from their ids. After removing id 2 of three, id 3 is still at index 2. Id 0 and ids
        // beyond the list are ignored.
        stateCallbacks[id - 1] = nullptr;
    }
}

bool ScriptedDevice::deviceUpgrade(std::string, libkxsensor::UpgradeCallback callback, bool) {
    raiseAs(raise);
    upgrade = callback;
    return true;
}

bool ScriptedDevice::sendFile(std::string, std::string, libkxsensor::FileTransferCallback callback, bool) {
    raiseAs(raise);
    fileTransfer = callback;
    return true;
}

KXCameraIntrinsic ScriptedDevice::getCameraIntrinsic(kx_sensor_type) {
    raiseAs(raise);
    return {};
}

KXCameraDistortion ScriptedDevice::getCameraDistortion(kx_sensor_type) {
    raiseAs(raise);
    return {};
}

KXD2CTransform ScriptedDevice::getD2CTransform() {
    raiseAs(raise);
    return {};
}

// `started` changes when the start succeeds. A start that raises leaves the previous profile
// there.
void ScriptedSensor::start(std::shared_ptr<libkxsensor::StreamProfile> profile) {
    raiseAs(raise);
    started = std::move(profile);
}

void ScriptedSensor::stop() { raiseAs(raise); }

std::vector<std::shared_ptr<libkxsensor::StreamProfile>> ScriptedSensor::getStreamProfileList() {
    raiseAs(raise);
    return profiles;
}

// Does not consult `raise`, unlike the profile list. The check for an empty list must come before
// front(), which has no defined result on an empty vector.
std::shared_ptr<libkxsensor::StreamProfile> ScriptedSensor::getDefaultStreamProfile() {
    return hasDefault && !profiles.empty() ? profiles.front() : nullptr;
}

// The stream reference is left as the caller passed it.
void ScriptedSensor::createStream(std::shared_ptr<libkxsensor::StreamProfile>, std::shared_ptr<libkxsensor::IStream>&) {
    raiseAs(raise);
}

bool ScriptedSensor::isPropertySupported(uint32_t) {
    raiseAs(raise);
    return true;
}

uint32_t ScriptedSensor::getSupportedPropertyCount() {
    raiseAs(raise);
    return static_cast<uint32_t>(supported.size());
}

uint32_t ScriptedSensor::getSupportedProperty(uint32_t index) {
    raiseAs(raise);
    return supported.at(index);
}

void ScriptedSensor::setProperty(uint32_t, int32_t) { raiseAs(raise); }

// Writes after the possible raise, like the device's getter, and likewise needs a valid pointer.
void ScriptedSensor::getProperty(uint32_t, int32_t* value) {
    raiseAs(raise);
    *value = 1;
}

void ScriptedSensor::getPropertyRange(uint32_t, KXIntPropertyRange* range) {
    raiseAs(raise);
    *range = KXIntPropertyRange{5, 10, 0, 1, 0};
}

}  // namespace kxtest
