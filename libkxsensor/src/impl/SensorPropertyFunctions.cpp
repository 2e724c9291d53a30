// The flat property functions of a sensor, which serves its own properties.
#include <bit>

#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/PropertyRanges.hpp"
#include "impl/SupportedProperty.hpp"

using libkxsensor::api::ApiCall;

namespace {

uint32_t propertyValue(kx_sensor* sensor, KXGlobalUnifiedProperty id) {
    int32_t value = 0;
    sensor->sensor->getProperty(id, &value);
    return static_cast<uint32_t>(value);
}

void setPropertyValue(kx_sensor* sensor, KXGlobalUnifiedProperty id, uint32_t value) {
    sensor->sensor->setProperty(id, static_cast<int32_t>(value));
}

KXIntPropertyRange propertyRange(kx_sensor* sensor, KXGlobalUnifiedProperty id) {
    KXIntPropertyRange range{};
    sensor->sensor->getPropertyRange(id, &range);
    return range;
}

}  // namespace

extern "C" {

bool kx_sensor_get_bool_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(false, [&] {
        return propertyValue(sensor, property_id) != 0;
    });
}

int32_t kx_sensor_get_int_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(-1, [&] {
        return static_cast<int32_t>(propertyValue(sensor, property_id));
    });
}

float kx_sensor_get_float_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(-1.0f, [&] {
        return std::bit_cast<float>(propertyValue(sensor, property_id));
    });
}

void kx_sensor_set_bool_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, bool property,
                                 kx_error** error) {
    ApiCall(__func__, error, "property_id, property", property_id, property).run([&] {
        setPropertyValue(sensor, property_id, property ? 1 : 0);
    });
}

void kx_sensor_set_int_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, int32_t property,
                                kx_error** error) {
    ApiCall(__func__, error, "property_id, property", property_id, property).run([&] {
        setPropertyValue(sensor, property_id, static_cast<uint32_t>(property));
    });
}

void kx_sensor_set_float_property(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, float property,
                                  kx_error** error) {
    ApiCall(__func__, error, "property_id, property", property_id, property).run([&] {
        setPropertyValue(sensor, property_id, std::bit_cast<uint32_t>(property));
    });
}

KXIntPropertyRange kx_sensor_get_int_property_range(kx_sensor* sensor, KXGlobalUnifiedProperty property_id,
                                                    kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(KXIntPropertyRange{}, [&] {
        return propertyRange(sensor, property_id);
    });
}

KXFloatPropertyRange kx_sensor_get_float_property_range(kx_sensor* sensor, KXGlobalUnifiedProperty property_id,
                                                        kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(KXFloatPropertyRange{}, [&] {
        return libkxsensor::api::floatRange(propertyRange(sensor, property_id));
    });
}

KXBoolPropertyRange kx_sensor_get_bool_property_range(kx_sensor* sensor, KXGlobalUnifiedProperty property_id,
                                                      kx_error** error) {
    return ApiCall(__func__, error, "property_id", property_id).run(KXBoolPropertyRange{}, [&] {
        return libkxsensor::api::boolRange(propertyRange(sensor, property_id));
    });
}

bool kx_sensor_is_property_supported(kx_sensor* sensor, KXGlobalUnifiedProperty property_id, kx_error** error) {
    // True on failure, unlike the device's: the record says what failed.
    return ApiCall(__func__, error, "sensor", sensor).run(true, [&] {
        return sensor->sensor->isPropertySupported(property_id);
    });
}

uint32_t kx_sensor_get_supported_property_count(kx_sensor* sensor, kx_error** error) {
    return ApiCall(__func__, error, "sensor", sensor).run(0xFFFFFFFF, [&] {
        return sensor->sensor->getSupportedPropertyCount();
    });
}

KXGlobalUnifiedPropertyItem kx_sensor_get_supported_property(kx_sensor* sensor, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "sensor, index", sensor, index).run(KXGlobalUnifiedPropertyItem{}, [&] {
        return libkxsensor::api::supportedPropertyAt(*sensor->sensor, index);
    });
}

}  // extern "C"
