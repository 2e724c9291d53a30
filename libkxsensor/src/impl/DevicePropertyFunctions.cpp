// The flat property functions of a device: every type travels as one 32-bit value inside it.
#include <bit>

#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/PropertyRanges.hpp"
#include "impl/SupportedProperty.hpp"

using libkxsensor::api::ApiCall;

namespace {

uint32_t propertyValue(kx_device* device, KXGlobalUnifiedProperty id) {
    uint32_t value = 0;
    device->device->getDeviceProperty(id, &value);
    return value;
}

KXIntPropertyRange propertyRange(kx_device* device, KXGlobalUnifiedProperty id) {
    KXIntPropertyRange range{};
    device->device->getDevicePropertyRange(id, &range);
    return range;
}

}  // namespace

extern "C" {

bool kx_device_get_bool_property(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "device, property_id", device, property_id).run(false, [&] {
        return propertyValue(device, property_id) != 0;
    });
}

int32_t kx_device_get_int_property(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "device, property_id", device, property_id).run(-1, [&] {
        return static_cast<int32_t>(propertyValue(device, property_id));
    });
}

float kx_device_get_float_property(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "device, property_id", device, property_id).run(-1.0f, [&] {
        return std::bit_cast<float>(propertyValue(device, property_id));
    });
}

void kx_device_set_bool_property(kx_device* device, KXGlobalUnifiedProperty property_id, bool property,
                                 kx_error** error) {
    ApiCall(__func__, error, "device, property_id, property", device, property_id, property).run([&] {
        device->device->setDeviceProperty(property_id, property ? 1 : 0);
    });
}

void kx_device_set_int_property(kx_device* device, KXGlobalUnifiedProperty property_id, int32_t property,
                                kx_error** error) {
    ApiCall(__func__, error, "device, property_id, property", device, property_id, property).run([&] {
        device->device->setDeviceProperty(property_id, static_cast<uint32_t>(property));
    });
}

void kx_device_set_float_property(kx_device* device, KXGlobalUnifiedProperty property_id, float property,
                                  kx_error** error) {
    ApiCall(__func__, error, "device, property_id, property", device, property_id, property).run([&] {
        device->device->setDeviceProperty(property_id, std::bit_cast<uint32_t>(property));
    });
}

KXIntPropertyRange kx_device_get_int_property_range(kx_device* device, KXGlobalUnifiedProperty property_id,
                                                    kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(KXIntPropertyRange{}, [&] {
        return propertyRange(device, property_id);
    });
}

KXFloatPropertyRange kx_device_get_float_property_range(kx_device* device, KXGlobalUnifiedProperty property_id,
                                                        kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(KXFloatPropertyRange{}, [&] {
        return libkxsensor::api::floatRange(propertyRange(device, property_id));
    });
}

KXBoolPropertyRange kx_device_get_bool_property_range(kx_device* device, KXGlobalUnifiedProperty property_id,
                                                      kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(KXBoolPropertyRange{}, [&] {
        return libkxsensor::api::boolRange(propertyRange(device, property_id));
    });
}

bool kx_device_is_property_supported(kx_device* device, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(false, [&] {
        return device->device->isPropertySupported(property_id);
    });
}

uint32_t kx_device_get_supported_property_count(kx_device* device, kx_error** error) {
    return ApiCall(__func__, error, "device", device).run(0xFFFFFFFF, [&] {
        return device->device->getSupportedPropertyCount();
    });
}

KXGlobalUnifiedPropertyItem kx_device_get_supported_property(kx_device* device, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "device, index", device, index).run(KXGlobalUnifiedPropertyItem{}, [&] {
        return libkxsensor::api::supportedPropertyAt(*device->device, index);
    });
}

}  // extern "C"
