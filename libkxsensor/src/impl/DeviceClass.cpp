// kx::Device: an opened camera's sensors, properties, data transfers, registers, firmware,
// files, state and calibration.
#include <bit>

#include <kavrix/Device.hpp>

#include "common/Types.hpp"
#include "impl/CallableOrNothing.hpp"
#include "impl/ClassCall.hpp"
#include "impl/ClassHolders.hpp"
#include "impl/PropertyRanges.hpp"
#include "impl/RequiredText.hpp"
#include "impl/SupportedProperty.hpp"

using libkxsensor::api::callableOrNothing;
using libkxsensor::api::ClassCall;
using libkxsensor::api::requiredText;

namespace kx {

namespace {

uint32_t propertyValue(libkxsensor::IDevice& device, KXGlobalUnifiedProperty id) {
    uint32_t value = 0;
    device.getDeviceProperty(id, &value);
    return value;
}

KXIntPropertyRange propertyRange(libkxsensor::IDevice& device, KXGlobalUnifiedProperty id) {
    KXIntPropertyRange range{};
    device.getDevicePropertyRange(id, &range);
    return range;
}

}  // namespace

Device::Device(std::unique_ptr<DeviceImpl> impl) : impl_(std::move(impl)) {}

Device::~Device() = default;

std::shared_ptr<DeviceInfo> Device::getDeviceInfo() {
    std::unique_ptr<DeviceInfoImpl> info(new DeviceInfoImpl{impl_->device->getDeviceInfo()});
    return std::make_shared<DeviceInfo>(std::move(info));
}

std::shared_ptr<SensorList> Device::getSensorList() {
    std::unique_ptr<SensorListImpl> sensors(new SensorListImpl{impl_->device->getSensorList()});
    return std::make_shared<SensorList>(std::move(sensors));
}

std::shared_ptr<Sensor> Device::getSensor(kx_sensor_type type) {
    std::shared_ptr<libkxsensor::ISensor> sensor = impl_->device->getSensor(type);
    if (!sensor) {
        return nullptr;
    }
    return std::make_shared<Sensor>(std::unique_ptr<SensorImpl>(new SensorImpl{std::move(sensor)}));
}

bool Device::isPropertySupported(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::isPropertySupported", "propertyId", propertyId).run([&] {
        return impl_->device->isPropertySupported(propertyId);
    });
}

uint32_t Device::getSupportedPropertyCount() {
    return ClassCall("kx::Device::getSupportedPropertyCount", "").run([&] {
        return impl_->device->getSupportedPropertyCount();
    });
}

KXGlobalUnifiedPropertyItem Device::getSupportedProperty(uint32_t index) {
    return ClassCall("kx::Device::getSupportedProperty", "index", index).run([&] {
        return libkxsensor::api::supportedPropertyAt(*impl_->device, index);
    });
}

bool Device::getBoolProperty(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::getBoolProperty", "propertyId", propertyId).run([&] {
        return propertyValue(*impl_->device, propertyId) != 0;
    });
}

int32_t Device::getIntProperty(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::getIntProperty", "propertyId", propertyId).run([&] {
        return static_cast<int32_t>(propertyValue(*impl_->device, propertyId));
    });
}

float Device::getFloatProperty(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::getFloatProperty", "propertyId", propertyId).run([&] {
        return std::bit_cast<float>(propertyValue(*impl_->device, propertyId));
    });
}

void Device::setBoolProperty(KXGlobalUnifiedProperty propertyId, bool value) {
    ClassCall("kx::Device::setBoolProperty", "propertyId, value", propertyId, value).run([&] {
        impl_->device->setDeviceProperty(propertyId, value ? 1 : 0);
    });
}

void Device::setIntProperty(KXGlobalUnifiedProperty propertyId, int32_t value) {
    ClassCall("kx::Device::setIntProperty", "propertyId, value", propertyId, value).run([&] {
        impl_->device->setDeviceProperty(propertyId, static_cast<uint32_t>(value));
    });
}

void Device::setFloatProperty(KXGlobalUnifiedProperty propertyId, float value) {
    ClassCall("kx::Device::setFloatProperty", "propertyId, value", propertyId, value).run([&] {
        impl_->device->setDeviceProperty(propertyId, std::bit_cast<uint32_t>(value));
    });
}

KXIntPropertyRange Device::getIntPropertyRange(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::getIntPropertyRange", "propertyId", propertyId).run([&] {
        return propertyRange(*impl_->device, propertyId);
    });
}

KXFloatPropertyRange Device::getFloatPropertyRange(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::getFloatPropertyRange", "propertyId", propertyId).run([&] {
        return libkxsensor::api::floatRange(propertyRange(*impl_->device, propertyId));
    });
}

KXBoolPropertyRange Device::getBoolPropertyRange(KXGlobalUnifiedProperty propertyId) {
    return ClassCall("kx::Device::getBoolPropertyRange", "propertyId", propertyId).run([&] {
        return libkxsensor::api::boolRange(propertyRange(*impl_->device, propertyId));
    });
}

void Device::getStructuredData(KXGlobalUnifiedProperty propertyId, void* data, uint32_t* size) {
    ClassCall("kx::Device::getStructuredData", "propertyId", propertyId).run([&] {
        impl_->device->getStructuredData(propertyId, data, size);
    });
}

void Device::setStructuredData(KXGlobalUnifiedProperty propertyId, const void* data, uint32_t size) {
    ClassCall("kx::Device::setStructuredData", "propertyId", propertyId).run([&] {
        impl_->device->setStructuredData(propertyId, data, size);
    });
}

bool Device::getRawData(KXGlobalUnifiedProperty propertyId, GetDataCallback callback, bool async) {
    return ClassCall("kx::Device::getRawData", "propertyId", propertyId).run([&] {
        return impl_->device->getRawData(propertyId, callableOrNothing(std::move(callback)), async);
    });
}

bool Device::setRawData(KXGlobalUnifiedProperty propertyId, const void* data, uint32_t size, SetDataCallback callback,
                        bool async) {
    return ClassCall("kx::Device::setRawData", "propertyId", propertyId).run([&] {
        return impl_->device->setRawData(propertyId, data, size, callableOrNothing(std::move(callback)), async);
    });
}

bool Device::readFlash(uint32_t offset, uint32_t size, GetDataCallback callback, bool async) {
    return ClassCall("kx::Device::readFlash", "offset", offset).run([&] {
        return impl_->device->readFlash(offset, size, callableOrNothing(std::move(callback)), async);
    });
}

bool Device::writeFlash(uint32_t offset, const void* data, uint32_t size, SetDataCallback callback, bool async) {
    return ClassCall("kx::Device::writeFlash", "offset", offset).run([&] {
        return impl_->device->writeFlash(offset, data, size, callableOrNothing(std::move(callback)), async);
    });
}

void Device::readAHB(uint32_t reg, uint32_t mask, uint32_t* value) {
    ClassCall("kx::Device::readAHB", "reg, mask", reg, mask).run([&] { impl_->device->readAHB(reg, mask, value); });
}

void Device::writeAHB(uint32_t reg, uint32_t mask, uint32_t value) {
    ClassCall("kx::Device::writeAHB", "reg, mask, value", reg, mask, value).run([&] {
        impl_->device->writeAHB(reg, mask, value);
    });
}

void Device::readI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t* value) {
    ClassCall("kx::Device::readI2C", "moduleId, reg, mask", moduleId, reg, mask).run([&] {
        impl_->device->readI2C(moduleId, reg, mask, value);
    });
}

void Device::writeI2C(uint32_t moduleId, uint32_t reg, uint32_t mask, uint32_t value) {
    ClassCall("kx::Device::writeI2C", "moduleId, reg, mask, value", moduleId, reg, mask, value).run([&] {
        impl_->device->writeI2C(moduleId, reg, mask, value);
    });
}

uint64_t Device::syncDeviceTime() {
    return ClassCall("kx::Device::syncDeviceTime", "").run([&] { return impl_->device->syncDeviceTime(); });
}

bool Device::deviceUpgrade(const char* filePath, UpgradeCallback callback, bool async) {
    return ClassCall("kx::Device::deviceUpgrade", "filePath", filePath).run([&] {
        return impl_->device->deviceUpgrade(requiredText(filePath, "filePath"), callableOrNothing(std::move(callback)),
                                            async);
    });
}

bool Device::sendFile(const char* filePath, const char* dstPath, SendFileCallback callback, bool async) {
    return ClassCall("kx::Device::sendFile", "filePath, dstPath", filePath, dstPath).run([&] {
        return impl_->device->sendFile(requiredText(filePath, "filePath"), requiredText(dstPath, "dstPath"),
                                       callableOrNothing(std::move(callback)), async);
    });
}

DEVICE_STATE Device::getDeviceState() { return impl_->device->getDeviceState(); }

void Device::setDeviceStateChangedCallback(DeviceStateChangedCallback callback) {
    // The device calls it on a thread of its own, where an empty function cannot be reported.
    if (!callback) {
        throw libkxsensor::invalid_value_exception("callback is NULL!");
    }
    impl_->device->setDeviceStateChangedCallback(std::move(callback));
}

KXCameraIntrinsic Device::getCameraIntrinsic(kx_sensor_type sensorType) {
    return ClassCall("kx::Device::getCameraIntrinsic", "sensorType", sensorType).run([&] {
        return impl_->device->getCameraIntrinsic(sensorType);
    });
}

KXCameraDistortion Device::getCameraDistortion(kx_sensor_type sensorType) {
    return ClassCall("kx::Device::getCameraDistortion", "sensorType", sensorType).run([&] {
        return impl_->device->getCameraDistortion(sensorType);
    });
}

KXD2CTransform Device::getD2CTransform() {
    return ClassCall("kx::Device::getD2CTransform", "").run([&] { return impl_->device->getD2CTransform(); });
}

}  // namespace kx
