// The property table check and the routing of property and data requests by id range.
#include <iterator>
#include <string>

#include <glog/logging.h>

#include "common/Types.hpp"
#include "core/command/DeviceCommand.hpp"
#include "core/device/AbstractDevice.hpp"
#include "core/sensor/ISensor.hpp"
#include "core/sensor/UvcDepthSensor.hpp"

namespace libkxsensor {

namespace {

bool inRange(uint32_t id, uint32_t first, uint32_t last) { return id >= first && id <= last; }

// Ids the camera serves as properties.
bool isCameraProperty(uint32_t id) { return inRange(id, 0, 999) || inRange(id, 5000, 5499); }
bool isSoftwareProperty(uint32_t id) { return inRange(id, 3000, 3499); }
bool isStructuredData(uint32_t id) { return inRange(id, 1000, 1999); }
bool isRawData(uint32_t id) { return inRange(id, 4000, 4999); }

[[noreturn]] void refuseId(const char* operation, uint32_t id) {
    const std::string message = std::string("Can't call ") + operation + " for this property: " + std::to_string(id);
    LOG(ERROR) << message;
    throw unsupported_operation_exception(message);
}

[[noreturn]] void refusePermission(const std::string& message) {
    LOG(INFO) << message;
    throw unsupported_operation_exception(message);
}

uint32_t flag(uint32_t value) { return value != 0 ? 1 : 0; }

KXIntPropertyRange rangeOf(uint32_t current, int32_t max, int32_t def) {
    return KXIntPropertyRange{.cur = static_cast<int32_t>(current), .max = max, .min = 0, .step = 1, .def = def};
}

void logUnsupportedYet(uint32_t id) { LOG(ERROR) << "unsupported property yet!: " << id; }

}  // namespace

void AbstractDevice::addProperties(std::initializer_list<PropertyEntry> entries) {
    for (const PropertyEntry& entry : entries) {
        properties_.emplace(entry.id, parsePermission(entry.permission));
    }
}

bool AbstractDevice::checkPropertyPermission(uint32_t id, PropertyPermission needed) {
    const auto entry = properties_.find(id);
    if (entry == properties_.end()) {
        refusePermission("property unsupported! id=" + std::to_string(id));
    }
    if ((entry->second & needed) == 0) {
        refusePermission("You have no permission to access this property! id=" + std::to_string(id) +
                         ", check permision=" + std::to_string(needed));
    }
    return true;
}

bool AbstractDevice::isPropertySupported(uint32_t id) {
    if (properties_.count(id) == 0) {
        LOG(INFO) << "property unsupported! id=" << id;
        return false;
    }
    return true;
}

uint32_t AbstractDevice::getSupportedPropertyCount() { return static_cast<uint32_t>(properties_.size()); }

uint32_t AbstractDevice::getSupportedProperty(uint32_t index) {
    if (index >= properties_.size()) {
        throw invalid_value_exception("index out of range!");
    }
    return std::next(properties_.begin(), index)->first;
}

void AbstractDevice::setDeviceProperty(uint32_t id, uint32_t value) {
    checkPropertyPermission(id, kPermissionWrite);
    if (isCameraProperty(id)) {
        command().setPropertyValue(id, value);
    } else if (isSoftwareProperty(id)) {
        setSoftwareProperty(id, value);
    } else {
        refuseId("setDeviceProperty", id);
    }
}

void AbstractDevice::getDeviceProperty(uint32_t id, uint32_t* value) {
    checkPropertyPermission(id, kPermissionRead);
    if (isCameraProperty(id)) {
        int32_t read = 0;
        KXIntPropertyRange scratch{};
        if (command().getPropertyValue(id, &read, &scratch)) {
            *value = static_cast<uint32_t>(read);
        }
    } else if (isSoftwareProperty(id)) {
        getSoftwareProperty(id, value);
    } else {
        refuseId("getDeviceProperty", id);
    }
}

void AbstractDevice::getDevicePropertyRange(uint32_t id, KXIntPropertyRange* range) {
    checkPropertyPermission(id, kPermissionRead);
    if (isCameraProperty(id)) {
        int32_t scratch = 0;
        command().getPropertyValue(id, &scratch, range);
    } else if (isSoftwareProperty(id)) {
        getSoftwarePropertyRange(id, range);
    } else {
        refuseId("getDevicePropertyRange", id);
    }
}

void AbstractDevice::setStructuredData(uint32_t id, const void* data, uint32_t size) {
    checkPropertyPermission(id, kPermissionWrite);
    if (!isStructuredData(id)) {
        refuseId("setStructuredData", id);
    }
    command().setStructuredData(id, data, size);
}

void AbstractDevice::getStructuredData(uint32_t id, void* data, uint32_t* size) {
    checkPropertyPermission(id, kPermissionRead);
    if (!isStructuredData(id)) {
        refuseId("getStructuredData", id);
    }
    command().getStructuredData(id, data, size);
}

bool AbstractDevice::setRawData(uint32_t id, const void* data, uint32_t size, TransferProgressCallback callback,
                                bool async) {
    checkPropertyPermission(id, kPermissionWrite);
    if (!isRawData(id)) {
        refuseId("setRawData", id);
    }
    return command().setRawData(id, data, size, std::move(callback), async);
}

bool AbstractDevice::getRawData(uint32_t id, ChunkReadCallback callback, bool async) {
    checkPropertyPermission(id, kPermissionRead);
    if (!isRawData(id)) {
        refuseId("getRawData", id);
    }
    return command().getRawData(id, std::move(callback), async);
}

std::shared_ptr<ISensor> AbstractDevice::mirrorSensor(uint32_t id) const {
    std::shared_ptr<ISensor> ir = firstSensor(KX_SENSOR_IR);
    if (!ir) {
        LOG(ERROR) << "not ir sensor found!: " << id;
    }
    return ir;
}

void AbstractDevice::applyDepthProcessParam() {
    if (auto depth = std::dynamic_pointer_cast<UvcDepthSensor>(getSensor(KX_SENSOR_DEPTH))) {
        depth->setDisparityParam(depthProcessParam_);
    }
}

void AbstractDevice::setSoftwareProperty(uint32_t id, uint32_t value) {
    DepthProcessParam& param = depthProcessParam_;
    switch (id) {
    case KX_SDK_PROPERTY_DEPTH_SOFT_FILTER_BOOL: param.softFilterEnabled = flag(value); break;
    case KX_SDK_PROPERTY_DEPTH_MAX_DIFF_INT: param.maxDiff = static_cast<int32_t>(value); break;
    case KX_SDK_PROPERTY_DEPTH_MAX_SPECKLE_SIZE_INT: param.maxSpeckleSize = static_cast<int32_t>(value); break;
    case KX_SDK_PROPERTY_SOFT_FILTER_TYPE_BOOL: param.softFilterType = flag(value); break;
    case KX_SDK_PROPERTY_DISPARITY_TO_DEPTH_BOOL: param.disparityToDepth = flag(value); break;
    case KX_SDK_PROPERTY_DEPTH_RLE_DECODE_BOOL: param.rleDecode = value != 0; break;
    case KX_SDK_PROPERTY_IR_MIRROR_BOOL:
        if (const auto ir = mirrorSensor(id)) {
            ir->setMirror(value != 0);
        }
        return;
    default: logUnsupportedYet(id); return;
    }
    applyDepthProcessParam();
}

void AbstractDevice::getSoftwareProperty(uint32_t id, uint32_t* value) {
    const DepthProcessParam& param = depthProcessParam_;
    switch (id) {
    case KX_SDK_PROPERTY_DEPTH_SOFT_FILTER_BOOL: *value = param.softFilterEnabled; break;
    case KX_SDK_PROPERTY_DEPTH_MAX_DIFF_INT: *value = static_cast<uint32_t>(param.maxDiff); break;
    case KX_SDK_PROPERTY_DEPTH_MAX_SPECKLE_SIZE_INT: *value = static_cast<uint32_t>(param.maxSpeckleSize); break;
    case KX_SDK_PROPERTY_SOFT_FILTER_TYPE_BOOL: *value = param.softFilterType; break;
    case KX_SDK_PROPERTY_DISPARITY_TO_DEPTH_BOOL: *value = param.disparityToDepth; break;
    case KX_SDK_PROPERTY_DEPTH_RLE_DECODE_BOOL: *value = param.rleDecode ? 1 : 0; break;
    case KX_SDK_PROPERTY_IR_MIRROR_BOOL:
        if (const auto ir = mirrorSensor(id)) {
            *value = ir->isMirror() ? 1 : 0;
        }
        break;
    default: logUnsupportedYet(id); break;
    }
}

void AbstractDevice::getSoftwarePropertyRange(uint32_t id, KXIntPropertyRange* range) {
    const DepthProcessParam& param = depthProcessParam_;
    switch (id) {
    case KX_SDK_PROPERTY_DEPTH_SOFT_FILTER_BOOL: *range = rangeOf(param.softFilterEnabled, 1, 0); break;
    case KX_SDK_PROPERTY_DEPTH_MAX_DIFF_INT: *range = rangeOf(static_cast<uint32_t>(param.maxDiff), 10000, 0); break;
    case KX_SDK_PROPERTY_DEPTH_MAX_SPECKLE_SIZE_INT:
        *range = rangeOf(static_cast<uint32_t>(param.maxSpeckleSize), 10000, 0);
        break;
    case KX_SDK_PROPERTY_SOFT_FILTER_TYPE_BOOL: *range = rangeOf(param.softFilterType, 1, 0); break;
    case KX_SDK_PROPERTY_DISPARITY_TO_DEPTH_BOOL: *range = rangeOf(param.disparityToDepth, 1, 1); break;
    case KX_SDK_PROPERTY_DEPTH_RLE_DECODE_BOOL: *range = rangeOf(param.rleDecode ? 1 : 0, 1, 1); break;
    case KX_SDK_PROPERTY_IR_MIRROR_BOOL:
        if (const auto ir = mirrorSensor(id)) {
            *range = rangeOf(ir->isMirror() ? 1 : 0, 1, 0);
        }
        break;
    default: logUnsupportedYet(id); break;
    }
}

}  // namespace libkxsensor
