#include "core/device/Quilo2Device.hpp"

#include <algorithm>
#include <cstdint>

#include <glog/logging.h>

#include "common/Constants.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/command/VendorUsbHostProtocolForQP2600.hpp"
#include "core/device/CommandChannel.hpp"
#include "core/device/firmware/FirmwareUpgrade.hpp"
#include "core/sensor/UvcDepthSensor.hpp"
#include "core/sensor/UvcIrSensor.hpp"
#include "core/sensor/UvcRgbSensor.hpp"
#include "platform/pal/KxPal.hpp"

namespace libkxsensor {

namespace {

const std::set<uint32_t> kVideoSensorProperties = {KX_SENSOR_PROPERTY_ENABLE_AUTO_EXPOSURE_BOOL,
                                                   KX_SENSOR_PROPERTY_EXPOSURE_INT, KX_SENSOR_PROPERTY_GAIN_INT};

std::function<bool(const pal::UvcDeviceInfo&)> interfaceOfCamera(uint16_t mi) {
    return [mi](const pal::UvcDeviceInfo& r) {
        return r.mi == mi && std::find(quilo2Pids.begin(), quilo2Pids.end(), r.pid) != quilo2Pids.end();
    };
}

}  // namespace

template <class Sensor>
std::shared_ptr<ISensor> Quilo2Device::videoSensor(
    const std::function<bool(const pal::UvcDeviceInfo&)>& matches) const {
    const pal::UvcDeviceInfo* record = firstUvcInterface(matches);
    if (record == nullptr) {
        return nullptr;
    }
    auto sensor = std::make_shared<Sensor>(platform_->createUvcDevice(*record));
    sensor->setSupportedProperties(kVideoSensorProperties);
    sensor->setTimestampConversion(timestampFrequency_, 0);
    return sensor;
}

Quilo2Device::Quilo2Device(std::shared_ptr<DeviceManager> manager, std::shared_ptr<pal::KxPal> platform,
                           const std::shared_ptr<DeviceInfo>& info)
    : AbstractDevice(std::move(manager), std::move(platform), info) {
    initProperties();
    initCommand();
    resetDepthProcessParam();
    initSensors();
    applyDepthUnit();
}

Quilo2Device::~Quilo2Device() = default;

float Quilo2Device::depthUnitScale(uint32_t unit) {
    switch (unit) {
    case 0: return 0.025f;
    case 1: return 0.05f;
    case 3: return 0.1f;
    case 4: return 0.2f;
    case 5: return 0.4f;
    default: return 1.0f;
    }
}

void Quilo2Device::initProperties() {
    addProperties({{1, "rw"},    {2, "rw"},    {3, "rw"},    {4, "rw"},    {5, "rw"},    {6, "rw"},    {17, "rw"},
                   {18, "rw"},   {32, "rw"},   {35, "r"},    {42, "rw"},   {61, "rw"},   {75, "rw"},   {79, "rw"},
                   {80, "rw"},   {1000, "r"},  {1001, "rw"}, {1002, "rw"}, {1003, "rw"}, {1026, "rw"}, {1035, "rw"},
                   {1036, "rw"}, {1037, "r"},  {1038, "rw"}, {3000, "rw"}, {3004, "rw"}, {3005, "rw"}, {3006, "rw"},
                   {3500, "rw"}, {4022, "rw"}, {4023, "rw"}});
}

void Quilo2Device::initCommand() {
    command_.reset();
    command_ = openCommandChannel<VendorUsbHostProtocolForQP2600>(*platform_, firstUvcInterface(interfaceOfCamera(0)),
                                                                  deviceInfo_->usbInfos, commandUvcDevice_, nullptr);
}

void Quilo2Device::resetDepthProcessParam() {
    depthProcessParam_ = DepthProcessParam{};
    depthProcessParam_.rleDecode = true;
}

void Quilo2Device::initSensors() {
    addSensor("createDepthSensor failed!", [this]() -> std::shared_ptr<ISensor> {
        const pal::UvcDeviceInfo* record = firstUvcInterface(interfaceOfCamera(0));
        if (record == nullptr) {
            return nullptr;
        }
        if (!commandUvcDevice_) {
            commandUvcDevice_ = platform_->createUvcDevice(*record);
        }
        auto sensor = std::make_shared<UvcDepthSensor>(commandUvcDevice_, depthProcessParam_);
        sensor->setSupportedProperties({});
        sensor->setTimestampConversion(timestampFrequency_, 0);
        return sensor;
    });
    addSensor("createRgbSensor failed!", [this] { return videoSensor<UvcRgbSensor>(interfaceOfCamera(4)); });
    addSensor("createIrSensor failed!", [this] { return videoSensor<UvcIrSensor>(interfaceOfCamera(2)); });
}

void Quilo2Device::applyDepthUnit() {
    // A read the camera answers without a value leaves a code whose scale is 1.0.
    uint32_t unit = UINT32_MAX;
    try {
        getDeviceProperty(KX_DEVICE_PROPERTY_DEPTH_UNIT_INT, &unit);
    } catch (const std::exception&) {
        LOG(ERROR) << "get device depth unit failed!";
        return;
    }
    if (const std::shared_ptr<ISensor> depth = firstSensor(KX_SENSOR_DEPTH)) {
        depth->setValueScale(depthUnitScale(unit));
    }
}

void Quilo2Device::getDeviceProperty(uint32_t id, uint32_t* value) {
    AbstractDevice::getDeviceProperty(withSoftwareIrMirror(id), value);
}

void Quilo2Device::setDeviceProperty(uint32_t id, uint32_t value) {
    if (id == KX_DEVICE_PROPERTY_DEPTH_UNIT_INT) {
        for (const auto& sensor : sensors_) {
            if (sensor->getSensorType() == KX_SENSOR_DEPTH) {
                sensor->setValueScale(depthUnitScale(value));
            }
        }
        return;
    }
    AbstractDevice::setDeviceProperty(withSoftwareIrMirror(id), value);
}

void Quilo2Device::getStructuredData(uint32_t id, void* data, uint32_t* size) {
    if (id != KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE) {
        AbstractDevice::getStructuredData(id, data, size);
        return;
    }
    checkPropertyPermission(id, kPermissionRead);
    depthValueLimitRange_.copyTo(data, size);
}

void Quilo2Device::setStructuredData(uint32_t id, const void* data, uint32_t size) {
    if (id != KX_SDK_DATA_DEPTH_VALUE_LIMIT_RANGE) {
        AbstractDevice::setStructuredData(id, data, size);
        return;
    }
    checkPropertyPermission(id, kPermissionWrite);
    depthValueLimitRange_.assign(data, size);
}

bool Quilo2Device::deviceUpgrade(std::string path, UpgradeCallback callback, bool async) {
    return upgradeFirmware(*command_, path, callback, async, UpgradeReporting::Quilo2);
}

}  // namespace libkxsensor
