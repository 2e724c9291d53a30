// The devices' common base: info, sensors, the command channel's requests and camera parameters.
#include "core/device/AbstractDevice.hpp"

#include <cstring>
#include <stdexcept>
#include <utility>

#include <glog/logging.h>

#include "common/ThreadEnd.hpp"
#include "common/Types.hpp"
#include "core/DeviceManager.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/command/HpStatus.hpp"
#include "core/command/VendorUsbHostProtocol.hpp"
#include "core/device/CameraParameters.hpp"
#include "core/sensor/ISensor.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

namespace {

// Supplies the behaviour that camera families share and the defaults they override. Hardware
// requests are forwarded to the command channel, whose plain failure results become exceptions
// here. Sensor lookups walk the list that the family's constructor filled through addSensor.
// Camera parameters are read as one block, decoded for the depth or colour side, and then adjusted
// to the current mirror flags.
constexpr const char* kUnsupportedOperation = "unsuppoted operation for this device";

bool isDepthSide(kx_sensor_type type) { return type == KX_SENSOR_IR || type == KX_SENSOR_DEPTH; }

// IR and depth share one side. The readers call this before any request, so an unsuitable sensor
// type raises without touching the device.
CameraSide sideOf(kx_sensor_type type) {
    if (isDepthSide(type)) {
        return CameraSide::Depth;
    }
    if (type == KX_SENSOR_COLOR) {
        return CameraSide::Color;
    }
    throw unsupported_operation_exception("unsuppoted get intrinsic parmas for this seneor type");
}

// A flag the device or sensor refuses to give counts as clear; other failures pass.
template <class Read>
bool flagIsOne(Read&& read) {
    try {
        // Only the value 1 counts as set; a 2, for example, reads as clear.
        return read() == 1;
    } catch (const unsupported_operation_exception&) {
        return false;
    }
}

}  // namespace

// The record is copied because getDeviceInfo later overwrites its name, firmware version and
// serial number; the caller's record keeps its own values.
AbstractDevice::AbstractDevice(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                               const std::shared_ptr<DeviceInfo>& info)
    : platform_(std::move(platform)), deviceInfo_(std::make_shared<DeviceInfo>(*info)), manager_(std::move(manager)) {}

// The family part of the object is already destroyed when this body runs, and virtual calls
// resolve to this class. The camera is released only after the monitor has been dealt with.
AbstractDevice::~AbstractDevice() {
    stopStateMonitor();
    if (manager_) {
        manager_->releaseDevice(deviceInfo_);
    }
}

// The forwarding methods reach the channel through here, so a device whose family set none raises
// an error instead of dereferencing null.
DeviceCommand& AbstractDevice::command() {
    if (!command_) {
        throw std::runtime_error("protocol not set");
    }
    return *command_;
}

std::shared_ptr<DeviceInfo> AbstractDevice::getDeviceInfo() {
    // Held across the device request, so concurrent first callers wait for one read. The mutex is
    // not recursive: nothing reached from getStructuredData may call getDeviceInfo.
    std::lock_guard lock(versionMutex_);
    // Without a command channel versionsRead_ stays false, so a later call can still do the read.
    if (versionsRead_ || !command_) {
        return deviceInfo_;
    }
    VersionRecord record{};
    uint32_t size = kVersionRecordSize;
    try {
        getStructuredData(KX_DATA_TYPE_VERSIONS, record.data(), &size);
        // The whole record is decoded before any field is assigned, so a failed request or decode
        // leaves the three existing values in place.
        DeviceVersions versions = versionsOf(record);
        deviceInfo_->name = std::move(versions.name);
        deviceInfo_->firmwareVersion = std::move(versions.firmwareVersion);
        deviceInfo_->serialNumber = std::move(versions.serialNumber);
    } catch (...) {
        LOG(ERROR) << "get device versions failed";
    }
    // Set after a failure too: the read is attempted once and not repeated on later calls.
    versionsRead_ = true;
    return deviceInfo_;
}

std::vector<std::shared_ptr<ISensor>> AbstractDevice::getSensorList() { return sensors_; }

// With several sensors of one type this returns the last one added, whereas firstSensor returns
// the first. The result is null when there is none.
std::shared_ptr<ISensor> AbstractDevice::getSensor(kx_sensor_type type) {
    std::shared_ptr<ISensor> last;
    for (const auto& sensor : sensors_) {
        if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
            last = sensor;
        }
    }
    return last;
}

std::shared_ptr<ISensor> AbstractDevice::firstSensor(kx_sensor_type type) const {
    for (const auto& sensor : sensors_) {
        if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
            return sensor;
        }
    }
    return nullptr;
}

const pal::UvcDeviceInfo* AbstractDevice::firstUvcInterface(
    const std::function<bool(const pal::UvcDeviceInfo&)>& matches) const {
    for (const pal::UvcDeviceInfo& record : deviceInfo_->uvcInfos) {
        if (matches(record)) {
            // Points into the vector held by deviceInfo_, so it is valid only while that list is
            // left unchanged.
            return &record;
        }
    }
    return nullptr;
}

// Keeps one sensor's failure from aborting the construction of the device. Only exceptions derived
// from std::exception are absorbed; others pass to the caller.
void AbstractDevice::addSensor(const char* failureMessage, const std::function<std::shared_ptr<ISensor>()>& make) {
    try {
        if (std::shared_ptr<ISensor> sensor = make()) {
            sensors_.push_back(std::move(sensor));
        }
    } catch (const std::exception&) {
        LOG(ERROR) << failureMessage;
    }
}

bool AbstractDevice::writeFlash(uint32_t offset, const void* data, uint32_t size, TransferProgressCallback callback,
                                bool async) {
    return command().writeFlash(offset, data, size, std::move(callback), async);
}

bool AbstractDevice::readFlash(uint32_t offset, uint32_t size, ChunkReadCallback callback, bool async) {
    return command().readFlash(offset, size, std::move(callback), async);
}

// The channel answers false on failure and this turns it into an exception, so the method returns
// nothing but true. The three register methods below do the same, and the reads also zero the
// output before raising.
bool AbstractDevice::writeAHB(uint32_t reg, uint32_t mask, uint32_t value) {
    if (!command().writeAHB(reg, mask, value)) {
        throw unsupported_operation_exception("write AHB failed!");
    }
    return true;
}

bool AbstractDevice::readAHB(uint32_t reg, uint32_t mask, uint32_t* value) {
    if (!command().readAHB(reg, mask, value)) {
        *value = 0;
        throw unsupported_operation_exception("read AHB failed!");
    }
    return true;
}

bool AbstractDevice::writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) {
    if (!command().writeI2C(moduleId, reg, mask, value)) {
        throw unsupported_operation_exception("write I2C failed!");
    }
    return true;
}

bool AbstractDevice::readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) {
    if (!command().readI2C(moduleId, reg, mask, value)) {
        *value = 0;
        throw unsupported_operation_exception("read I2C failed!");
    }
    return true;
}

uint64_t AbstractDevice::syncDeviceTime() {
    // The support query is virtual and false in this class, so a family must override it before
    // the request below can be reached.
    if (!isSyncDeviceTimeSupported()) {
        throw unsupported_operation_exception("unsupported syncDeviceTime!");
    }
    const uint64_t roundTrip = command().syncDeviceTime();
    // A round trip of 0 is the channel's failure result, not a very fast exchange.
    if (roundTrip == 0) {
        throw unsupported_operation_exception("syncDeviceTime failed!");
    }
    return roundTrip;
}

void AbstractDevice::getDeviceDefault() { throw not_implemented_exception("getDeviceDefault in not implemented "); }

void AbstractDevice::enableAdvanceMode() { throw not_implemented_exception("enableAdvanceMode in not implemented "); }

void AbstractDevice::enableEngineering() { throw not_implemented_exception("enableEngineering in not implemented "); }

DEVICE_STATE AbstractDevice::getDeviceState() {
    // Starts zeroed, so bytes that a shorter answer does not fill read as 0.
    DEVICE_STATE state{};
    uint32_t size = sizeof state;
    getStructuredData(KX_DATA_TYPE_DEVICE_STATE, &state, &size);
    return state;
}

// The returned id is the one removeDeviceStateChangedCallback takes.
uint32_t AbstractDevice::setDeviceStateChangedCallback(DeviceStateCallback callback) {
    return stateWatch_->add(std::move(callback));
}

void AbstractDevice::clearDeviceStateChangedCallbacks() { stateWatch_->clear(); }

void AbstractDevice::removeDeviceStateChangedCallback(uint32_t id) { stateWatch_->remove(id); }

// The default refuses by returning false and does not call the callback, so a caller must look at
// the result instead of waiting for a report. sendFile behaves the same way.
bool AbstractDevice::deviceUpgrade(std::string, UpgradeCallback, bool) { return false; }

bool AbstractDevice::sendFile(std::string, std::string, FileTransferCallback, bool) { return false; }

// Refuses by default even though readCameraIntrinsic exists below; a family that has the parameter
// block overrides this and uses that reader.
KXCameraIntrinsic AbstractDevice::getCameraIntrinsic(kx_sensor_type) {
    throw unsupported_operation_exception(kUnsupportedOperation);
}

KXCameraDistortion AbstractDevice::getCameraDistortion(kx_sensor_type) {
    throw unsupported_operation_exception(kUnsupportedOperation);
}

KXD2CTransform AbstractDevice::getD2CTransform() { throw unsupported_operation_exception(kUnsupportedOperation); }

std::vector<uint8_t> AbstractDevice::readCameraParameters() {
    // The block's size is the device's: read into the largest answer the protocol takes.
    std::vector<uint8_t> block(VendorUsbHostProtocol::kMaxStructuredDataSize, 0);
    uint32_t size = static_cast<uint32_t>(block.size());
    getStructuredData(KX_DATA_TYPE_CAMERA_PARA, block.data(), &size);
    // The request has replaced size with the answer's length. The decoders take a bare pointer
    // without a length, so a block that is too short has to be caught here.
    if (size < kCameraParameterSize) {
        checkStatus(dataSizeError(), true);
    }
    // The buffer keeps its full length, not the answer's; its size does not tell how much the
    // device sent.
    return block;
}

bool AbstractDevice::depthMirrored() {
    return flagIsOne([this] {
        uint32_t value = 0;
        getDeviceProperty(KX_DEVICE_PROPERTY_DEPTH_MIRROR_BOOL, &value);
        return value;
    });
}

ISensor& AbstractDevice::colorSensor() {
    const std::shared_ptr<ISensor> color = getSensor(KX_SENSOR_COLOR);
    if (!color) {
        throw unsupported_operation_exception(kUnsupportedOperation);
    }
    // The reference outlives the local pointer because sensors_ also holds the sensor; it must not
    // be kept beyond the sensor's place in that list.
    return *color;
}

bool AbstractDevice::colorMirrored() {
    // Looked up outside flagIsOne on purpose of the result: inside, the exception for a missing
    // colour sensor would be swallowed and read as not mirrored.
    ISensor& color = colorSensor();
    return flagIsOne([&] {
        int32_t roll = 0;
        color.getProperty(KX_SENSOR_PROPERTY_ROLL_INT, &roll);
        return roll;
    });
}

// Resolves the side, reads and decodes the block, then asks for the mirror flag of that same side
// only. The flag is read afresh on each call, so the result follows the current setting and should
// not be cached across a mirror change.
KXCameraIntrinsic AbstractDevice::readCameraIntrinsic(kx_sensor_type type) {
    const CameraSide side = sideOf(type);
    const std::vector<uint8_t> block = readCameraParameters();
    const KXCameraIntrinsic intrinsic = intrinsicOf(block.data(), side);
    const bool mirrored = side == CameraSide::Depth ? depthMirrored() : colorMirrored();
    return mirrored ? mirrorIntrinsic(intrinsic) : intrinsic;
}

KXCameraDistortion AbstractDevice::readCameraDistortion(kx_sensor_type type) {
    const CameraSide side = sideOf(type);
    const std::vector<uint8_t> block = readCameraParameters();
    const KXCameraDistortion distortion = distortionOf(block.data(), side);
    const bool mirrored = side == CameraSide::Depth ? depthMirrored() : colorMirrored();
    return mirrored ? mirrorDistortion(distortion) : distortion;
}

// The transform links both cameras, so both flags matter: both set gives the mirrored transform,
// neither set gives the stored one, and exactly one set gives the stored one with a warning. A
// device without a colour sensor raises in colorMirrored.
KXD2CTransform AbstractDevice::readD2CTransform() {
    const std::vector<uint8_t> block = readCameraParameters();
    const KXD2CTransform transform = transformOf(block.data());
    const bool color = colorMirrored();
    const bool depth = depthMirrored();
    if (color && depth) {
        return mirrorD2CTransform(transform);
    }
    if (color != depth) {
        LOG(WARNING) << "Color and depth mirror status is different! Current transform param is default!";
    }
    return transform;
}

void AbstractDevice::stopStateMonitor() {
    // The watch is told to stop before the join; in the other order the join could wait for a
    // thread that has not been asked to end.
    stateWatch_->stop();
    // When the last reference went in a callback, the monitor ends once the callback returns.
    joinOrLetGo(stateMonitor_);
}

}  // namespace libkxsensor
