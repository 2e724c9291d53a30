// The flat functions of sensor lists and sensors: picking a sensor, its type and its profiles.
#include <memory>

#include <kavrix/KavrixSDK.h>

#include "impl/ApiCall.hpp"
#include "impl/FlatHandles.hpp"
#include "impl/ProfileArrays.hpp"

using libkxsensor::api::ApiCall;

extern "C" {

uint32_t kx_sensor_list_get_sensor_count(kx_sensor_list* sensors, kx_error** error) {
    return ApiCall(__func__, error, "sensors", sensors).run(0xFFFFFFFF, [&] {
        return static_cast<uint32_t>(sensors->sensors.size());
    });
}

kx_sensor_type kx_sensor_list_get_sensor_type(kx_sensor_list* sensors, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "sensors, index", sensors, index).run(kx_sensor_type{}, [&] {
        if (index >= sensors->sensors.size()) {
            return kx_sensor_type{};
        }
        return static_cast<kx_sensor_type>(sensors->sensors[index]->getSensorType());
    });
}

kx_sensor* kx_get_sensor(kx_sensor_list* sensors, uint32_t index, kx_error** error) {
    return ApiCall(__func__, error, "sensors, index", sensors, index).run(nullptr, [&]() -> kx_sensor* {
        if (index >= sensors->sensors.size()) {
            return nullptr;
        }
        return new kx_sensor{sensors->sensors[index]};
    });
}

kx_sensor* kx_get_sensor_by_type(kx_sensor_list* sensors, kx_sensor_type type, kx_error** error) {
    return ApiCall(__func__, error, "sensors, type", sensors, type).run(nullptr, [&]() -> kx_sensor* {
        for (const std::shared_ptr<libkxsensor::ISensor>& sensor : sensors->sensors) {
            if (sensor->getSensorType() == static_cast<uint32_t>(type)) {
                return new kx_sensor{sensor};
            }
        }
        return nullptr;
    });
}

void kx_delete_sensor_list(kx_sensor_list* sensors, kx_error** error) {
    ApiCall(__func__, error, "sensors", sensors).run([&] { delete sensors; });
}

void kx_delete_sensor(kx_sensor* sensor, kx_error** error) {
    ApiCall(__func__, error, "sensor", sensor).run([&] { delete sensor; });
}

kx_sensor_type kx_sensor_get_type(kx_sensor* sensor, kx_error** error) {
    return ApiCall(__func__, error, "sensor", sensor).run(kx_sensor_type{}, [&] {
        return static_cast<kx_sensor_type>(sensor->sensor->getSensorType());
    });
}

kx_stream_profile** kx_sensor_get_stream_profiles(kx_sensor* sensor, uint32_t* count, kx_error** error) {
    return ApiCall(__func__, error, "sensor", sensor).run(nullptr, [&] {
        sensor->sensor->init();
        return libkxsensor::api::newProfileArray(sensor->sensor->getStreamProfileList(), count);
    });
}

// A sensor keeps no data blocks of its own: the device's functions transfer them.
bool kx_sensor_get_raw_data(kx_sensor*, KXGlobalUnifiedProperty, kx_get_data_callback, bool, void*, kx_error**) {
    return false;
}

bool kx_sensor_set_raw_data(kx_sensor*, KXGlobalUnifiedProperty, const void*, uint32_t, kx_set_data_callback, bool,
                            void*, kx_error**) {
    return false;
}

void kx_sensor_get_structured_data(kx_sensor*, KXGlobalUnifiedProperty, void*, uint32_t*, kx_error**) {}

void kx_sensor_set_structured_data(kx_sensor*, KXGlobalUnifiedProperty, const void*, uint32_t, kx_error**) {}

}  // extern "C"
